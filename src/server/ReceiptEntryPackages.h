#pragma once

#include "db/Connection.h"

namespace server {

// The server procedures the receipt entry calls:
// VORNA_PEC.PKG_ITEM_RECEBIMENTO_GADO.INSERIR_ITENS_AUTOMATICO(order, receipt) fills an empty
// receipt with the head of the order still to receive, one item per species and breed.
void registerReceiptEntryPackages(db::Connection& conn);

} // namespace server
