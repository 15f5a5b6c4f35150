#include "db/OracleFormat.h"

#include "db/Errors.h"

#include <QDate>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace db::oracle {

namespace {

constexpr int64_t kUnixEpochDay = 25569; // 1970-01-01 counted from 1899-12-30
constexpr double kMsPerDay = 86400000.0;
constexpr int64_t kJulianOfEpoch = 2415019; // Oracle's 'J' of 1899-12-30

[[noreturn]] void fail(const QString& message) {
    throw ConversionError(message);
}

const char16_t* const kMonths[] = {u"JANEIRO",  u"FEVEREIRO", u"MARÇO",    u"ABRIL",
                                   u"MAIO",     u"JUNHO",     u"JULHO",    u"AGOSTO",
                                   u"SETEMBRO", u"OUTUBRO",   u"NOVEMBRO", u"DEZEMBRO"};
const char16_t* const kMonthAbbr[] = {u"JAN", u"FEV", u"MAR", u"ABR", u"MAI", u"JUN",
                                      u"JUL", u"AGO", u"SET", u"OUT", u"NOV", u"DEZ"};
// English abbreviations are accepted when reading dates.
const char16_t* const kMonthAbbrEn[] = {u"JAN", u"FEB", u"MAR", u"APR", u"MAY", u"JUN",
                                        u"JUL", u"AUG", u"SEP", u"OCT", u"NOV", u"DEC"};
// Sunday first, as the Brazilian territory numbers the days (D = 1 on Sunday).
const char16_t* const kDays[] = {u"DOMINGO",      u"SEGUNDA-FEIRA", u"TERÇA-FEIRA", u"QUARTA-FEIRA",
                                 u"QUINTA-FEIRA", u"SEXTA-FEIRA",   u"SÁBADO"};
const char16_t* const kDayAbbr[] = {u"DOM", u"SEG", u"TER", u"QUA", u"QUI", u"SEX", u"SÁB"};

int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

int dayOfWeekSunday0(int64_t dayIndex) {
    // 1899-12-30 was a Saturday.
    return int(((dayIndex + 6) % 7 + 7) % 7);
}

int dayOfYear(int year, int month, int day) {
    return int(daysFromCivil(year, month, day) - daysFromCivil(year, 1, 1)) + 1;
}

int isoWeek(int64_t dayIndex, int year, int month, int day) {
    const int doy = dayOfYear(year, month, day);
    const int wd = (dayOfWeekSunday0(dayIndex) + 6) % 7; // Monday 0
    int week = (doy - wd + 9) / 7;
    if (week < 1) {
        const int py = year - 1;
        const int64_t dec31 = daysFromCivil(py, 12, 31);
        int py_y, py_m, py_d;
        civilFromDays(dec31, py_y, py_m, py_d);
        return isoWeek(dec31, py_y, py_m, py_d);
    }
    if (week == 53) {
        const int64_t dec31 = daysFromCivil(year, 12, 31);
        const int wdDec31 = (dayOfWeekSunday0(dec31) + 6) % 7;
        if (wdDec31 < 3) week = 1; // Dec 31 on Mon..Wed: the week belongs to next year
    }
    return week;
}

enum class Case { Upper, Lower, Capital };

Case caseOf(QStringView mask, qsizetype i) {
    if (mask[i].isLower()) return Case::Lower;
    if (i + 1 < mask.size() && mask[i + 1].isLower()) return Case::Capital;
    return Case::Upper;
}

QString applyCase(const QString& upper, Case c) {
    switch (c) {
    case Case::Upper:
        return upper;
    case Case::Lower:
        return upper.toLower();
    case Case::Capital: {
        QString s = upper.toLower();
        bool start = true;
        for (QChar& ch : s) {
            if (ch.isLetter()) {
                if (start) ch = ch.toUpper();
                start = false;
            } else {
                start = true;
            }
        }
        return s;
    }
    }
    return upper;
}

QString padNumber(int64_t v, int width, bool fm) {
    QString s = QString::number(v < 0 ? -v : v);
    if (!fm && s.size() < width) s = QString(width - s.size(), u'0') + s;
    if (v < 0) s.prepend(u'-');
    return s;
}

bool startsWithCi(QStringView s, qsizetype i, QStringView what) {
    return s.size() - i >= what.size() && s.mid(i, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

// The date format elements, longest first so that "MONTH" wins over "MON" and "MM".
const char16_t* const kDateElements[] = {
    u"SSSSS", u"MONTH", u"A.M.", u"P.M.", u"YYYY", u"RRRR", u"HH24", u"HH12", u"YYY", u"MON", u"DAY",
    u"DDD",   u"YY",    u"RR",   u"MM",   u"MI",   u"DD",   u"DY",   u"HH",   u"SS",  u"AM",  u"PM",
    u"WW",    u"IW",    u"FM",   u"FX",   u"Y",    u"D",    u"Q",    u"W",    u"J"};

// Finds the date element at `i` (nullptr for none).
const char16_t* dateElementAt(QStringView mask, qsizetype i) {
    for (const char16_t* e : kDateElements)
        if (startsWithCi(mask, i, QStringView(e))) return e;
    return nullptr;
}

bool isSeparator(QChar c) {
    return c == u' ' || c == u'/' || c == u'-' || c == u',' || c == u'.' || c == u';' || c == u':';
}

// ---- decimal arithmetic on 15 significant digits ------------------------------------

// value = 0.d1d2d3... x 10^point (digits without trailing zeros); empty digits = zero.
struct Decimal {
    bool negative = false;
    std::string digits;
    int point = 0;
};

Decimal toDecimal(double v) {
    Decimal d;
    if (!std::isfinite(v)) fail(QStringLiteral("ORA-01426: estouro numérico"));
    if (v == 0) return d;
    d.negative = v < 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    // "d.dddddddddddddde+XX"
    d.digits.push_back(buf[0]);
    const char* p = buf + 2;
    while (*p && *p != 'e')
        d.digits.push_back(*p++);
    const int exp = std::atoi(p + 1);
    d.point = exp + 1;
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    return d;
}

double fromDecimal(const Decimal& d) {
    if (d.digits.empty()) return 0.0;
    std::string s = d.negative ? "-0." : "0.";
    s += d.digits;
    s += 'e';
    s += std::to_string(d.point);
    return std::strtod(s.c_str(), nullptr);
}

// Keeps `places` digits after the point, rounding half away from zero or truncating.
void roundDecimal(Decimal& d, int places, bool truncate) {
    if (d.digits.empty()) return;
    const int keep = d.point + places;
    if (keep >= int(d.digits.size())) return;
    if (keep < 0) {
        d.digits.clear();
        d.negative = false;
        return;
    }
    const bool up = !truncate && d.digits[size_t(keep)] >= '5';
    d.digits.resize(size_t(keep));
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[size_t(i)] == '9') {
            d.digits[size_t(i)] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        } else {
            ++d.digits[size_t(i)];
        }
    }
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty()) d.negative = false;
}

