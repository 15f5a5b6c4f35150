#pragma once

#include <QStringList>

// The statements of the receiving list window, one function each, so that the window and the
// benchmark of its search run the very same text.
namespace receiving::sql {

// The production lines offered: active slaughter lines of the companies the user may see,
// the current company's first.
QStringList Q_Empresa();
// The purchase orders of one line and slaughter date (:ID_LINHA_PRODUCAO, :DATA_ABATE) in
// the states the company's approval rule lists.
QStringList MainTable();
// Animals ordered on the line and date, orders in every state.
QStringList Q_TotalAReceber();
// Animals received against the same orders.
QStringList Q_TotalRecebidas();
// The company's default scale model (:codigo_empresa).
QStringList Q_BalancaPec();

} // namespace receiving::sql
