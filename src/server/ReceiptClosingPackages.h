#pragma once

#include "db/Connection.h"

namespace server {

// The server side of the receipt closing that the window calls besides the closing itself
// (PKG_RECEBIMENTO_GADO.FECHAR_REABRIR_RECEBIMENTO_OC, in ReceivingPackages):
//
// DESCARTAR_INTEGRACAO_DESFEITA(p_id_ordem_compra_gado, p_id_integracao_log, p_operacao)
//   A closing ('F') or reopening ('R') taken back after the services had been called: the
//   calls of the order's receipt logged after the row p_id_integracao_log (the maker's service
//   resource "Recebimento" and the webhook's "RecebimentoAnimais") that still wait for a
//   repetition are closed with a note saying why, so that no repetition announces what did
//   not happen. Written through the log's own session, at once.
void registerReceiptClosingPackages(db::Connection& conn);

} // namespace server
