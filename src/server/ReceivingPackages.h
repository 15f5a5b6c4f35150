#pragma once

#include "db/Connection.h"

#include <optional>

namespace server {

// The server functions and procedures the receiving detail window's statements call: the
// travel time of a truck (VORNA.DIFERENCA_DATA_HORA, VORNA.HORAS) and the closing and
// reopening of an order's receipts (PKG_RECEBIMENTO_GADO.FECHAR_REABRIR_RECEBIMENTO_OC).
void registerReceivingPackages(db::Connection& conn);

// The whole seconds from `from` to `to` (day numbers), rounded to the nearest second: the
// arithmetic on day numbers is binary, so two times whole seconds apart may differ by a hair
// less than their true distance.
int64_t secondsBetween(double to, double from);

// A duration of whole seconds written as hours and minutes in one number, H.MM (5 h 30 min is
// 5.30; seconds are dropped; the sign follows the duration).
double hoursAndMinutes(int64_t seconds);

} // namespace server
