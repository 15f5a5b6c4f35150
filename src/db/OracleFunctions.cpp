/*
 * Gives SQLite the Oracle behaviour of text, number and date functions by registering C callbacks
 * on a connection, and takes them off again. A call arrives as raw SQLite values; converters turn
 * them into bytes, code points, doubles or day numbers, the function computes, and a result helper
 * writes back a value or NULL. Where a conversion or an argument check can raise a
 * ConversionError, the body runs inside a wrapper that turns it into an SQL error. The callbacks
 * keep no state between calls, except that the two sequence functions go through the connection.
 * Two tables joined by function name, one of callbacks and one of argument counts, drive both
 * installation and removal, so they must be changed together.
 */
#include "db/OracleFunctions.h"

#include "db/Connection.h"
#include "db/OracleFormat.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <sqlite3.h>
#include <string>

// The functions the translated statements call (OracleTranslator writes vorna_* for the Oracle
// built-ins whose SQLite namesake behaves otherwise). They work on SQLite's values directly:
// they run once per row. Oracle rules kept throughout: a NULL argument gives NULL (unless the
// Oracle function says otherwise), text results that come out empty are NULL, a number turned
// into text reads as Oracle writes it (2.5, .5, 3).

namespace db {

namespace {

using oracle::numberText;

// ---- values -----------------------------------------------------------------------------

// Empty text that reached the engine by another road (native SQL) is NULL to us, as to Oracle.
bool isNull(sqlite3_value* v) {
    // The storage type is tested before the length, so a zero-length blob does not count as NULL.
    // Functions for which that matters test the converted text for emptiness again.
    const int t = sqlite3_value_type(v);
    return t == SQLITE_NULL || (t == SQLITE_TEXT && sqlite3_value_bytes(v) == 0);
}

bool anyNull(int argc, sqlite3_value** argv) {
    // With no arguments the answer is false, so callers that read argv[0] check argc as well.
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i])) return true;
    return false;
}

bool isNumeric(sqlite3_value* v) {
    // The storage type decides, not the content: the text '12' is not numeric here. Dates are day
    // numbers, so they do count as numeric.
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// The text of a value as Oracle converts it.
std::string textOf(sqlite3_value* v) {
    // NULL gives an empty string, the same as an empty blob, so callers that must tell them apart
    // call isNull first.
    switch (sqlite3_value_type(v)) {
    case SQLITE_TEXT:
        // The length is passed explicitly, so text that contains a zero byte is kept whole.
        return std::string(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                           size_t(sqlite3_value_bytes(v)));
    case SQLITE_INTEGER:
        return std::to_string(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return numberText(sqlite3_value_double(v)).toStdString();
    // A blob reads as upper-case hexadecimal, two digits a byte with the high half first: the byte
    // 0x1F becomes "1F". For an empty blob SQLite hands out a null pointer, which is not read
    // because n is 0.
    case SQLITE_BLOB: {
        static const char kHex[] = "0123456789ABCDEF";
        const auto* b = static_cast<const unsigned char*>(sqlite3_value_blob(v));
        const int n = sqlite3_value_bytes(v);
        std::string s;
        s.reserve(size_t(n) * 2);
        for (int i = 0; i < n; ++i) {
            s += kHex[b[i] >> 4];
            s += kHex[b[i] & 15];
        }
        return s;
    }
    default:
        return {};
    }
}

QString qtextOf(sqlite3_value* v) {
    // Text skips the detour through std::string; the other types take it, so both conversions give
    // the same reading of numbers and blobs.
    if (sqlite3_value_type(v) == SQLITE_TEXT)
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                 sqlite3_value_bytes(v));
    return QString::fromStdString(textOf(v));
}

// A number from a value; text is converted as Oracle would (ORA-01722 otherwise).
double numberOf(sqlite3_value* v) {
    // NULL and blobs also land in the default branch and would be parsed as text, so callers test
    // for NULL beforehand.
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        // A double holds whole numbers exactly only up to 2^53. Functions that must keep larger
        // integers intact, such as fnDiv and fnMod, treat the integer case before they call this.
        return double(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return sqlite3_value_double(v);
    default:
        return oracle::parseNumber(qtextOf(v));
    }
}

int64_t integerOf(sqlite3_value* v) {
    // Integers pass untouched; anything else loses its fraction towards zero, so 2.9 gives 2 and
    // -2.9 gives -2.
    if (sqlite3_value_type(v) == SQLITE_INTEGER) return sqlite3_value_int64(v);
    const double d = std::trunc(numberOf(v));
    // The test is written in the negative so that NaN fails it too. The bound lies just under 2^63
    // (about 9.22e18); beyond that the cast below would be undefined.
    if (!(std::fabs(d) < 9.2e18)) throw ConversionError(QStringLiteral("ORA-01426: estouro numérico"));
    return int64_t(d);
}

// Decimal places of ROUND/TRUNC: beyond what a double holds the answer no longer changes.
int places(sqlite3_value* v) {
    // Clamping happens in 64 bits, before the narrowing to int, so a huge count cannot wrap into a
    // small one: 5000000000 becomes 400.
    return int(std::clamp<int64_t>(integerOf(v), -400, 400));
}

// A date from a value: day numbers as they are, text in the session's date format.
double dateOf(sqlite3_value* v) {
    if (isNumeric(v)) return numberOf(v);
    return oracle::parseDate(qtextOf(v), {});
}

void resultText(sqlite3_context* ctx, const std::string& s) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once. That is needed because s is usually a
    // local of the caller and is gone when the callback returns.
    if (s.empty())
        sqlite3_result_null(ctx); // Oracle has no empty text
    else
        sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

void resultText(sqlite3_context* ctx, const QString& s) {
    resultText(ctx, s.toStdString());
}

// Whole numbers go back as integers (Oracle's NUMBER has no 3.0), the rest as doubles.
void resultNumber(sqlite3_context* ctx, double d) {
    // NaN has no counterpart in SQL, so it becomes NULL. Functions that want an error instead must
    // test before they get here.
    if (std::isnan(d)) {
        sqlite3_result_null(ctx);
        return;
    }
    // Under 9.0e15, which is just below 2^53, a whole double converts to an integer without loss,
    // so 3.0 goes back as 3. Larger values and infinities stay doubles.
    if (d == std::trunc(d) && std::fabs(d) < 9.0e15)
        sqlite3_result_int64(ctx, int64_t(d));
    else
        sqlite3_result_double(ctx, d);
}

void resultError(sqlite3_context* ctx, const QString& message) {
    // SQLite copies the message, so the byte array need not outlive this call.
    const QByteArray m = message.toUtf8();
    sqlite3_result_error(ctx, m.constData(), int(m.size()));
}

// ---- UTF-8 -------------------------------------------------------------------------------

std::u32string decode(const std::string& s) {
    // Gives one element per character, so that positions and lengths count characters and not
    // bytes. Malformed input raises nothing; the bad part turns into U+FFFD and decoding goes on
    // where it can.
    std::u32string out;
    out.reserve(s.size());
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = p[i];
        char32_t cp;
        size_t len;
        // The high bits of the first byte give the length of the sequence, the low bits start the
        // code point. 'ç' is C3 A7: C3 >> 5 is 6, so len is 2 and cp starts at 3; the second byte
        // adds 0x27, and 3 << 6 | 0x27 is 0xE7.
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c >> 5) == 6) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c >> 4) == 14) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c >> 3) == 30) {
            cp = c & 0x07;
            len = 4;
        } else {
            // A byte that cannot start a character is replaced on its own, so the next byte gets
            // its own chance to start one.
            out += char32_t(0xFFFD);
            ++i;
            continue;
        }
        // A sequence cut off by the end of the text gives a single U+FFFD for all its remaining
        // bytes. This test must come before the loop below, which reads up to p[i + len - 1].
        if (i + len > n) {
            out += char32_t(0xFFFD);
            break;
        }
        bool ok = true;
        for (size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Just the first byte is skipped, so the byte that broke the sequence is read again as a
        // possible start: C3 41 gives U+FFFD and then 'A'.
        if (!ok) {
            out += char32_t(0xFFFD);
            ++i;
            continue;
        }
        out += cp;
        i += len;
    }
    return out;
}

