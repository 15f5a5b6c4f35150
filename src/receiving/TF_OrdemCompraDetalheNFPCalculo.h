#pragma once

#include "db/Value.h"

#include <QString>

// The money of a producer's invoice in exact decimal: amounts are handled as whole cents and
// rates as hundredths of a percent, so that what is stored, summed and compared carries no
// binary floating error (1000.55 at 12 % is 120.06, never 120.07 nor 120.05).
namespace receiving::nfp {

// A stored amount (two decimals) in cents; null is 0. A value with more decimals is taken to
// the nearest cent.
qint64 centavos(const db::Value& valor);
// A rate (two decimals) in hundredths of a percent; null is 0.
qint64 centesimos(const db::Value& aliquota);
// The amount of `centavos` as the number stored in a two-decimal column.
db::Value valor(qint64 centavos);

// ICMS = trunc(base x rate / 100, 2): truncated, not rounded, toward zero.
qint64 valorIcmsCentavos(qint64 baseCentavos, qint64 aliquotaCentesimos);
// The same on stored values (rate, base), as the window calls it.
db::Value Valor_ICMS(const db::Value& aliquota, const db::Value& base);

// value / quantity to the cent, half to even; 0 when the quantity is 0 or null.
db::Value unitario(const db::Value& valor, const db::Value& quantidade);

// "0.00" with the decimal comma: 1500 -> "1500,00", -0.5 -> "-0,50".
QString formata(qint64 centavos);

} // namespace receiving::nfp
