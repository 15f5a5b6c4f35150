#include "receiving/TF_OrdemCompraDetalheNFPCalculo.h"

#include <cmath>

namespace receiving::nfp {

namespace {
// A number of two decimals times 100, to the nearest whole: the stored double of 1000.55 is a
// hair below it, and its hundredfold is closest to 100055.
qint64 hundredfold(const db::Value& v) {
    if (v.isNull()) return 0;
    return qint64(std::llround(v.toDouble() * 100.0));
}
} // namespace

qint64 centavos(const db::Value& v) {
    return hundredfold(v);
}

qint64 centesimos(const db::Value& aliquota) {
    return hundredfold(aliquota);
}

db::Value valor(qint64 c) {
    // The division of a whole number is correctly rounded: the nearest double to the decimal
    // amount, as the database keeps a NUMBER(15,2) typed in.
    return db::Value(double(c) / 100.0);
}

qint64 valorIcmsCentavos(qint64 baseCentavos, qint64 aliquotaCentesimos) {
    // base (cents) x rate (hundredths of a percent) is the tax in 1/10000 of a cent; integer
    // division truncates toward zero, as TRUNC does.
    const __int128 produto = __int128(baseCentavos) * __int128(aliquotaCentesimos);
    return qint64(produto / 10000);
}

db::Value Valor_ICMS(const db::Value& aliquota, const db::Value& base) {
    return valor(valorIcmsCentavos(centavos(base), centesimos(aliquota)));
}

db::Value unitario(const db::Value& v, const db::Value& quantidade) {
    const qint64 q = quantidade.isNull() ? 0 : quantidade.toInt();
    if (q == 0) return db::Value(0.0);
    const qint64 c = centavos(v);
    qint64 inteiro = c / q;
    const qint64 resto = c % q;
    // Half to even on the remainder (signs follow the dividend).
    const qint64 dobro = 2 * (resto < 0 ? -resto : resto);
    const qint64 absq = q < 0 ? -q : q;
    const bool negativo = (c < 0) != (q < 0);
    if (dobro > absq || (dobro == absq && (inteiro % 2 != 0))) inteiro += negativo ? -1 : 1;
    return valor(inteiro);
}

QString formata(qint64 c) {
    const bool negativo = c < 0;
    const qint64 a = negativo ? -c : c;
    return QStringLiteral("%1%2,%3")
        .arg(negativo ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

} // namespace receiving::nfp
