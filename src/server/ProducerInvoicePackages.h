#pragma once

#include "db/Connection.h"

namespace server {

// VORNA_PEC.PKG_NOTA_FISCAL_PRODUTOR: the items of a producer's invoice made from what was
// received (INSERIR_ITENS_NOTA_AUTOMATICO).
void registerProducerInvoicePackages(db::Connection& conn);

} // namespace server