void appendUtf8(std::string& out, char32_t cp) {
    // The reverse of decode: the size of the code point picks one to four bytes, with six bits in
    // each byte after the first. U+20AC takes the three-byte branch and gives E2 82 AC. The last
    // branch counts on cp being no larger than 0x10FFFF.
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

std::string encode(const std::u32string& s, size_t begin = 0, size_t end = std::u32string::npos) {
    std::string out;
    // The range is half open and end is cut to the size, so the default npos means up to the end.
    // The comparison in reserve keeps the unsigned subtraction from wrapping when begin lies past
    // end; such a range gives empty text.
    end = std::min(end, s.size());
    out.reserve(end > begin ? end - begin : 0);
    for (size_t i = begin; i < end; ++i)
        appendUtf8(out, s[i]);
    return out;
}

bool isAscii(const std::string& s) {
    // In pure ASCII a byte is a character, which lets the case, SUBSTR and LENGTH functions work
    // on the bytes and skip decoding.
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}

// ---- the functions --------------------------------------------------------------------------

using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);

// Runs a body and turns our exceptions into SQL errors with their message.
template <typename Body> void guarded(sqlite3_context* ctx, Body&& body) {
    // SQLite calls the functions from C code, which an exception must not pass through. Bodies
    // leave early with "return sqlite3_result_...(ctx)", which works because those calls return
    // void. The -1 below tells SQLite that the message ends at its zero byte.
    try {
        body();
    } catch (const Error& e) {
        resultError(ctx, e.message());
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void fnConcat(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    std::string s;
    // Concatenation departs from the NULL rule of the other functions: a NULL argument is skipped,
    // so 'a' || NULL is 'a'. If nothing is left, resultText makes the result NULL.
    for (int i = 0; i < argc; ++i)
        if (!isNull(argv[i])) s += textOf(argv[i]);
    resultText(ctx, s);
}

void fnDiv(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
        // Two integers that divide evenly stay in integer arithmetic, so quotients above 2^53
        // remain exact. 6 / 2 gives 3 here, while 7 / 2 leaves a remainder and goes on to the
        // doubles as 3.5.
        if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
            const int64_t a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]);
            if (b == 0) throw ConversionError(QStringLiteral("ORA-01476: o divisor é igual a zero"));
            // The divisor -1 is ruled out before the % because the smallest 64-bit integer has no
            // positive counterpart, and both % and / would overflow on it.
            if (b != -1 && a % b == 0) return sqlite3_result_int64(ctx, a / b);
        }
        const double a = numberOf(argv[0]), b = numberOf(argv[1]);
        // The zero test is repeated because text and real divisors get their value only here.
        if (b == 0) throw ConversionError(QStringLiteral("ORA-01476: o divisor é igual a zero"));
        resultNumber(ctx, a / b);
    });
}

// Oracle's LIKE: case-sensitive, % and _ over characters, an optional escape character.
bool likeMatch(const std::u32string& s, const std::u32string& p, char32_t esc, bool hasEsc) {
    // Walks both strings once and, on a mismatch, goes back to the latest % and lets it swallow
    // one more character. With 'abcb' and '%b', the b at index 1 uses up the pattern too early, so
    // the search resumes at index 2 and succeeds with the b at index 3. No recursion is needed,
    // since an earlier % need not be tried again once a later one has been reached.
    size_t si = 0, pi = 0;
    // starP is the position of the latest % in the pattern, npos while there is none; starS is the
    // text position from which the rest of the pattern is being tried.
    size_t starP = std::u32string::npos, starS = 0;
    while (si < s.size()) {
        if (pi < p.size()) {
            char32_t pc = p[pi];
            // The escape test comes before the tests for % and _, so that the character after it
            // is taken literally.
            if (hasEsc && pc == esc) {
                if (pi + 1 >= p.size())
                    throw ConversionError(
                        QStringLiteral("ORA-01424: caractere de ESCAPE inválido no padrão LIKE"));
                // The escape character may stand only before %, _ or itself; another character
                // after it, or the end of the pattern, is an error.
                const char32_t lit = p[pi + 1];
                if (lit != U'%' && lit != U'_' && lit != esc)
                    throw ConversionError(
                        QStringLiteral("ORA-01424: caractere de ESCAPE inválido no padrão LIKE"));
                // When the literal differs, control falls out of the if chain to the step back
                // below, like any other mismatch.
                if (s[si] == lit) {
                    si++;
                    pi += 2;
                    continue;
                }
            } else if (pc == U'%') {
                starP = pi++;
                starS = si;
                continue;
            } else if (pc == U'_' || pc == s[si]) {
                ++si;
                ++pi;
                continue;
            }
        }
        // Reached on a mismatch, or when the pattern is used up while text remains. Without an
        // earlier % there is no other way to line the two up.
        if (starP == std::u32string::npos) return false;
        pi = starP + 1;
        si = ++starS;
    }
    // The text is used up, so the rest of the pattern may consist only of %, which also matches
    // nothing: 'ab' LIKE 'ab%' is true.
    while (pi < p.size() && p[pi] == U'%')
        ++pi;
    return pi == p.size();
}

void fnLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (argc < 2 || anyNull(argc, argv)) return sqlite3_result_null(ctx);
        char32_t esc = 0;
        if (argc > 2) {
            const std::u32string e = decode(textOf(argv[2]));
            // The size counts characters, so an accented letter of two bytes is accepted as the
            // escape character.
            if (e.size() != 1)
                throw ConversionError(QStringLiteral("ORA-01425: o caractere de ESCAPE deve ter tamanho 1"));
            esc = e[0];
        }
        sqlite3_result_int(
            ctx, likeMatch(decode(textOf(argv[0])), decode(textOf(argv[1])), esc, argc > 2) ? 1 : 0);
    });
}

void caseChange(sqlite3_context* ctx, sqlite3_value* v, bool upper) {
    if (isNull(v)) return sqlite3_result_null(ctx);
    std::string s = textOf(v);
    // ASCII text is changed in place, where the two cases lie 32 apart. Anything else goes through
    // Qt's Unicode tables, so 'ç' becomes 'Ç'.
    if (isAscii(s)) {
        for (char& c : s) {
            if (upper && c >= 'a' && c <= 'z')
                c = char(c - 32);
            else if (!upper && c >= 'A' && c <= 'Z')
                c = char(c + 32);
        }
        return resultText(ctx, s);
    }
    const QString q = QString::fromStdString(s);
    resultText(ctx, upper ? q.toUpper() : q.toLower());
}

void fnUpper(sqlite3_context* ctx, int, sqlite3_value** argv) {
    caseChange(ctx, argv[0], true);
}

void fnLower(sqlite3_context* ctx, int, sqlite3_value** argv) {
    caseChange(ctx, argv[0], false);
}

void fnInitcap(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    // All text is lowered first; then the first character of each run of letters and digits is
    // raised. A digit uses up the start of a run, so "O'NEIL 2ND-HAND" becomes "O'Neil 2nd-Hand".
    QString s = qtextOf(argv[0]).toLower();
    bool start = true;
    for (QChar& c : s) {
        if (c.isLetterOrNumber()) {
            if (start) c = c.toUpper();
            start = false;
        } else {
            start = true;
        }
    }
    resultText(ctx, s);
}

void fnSubstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (argc < 2 || anyNull(argc, argv)) return sqlite3_result_null(ctx);
        const std::string raw = textOf(argv[0]);
        int64_t pos = integerOf(argv[1]);
        const bool ascii = isAscii(raw);
        // The decoded form is filled only for text beyond ASCII. From here on n, start and len
        // count characters in both cases, and just the final cut differs.
        std::u32string wide;
        if (!ascii) wide = decode(raw);
        const auto n = int64_t(ascii ? raw.size() : wide.size());
        if (pos == 0) pos = 1; // SUBSTR(s, 0, n) starts at the first character
        // A negative position counts from the end: SUBSTR('abcdef', -2) has n = 6 and start = 4,
        // which gives 'ef'. A start before the first character is not moved to it: SUBSTR('abc',
        // -5) gives start = -2 and so NULL.
        int64_t start = pos > 0 ? pos - 1 : n + pos;
        if (start < 0 || start >= n) return sqlite3_result_null(ctx);
        int64_t len = n - start;
        if (argc > 2) {
            const int64_t want = integerOf(argv[2]);
            if (want < 1) return sqlite3_result_null(ctx);
            // Taking the smaller value first keeps start + len within the text, however large the
            // requested length is.
            len = std::min(len, want);
        }
        if (ascii) return resultText(ctx, raw.substr(size_t(start), size_t(len)));
        resultText(ctx, encode(wide, size_t(start), size_t(start + len)));
    });
}

void fnInstr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (argc < 2 || anyNull(argc, argv)) return sqlite3_result_null(ctx);
        const std::u32string s = decode(textOf(argv[0]));
        const std::u32string sub = decode(textOf(argv[1]));
        const int64_t pos = argc > 2 ? integerOf(argv[2]) : 1;
        const int64_t occurrence = argc > 3 ? integerOf(argv[3]) : 1;
        if (occurrence <= 0)
            throw ConversionError(
                QStringLiteral("ORA-01428: o argumento '%1' está fora da faixa").arg(occurrence));
        const auto n = int64_t(s.size()), m = int64_t(sub.size());
        // An empty blob can get here with m = 0 and counts as not found. Ruling out m > n also
        // keeps n - m from going negative in the backward search.
        if (pos == 0 || m == 0 || m > n) return sqlite3_result_int(ctx, 0);
        int64_t found = 0;
        // The start moves by one character at a time, so overlapping hits count: INSTR('aaa',
        // 'aa', 1, 2) is 2. Backwards, INSTR('banana', 'an', -1) starts at min(6 - 1, 6 - 2) = 4,
        // the last place where the text still fits, and finds it at index 3, so the answer is 4.
        // The result is counted from the front in both directions.
        if (pos > 0) {
            for (int64_t i = pos - 1; i + m <= n; ++i) {
                if (s.compare(size_t(i), size_t(m), sub) == 0 && ++found == occurrence)
                    return sqlite3_result_int64(ctx, i + 1);
            }
        } else {
            // A negative position counts from the end and searches backwards.
            for (int64_t i = std::min(n + pos, n - m); i >= 0; --i) {
                if (s.compare(size_t(i), size_t(m), sub) == 0 && ++found == occurrence)
                    return sqlite3_result_int64(ctx, i + 1);
            }
        }
        sqlite3_result_int(ctx, 0);
    });
}

