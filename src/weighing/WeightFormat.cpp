#include "weighing/WeightFormat.h"

#include <QStringList>
#include <cmath>

namespace weighing {

namespace {

QStringList splitSections(const QString& mask) {
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            current += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char(';')) {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    sections << current;
    return sections;
}

struct Layout {
    int intZeros = 0; // '0' placeholders before the point, from the first '0'
    int fracMin = 0;  // '0' placeholders after the point up to the last '0'
    int fracMax = 0;  // all placeholders after the point
    bool grouping = false;
    bool hasDigits = false;
};

Layout analyse(const QString& section) {
    Layout l;
    bool afterPoint = false;
    bool seenIntZero = false;
    int fracPos = 0;
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (c == QLatin1Char(',')) {
            if (!afterPoint) l.grouping = true;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#')) {
            l.hasDigits = true;
            if (afterPoint) {
                ++fracPos;
                l.fracMax = fracPos;
                if (c == QLatin1Char('0')) l.fracMin = fracPos;
            } else if (c == QLatin1Char('0') || seenIntZero) {
                seenIntZero = true;
                ++l.intZeros;
            }
        }
    }
    return l;
}

// Writes the digits of |value| into the section's placeholders: the integer digits go where
// the first placeholder stands, literals keep their places.
QString render(const QString& section, double absValue, bool negative, const QLocale& locale) {
    const Layout l = analyse(section);
    if (!l.hasDigits) { // a section of text alone
        QString text;
        QChar quote;
        for (QChar c : section) {
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                else
                    text += c;
            } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
                quote = c;
            } else {
                text += c;
            }
        }
        return text;
    }

    QString digits = QString::number(absValue, 'f', l.fracMax);
    QString intPart = digits.section(QLatin1Char('.'), 0, 0);
    QString fracPart = l.fracMax > 0 ? digits.section(QLatin1Char('.'), 1, 1) : QString();
    while (fracPart.size() > l.fracMin && fracPart.endsWith(QLatin1Char('0')))
        fracPart.chop(1);
    if (intPart == QStringLiteral("0") && l.intZeros == 0) intPart.clear();
    while (intPart.size() < l.intZeros)
        intPart.prepend(QLatin1Char('0'));
    if (l.grouping && intPart.size() > 3) {
        const QString sep = locale.groupSeparator();
        QString grouped;
        const int n = int(intPart.size());
        for (int i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0) grouped += sep;
            grouped += intPart[i];
        }
        intPart = grouped;
    }

    QString out;
    if (negative) out += locale.negativeSign();
    bool integerWritten = false;
    bool pointWritten = false;
    bool afterPoint = false;
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',')) {
            if (!afterPoint && !integerWritten) {
                out += intPart;
                integerWritten = true;
            }
        } else if (c == QLatin1Char('.')) {
            if (!integerWritten) {
                out += intPart;
                integerWritten = true;
            }
            if (!pointWritten) {
                if (!fracPart.isEmpty()) out += locale.decimalPoint() + fracPart;
                pointWritten = true;
            }
            afterPoint = true;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

std::optional<QString> formatWeightMask(const QString& mask, double value, const QLocale& locale) {
    if (!std::isfinite(value)) return std::nullopt;
    if (mask.isEmpty()) {
        QLocale plain = locale;
        plain.setNumberOptions(QLocale::OmitGroupSeparator);
        return plain.toString(value, 'g', 15);
    }
    const QStringList sections = splitSections(mask);
    if (sections.size() > 3) return std::nullopt;
    QString section = sections[0];
    bool negative = value < 0;
    if (value == 0 && sections.size() >= 3 && !sections[2].isEmpty()) {
        section = sections[2];
        negative = false;
    } else if (negative && sections.size() >= 2 && !sections[1].isEmpty()) {
        section = sections[1];
        negative = false; // the negative section writes its own sign
    }
    const double absValue = std::fabs(value);
    if (absValue >= 1e18) return std::nullopt;
    // A negative weight that rounds to zero is shown without its sign.
    if (negative) {
        const Layout l = analyse(section);
        if (std::fabs(std::round(absValue * std::pow(10.0, l.fracMax))) == 0) negative = false;
    }
    return render(section, absValue, negative, locale);
}

QString formatWeightNumber(double value, int decimals, const QLocale& locale) {
    return locale.toString(value, 'f', std::clamp(decimals, 0, 18));
}

} // namespace weighing
