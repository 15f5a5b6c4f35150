#include "weighing/Balanca.h"

#include <QLocale>
#include <cmath>

namespace weighing {

QString removeLineBreaks(const QString& text) {
    QString r = text;
    r.remove(QLatin1Char('\r'));
    r.remove(QLatin1Char('\n'));
    return r;
}

namespace {

// Positions come from the station's parameters and count from 1; anything below 1 reads
// from the first character, a negative length reads nothing.
QString copyField(const QString& s, int position, int length) {
    if (length <= 0) return {};
    const int from = std::max(position, 1) - 1;
    if (from >= s.size()) return {};
    return s.mid(from, length);
}

} // namespace

std::optional<double> TBalanca::readField(const QString& reading) const {
    QString field = copyField(removeLineBreaks(reading), FPosicaoInicioPeso, FTamanhoPeso);
    const qsizetype comma = field.indexOf(QLatin1Char(','));
    if (comma >= 0) field.remove(comma, 1);
    const qsizetype dot = field.indexOf(QLatin1Char('.'));
    if (dot >= 0) field.remove(dot, 1);

    int dots = 0;
    for (QChar c : field) {
        if (c == QLatin1Char(' ')) continue;
        if (c == QLatin1Char('.')) {
            if (++dots > 1) return std::nullopt;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    }
    const QString number = field.trimmed();
    if (number.isEmpty() || number.contains(QLatin1Char(' '))) return std::nullopt;
    // A dot left over counts only as the station's own decimal separator.
    if (dots == 1 && QLocale().decimalPoint() != QStringLiteral(".")) return std::nullopt;
    bool ok = false;
    const double value = number.toDouble(&ok); // digits and at most one '.', locale-free
    if (!ok || !std::isfinite(value)) return std::nullopt;
    const double result = value / std::pow(10.0, FCasasDecimaisPeso);
    if (!std::isfinite(result)) return std::nullopt;
    return result;
}

double TBalanca::lerPeso(const QString& reading) const {
    return readField(reading).value_or(FPesoAnterior);
}

QString TBalanca::lerCaracterEstabilizacao(const QString& reading) const {
    return copyField(removeLineBreaks(reading), FPosicaoCaracterEstabilizacao, 1);
}

void TBalanca::processarString(const QVariant& stringBalanca) {
    FStringProcessada = false;
    if (!stringBalanca.isValid() || stringBalanca.isNull() || !stringBalanca.canConvert<QString>()) {
        FPeso = FPesoAnterior;
        FPesoEstavel = FPesoEstavelAnterior;
        FVerdict = FrameVerdict::Unreadable;
        return;
    }
    const QString reading = stringBalanca.toString();
    FVerdict = signOrOverload(copyField(removeLineBreaks(reading), FPosicaoInicioPeso, FTamanhoPeso));
    const std::optional<double> weight =
        FVerdict == FrameVerdict::Weight ? readField(reading) : std::optional<double>();
    if (!weight) {
        // The previous weight stands on the display, but a frame that is no weight says
        // nothing about the load: it must neither repeat as an equal reading nor pass an old
        // verdict off as a stable weight.
        if (FVerdict == FrameVerdict::Weight) FVerdict = FrameVerdict::Unreadable;
        FPeso = FPesoAnterior;
        QuantidadeVezesPesoVerificado = 0;
        FPesoEstavel = false;
        FPesoEstavelAnterior = false;
        FStringProcessada = true;
        return;
    }
    FPeso = *weight;
    if (FPeso == FPesoAnterior)
        ++QuantidadeVezesPesoVerificado;
    else
        QuantidadeVezesPesoVerificado = 0;

    bool stable = false;
    if (FUtilizaEstabilizacaoBalanca == 1) {
        // Without a configured mark nothing may pass as stable: an empty mark would otherwise
        // equal the empty text read past the end of a short reading.
        const QString mark = lerCaracterEstabilizacao(reading);
        stable = !mark.isEmpty() && mark == FCaracterPesoEstavel;
    } else if (FUtilizaEstabilizacaoBalanca == 0 && FQuantidadeVerificacoesPeso > 0) {
        stable = QuantidadeVezesPesoVerificado >= FQuantidadeVerificacoesPeso;
    }
    FPesoEstavel = stable;
    FPesoAnterior = FPeso;
    FPesoEstavelAnterior = FPesoEstavel;
    FStringProcessada = true;
}

} // namespace weighing