void fnLength(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    const std::string s = textOf(argv[0]);
    // Reached with an empty blob, which isNull lets through. Otherwise the length is in
    // characters: 'ção' gives 3 although it takes 5 bytes.
    if (s.empty()) return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, int64_t(isAscii(s) ? s.size() : decode(s).size()));
}

void trimSet(sqlite3_context* ctx, sqlite3_value* value, const std::u32string& set, bool left, bool right) {
    // The set is a collection of single characters, not a prefix: trimming 'xy' from the left of
    // 'xyxa' leaves 'a'. If everything is trimmed, b and e meet and the empty range comes back as
    // NULL.
    const std::u32string s = decode(textOf(value));
    size_t b = 0, e = s.size();
    if (left)
        while (b < e && set.find(s[b]) != std::u32string::npos)
            ++b;
    if (right)
        while (e > b && set.find(s[e - 1]) != std::u32string::npos)
            --e;
    resultText(ctx, encode(s, b, e));
}

void fnTrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (argc != 3 || anyNull(argc, argv)) return sqlite3_result_null(ctx);
        const std::u32string set = decode(textOf(argv[1]));
        if (set.size() != 1)
            throw ConversionError(
                QStringLiteral("ORA-30001: o conjunto de TRIM deve ter um único caractere"));
        // The mode 'L' trims the left side only and 'T' the right side only; any other value trims
        // both.
        const std::string mode = textOf(argv[2]);
        trimSet(ctx, argv[0], set, mode != "T", mode != "L");
    });
}

void fnLtrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // Without a set just the space is removed; tabs and line breaks stay.
    if (argc < 1 || anyNull(argc, argv)) return sqlite3_result_null(ctx);
    trimSet(ctx, argv[0], argc > 1 ? decode(textOf(argv[1])) : std::u32string(U" "), true, false);
}

void fnRtrim(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc < 1 || anyNull(argc, argv)) return sqlite3_result_null(ctx);
    trimSet(ctx, argv[0], argc > 1 ? decode(textOf(argv[1])) : std::u32string(U" "), false, true);
}

void fnReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // Here only a NULL first argument makes the result NULL. A NULL search text returns the text
    // unchanged, and a NULL or absent replacement deletes the matches.
    if (argc < 2 || isNull(argv[0])) return sqlite3_result_null(ctx);
    std::string s = textOf(argv[0]);
    if (isNull(argv[1])) return resultText(ctx, s);
    const std::string from = textOf(argv[1]);
    const std::string to = argc > 2 && !isNull(argv[2]) ? textOf(argv[2]) : std::string();
    // An empty blob passes the NULL test above. Without this line the loop below would find it at
    // the same place forever.
    if (from.empty()) return resultText(ctx, s);
    std::string out;
    size_t i = 0;
    // The search goes on behind each match, so inserted text is not searched again: REPLACE('aaa',
    // 'aa', 'a') gives 'aa'. Comparing bytes is enough in UTF-8, because one character's bytes
    // cannot begin in the middle of another's.
    for (;;) {
        const size_t f = s.find(from, i);
        if (f == std::string::npos) break;
        out.append(s, i, f - i);
        out += to;
        i = f + from.size();
    }
    out.append(s, i, std::string::npos);
    resultText(ctx, out);
}

void fnTranslate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 3 || anyNull(argc, argv)) return sqlite3_result_null(ctx);
    const std::u32string s = decode(textOf(argv[0]));
    const std::u32string from = decode(textOf(argv[1]));
    const std::u32string to = decode(textOf(argv[2]));
    std::u32string out;
    for (char32_t c : s) {
        // The first position of the character in from picks its replacement. Characters with no
        // partner in to are dropped: TRANSLATE('2KRW', '2K', '9') gives '9RW'. Characters outside
        // from are copied.
        const size_t k = from.find(c);
        if (k == std::u32string::npos)
            out += c;
        else if (k < to.size())
            out += to[k];
    }
    resultText(ctx, encode(out));
}

void pad(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left) {
    guarded(ctx, [&] {
        if (argc < 2 || anyNull(argc, argv)) return sqlite3_result_null(ctx);
        const std::u32string s = decode(textOf(argv[0]));
        const int64_t n = integerOf(argv[1]);
        if (n <= 0) return sqlite3_result_null(ctx);
        // The limit bounds the memory that a single call can ask for.
        if (n > 32767)
            throw ConversionError(QStringLiteral("ORA-01428: o argumento '%1' está fora da faixa").arg(n));
        // Text that is too long is cut at its right end by both LPAD and RPAD: LPAD('abcdef', 3)
        // is 'abc'.
        if (int64_t(s.size()) >= n) return resultText(ctx, encode(s, 0, size_t(n)));
        const std::u32string fill = argc > 2 ? decode(textOf(argv[2])) : std::u32string(U" ");
        // The test also protects the loop below, which would not end with an empty filler.
        if (fill.empty()) return sqlite3_result_null(ctx); // '' is NULL
        std::u32string padding;
        const size_t need = size_t(n) - s.size();
        // The filler is repeated whole and then cut to size: LPAD('7', 4, 'ab') needs 3
        // characters, builds 'abab', keeps 'aba' and gives 'aba7'.
        while (padding.size() < need)
            padding += fill;
        padding.resize(need);
        resultText(ctx, encode(left ? padding + s : s + padding));
    });
}

void fnLpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    pad(ctx, argc, argv, true);
}

void fnRpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    pad(ctx, argc, argv, false);
}

void fnToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (argc < 1 || anyNull(argc, argv)) return sqlite3_result_null(ctx);
        // Nothing in a stored value tells a date from a number, so without a mask a day number
        // comes out as the text of that number.
        if (argc == 1) {
            if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) return sqlite3_result_value(ctx, argv[0]);
            return resultText(ctx, textOf(argv[0]));
        }
        const QString mask = qtextOf(argv[1]);
        // The mask alone decides how the value is read: a number mask converts it with numberOf,
        // any other mask with dateOf.
        if (oracle::isNumberMask(mask)) return resultText(ctx, oracle::formatNumber(numberOf(argv[0]), mask));
        resultText(ctx, oracle::formatDate(dateOf(argv[0]), mask));
    });
}

void fnToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (argc < 1 || anyNull(argc, argv)) return sqlite3_result_null(ctx);
        const QString mask = argc > 1 ? qtextOf(argv[1]) : QString();
        // A real value is taken as a day number whatever the mask. An integer is one only without
        // a mask, because with 'YYYYMMDD' the integer 20240131 stands for digits that must be
        // parsed.
        if (sqlite3_value_type(argv[0]) == SQLITE_FLOAT ||
            (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && mask.isEmpty()))
            return sqlite3_result_double(ctx, sqlite3_value_double(argv[0])); // a date already
        sqlite3_result_double(ctx, oracle::parseDate(qtextOf(argv[0]), mask));
    });
}

void fnToNumber(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (argc < 1 || anyNull(argc, argv)) return sqlite3_result_null(ctx);
        // A number keeps its value and storage type, even when a mask is given.
        if (isNumeric(argv[0])) return sqlite3_result_value(ctx, argv[0]);
        resultNumber(ctx, oracle::parseNumber(qtextOf(argv[0]), argc > 1 ? qtextOf(argv[1]) : QString()));
    });
}

void fnTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (argc < 1 || anyNull(argc, argv)) return sqlite3_result_null(ctx);
        // The type of the second argument picks the meaning: text is a date unit, as in TRUNC(d,
        // 'MM'), and a number is a count of decimal places.
        if (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_TEXT)
            return resultNumber(ctx, oracle::truncDate(dateOf(argv[0]), qtextOf(argv[1])));
        // Returning the integer itself avoids the trip through a double, which would change values
        // above 2^53.
        if (argc == 1 && sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
            return sqlite3_result_value(ctx, argv[0]);
        // The one-argument form also serves dates: cutting the fraction of the day number 45322.75
        // gives 45322, the start of that day.
        resultNumber(ctx, oracle::truncNumber(numberOf(argv[0]), argc > 1 ? places(argv[1]) : 0));
    });
}

void fnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (argc < 1 || anyNull(argc, argv)) return sqlite3_result_null(ctx);
        // The same choice as in fnTrunc: a text unit rounds a date, otherwise decimal places
        // apply. With one argument a day number goes to the nearest midnight, so 45322.75 gives
        // 45323.
        if (argc > 1 && sqlite3_value_type(argv[1]) == SQLITE_TEXT)
            return resultNumber(ctx, oracle::roundDate(dateOf(argv[0]), qtextOf(argv[1])));
        if (argc == 1 && sqlite3_value_type(argv[0]) == SQLITE_INTEGER)
            return sqlite3_result_value(ctx, argv[0]);
        resultNumber(ctx, oracle::roundNumber(numberOf(argv[0]), argc > 1 ? places(argv[1]) : 0));
    });
}

void fnMod(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
        if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER && sqlite3_value_type(argv[1]) == SQLITE_INTEGER) {
            const int64_t a = sqlite3_value_int64(argv[0]), b = sqlite3_value_int64(argv[1]);
            if (b == 0) return sqlite3_result_int64(ctx, a); // MOD(a, 0) = a
            // The remainder is 0 whatever a is, and answering here avoids the overflow of the
            // smallest 64-bit integer % -1.
            if (b == -1) return sqlite3_result_int64(ctx, 0);
            return sqlite3_result_int64(ctx, a % b); // the sign of a, as Oracle
        }
        const double a = numberOf(argv[0]), b = numberOf(argv[1]);
        if (b == 0) return resultNumber(ctx, a);
        // fmod takes the sign of a, as the integer branch does. Rounding to 12 places removes the
        // binary residue: fmod(5.3, 1) is 0.2999999999999998 and comes back as 0.3.
        resultNumber(ctx, oracle::roundNumber(std::fmod(a, b), 12));
    });
}

void fnFloor(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (isNull(argv[0])) return sqlite3_result_null(ctx);
        if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) return sqlite3_result_value(ctx, argv[0]);
        resultNumber(ctx, oracle::floorNumber(numberOf(argv[0])));
    });
}

void fnCeil(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (isNull(argv[0])) return sqlite3_result_null(ctx);
        if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) return sqlite3_result_value(ctx, argv[0]);
        resultNumber(ctx, oracle::ceilNumber(numberOf(argv[0])));
    });
}

// The result of + - * read in whole seconds. Dates are day numbers whose differences must
// come out whole numbers of seconds; floating point misses them by a hair (10:30 - 08:00 is
// 0.10416666666424135 days, * 24 = 2.49999999994). A real result within a few microseconds of
// a whole number of seconds (value * 86400 whole, to 5e-6 or a few units in the last place)
// becomes exactly that number / 86400; anything else, and integers, pass as they are. Values
// with up to two decimals are such multiples too, so 0.1 + 0.2 comes out 0.3.
void fnSnap(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_FLOAT) return sqlite3_result_value(ctx, argv[0]);
    const double d = sqlite3_value_double(argv[0]);
    // An arithmetic overflow arrives as infinity. NaN does not get this far, since SQLite turns it
    // into NULL and the type test above returns that.
    if (!std::isfinite(d)) {
        sqlite3_result_error(ctx, "ORA-01426: estouro numérico", -1);
        return;
    }
    // No calendar date is this large, and the relative slack below would stop being tiny: 8.64e13
    // seconds * 4e-16 is already about 0.035 seconds.
    if (std::fabs(d) >= 1.0e9) return sqlite3_result_double(ctx, d);
    const double seconds = d * 86400.0;
    const double whole = std::nearbyint(seconds);
    // The relative term exceeds the fixed one above 1.25e10 seconds, about 144676 days, where
    // doubles are coarser. For 0.10416666666424135 the product is 8999.99999979, the gap of 2.1e-7
    // is within 5e-6, and the result is 9000 / 86400. For 0.123456 it is 10666.5984, so the value
    // passes unchanged.
    const double slack = std::max(5.0e-6, std::fabs(seconds) * 4.0e-16);
    sqlite3_result_double(ctx, std::fabs(seconds - whole) <= slack ? whole / 86400.0 : d);
}

// A value as a message shows it: quoted, cut short.
QString shownValue(const QString& text) {
    const QString t = text.size() > 40 ? text.left(40) + u'…' : text;
    return u'\'' + t + u'\'';
}

