// The model routine on any stream of packets, with and without gathering: a frame that is
// no weight is never read nor stable.
#include "weighing/Pesagem.h"

#include <QStringList>
#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    weighing::TParametrizacaoPeriferico p;
    p.Parametrizado = true;
    p.Balanca = data[0] & 1 ? QStringLiteral("TOLEDO") : QStringLiteral("LIDER");
    p.ArmazenaBuffer = data[0] & 2;
    p.CaracterInicio = data[1];
    p.CaracterFim = data[2];
    p.PosicoesInicioPeso = int8_t(data[3]);
    p.TamanhoString = int8_t(data[4]);
    p.PosicoesInicioEstab = int8_t(data[5]);
    p.NumeroDecimais = data[0] >> 4;
    p.VariacaoVerificacaoPeso = data[0] >> 5;
    p.CaracterEstab = QStringLiteral("E");
    p.MascaraStringPeso = QStringLiteral("#,##0.00");
    weighing::TPesagem w;
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data + 6), qsizetype(size - 6));
    for (const QString& packet : text.split(QLatin1Char('|'))) {
        weighing::ReadScaleFrame(w, p, packet);
        if (!std::isfinite(w.Peso) || w.Peso < 0) __builtin_trap();
        if (w.StringLida.size() > weighing::kMaxStringLida) __builtin_trap();
        if (w.Verdict != weighing::FrameVerdict::Weight &&
            (w.LeuString || w.EstabilizadoModulo || w.EstabilizadoSistema))
            __builtin_trap();
    }
    return 0;
}
