/*
 * Turns the text of one statement into a flat list of tokens, in a single pass from left to right.
 * tokenize() looks at the character at index i, picks the kind of token it begins, pushes that
 * token and moves i past it; literals are read by two local helpers that return the index after
 * the closing quote. Blanks and comments leave no token. The order of the tests matters: comments
 * must be seen before operators, and prefixed literals before words. Text that fits no rule throws
 * through fail().
 */
#include "db/OracleLexer.h"

#include "db/Errors.h"

namespace db::oracle {

namespace {

// A word starts with a letter, so _X is refused, while bind names are read with isNamePart() from
// their first character and :1 is accepted.
bool isNameStart(QChar c) {
    return c.isLetter();
}

bool isNamePart(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Positions count from zero inside the lexer; the message adds one, so a bad first character is
// shown as position 1.
[[noreturn]] void fail(const QString& what, qsizetype pos) {
    throw TranslationError(QStringLiteral("%1 (posição %2)").arg(what).arg(pos + 1));
}

QChar closingOf(QChar open) {
    switch (open.unicode()) {
    case u'[':
        return u']';
    case u'{':
        return u'}';
    case u'<':
        return u'>';
    case u'(':
        return u')';
    default:
        return open;
    }
}

} // namespace

std::vector<Token> tokenize(QStringView sql) {
    // SQLite (and OCI) read a NUL as the end of the text: never let one through.
    if (const qsizetype nul = sql.indexOf(QChar(0)); nul >= 0)
        fail(QStringLiteral("Caractere nulo no comando"), nul);
    std::vector<Token> out;
    out.reserve(size_t(sql.size() / 4 + 2));
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // A look past the end gives a null character, which cannot be mistaken for text because NUL
    // was refused above. Lookahead through at() therefore needs no bounds test; a plain sql[k]
    // does.
    auto at = [&](qsizetype k) { return k < n ? sql[k] : QChar(); };

    // quote is the index of the opening quote and start that of the token, which is lower when a
    // prefix such as N comes first, so positions and errors point at the prefix. 'D''A' yields
    // D'A.
    auto readString = [&](qsizetype start, qsizetype quote) {
        // Plain literal: '' inside stands for one quote.
        QString text;
        qsizetype k = quote + 1;
        for (;;) {
            if (k >= n) fail(QStringLiteral("Texto entre aspas sem fim"), start);
            if (sql[k] == u'\'') {
                if (at(k + 1) == u'\'') {
                    text += u'\'';
                    k += 2;
                    continue;
                }
                break;
            }
            text += sql[k++];
        }
        out.push_back({TokenKind::String, start, std::move(text)});
        return k + 1;
    };

    // In q'[a]b]' the first ] is followed by b and does not end the text; the second is followed
    // by a quote and does, which yields a]b. The test reads two characters at once, so running out
    // of either one is the unterminated case.
    auto readQString = [&](qsizetype start, qsizetype quote) {
        // q'[...]': no escapes, ends at the closing delimiter followed by a quote.
        if (quote + 1 >= n) fail(QStringLiteral("Texto entre aspas sem fim"), start);
        const QChar open = sql[quote + 1];
        if (open.isSpace()) fail(QStringLiteral("Delimitador inválido em q'...'"), start);
        const QChar close = closingOf(open);
        qsizetype k = quote + 2;
        for (;;) {
            if (k + 1 >= n) fail(QStringLiteral("Texto entre aspas sem fim"), start);
            if (sql[k] == close && sql[k + 1] == u'\'') break;
            ++k;
        }
        out.push_back({TokenKind::String, start, sql.mid(quote + 2, k - quote - 2).toString()});
        return k + 2;
    };

    while (i < n) {
        const QChar c = sql[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'-' && at(i + 1) == u'-') {
            while (i < n && sql[i] != u'\n')
                ++i;
            continue;
        }
        if (c == u'/' && at(i + 1) == u'*') {
            const qsizetype end = sql.indexOf(u"*/", i + 2);
            if (end < 0) fail(QStringLiteral("Comentário /* sem fim"), i);
            i = end + 2;
            continue;
        }
        if (c == u'\'') {
            i = readString(i, i);
            continue;
        }
        if (c == u'"') {
            const qsizetype end = sql.indexOf(u'"', i + 1);
            if (end < 0) fail(QStringLiteral("Nome entre aspas duplas sem fim"), i);
            if (end == i + 1) fail(QStringLiteral("Nome vazio \"\" (ORA-01741)"), i);
            out.push_back({TokenKind::QuotedName, i, sql.mid(i + 1, end - i - 1).toString()});
            i = end + 1;
            continue;
        }
        if (isNameStart(c)) {
            qsizetype k = i + 1;
            while (k < n && isNamePart(sql[k]))
                ++k;
            const QStringView word = sql.mid(i, k - i);
            // The quote must touch the word to make it a prefix. Other words stay tokens of their
            // own, so DATE '...' comes out as a Word and a String, which the parser puts together.
            if (at(k) == u'\'') {
                // Prefixed literals: N'..', Q'..', NQ'..'.
                if (word.compare(u"q", Qt::CaseInsensitive) == 0 ||
                    word.compare(u"nq", Qt::CaseInsensitive) == 0) {
                    i = readQString(i, k);
                    continue;
                }
                if (word.compare(u"n", Qt::CaseInsensitive) == 0) {
                    i = readString(i, k);
                    continue;
                }
            }
            out.push_back({TokenKind::Word, i, word.toString().toUpper()});
            i = k;
            continue;
        }
        if (isDigit(c) || (c == u'.' && isDigit(at(i + 1)))) {
            qsizetype k = i;
            while (k < n && isDigit(sql[k]))
                ++k;
            // A dot followed by another dot is not taken as a decimal point, so 1..9 starts with
            // the number 1.
            if (at(k) == u'.' && at(k + 1) != u'.') {
                ++k;
                while (k < n && isDigit(sql[k]))
                    ++k;
            }
            // 1e3 and 1E-5 are one number, but in 2EUR the letter starts a new word. k += 2 passes
            // the e and the sign or first digit.
            if ((at(k) == u'e' || at(k) == u'E') &&
                (isDigit(at(k + 1)) || ((at(k + 1) == u'+' || at(k + 1) == u'-') && isDigit(at(k + 2))))) {
                k += 2;
                while (k < n && isDigit(sql[k]))
                    ++k;
            }
            out.push_back({TokenKind::Number, i, sql.mid(i, k - i).toString()});
            i = k;
            continue;
        }
        if (c == u':') {
            if (at(i + 1) == u'=') {
                out.push_back({TokenKind::Operator, i, QStringLiteral(":=")});
                i += 2;
                continue;
            }
            if (at(i + 1) == u'"')
                fail(QStringLiteral("Parâmetro com nome entre aspas (:\"...\") não é aceito"), i);
            qsizetype k = i + 1;
            while (k < n && isNamePart(sql[k]))
                ++k;
            if (k == i + 1) fail(QStringLiteral("Parâmetro sem nome após ':'"), i);
            // SQLite's parameter names take letters, digits and _ only.
            for (qsizetype j = i + 1; j < k; ++j)
                if (sql[j] == u'#' || sql[j] == u'$')
                    fail(QStringLiteral("Parâmetro :%1 com # ou $ no nome não é aceito")
                             .arg(sql.mid(i + 1, k - i - 1)),
                         i);
            out.push_back({TokenKind::Bind, i, sql.mid(i + 1, k - i - 1).toString()});
            i = k;
            continue;
        }
        switch (c.unicode()) {
        case u'(':
            out.push_back({TokenKind::LeftParen, i, QStringLiteral("(")});
            ++i;
            continue;
        case u')':
            out.push_back({TokenKind::RightParen, i, QStringLiteral(")")});
            ++i;
            continue;
        case u',':
            out.push_back({TokenKind::Comma, i, QStringLiteral(",")});
            ++i;
            continue;
        case u';':
            out.push_back({TokenKind::Semicolon, i, QStringLiteral(";")});
            ++i;
            continue;
        case u'.':
            out.push_back({TokenKind::Dot, i, QStringLiteral(".")});
            ++i;
            continue;
        default:
            break;
        }
        // Operators: two characters first.
        static const char16_t* const kTwo[] = {u"||", u"<=", u">=", u"<>", u"!=", u"^=", u"~=", u"=>"};
        bool matched = false;
        // If single characters were tried first, <= would come out as < and =, and || would be
        // refused, since a lone | is no operator.
        for (const char16_t* op : kTwo) {
            if (c == QChar(op[0]) && at(i + 1) == QChar(op[1])) {
                out.push_back({TokenKind::Operator, i, QString::fromUtf16(op)});
                i += 2;
                matched = true;
                break;
            }
        }
        if (matched) continue;
        if (c == u'=' || c == u'<' || c == u'>' || c == u'+' || c == u'-' || c == u'*' || c == u'/' ||
            c == u'@') {
            out.push_back({TokenKind::Operator, i, QString(c)});
            ++i;
            continue;
        }
        fail(QStringLiteral("Caractere inválido '%1' (ORA-00911)").arg(c), i);
    }
    // The closing End token lets the parser look at its current token without a bounds test.
    out.push_back({TokenKind::End, n, QString()});
    return out;
}

} // namespace db::oracle