// The value written into a NUMBER column (vorna_number_in(value, 'SCHEMA.TABLE.COLUMN')):
// numbers as they are; text that reads as a number (TO_NUMBER without a mask) becomes the
// number, as the server converts it; any other text raises ORA-01722 naming the column.
void fnNumberIn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        switch (sqlite3_value_type(argv[0])) {
        case SQLITE_NULL:
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return sqlite3_result_value(ctx, argv[0]);
        default:
            break;
        }
        const QString text = qtextOf(argv[0]);
        // The parser's own error is dropped on purpose, because the one raised below also shows
        // the value and the column. Other exceptions still go to guarded.
        try {
            return resultNumber(ctx, oracle::parseNumber(text));
        } catch (const ConversionError&) {
        }
        throw ConversionError(QStringLiteral("ORA-01722: número inválido (%1) na coluna %2")
                                  .arg(shownValue(text), qtextOf(argv[1])));
    });
}

// The value written into a DATE column (vorna_date_in(value, 'SCHEMA.TABLE.COLUMN')): dates
// (day numbers) as they are; text in the session's date format ('dd/mm/yyyy', with
// hh24:mi[:ss]) becomes the date, as the server converts it; other text raises ORA-01858 when
// it does not begin with a digit, ORA-01861 when it does, naming the column.
void fnDateIn(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        switch (sqlite3_value_type(argv[0])) {
        case SQLITE_NULL:
        case SQLITE_INTEGER:
        case SQLITE_FLOAT:
            return sqlite3_result_value(ctx, argv[0]);
        default:
            break;
        }
        const QString text = qtextOf(argv[0]);
        const QString column = qtextOf(argv[1]);
        std::optional<double> day;
        try {
            // Two kinds of failure are kept apart. An exception means the text has the shape of a
            // date but is no date, like 31/02/2024, and its message gets the column added; an
            // empty optional means another shape, sorted out below.
            day = oracle::parseDateLiteral(text);
        } catch (const ConversionError& e) {
            throw ConversionError(e.message() + QStringLiteral(" na coluna ") + column);
        }
        if (day) return sqlite3_result_double(ctx, *day);
        const QString trimmed = text.trimmed();
        // The emptiness test must come first, since front() may not be called on an empty string.
        // Blank text is therefore reported like text that starts without a digit.
        if (trimmed.isEmpty() || !trimmed.front().isDigit())
            throw ConversionError(
                QStringLiteral(
                    "ORA-01858: foi encontrado um caractere não numérico onde se esperava uma data "
                    "(%1) na coluna %2")
                    .arg(shownValue(text), column));
        throw ConversionError(
            QStringLiteral(
                "ORA-01861: o literal não corresponde ao formato de data DD/MM/YYYY (%1) na coluna %2")
                .arg(shownValue(text), column));
    });
}

void fnPower(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
        const double r = std::pow(numberOf(argv[0]), numberOf(argv[1]));
        // Covers overflow, zero to a negative power and a negative base with a fractional
        // exponent, which gives NaN. Without the test NaN would silently become NULL in
        // resultNumber.
        if (!std::isfinite(r))
            throw ConversionError(QStringLiteral("ORA-01428: argumento fora da faixa em POWER"));
        resultNumber(ctx, r);
    });
}

void fnSqrt(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (isNull(argv[0])) return sqlite3_result_null(ctx);
        const double v = numberOf(argv[0]);
        // Checked before the root is taken, because the NaN of std::sqrt would come back as NULL
        // instead of an error.
        if (v < 0)
            throw ConversionError(QStringLiteral("ORA-01428: o argumento '%1' está fora da faixa").arg(v));
        resultNumber(ctx, std::sqrt(v));
    });
}

// GREATEST / LEAST: NULL when any argument is NULL; compared as the first argument's type.
void extreme(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool greatest) {
    guarded(ctx, [&] {
        if (argc < 1 || anyNull(argc, argv)) return sqlite3_result_null(ctx);
        int best = 0;
        // With a number first, the other arguments are converted, and text that is no number
        // raises an error. With text first, numbers are compared by their text.
        if (isNumeric(argv[0])) {
            double bestValue = numberOf(argv[0]);
            for (int i = 1; i < argc; ++i) {
                const double v = numberOf(argv[i]);
                // The comparison is strict, so among equal values the earliest argument wins.
                if (greatest ? v > bestValue : v < bestValue) {
                    bestValue = v;
                    best = i;
                }
            }
            // The original value is returned when it is a number, which keeps large integers
            // exact; a winner given as text comes back converted.
            if (isNumeric(argv[best])) return sqlite3_result_value(ctx, argv[best]);
            return resultNumber(ctx, bestValue);
        }
        // Text is compared byte by byte, which in UTF-8 is the order of the code points: '10' is
        // less than '9', and capitals come before small letters.
        std::string bestText = textOf(argv[0]);
        for (int i = 1; i < argc; ++i) {
            std::string v = textOf(argv[i]);
            if (greatest ? v > bestText : v < bestText) {
                bestText = std::move(v);
                best = i;
            }
        }
        resultText(ctx, bestText);
    });
}

void fnGreatest(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    extreme(ctx, argc, argv, true);
}

void fnLeast(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    extreme(ctx, argc, argv, false);
}

double timeFraction(double day) {
    // The time of day is rebuilt from the split parts instead of taken from the fraction of the
    // argument. It is thus rounded to the millisecond just like the parts, so a time a hair before
    // midnight that rolls over to the next day has a fraction of 0 and matches the day its callers
    // compute with.
    const oracle::DateParts p = oracle::splitDayNumber(day);
    return oracle::dayNumber(p.year, p.month, p.day, p.hour, p.minute, p.second, p.msec) - double(p.dayIndex);
}

