#pragma once

#include "db/Connection.h"

namespace server {

// VORNA_MAT.PKG_INTEGRACAO_LOG, the package every service client logs its calls through.
// install() registers it; both procedures write through the log's own session, so a row
// stays when the caller's transaction is rolled back and never waits for it.
//
// inserir_log(p_id_integracao_recurso, p_identificador, p_chave, p_situacao, p_jsonenvio,
//             p_jsonretorno, p_mensagemretorno, p_resolve_pendencia, p_id_quorvaneapi_contingencia)
//   One row of a call of the maker's service or of NicePlanet. A row that reached the
//   service ("Executada", "Resolvido") closes the earlier pending rows of the same resource,
//   identifier and key, pointing them at itself. A row that did not stays pending when its
//   service is one whose calls can be repeated (the maker's service, "QUORVANEAPI"), or when
//   the caller asks for it (p_resolve_pendencia = 1). A numeric key goes to CHAVE, any other
//   to CHAVE_CARACTER.
//
// inserir_log_ecotrace(id_integracao_recurso, datahora, identificador, chave, situacao,
//                      json_envio, json_retorno, mensagem_retorno)
//   One row of an EcoTrace call, as the client gives it.
void registerIntegrationLogPackage(db::Connection& conn);

} // namespace server
