#pragma once

#include <QString>

namespace schedule::sql {

// The data sets of the printed schedules (TF_SelTipoEscalaAbate).

QString Q_EscalaAbate_Prev();
QString Q_EscalaAbate_PrevC();
QString Q_EscalaAbate_Prev_D();
QString Q_EscalaAbate_Rec();
QString Q_EscAbate_LB();
QString Q_EscAbate_LC();
QString Q_EscAbate_LE();
QString Q_EscalaAbate_D();
QString Q_EscalaAbateLayout_F();

} // namespace schedule::sql