void fnAddMonths(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
        const double day = dateOf(argv[0]);
        const oracle::DateParts p = oracle::splitDayNumber(day);
        const int64_t add = integerOf(argv[1]);
        // 120000 months are 10000 years, enough to cross the whole valid range. The limit also
        // keeps the year small enough for the cast to int below.
        if (add < -120000 || add > 120000)
            throw ConversionError(QStringLiteral("ORA-01841: ano fora do intervalo"));
        // Months are counted from year 0 with January as 0. For 31/01/2024 plus 1 that is 2024 *
        // 12 + 0 + 1 = 24289, which splits into year 2024 and month 2.
        const int64_t months = int64_t(p.year) * 12 + (p.month - 1) + add;
        // C++ division rounds towards zero, so negative counts are shifted to round down: -1
        // becomes year -1, month 12, which the range check then rejects.
        const int year = int(months >= 0 ? months / 12 : (months - 11) / 12);
        const int month = int(months - int64_t(year) * 12) + 1;
        if (year < 1 || year > 9999)
            throw ConversionError(QStringLiteral("ORA-01841: ano fora do intervalo"));
        // The last day of a month goes to the last day of the other month.
        const bool lastDay = p.day == oracle::daysInMonth(p.year, p.month);
        // 31/01/2024 plus one month gives 29/02/2024, and 30/04 gives 31/05. Another day is only
        // cut to the length of the target month, so 30/01/2024 also ends on 29/02/2024.
        const int d =
            lastDay ? oracle::daysInMonth(year, month) : std::min(p.day, oracle::daysInMonth(year, month));
        sqlite3_result_double(ctx, double(oracle::daysFromCivil(year, month, d)) + timeFraction(day));
    });
}

void fnMonthsBetween(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
        const double d1 = dateOf(argv[0]), d2 = dateOf(argv[1]);
        const oracle::DateParts a = oracle::splitDayNumber(d1), b = oracle::splitDayNumber(d2);
        const double whole = double((a.year - b.year) * 12 + (a.month - b.month));
        const bool lastA = a.day == oracle::daysInMonth(a.year, a.month);
        const bool lastB = b.day == oracle::daysInMonth(b.year, b.month);
        // On the same day of the month, or when both dates are the last of their month, the time
        // of day is ignored and the result is whole: 29/02/2024 against 31/01/2024 is 1.
        if (a.day == b.day || (lastA && lastB)) return resultNumber(ctx, whole);
        // The remaining days count as parts of a 31-day month, whatever the real length:
        // 15/03/2024 against 01/01/2024 is 2 + 14 / 31, about 2.4516. The part is negative when
        // the first date falls earlier in its month.
        resultNumber(ctx, whole + ((a.day + timeFraction(d1)) - (b.day + timeFraction(d2))) / 31.0);
    });
}

void fnLastDay(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (isNull(argv[0])) return sqlite3_result_null(ctx);
        const double day = dateOf(argv[0]);
        const oracle::DateParts p = oracle::splitDayNumber(day);
        // The time of day is kept: 10/02/2024 14:30 gives 29/02/2024 14:30.
        sqlite3_result_double(
            ctx, double(oracle::daysFromCivil(p.year, p.month, oracle::daysInMonth(p.year, p.month))) +
                     timeFraction(day));
    });
}

void fnChr(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (isNull(argv[0])) return sqlite3_result_null(ctx);
        const int64_t n = integerOf(argv[0]);
        if (n < 0 || n > 0xFFFFFFFFLL)
            throw ConversionError(QStringLiteral("ORA-01428: o argumento '%1' está fora da faixa").arg(n));
        // In a UTF-8 database CHR takes the bytes of the character: CHR(50087) is 'ç'.
        std::string bytes;
        // Takes the bytes from the highest down and skips leading zeros: 50087 is 0xC3A7 and gives
        // C3 A7.
        for (int shift = 24; shift >= 0; shift -= 8) {
            const auto b = char((n >> shift) & 0xFF);
            if (!bytes.empty() || b) bytes += b;
        }
        // CHR(0) is one zero byte; without this line the result would be empty.
        if (bytes.empty()) bytes += '\0';
        const std::u32string decoded = decode(bytes);
        // Bytes that do not form exactly one character make the number a code point instead: 231
        // is the lone byte E7, an incomplete sequence, so the result is U+00E7, again 'ç'. Numbers
        // above 0x10FFFF give U+FFFD.
        if (n >= 0x80 && (decoded.size() != 1 || decoded[0] == 0xFFFD)) {
            std::string s;
            appendUtf8(s, char32_t(n <= 0x10FFFF ? n : 0xFFFD));
            return resultText(ctx, s);
        }
        sqlite3_result_text(ctx, bytes.data(), int(bytes.size()), SQLITE_TRANSIENT);
    });
}

void fnAscii(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    const std::string s = textOf(argv[0]);
    if (s.empty()) return sqlite3_result_null(ctx);
    // Four bytes hold the longest UTF-8 character. The cut may split a later character, but only
    // the first one is used.
    const std::u32string first = decode(s.substr(0, std::min<size_t>(4, s.size())));
    std::string bytes;
    appendUtf8(bytes, first.empty() ? 0 : first[0]);
    // Packs the bytes with the first one highest, the reverse of fnChr: 'ç' is C3 A7 and gives
    // 50087.
    int64_t v = 0;
    for (unsigned char c : bytes)
        v = (v << 8) | c;
    sqlite3_result_int64(ctx, v);
}

void fnExtract(sqlite3_context* ctx, int, sqlite3_value** argv) {
    guarded(ctx, [&] {
        if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
        const std::string field = textOf(argv[0]);
        const oracle::DateParts p = oracle::splitDayNumber(dateOf(argv[1]));
        // Field names are compared exactly, so they must arrive in capitals. SECOND gives whole
        // seconds; the milliseconds are left out.
        if (field == "YEAR") return sqlite3_result_int(ctx, p.year);
        if (field == "MONTH") return sqlite3_result_int(ctx, p.month);
        if (field == "DAY") return sqlite3_result_int(ctx, p.day);
        if (field == "HOUR") return sqlite3_result_int(ctx, p.hour);
        if (field == "MINUTE") return sqlite3_result_int(ctx, p.minute);
        if (field == "SECOND") return sqlite3_result_int(ctx, p.second);
        throw ConversionError(QStringLiteral("ORA-30076: campo de EXTRACT inválido"));
    });
}

struct Registration {
    const char* name;
    Fn fn;
};