// The integer digits ("0" for none) and exactly `places` fraction digits.
void splitDecimal(const Decimal& d, int places, std::string& intPart, std::string& fracPart) {
    intPart.clear();
    fracPart.clear();
    for (int i = 0; i < d.point; ++i)
        intPart.push_back(i < int(d.digits.size()) ? d.digits[size_t(i)] : '0');
    if (intPart.empty()) intPart.push_back('0');
    for (int i = 0; i < places; ++i) {
        const int idx = d.point + i;
        fracPart.push_back(idx >= 0 && idx < int(d.digits.size()) ? d.digits[size_t(idx)] : '0');
    }
}

} // namespace

// ---- calendar ---------------------------------------------------------------------------

int64_t daysFromCivil(int year, int month, int day) {
    int64_t y = year;
    const unsigned m = unsigned(month);
    const unsigned d = unsigned(day);
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468 + kUnixEpochDay;
}

void civilFromDays(int64_t days, int& year, int& month, int& day) {
    const int64_t z = days - kUnixEpochDay + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t y = int64_t(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = int(doy - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = int(y + (month <= 2));
}

int daysInMonth(int year, int month) {
    static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2) {
        const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
        return leap ? 29 : 28;
    }
    return kDays[(month - 1) % 12];
}

bool validDate(int year, int month, int day) {
    return year >= -4712 && year <= 9999 && year != 0 && month >= 1 && month <= 12 && day >= 1 &&
           day <= daysInMonth(year, month);
}

double dayNumber(int year, int month, int day, int hour, int minute, int second, int msec) {
    const int64_t ms = ((int64_t(hour) * 60 + minute) * 60 + second) * 1000 + msec;
    return double(daysFromCivil(year, month, day)) + double(ms) / kMsPerDay;
}

DateParts splitDayNumber(double dayNumber) {
    if (!std::isfinite(dayNumber) || std::fabs(dayNumber) > 3.0e6)
        fail(QStringLiteral("ORA-01841: ano fora do intervalo (%1)").arg(dayNumber));
    const auto totalMs = int64_t(std::llround(dayNumber * kMsPerDay));
    DateParts p;
    p.dayIndex = floorDiv(totalMs, int64_t(kMsPerDay));
    int64_t ms = totalMs - p.dayIndex * int64_t(kMsPerDay);
    civilFromDays(p.dayIndex, p.year, p.month, p.day);
    p.msec = int(ms % 1000);
    ms /= 1000;
    p.second = int(ms % 60);
    ms /= 60;
    p.minute = int(ms % 60);
    p.hour = int(ms / 60);
    return p;
}

double dayStart(double dayNumber) {
    return double(splitDayNumber(dayNumber).dayIndex);
}

std::optional<double> parseDateLiteral(QStringView text) {
    // d{1,2}/m{1,2}/yyyy[ hh:mi[:ss]]
    const QStringView t = text.trimmed();
    int fields[6] = {0, 0, 0, 0, 0, 0};
    int count = 0;
    qsizetype i = 0;
    const qsizetype n = t.size();
    static const int kMaxDigits[6] = {2, 2, 4, 2, 2, 2};
    static const char16_t kAfter[6] = {u'/', u'/', u' ', u':', u':', 0};
    while (count < 6) {
        qsizetype start = i;
        int v = 0;
        while (i < n && t[i] >= u'0' && t[i] <= u'9' && i - start < kMaxDigits[count])
            v = v * 10 + (t[i++].unicode() - u'0');
        const qsizetype len = i - start;
        if (len == 0) return std::nullopt;
        if (count == 2 && len != 4) return std::nullopt;
        fields[count++] = v;
        if (i == n) break;
        if (count == 6 || t[i] != QChar(kAfter[count - 1])) return std::nullopt;
        ++i;
        if (count == 3)
            while (i < n && t[i] == u' ')
                ++i;
    }
    if (i != n || (count != 3 && count != 5 && count != 6)) return std::nullopt;
    if (!validDate(fields[2], fields[1], fields[0]))
        fail(QStringLiteral("ORA-01847: data inválida '%1'").arg(text));
    if (fields[3] > 23 || fields[4] > 59 || fields[5] > 59)
        fail(QStringLiteral("ORA-01850: hora inválida '%1'").arg(text));
    return dayNumber(fields[2], fields[1], fields[0], fields[3], fields[4], fields[5]);
}

// ---- dates to text and back ---------------------------------------------------------------

QString formatDate(double value, QStringView maskIn) {
    const DateParts p = splitDayNumber(value);
    QStringView mask = maskIn;
    if (mask.isEmpty()) {
        mask = (p.hour || p.minute || p.second) ? QStringView(u"DD/MM/YYYY HH24:MI:SS")
                                                : QStringView(u"DD/MM/YYYY");
    }
    QString out;
    bool fm = false;
    qsizetype i = 0;
    while (i < mask.size()) {
        const QChar c = mask[i];
        if (c == u'"') {
            const qsizetype end = mask.indexOf(u'"', i + 1);
            if (end < 0) fail(QStringLiteral("ORA-01821: formato de data não reconhecido: %1").arg(maskIn));
            out += mask.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        const char16_t* e = dateElementAt(mask, i);
        if (!e) {
            if (isSeparator(c)) {
                out += c;
                ++i;
                continue;
            }
            fail(QStringLiteral("ORA-01821: formato de data não reconhecido: %1").arg(maskIn));
        }
        const QStringView el(e);
        const Case cs = caseOf(mask, i);
        i += el.size();
        const int sunday0 = dayOfWeekSunday0(p.dayIndex);
        if (el == u"FM")
            fm = !fm;
        else if (el == u"FX") {
        } else if (el == u"YYYY" || el == u"RRRR")
            out += padNumber(p.year, 4, fm);
        else if (el == u"YYY")
            out += padNumber(p.year % 1000, 3, fm);
        else if (el == u"YY" || el == u"RR")
            out += padNumber(p.year % 100, 2, fm);
        else if (el == u"Y")
            out += padNumber(p.year % 10, 1, fm);
        else if (el == u"MM")
            out += padNumber(p.month, 2, fm);
        else if (el == u"MONTH") {
            QString name = QString::fromUtf16(kMonths[p.month - 1]);
            if (!fm) name = name.leftJustified(9);
            out += applyCase(name, cs);
        } else if (el == u"MON")
            out += applyCase(QString::fromUtf16(kMonthAbbr[p.month - 1]), cs);
        else if (el == u"DD")
            out += padNumber(p.day, 2, fm);
        else if (el == u"DDD")
            out += padNumber(dayOfYear(p.year, p.month, p.day), 3, fm);
        else if (el == u"D")
            out += QString::number(sunday0 + 1);
        else if (el == u"DAY") {
            QString name = QString::fromUtf16(kDays[sunday0]);
            if (!fm) name = name.leftJustified(13);
            out += applyCase(name, cs);
        } else if (el == u"DY")
            out += applyCase(QString::fromUtf16(kDayAbbr[sunday0]), cs);
        else if (el == u"HH24")
            out += padNumber(p.hour, 2, fm);
        else if (el == u"HH" || el == u"HH12")
            out += padNumber(p.hour % 12 == 0 ? 12 : p.hour % 12, 2, fm);
        else if (el == u"MI")
            out += padNumber(p.minute, 2, fm);
        else if (el == u"SS")
            out += padNumber(p.second, 2, fm);
        else if (el == u"SSSSS")
            out += padNumber((p.hour * 60 + p.minute) * 60 + p.second, 5, fm);
        else if (el == u"AM" || el == u"PM")
            out += applyCase(p.hour < 12 ? QStringLiteral("AM") : QStringLiteral("PM"), cs);
        else if (el == u"A.M." || el == u"P.M.")
            out += applyCase(p.hour < 12 ? QStringLiteral("A.M.") : QStringLiteral("P.M."), cs);
        else if (el == u"Q")
            out += QString::number((p.month - 1) / 3 + 1);
        else if (el == u"WW")
            out += padNumber((dayOfYear(p.year, p.month, p.day) - 1) / 7 + 1, 2, fm);
        else if (el == u"IW")
            out += padNumber(isoWeek(p.dayIndex, p.year, p.month, p.day), 2, fm);
        else if (el == u"W")
            out += QString::number((p.day - 1) / 7 + 1);
        else if (el == u"J")
            out += padNumber(p.dayIndex + kJulianOfEpoch, 7, fm);
    }
    return out;
}

double parseDate(QStringView textIn, QStringView maskIn) {
    const QStringView mask = maskIn.isEmpty() ? QStringView(u"DD/MM/RRRR HH24:MI:SS") : maskIn;
    const QStringView text = textIn.trimmed();
    const QDate today = QDate::currentDate();
    int year = today.year(), month = today.month(), day = 1, hour = 0, minute = 0, second = 0;
    int pm = -1; // -1 no meridian, 0 AM, 1 PM
    bool hour12 = false;
    bool haveJulian = false;
    int64_t julian = 0;
    qsizetype i = 0; // in mask
    qsizetype k = 0; // in text
    const qsizetype n = text.size();
    auto bad = [&](const char* code, const QString& what) -> void {
        fail(QStringLiteral("%1: %2 ('%3' com o formato '%4')")
                 .arg(QString::fromLatin1(code), what, textIn.toString(), maskIn.toString()));
    };
    auto readInt = [&](int maxDigits, int& out) {
        while (k < n && text[k] == u' ')
            ++k;
        bool neg = false;
        if (k < n && (text[k] == u'-' || text[k] == u'+') && maxDigits >= 4) {
            neg = text[k] == u'-';
            ++k;
        }
        const qsizetype start = k;
        int64_t v = 0;
        while (k < n && k - start < maxDigits && text[k] >= u'0' && text[k] <= u'9')
            v = v * 10 + (text[k++].unicode() - u'0');
        if (k == start)
            bad("ORA-01858",
                QStringLiteral("encontrado um caractere não numérico onde era esperado um numérico"));
        out = int(neg ? -v : v);
        return int(k - start);
    };
    auto matchName = [&](const char16_t* const* names, int count) {
        int best = -1;
        qsizetype bestLen = 0;
        for (int m = 0; m < count; ++m) {
            const QStringView name(names[m]);
            if (name.size() > bestLen && startsWithCi(text, k, name)) {
                best = m;
                bestLen = name.size();
            }
        }
        if (best >= 0) k += bestLen;
        return best;
    };
    while (i < mask.size()) {
        if (k >= n) break; // Oracle ignores the rest of the mask when the text ends
        const QChar c = mask[i];
        if (c == u'"') {
            const qsizetype end = mask.indexOf(u'"', i + 1);
            if (end < 0) bad("ORA-01821", QStringLiteral("formato de data não reconhecido"));
            const QStringView lit = mask.mid(i + 1, end - i - 1);
            if (startsWithCi(text, k, lit)) k += lit.size();
            i = end + 1;
            continue;
        }
        const char16_t* e = dateElementAt(mask, i);
        if (!e) {
            if (!isSeparator(c)) bad("ORA-01821", QStringLiteral("formato de data não reconhecido"));
            // Separators of the mask match any run of punctuation in the text.
            while (i < mask.size() && isSeparator(mask[i]) && !dateElementAt(mask, i))
                ++i;
            while (k < n && !text[k].isLetterOrNumber())
                ++k;
            continue;
        }
        const QStringView el(e);
        i += el.size();
        if (el == u"FM" || el == u"FX") continue;
        while (k < n && !text[k].isLetterOrNumber() && text[k] != u'-' && text[k] != u'+')
            ++k;
        if (k >= n) break;
        int v = 0;
        if (el == u"YYYY" || el == u"RRRR") {
            const int len = readInt(4, v);
            year = (len <= 2 && el == u"RRRR") ? (v < 50 ? 2000 + v : 1900 + v) : v;
        } else if (el == u"YY" || el == u"RR") {
            const int len = readInt(4, v);
            if (len > 2)
                year = v;
            else if (el == u"RR")
                year = v < 50 ? 2000 + v : 1900 + v;
            else
                year = today.year() / 100 * 100 + v;
        } else if (el == u"YYY" || el == u"Y") {
            readInt(int(el.size()), v);
            year = today.year() - today.year() % (el.size() == 3 ? 1000 : 10) + v;
        } else if (el == u"MM")
            readInt(2, month);
        else if (el == u"MON" || el == u"MONTH") {
            int m = matchName(kMonths, 12);
            if (m < 0) m = matchName(kMonthAbbr, 12);
            if (m < 0) m = matchName(kMonthAbbrEn, 12);
            if (m < 0) bad("ORA-01843", QStringLiteral("mês inválido"));
            month = m + 1;
        } else if (el == u"DD")
            readInt(2, day);
        else if (el == u"DDD") {
            int doy = 0;
            readInt(3, doy);
            int y, m, d;
            civilFromDays(daysFromCivil(year, 1, 1) + doy - 1, y, m, d);
            month = m;
            day = d;
        } else if (el == u"D")
            readInt(1, v);
        else if (el == u"DAY" || el == u"DY") {
            if (matchName(kDays, 7) < 0 && matchName(kDayAbbr, 7) < 0)
                bad("ORA-01846", QStringLiteral("dia da semana inválido"));
        } else if (el == u"HH24")
            readInt(2, hour);
        else if (el == u"HH" || el == u"HH12") {
            readInt(2, hour);
            hour12 = true;
        } else if (el == u"MI")
            readInt(2, minute);
        else if (el == u"SS")
            readInt(2, second);
        else if (el == u"SSSSS") {
            readInt(5, v);
            hour = v / 3600;
            minute = v / 60 % 60;
            second = v % 60;
        } else if (el == u"AM" || el == u"PM" || el == u"A.M." || el == u"P.M.") {
            if (startsWithCi(text, k, u"A.M.") || startsWithCi(text, k, u"P.M.")) {
                pm = text[k].toUpper() == u'P';
                k += 4;
            } else if (startsWithCi(text, k, u"AM") || startsWithCi(text, k, u"PM")) {
                pm = text[k].toUpper() == u'P';
                k += 2;
            } else {
                bad("ORA-01855", QStringLiteral("AM/A.M. ou PM/P.M. obrigatório"));
            }
        } else if (el == u"J") {
            readInt(7, v);
            haveJulian = true;
            julian = v;
        } else {
            bad("ORA-01821", QStringLiteral("formato de data não reconhecido"));
        }
    }
    while (k < n && text[k] == u' ')
        ++k;
    if (k < n)
        bad("ORA-01830", QStringLiteral("a imagem do formato de data termina antes de converter a string"));
    if (haveJulian) {
        civilFromDays(julian - kJulianOfEpoch, year, month, day);
    }
    if (hour12) {
        if (hour < 1 || hour > 12) bad("ORA-01849", QStringLiteral("a hora deve estar entre 1 e 12"));
        if (pm >= 0) hour = hour % 12 + (pm ? 12 : 0);
    } else if (pm == 1 && hour < 12) {
        hour += 12;
    }
    if (month < 1 || month > 12) bad("ORA-01843", QStringLiteral("mês inválido"));
    if (year == 0 || year < -4712 || year > 9999) bad("ORA-01841", QStringLiteral("ano fora do intervalo"));
    if (day < 1 || day > daysInMonth(year, month))
        bad("ORA-01847", QStringLiteral("o dia do mês deve estar entre 1 e o último dia do mês"));
    if (hour < 0 || hour > 23) bad("ORA-01850", QStringLiteral("a hora deve estar entre 0 e 23"));
    if (minute < 0 || minute > 59) bad("ORA-01851", QStringLiteral("os minutos devem estar entre 0 e 59"));
    if (second < 0 || second > 59) bad("ORA-01852", QStringLiteral("os segundos devem estar entre 0 e 59"));
    return dayNumber(year, month, day, hour, minute, second);
}

bool isNumberMask(QStringView mask) {
    QStringView m = mask.trimmed();
    if (startsWithCi(m, 0, u"FM")) m = m.mid(2);
    if (m.isEmpty()) return false;
    for (QChar c : m) {
        const char16_t u = c.toUpper().unicode();
        if (!(u == u'9' || u == u'0' || u == u'D' || u == u'G' || u == u'.' || u == u',' || u == u'S' ||
              u == u'M' || u == u'I' || u == u'L' || u == u'$' || u == u'P' || u == u'R'))
            return false;
    }
    // "MI" alone, "DD", "D" and the like are date masks: a number mask has a digit.
    return m.contains(u'9') || m.contains(u'0');
}

// ---- numbers ---------------------------------------------------------------------------

QString numberText(double value) {
    Decimal d = toDecimal(value);
    if (d.digits.empty()) return QStringLiteral("0");
    std::string s;
    if (d.negative) s += '-';
    if (d.point <= 0) {
        s += '.';
        s.append(size_t(-d.point), '0');
        s += d.digits;
    } else if (d.point >= int(d.digits.size())) {
        s += d.digits;
        s.append(size_t(d.point - int(d.digits.size())), '0');
    } else {
        s += d.digits.substr(0, size_t(d.point));
        s += '.';
        s += d.digits.substr(size_t(d.point));
    }
    return QString::fromLatin1(s);
}

double roundNumber(double value, int places) {
    if (!std::isfinite(value)) return value;
    Decimal d = toDecimal(value);
    roundDecimal(d, places, false);
    return fromDecimal(d);
}

double truncNumber(double value, int places) {
    if (!std::isfinite(value)) return value;
    Decimal d = toDecimal(value);
    roundDecimal(d, places, true);
    return fromDecimal(d);
}

double floorNumber(double value) {
    if (!std::isfinite(value)) return value;
    Decimal d = toDecimal(value);
    const bool fraction = int(d.digits.size()) > d.point;
    roundDecimal(d, 0, true);
    const double whole = fromDecimal(d);
    return value < 0 && fraction ? whole - 1 : whole;
}

double ceilNumber(double value) {
    return -floorNumber(-value);
}

QString formatNumber(double value, QStringView maskIn) {
    const QString mask = maskIn.toString().toUpper();
    const auto invalid = [&]() {
        fail(QStringLiteral("ORA-01481: modelo de formato de número inválido: %1").arg(maskIn));
    };
    qsizetype i = 0;
    bool fm = false;
    if (mask.startsWith(u"FM")) {
        fm = true;
        i = 2;
    }
    bool signLead = false, signTrail = false, minusTrail = false, brackets = false;
    QString currency;
    if (i < mask.size() && mask[i] == u'S') {
        signLead = true;
        ++i;
    }
    if (i < mask.size() && (mask[i] == u'L' || mask[i] == u'$')) {
        currency = mask[i] == u'L' ? QStringLiteral("R$") : QStringLiteral("$");
        ++i;
    }
    QString intLayout; // '9', '0', and group characters
    QString fracLayout;
    QChar decimalChar;
    bool inFraction = false;
    for (; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == u'9' || c == u'0') {
            (inFraction ? fracLayout : intLayout) += c;
        } else if ((c == u'G' || c == u',') && !inFraction) {
            intLayout += c == u'G' ? u'.' : u',';
            if (intLayout.size() == 1) invalid(); // a group character cannot open the number
        } else if ((c == u'D' || c == u'.') && !inFraction) {
            inFraction = true;
            decimalChar = c == u'D' ? u',' : u'.';
        } else {
            break;
        }
    }
    const QStringView rest = QStringView(mask).mid(i);
    if (rest == u"S" && !signLead)
        signTrail = true;
    else if (rest == u"MI" && !signLead)
        minusTrail = true;
    else if (rest == u"PR" && !signLead)
        brackets = true;
    else if (!rest.isEmpty())
        invalid();
    int intDigits = 0;
    for (QChar c : intLayout)
        if (c == u'9' || c == u'0') ++intDigits;
    if (intDigits == 0 && fracLayout.isEmpty()) invalid();
    const int places = int(fracLayout.size());

    Decimal d = toDecimal(value);
    roundDecimal(d, places, false);
    std::string intPart, fracPart;
    splitDecimal(d, places, intPart, fracPart);
    const bool negative = d.negative;

    const qsizetype firstZero = [&] {
        int digit = 0;
        for (QChar c : intLayout) {
            if (c == u'0') return qsizetype(digit);
            if (c == u'9') ++digit;
        }
        return qsizetype(-1);
    }();
    // Width: the mask without FM, plus the sign position when the sign is not in the mask.
    const qsizetype width = mask.size() - (fm ? 2 : 0) +
                            ((signLead || signTrail || minusTrail || brackets) ? 0 : 1) +
                            (currency.size() - (currency.isEmpty() ? 0 : 1));
    if (intPart == "0") {
        if (firstZero < 0 && (places > 0 || intDigits == 0)) intPart.clear();
    }
    if (int(intPart.size()) > intDigits) return QString(width, u'#');

    // Integer positions, left to right.
    QString digits;
    const int lead = intDigits - int(intPart.size());
    int digitPos = 0;
    bool started = false;
    for (QChar c : intLayout) {
        if (c == u'9' || c == u'0') {
            QChar out = u' ';
            if (digitPos >= lead)
                out = QLatin1Char(intPart[size_t(digitPos - lead)]);
            else if (firstZero >= 0 && digitPos >= firstZero)
                out = u'0';
            if (out != u' ') started = true;
            digits += out;
            ++digitPos;
        } else {
            digits += started ? c : u' ';
        }
    }
    if (intDigits > 0 && intPart.empty() && places == 0 && !started) digits[digits.size() - 1] = u'0';
    QString frac;
    if (!decimalChar.isNull()) {
        frac += decimalChar;
        frac += QString::fromLatin1(fracPart.data(), qsizetype(fracPart.size()));
        if (fm) {
            // FM drops trailing zeros in the '9' places of the fraction.
            qsizetype end = frac.size();
            while (end > 1 && fracLayout[end - 2] == u'9' && frac[end - 1] == u'0')
                --end;
            frac.truncate(end);
        }
    }
    // Sign and currency go right before the first printed character.
    qsizetype firstPrinted = 0;
    while (firstPrinted < digits.size() && digits[firstPrinted] == u' ')
        ++firstPrinted;
    QString prefix = currency;
    if (signLead)
        prefix.prepend(negative ? u'-' : u'+');
    else if (brackets)
        prefix.prepend(negative ? u'<' : u' ');
    else if (!signTrail && !minusTrail && negative)
        prefix.prepend(u'-');
    QString body = digits.left(firstPrinted) + prefix + digits.mid(firstPrinted) + frac;
    if (signTrail)
        body += negative ? u'-' : u'+';
    else if (minusTrail)
        body += negative ? u'-' : u' ';
    else if (brackets)
        body += negative ? u'>' : u' ';
    if (fm) return body.trimmed();
    return body.trimmed().rightJustified(width);
}

double parseNumber(QStringView textIn, QStringView mask) {
    QString t = textIn.trimmed().toString();
    const auto bad = [&]() { fail(QStringLiteral("ORA-01722: número inválido '%1'").arg(textIn)); };
    if (t.isEmpty()) bad();
    QChar decimalChar;
    if (!mask.isEmpty()) {
        const QString m = mask.toString().toUpper();
        QString groups;
        if (m.contains(u'D'))
            decimalChar = u',';
        else if (m.contains(u'.'))
            decimalChar = u'.';
        if (m.contains(u'G')) groups += u'.';
        if (m.contains(u',')) groups += u',';
        if (m.contains(u'L')) t.remove(QStringLiteral("R$"));
        if (m.contains(u'$')) t.remove(u'$');
        for (QChar g : groups)
            if (g != decimalChar) t.remove(g);
        t = t.trimmed();
        if (t.endsWith(u'-') && m.endsWith(u"MI")) t = u'-' + t.chopped(1);
    } else {
        const qsizetype comma = t.lastIndexOf(u','), point = t.lastIndexOf(u'.');
        if (comma >= 0 && point >= 0) {
            // "1.234,5": the last one is the decimal separator.
            decimalChar = comma > point ? u',' : u'.';
            t.remove(decimalChar == u',' ? u'.' : u',');
        } else if (comma >= 0) {
            decimalChar = u',';
        }
    }
    if (decimalChar == u',') t.replace(u',', u'.');
    // Digits, one point, an optional sign and exponent; nothing else.
    qsizetype k = 0;
    if (k < t.size() && (t[k] == u'+' || t[k] == u'-')) ++k;
    bool digits = false, point = false;
    for (; k < t.size(); ++k) {
        const QChar c = t[k];
        if (c >= u'0' && c <= u'9')
            digits = true;
        else if (c == u'.' && !point)
            point = true;
        else
            break;
    }
    if (!digits) bad();
    if (k < t.size() && (t[k] == u'e' || t[k] == u'E')) {
        ++k;
        if (k < t.size() && (t[k] == u'+' || t[k] == u'-')) ++k;
        const qsizetype start = k;
        while (k < t.size() && t[k] >= u'0' && t[k] <= u'9')
            ++k;
        if (k == start) bad();
    }
    if (k != t.size()) bad();
    return std::strtod(t.toLatin1().constData(), nullptr);
}

// ---- TRUNC / ROUND of dates -------------------------------------------------------------

namespace {

// A day and a time of day as dayNumber() builds them (an hour of 24 is the next day).
double timeOfDay(int64_t dayIndex, int hour, int minute) {
    return double(dayIndex) + double((int64_t(hour) * 60 + minute) * 60000) / kMsPerDay;
}

enum class Unit { Day, Month, Year, Quarter, Hour, Minute, WeekSunday, WeekIso, WeekOfYear, WeekOfMonth };

Unit unitOf(QStringView unitIn) {
    const QString u = unitIn.trimmed().toString().toUpper();
    if (u == u"DD" || u == u"DDD" || u == u"J") return Unit::Day;
    if (u == u"MM" || u == u"MON" || u == u"MONTH" || u == u"RM") return Unit::Month;
    if (u == u"YYYY" || u == u"YYY" || u == u"YY" || u == u"Y" || u == u"YEAR" || u == u"SYYYY" ||
        u == u"RRRR" || u == u"RR" || u == u"SYEAR")
        return Unit::Year;
    if (u == u"Q") return Unit::Quarter;
    if (u == u"HH" || u == u"HH12" || u == u"HH24") return Unit::Hour;
    if (u == u"MI") return Unit::Minute;
    if (u == u"D" || u == u"DY" || u == u"DAY") return Unit::WeekSunday;
    if (u == u"IW") return Unit::WeekIso;
    if (u == u"WW") return Unit::WeekOfYear;
    if (u == u"W") return Unit::WeekOfMonth;
    fail(QStringLiteral("ORA-01899: formato de data inválido para TRUNC/ROUND: '%1'").arg(unitIn));
}

} // namespace

double truncDate(double value, QStringView unitIn) {
    const DateParts p = splitDayNumber(value);
    switch (unitOf(unitIn)) {
    case Unit::Day:
        return double(p.dayIndex);
    case Unit::Month:
        return double(daysFromCivil(p.year, p.month, 1));
    case Unit::Year:
        return double(daysFromCivil(p.year, 1, 1));
    case Unit::Quarter:
        return double(daysFromCivil(p.year, (p.month - 1) / 3 * 3 + 1, 1));
    case Unit::Hour:
        return timeOfDay(p.dayIndex, p.hour, 0);
    case Unit::Minute:
        return timeOfDay(p.dayIndex, p.hour, p.minute);
    case Unit::WeekSunday:
        return double(p.dayIndex - dayOfWeekSunday0(p.dayIndex));
    case Unit::WeekIso:
        return double(p.dayIndex - (dayOfWeekSunday0(p.dayIndex) + 6) % 7);
    case Unit::WeekOfYear: {
        const int64_t jan1 = daysFromCivil(p.year, 1, 1);
        return double(p.dayIndex - (p.dayIndex - jan1) % 7);
    }
    case Unit::WeekOfMonth: {
        const int64_t first = daysFromCivil(p.year, p.month, 1);
        return double(p.dayIndex - (p.dayIndex - first) % 7);
    }
    }
    return value;
}

double roundDate(double value, QStringView unitIn) {
    const DateParts p = splitDayNumber(value);
    switch (unitOf(unitIn)) {
    case Unit::Day:
        return double(p.dayIndex + (p.hour >= 12 ? 1 : 0));
    case Unit::Month:
        if (p.day >= 16)
            return double(daysFromCivil(p.month == 12 ? p.year + 1 : p.year, p.month % 12 + 1, 1));
        return double(daysFromCivil(p.year, p.month, 1));
    case Unit::Year:
        return double(daysFromCivil(p.month >= 7 ? p.year + 1 : p.year, 1, 1));
    case Unit::Hour:
        return timeOfDay(p.dayIndex, p.hour + (p.minute >= 30 ? 1 : 0), 0);
    case Unit::Minute:
        return timeOfDay(p.dayIndex, p.hour, p.minute + (p.second >= 30 ? 1 : 0));
    default:
        break;
    }
    fail(QStringLiteral("ORA-01899: formato de data não suportado em ROUND: '%1'").arg(unitIn));
}

} // namespace db::oracle
