#include "weighing/FrameVerdict.h"

namespace weighing {

FrameVerdict signOrOverload(const QString& field) {
    bool digits = false;
    bool minus = false;
    QString letters;
    for (QChar c : field) {
        if (c.isDigit())
            digits = true;
        else if (c == QLatin1Char('-'))
            minus = true;
        else if (c.isLetter())
            letters += c.toUpper();
    }
    if (letters == QStringLiteral("OL") || letters.startsWith(QStringLiteral("OVER")))
        return FrameVerdict::Overload;
    // A digits-only rule would read "-00500" as 500: a scale below zero taken as a load.
    if (minus && digits) return FrameVerdict::Negative;
    return FrameVerdict::Weight;
}

QString verdictText(FrameVerdict verdict) {
    switch (verdict) {
    case FrameVerdict::None:
        return QStringLiteral("sem quadro completo");
    case FrameVerdict::Weight:
        return QStringLiteral("peso");
    case FrameVerdict::Negative:
        return QStringLiteral("peso negativo");
    case FrameVerdict::Overload:
        return QStringLiteral("sobrecarga");
    case FrameVerdict::Unreadable:
        return QStringLiteral("dados ilegíveis");
    }
    return {};
}

} // namespace weighing
