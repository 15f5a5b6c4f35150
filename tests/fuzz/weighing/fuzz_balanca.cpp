// The generic routine on any reading: positions and lengths from the first bytes, the rest
// is the reading. It must never crash, never make up a weight out of nothing and never
// call stable what is no weight.
#include "weighing/Balanca.h"

#include <QStringList>
#include <cmath>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    weighing::TBalanca b;
    b.setPosicaoInicioPeso(qint16(int8_t(data[0])));
    b.setTamanhoPeso(qint16(int8_t(data[1])));
    b.setCasasDecimaisPeso(qint16(data[2] % 8));
    b.setPosicaoCaracterEstabilizacao(qint16(int8_t(data[3])));
    b.setUtilizaEstabilizacaoBalanca(qint16(data[4] % 3));
    b.setQuantidadeVerificacoesPeso(qint16(data[5] % 5));
    b.setCaracterPesoEstavel(QStringLiteral("E"));
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data + 6), qsizetype(size - 6));
    for (const QString& reading : text.split(QLatin1Char('|'))) {
        b.processarString(reading);
        if (!std::isfinite(b.Peso()) || b.Peso() < 0) __builtin_trap();
        if (b.verdict() != weighing::FrameVerdict::Weight && b.PesoEstavel()) __builtin_trap();
    }
    return 0;
}
