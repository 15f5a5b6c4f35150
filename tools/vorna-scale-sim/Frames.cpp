#include "Frames.h"

#include <cmath>

namespace scalesim {

std::optional<Layout> layoutFromName(const QString& name) {
    const QString n = name.toLower();
    if (n == QStringLiteral("generic") || n == QStringLiteral("generico")) return Layout::Generic;
    if (n == QStringLiteral("toledo")) return Layout::Toledo;
    if (n == QStringLiteral("lider")) return Layout::Lider;
    return std::nullopt;
}

namespace {

QByteArray clampedField(double weight, int decimals) {
    const double scaled = std::round(weight * std::pow(10.0, decimals));
    if (scaled < 0)
        return '-' + QByteArray::number(qint64(std::min(-scaled, 99999.0))).rightJustified(5, '0');
    return QByteArray::number(qint64(std::min(scaled, 999999.0))).rightJustified(6, '0');
}

} // namespace

std::optional<QByteArray> weightField(double weight, int decimals) {
    if (!std::isfinite(weight)) return std::nullopt;
    const double scaled = std::round(weight * std::pow(10.0, decimals));
    if (scaled > 999999.0 || scaled < -99999.0) return std::nullopt;
    return clampedField(weight, decimals);
}

QByteArray makeFrame(const FrameOptions& o, double weight, bool stable) {
    return makeFrameWithField(o, clampedField(weight, o.decimals), stable);
}

QByteArray makeFrameWithField(const FrameOptions& o, const QByteArray& field, bool stable) {
    const QByteArray digits = field.left(6).leftJustified(6, ' ');
    const char mark = stable ? o.stableMark : o.unstableMark;
    QByteArray f;
    switch (o.layout) {
    case Layout::Generic:
        // start | mark | weight(6) | end
        if (o.start > 0) f += char(o.start);
        f += mark;
        f += digits;
        if (o.end > 0) f += char(o.end);
        break;
    case Layout::Toledo:
        // STX | status A, B (the stability mark), C | weight(6) | tare(6) | CR
        f += '\x02';
        f += '0';
        f += mark;
        f += '0';
        f += digits;
        f += "000000";
        f += '\r';
        break;
    case Layout::Lider:
        // STX | weight(6) | mark | ETX
        f += '\x02';
        f += digits;
        f += mark;
        f += '\x03';
        break;
    }
    return f;
}

weighing::TParametrizacaoPeriferico readerParameters(const FrameOptions& o) {
    weighing::TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.CaracterEstab = QString(QLatin1Char(o.stableMark));
    p.NumeroDecimais = o.decimals;
    p.TamanhoString = 6;
    p.MascaraStringPeso = o.decimals > 0 ? QStringLiteral("#,##0.") + QString(o.decimals, QLatin1Char('0'))
                                         : QStringLiteral("#,##0");
    switch (o.layout) {
    case Layout::Generic:
        // The generic routine counts positions from 1 over the whole packet.
        p.TipoRotinaBalanca = QStringLiteral("G");
        p.Balanca = QStringLiteral("GENERICA");
        p.CaracterInicio = o.start;
        p.CaracterFim = o.end;
        p.PosicoesInicioEstab = o.start > 0 ? 2 : 1;
        p.PosicoesInicioPeso = o.start > 0 ? 3 : 2;
        break;
    case Layout::Toledo:
        // The model routine counts from the start character.
        p.TipoRotinaBalanca = QStringLiteral("M");
        p.Balanca = QStringLiteral("TOLEDO");
        p.CaracterInicio = 2;
        p.CaracterFim = 13;
        p.PosicoesInicioEstab = 2;
        p.PosicoesInicioPeso = 4;
        break;
    case Layout::Lider:
        p.TipoRotinaBalanca = QStringLiteral("M");
        p.Balanca = QStringLiteral("LIDER");
        p.CaracterInicio = 2;
        p.CaracterFim = 3;
        p.PosicoesInicioEstab = 7;
        p.PosicoesInicioPeso = 1;
        break;
    }
    return p;
}

} // namespace scalesim
