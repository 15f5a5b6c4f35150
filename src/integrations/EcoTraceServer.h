#pragma once

#include "db/Connection.h"

namespace integrations {

// Registers on a plant session (after server::install) the server procedure the EcoTrace
// client logs through, VORNA_MAT.PKG_INTEGRACAO_LOG.INSERIR_LOG_ECOTRACE(id_integracao_recurso,
// datahora, identificador, chave, situacao, json_envio, json_retorno, mensagem_retorno). It
// writes the row through the log's own connection: the row stays when the caller's
// transaction is rolled back.
void registerEcoTraceLogProcedure(db::Connection& conn);

} // namespace integrations
