#pragma once

#include "db/Connection.h"

namespace server::detail {

// The server functions the printed schedules call per row: the sequences, lot numbers and
// pens of a purchase order (PKG_LOTE_ABATE.LOTES, CONCATENA_LOTES, CURRAIS_ORDEM_COMPRA) and
// its animal transit documents (PKG_GTA.CONCATENA_GTA_ORDEM_COMPRA).
void registerScheduleReportPackages(db::Connection& conn);

} // namespace server::detail
