#include "weighing/Pesagem.h"

#include "weighing/WeightFormat.h"

#include <cmath>

namespace weighing {

QString frameCharacter(qint32 code) {
    if (code <= 0 || code > 0xFFFF) return {};
    return QString(QChar(char16_t(code)));
}

QString ExtractLastFrame(const QString& start, const QString& stop, const QString& text) {
    if (start.isEmpty() || stop.isEmpty()) return {};
    QString rest = text;
    QString last;
    for (;;) {
        const qsizetype s = rest.indexOf(start);
        const qsizetype e = rest.indexOf(stop);
        if (s < 0 || e < 0) break;
        const qsizetype endOfStop = e + stop.size();
        if (e >= s) last = rest.mid(s, endOfStop - s);
        rest = rest.mid(endOfStop);
    }
    return last;
}

namespace {

QString digitsOnly(const QString& s) {
    QString r;
    for (QChar c : s)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) r += c;
    return r;
}

} // namespace

void ReadScaleFrame(TPesagem& pesagem, const TParametrizacaoPeriferico& p, const QString& received) {
    pesagem.EstabilizadoModulo = false;
    pesagem.EstabilizadoSistema = false;
    pesagem.LeuString = false;
    pesagem.Verdict = FrameVerdict::None;

    pesagem.StringLida = p.ArmazenaBuffer ? pesagem.StringLida + received : received;
    if (pesagem.StringLida.size() > kMaxStringLida)
        pesagem.StringLida = pesagem.StringLida.right(kMaxStringLida);

    const QString s = frameCharacter(p.CaracterInicio);
    const QString e = frameCharacter(p.CaracterFim);
    const QString model = p.Balanca.toUpper();
    QString frame;
    if (model == QStringLiteral("TOLEDO")) {
        // Gathered text that begins with the tail of a frame (the port opened mid-frame)
        // would hide every later frame behind its end character: drop that tail.
        if (p.ArmazenaBuffer && !s.isEmpty() && !e.isEmpty()) {
            for (;;) {
                const qsizetype first = pesagem.StringLida.indexOf(s);
                const qsizetype stop = pesagem.StringLida.indexOf(e);
                if (first < 0 || stop < 0 || stop >= first) break;
                pesagem.StringLida.remove(0, stop + e.size());
            }
        }
        frame = pesagem.StringLida;
    } else if (model == QStringLiteral("LIDER"))
        frame = ExtractLastFrame(s, e, pesagem.StringLida);
    else
        return;

    if (s.isEmpty() || e.isEmpty()) return;
    const qsizetype start = frame.indexOf(s);
    const qsizetype end = frame.indexOf(e);
    if (start < 0 || end < 0 || start >= end) return;

    // Positions count from the start character (which stands at position `start`+1).
    const QString field =
        frame.mid(start + std::max(0, p.PosicoesInicioPeso), std::max(0, p.TamanhoString)).trimmed();
    const qsizetype stabPos = start + p.PosicoesInicioEstab;

    double weight = 0;
    pesagem.Verdict = signOrOverload(field);
    if (pesagem.Verdict == FrameVerdict::Weight) {
        const QString digits = digitsOnly(field);
        bool ok = false;
        const double n = digits.isEmpty() ? 0 : digits.toDouble(&ok);
        const double w = n / std::pow(10.0, p.NumeroDecimais);
        if (ok && std::isfinite(w)) {
            weight = w;
            pesagem.LeuString = true;
        } else {
            pesagem.Verdict = FrameVerdict::Unreadable;
        }
    }
    if (!pesagem.LeuString) {
        // A sign or an over-range text dropped by the digits-only rule would turn a scale
        // below zero or overloaded into a plain weight, possibly a stable one.
        pesagem.LeiturasIdenticas = 0;
        pesagem.Peso = 0;
        pesagem.StringLida.clear();
        return;
    }

    const double v = p.VariacaoVerificacaoPeso;
    if (weight > 0 && weight >= pesagem.Peso - v && weight <= pesagem.Peso + v)
        ++pesagem.LeiturasIdenticas;
    else
        pesagem.LeiturasIdenticas = 0;
    pesagem.EstabilizadoSistema = pesagem.LeiturasIdenticas >= p.QuantidadeVerificacaoPeso;

    // The mark is read from the frame the weight came from, so that a frame gathered over
    // two packets, or the last of several, carries its own verdict.
    const QString mark = stabPos >= 0 && stabPos < frame.size() ? QString(frame[stabPos]) : QString();
    pesagem.EstabilizadoModulo =
        !mark.isEmpty() && !p.CaracterEstab.isEmpty() && mark == p.CaracterEstab.left(1);

    pesagem.Peso = weight;
    if (const auto text = formatWeightMask(p.MascaraStringPeso, weight)) pesagem.PesoTela = *text;
    pesagem.StringLida.clear();
}

} // namespace weighing