// An entry here needs a partner of the same name in kArity. Many callbacks read argv without
// looking at argc and rely on that count.
const Registration kFunctions[] = {
    {"vorna_concat", fnConcat},
    {"vorna_div", fnDiv},
    {"vorna_snap", fnSnap},
    {"vorna_date_in", fnDateIn},
    {"vorna_number_in", fnNumberIn},
    {"vorna_like", fnLike},
    {"vorna_upper", fnUpper},
    {"vorna_lower", fnLower},
    {"vorna_initcap", fnInitcap},
    {"vorna_substr", fnSubstr},
    {"vorna_instr", fnInstr},
    {"vorna_length", fnLength},
    {"vorna_trim", fnTrim},
    {"vorna_ltrim", fnLtrim},
    {"vorna_rtrim", fnRtrim},
    {"vorna_replace", fnReplace},
    {"vorna_translate", fnTranslate},
    {"vorna_lpad", fnLpad},
    {"vorna_rpad", fnRpad},
    {"vorna_to_char", fnToChar},
    {"vorna_to_date", fnToDate},
    {"vorna_to_number", fnToNumber},
    {"vorna_trunc", fnTrunc},
    {"vorna_round", fnRound},
    {"vorna_mod", fnMod},
    {"vorna_floor", fnFloor},
    {"vorna_ceil", fnCeil},
    {"vorna_power", fnPower},
    {"vorna_sqrt", fnSqrt},
    {"vorna_greatest", fnGreatest},
    {"vorna_least", fnLeast},
    {"vorna_add_months", fnAddMonths},
    {"vorna_months_between", fnMonthsBetween},
    {"vorna_last_day", fnLastDay},
    {"vorna_chr", fnChr},
    {"vorna_ascii", fnAscii},
    {"vorna_extract", fnExtract},
};

// The arity of each function: SQLite calls a function only with a count it was registered
// with, so a wrong count fails at prepare time with SQLite's own message. -1: any count.
int arity(const char* name, int& maxArgs) {
    struct A {
        const char* name;
        int min, max;
    };
    static const A kArity[] = {
        {"vorna_concat", -1, -1},  {"vorna_div", 2, 2},        {"vorna_like", 2, 3},
        {"vorna_snap", 1, 1},      {"vorna_date_in", 2, 2},    {"vorna_number_in", 2, 2},
        {"vorna_upper", 1, 1},     {"vorna_lower", 1, 1},      {"vorna_initcap", 1, 1},
        {"vorna_substr", 2, 3},    {"vorna_instr", 2, 4},      {"vorna_length", 1, 1},
        {"vorna_trim", 3, 3},      {"vorna_ltrim", 1, 2},      {"vorna_rtrim", 1, 2},
        {"vorna_replace", 2, 3},   {"vorna_translate", 3, 3},  {"vorna_lpad", 2, 3},
        {"vorna_rpad", 2, 3},      {"vorna_to_char", 1, 2},    {"vorna_to_date", 1, 2},
        {"vorna_to_number", 1, 2}, {"vorna_trunc", 1, 2},      {"vorna_round", 1, 2},
        {"vorna_mod", 2, 2},       {"vorna_floor", 1, 1},      {"vorna_ceil", 1, 1},
        {"vorna_power", 2, 2},     {"vorna_sqrt", 1, 1},       {"vorna_greatest", -1, -1},
        {"vorna_least", -1, -1},   {"vorna_add_months", 2, 2}, {"vorna_months_between", 2, 2},
        {"vorna_last_day", 1, 1},  {"vorna_chr", 1, 1},        {"vorna_ascii", 1, 1},
        {"vorna_extract", 2, 2},
    };
    for (const A& a : kArity) {
        if (std::strcmp(a.name, name) == 0) {
            maxArgs = a.max;
            return a.min;
        }
    }
    // A name without an entry counts as taking any number of arguments, the same as an explicit
    // -1.
    maxArgs = -1;
    return -1;
}

} // namespace

void installOracleFunctions(Connection& c) {
    sqlite3* db = c.handle();
    for (const Registration& r : kFunctions) {
        int maxArgs = 0;
        const int minArgs = arity(r.name, maxArgs);
        // SQLite keeps a separate registration for each argument count, so vorna_instr is
        // registered three times, for 2, 3 and 4. The pair -1, -1 runs the loop once.
        for (int n = minArgs; n <= maxArgs; ++n) {
            // SQLITE_DETERMINISTIC lets SQLite reuse a result for equal arguments, so a function
            // added to the table must depend on its arguments alone.
            const int rc = sqlite3_create_function_v2(db, r.name, n,
                                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                                      nullptr, r.fn, nullptr, nullptr, nullptr);
            // The first failure ends the installation; functions registered up to then stay on the
            // connection.
            if (rc != SQLITE_OK) throw c.lastError(QString::fromLatin1(r.name));
            if (n == -1) break;
        }
    }
    // seq.NEXTVAL goes through the connection's sequences, which keep the value for
    // seq.CURRVAL (answered only in the session that drew it).
    c.registerFunction(QStringLiteral("vorna_nextval"), 1, [](Connection& conn, const std::vector<Value>& a) {
        return Value(conn.nextValue(a.at(0).toString()));
    });
    // The sequence functions stay out of kFunctions because their answers depend on the state of
    // the connection, while the entries there are registered as deterministic.
    c.registerFunction(QStringLiteral("vorna_currval"), 1, [](Connection& conn, const std::vector<Value>& a) {
        return Value(conn.currentValue(a.at(0).toString()));
    });
    if (c.ownsHandle()) {
        // "name" must never fall back to being the text 'name' when no such column exists:
        // Oracle raises ORA-00904, and so must we. Only on our own handles: the host's
        // settings stay the host's.
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    }
}

void uninstallOracleFunctions(Connection& c) {
    sqlite3* db = c.handle();
    for (const Registration& r : kFunctions) {
        int maxArgs = 0;
        const int minArgs = arity(r.name, maxArgs);
        for (int n = minArgs; n <= maxArgs; ++n) {
            // Registering a name with null callbacks removes it, but only for the given argument
            // count. The loop must therefore go through the same counts as the installation.
            sqlite3_create_function_v2(db, r.name, n, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr,
                                       nullptr);
            if (n == -1) break;
        }
    }
    // These two are not in the table, so they are removed by name, with the single argument they
    // were registered with.
    for (const char* name : {"vorna_nextval", "vorna_currval"})
        sqlite3_create_function_v2(db, name, 1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr);
}

} // namespace db
