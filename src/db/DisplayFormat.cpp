#include "db/DisplayFormat.h"

#include "db/Errors.h"

#include <cmath>

namespace db {

const QLocale& displayLocale() {
    static const QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    return locale;
}

namespace {

// Splits a format into its ';' sections, quotes respected.
QStringList formatSections(const QString& format) {
    QStringList sections;
    QString current;
    QChar quote;
    for (const QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

QString groupDigits(const QString& digits, const QString& separator) {
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += separator;
        out += digits[i];
    }
    return out;
}

QString formatSection(double value, const QString& section, bool withSign) {
    QString prefix, suffix;
    int intZeros = 0; // '0' placeholders of the integer part, counted from the first '0'
    bool seenIntZero = false;
    int fracZeros = 0, fracAll = 0;
    bool decimal = false, grouping = false, anyPlaceholder = false;
    QChar quote;
    for (const QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (anyPlaceholder ? suffix : prefix) += c;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'0' || c == u'#') {
            anyPlaceholder = true;
            if (decimal) {
                ++fracAll;
                if (c == u'0') fracZeros = fracAll;
            } else if (c == u'0' || seenIntZero) {
                seenIntZero = true;
                ++intZeros;
            }
            suffix.clear(); // literals between placeholders are dropped
        } else if (c == u'.' && !decimal) {
            decimal = true;
            anyPlaceholder = true;
        } else if (c == u',' && !decimal) {
            grouping = true;
        } else {
            (anyPlaceholder ? suffix : prefix) += c;
        }
    }
    if (!anyPlaceholder) return prefix;

    const double scaled = std::round(std::fabs(value) * std::pow(10.0, fracAll));
    QString digits = QString::number(scaled, 'f', 0);
    if (digits.size() <= fracAll) digits = QString(fracAll - digits.size() + 1, u'0') + digits;
    QString intPart = digits.left(digits.size() - fracAll);
    QString fracPart = digits.right(fracAll);
    while (fracPart.size() > fracZeros && fracPart.endsWith(u'0'))
        fracPart.chop(1);
    while (intPart.startsWith(u'0'))
        intPart.remove(0, 1);
    if (intPart.size() < intZeros) intPart = QString(intZeros - intPart.size(), u'0') + intPart;
    const QLocale& l = displayLocale();
    if (grouping) intPart = groupDigits(intPart, l.groupSeparator());
    QString number = intPart;
    if (!fracPart.isEmpty()) number += l.decimalPoint() + fracPart;
    const bool negative = withSign && value < 0 && scaled != 0;
    return prefix + (negative ? QStringLiteral("-") : QString()) + number + suffix;
}

} // namespace

QString formatNumber(double value, const QString& format) {
    if (format.isEmpty()) return defaultDisplayText(Value(value));
    const QStringList sections = formatSections(format);
    if (value == 0 && sections.size() >= 3 && !sections[2].isEmpty())
        return formatSection(value, sections[2], false);
    if (value < 0 && sections.size() >= 2 && !sections[1].isEmpty())
        return formatSection(value, sections[1], false);
    return formatSection(value, sections[0], true);
}

QString formatDateTime(const QDateTime& value, const QString& format) {
    if (!value.isValid()) return {};
    const QLocale& l = displayLocale();
    const QDate d = value.date();
    const QTime t = value.time();
    const QString lower = format.toLower();
    const bool twelveHour = lower.contains(u"am/pm") || lower.contains(u"a/p") || lower.contains(u"ampm");
    QString out;
    bool lastWasHour = false;
    qsizetype i = 0;
    const qsizetype n = format.size();
    auto run = [&](QChar c) {
        qsizetype j = i;
        while (j < n && format[j].toLower() == c)
            ++j;
        return int(j - i);
    };
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    while (i < n) {
        const QChar c = format[i];
        const QChar lc = c.toLower();
        if (c == u'"' || c == u'\'') {
            const qsizetype end = format.indexOf(c, i + 1);
            out += format.mid(i + 1, (end < 0 ? n : end) - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (lower.mid(i, 5) == u"am/pm") {
            out += t.hour() < 12 ? QStringLiteral("am") : QStringLiteral("pm");
            i += 5;
            continue;
        }
        if (lower.mid(i, 3) == u"a/p") {
            out += t.hour() < 12 ? QStringLiteral("a") : QStringLiteral("p");
            i += 3;
            continue;
        }
        if (lower.mid(i, 4) == u"ampm") {
            out += t.hour() < 12 ? l.amText() : l.pmText();
            i += 4;
            continue;
        }
        const int count = run(lc);
        if (lc == u'd') {
            if (count >= 5)
                out += d.toString(QStringLiteral("dd/MM/yyyy"));
            else if (count == 4)
                out += l.dayName(d.dayOfWeek(), QLocale::LongFormat);
            else if (count == 3)
                out += l.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else
                out += count == 2 ? two(d.day()) : QString::number(d.day());
            i += count;
            lastWasHour = false;
        } else if (lc == u'm') {
            if (lastWasHour && count <= 2) {
                out += count == 2 ? two(t.minute()) : QString::number(t.minute());
            } else if (count >= 4) {
                out += l.monthName(d.month(), QLocale::LongFormat);
            } else if (count == 3) {
                out += l.monthName(d.month(), QLocale::ShortFormat);
            } else {
                out += count == 2 ? two(d.month()) : QString::number(d.month());
            }
            i += count;
            lastWasHour = false;
        } else if (lc == u'y') {
            out += count <= 2 ? two(d.year() % 100) : QString::number(d.year());
            i += count;
            lastWasHour = false;
        } else if (lc == u'h') {
            int h = t.hour();
            if (twelveHour) h = h % 12 == 0 ? 12 : h % 12;
            out += count >= 2 ? two(h) : QString::number(h);
            i += count;
            lastWasHour = true;
        } else if (lc == u'n') {
            out += count >= 2 ? two(t.minute()) : QString::number(t.minute());
            i += count;
            lastWasHour = false;
        } else if (lc == u's') {
            out += count >= 2 ? two(t.second()) : QString::number(t.second());
            i += count;
            lastWasHour = false;
        } else if (lc == u'z') {
            out += count >= 3 ? QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0'))
                              : QString::number(t.msec());
            i += count;
        } else if (lc == u't') {
            out += t.toString(count >= 2 ? QStringLiteral("hh:mm:ss") : QStringLiteral("hh:mm"));
            i += count;
        } else if (lc == u'c' && count == 1) {
            out += d.toString(QStringLiteral("dd/MM/yyyy"));
            if (t.msecsSinceStartOfDay() != 0) out += u' ' + t.toString(QStringLiteral("hh:mm:ss"));
            i += 1;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

QString defaultDisplayText(const Value& value) {
    switch (value.type()) {
    case FieldType::Null:
        return {};
    case FieldType::Integer:
        return QString::number(value.toInt());
    case FieldType::Float: {
        QString s = displayLocale().toString(value.toDouble(), 'f', 10);
        if (s.contains(displayLocale().decimalPoint())) {
            while (s.endsWith(u'0'))
                s.chop(1);
            if (s.endsWith(displayLocale().decimalPoint())) s.chop(displayLocale().decimalPoint().size());
        }
        s.remove(displayLocale().groupSeparator());
        return s;
    }
    case FieldType::DateTime: {
        const QDateTime dt = value.toDateTime();
        return formatDateTime(dt, dt.time().msecsSinceStartOfDay() == 0
                                      ? QStringLiteral("dd/mm/yyyy")
                                      : QStringLiteral("dd/mm/yyyy hh:nn:ss"));
    }
    default:
        return value.toString();
    }
}

double parseNumber(const QString& text) {
    const QString t = text.trimmed();
    bool ok = false;
    double v = displayLocale().toDouble(t, &ok);
    if (!ok) v = QLocale::c().toDouble(t, &ok);
    if (!ok) throw ConversionError(QStringLiteral("'%1' não é um número válido").arg(text));
    return v;
}

QDateTime parseDateTime(const QString& text) {
    const QString t = text.simplified();
    for (const char16_t* f :
         {u"dd/MM/yyyy HH:mm:ss", u"dd/MM/yyyy HH:mm", u"d/M/yyyy H:m:s", u"d/M/yyyy H:m"}) {
        const QDateTime dt = QDateTime::fromString(t, QString::fromUtf16(f));
        if (dt.isValid()) return dt;
    }
    for (const char16_t* f : {u"dd/MM/yyyy", u"d/M/yyyy"}) {
        const QDate d = QDate::fromString(t, QString::fromUtf16(f));
        if (d.isValid()) return QDateTime(d, QTime(0, 0));
    }
    for (const char16_t* f : {u"dd/MM/yy", u"d/M/yy"}) {
        QDate d = QDate::fromString(t, QString::fromUtf16(f));
        // Two-digit years are of this century, as the plant's users mean them.
        if (d.isValid()) return QDateTime(d.addYears(100), QTime(0, 0));
    }
    for (const char16_t* f : {u"HH:mm:ss", u"HH:mm", u"H:m"}) {
        const QTime tm = QTime::fromString(t, QString::fromUtf16(f));
        if (tm.isValid()) return QDateTime(QDate(1899, 12, 30), tm);
    }
    throw ConversionError(QStringLiteral("'%1' não é uma data válida").arg(text));
}

// ---- EditMask ------------------------------------------------------------------------------

namespace {
bool isMaskLetter(QChar c) {
    return QStringView(u"LlAaCc09#").contains(c);
}
bool acceptsChar(QChar mask, QChar c) {
    switch (mask.unicode()) {
    case u'L':
    case u'l':
        return c.isLetter();
    case u'A':
    case u'a':
        return c.isLetterOrNumber();
    case u'0':
    case u'9':
        return c.isDigit();
    case u'#':
        return c.isDigit() || c == u'+' || c == u'-';
    default:
        return true;
    }
}
} // namespace

EditMask::EditMask(const QString& mask) {
    if (mask.isEmpty()) return;
    // The mask ends at the last two ';' fields, when there are any.
    QString body = mask;
    QStringList parts;
    for (int k = 0; k < 2; ++k) {
        const qsizetype semi = body.lastIndexOf(u';');
        if (semi < 0 || (semi > 0 && body[semi - 1] == u'\\')) break;
        parts.prepend(body.mid(semi + 1));
        body.truncate(semi);
    }
    if (parts.size() >= 1) m_saveLiterals = parts[0] != u"0";
    if (parts.size() >= 2 && !parts[1].isEmpty()) m_blank = parts[1][0];
    int caseMode = 0;
    for (qsizetype i = 0; i < body.size(); ++i) {
        const QChar c = body[i];
        if (c == u'<' && i + 1 < body.size() && body[i + 1] == u'>') {
            caseMode = 0;
            ++i;
        } else if (c == u'>') {
            caseMode = 1;
        } else if (c == u'<') {
            caseMode = -1;
        } else if (c == u'!') {
            // leading blanks trimmed: nothing to keep for our editors
        } else if (c == u'\\' && i + 1 < body.size()) {
            m_items.push_back({body[++i], true, 0});
        } else if (c == u'_') {
            m_items.push_back({u' ', true, 0});
        } else {
            m_items.push_back({c, !isMaskLetter(c), caseMode});
        }
    }
}

QString EditMask::qtInputMask() const {
    if (m_items.empty()) return {};
    QString out;
    int caseMode = 0;
    for (const Item& item : m_items) {
        if (item.caseMode != caseMode) {
            out += item.caseMode == 1 ? u'>' : item.caseMode == -1 ? u'<' : u'!';
            caseMode = item.caseMode;
        }
        if (item.literal) {
            if (QStringView(u"AaNnXx90Dd#HhBb><!\\[]{}").contains(item.ch)) out += u'\\';
            out += item.ch;
            continue;
        }
        switch (item.ch.unicode()) {
        case u'L':
            out += u'A';
            break;
        case u'l':
            out += u'a';
            break;
        case u'A':
            out += u'N';
            break;
        case u'a':
            out += u'n';
            break;
        case u'C':
            out += u'X';
            break;
        case u'c':
            out += u'x';
            break;
        case u'0':
            out += u'9';
            break;
        case u'9':
            out += u'0';
            break;
        default:
            out += u'#';
            break;
        }
    }
    return out + u';' + m_blank;
}

QString EditMask::format(const QString& stored) const {
    if (m_items.empty() || m_saveLiterals || stored.isEmpty()) return stored;
    QString out;
    qsizetype k = 0;
    for (const Item& item : m_items) {
        if (item.literal) {
            out += item.ch;
        } else if (k < stored.size()) {
            out += stored[k++];
        } else {
            out += m_blank;
        }
    }
    return out;
}

QString EditMask::stored(const QString& shown) const {
    if (m_items.empty()) return shown;
    QString out;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const QChar c = shown[i];
        const Item* item = size_t(i) < m_items.size() ? &m_items[size_t(i)] : nullptr;
        if (item && item->literal) {
            if (m_saveLiterals) out += c;
            continue;
        }
        if (c == m_blank) continue;
        if (item && !acceptsChar(item->ch, c)) continue;
        out += item && item->caseMode == 1 ? c.toUpper() : item && item->caseMode == -1 ? c.toLower() : c;
    }
    return out.trimmed();
}

} // namespace db
