#pragma once

#include "db/Connection.h"

namespace integrations {

// The situations the maker's integration service client writes to the log.
inline constexpr char16_t kSituacaoExecutada[] = u"Executada";
inline constexpr char16_t kSituacaoResolvido[] = u"Resolvido";
inline constexpr char16_t kSituacaoFalha[] = u"Falha na Execução";
inline constexpr char16_t kSituacaoOffline[] = u"Offline";

// Registers VORNA_MAT.PKG_INTEGRACAO_LOG.INSERIR_LOG on a connection where the server side is
// installed (server::install). Does nothing when it is already there.
//
// inserir_log(p_id_integracao_recurso, p_identificador, p_chave, p_situacao, p_jsonenvio,
//             p_jsonretorno, p_mensagemretorno, p_resolve_pendencia, p_id_quorvaneapi_contingencia)
// writes one row through the log's own connection, so it stays when the caller's transaction
// is rolled back. A row that did not reach the service ("Falha na Execução", "Offline") or
// that the caller marks with p_resolve_pendencia = 1 stays pending; a row that did
// ("Executada", "Resolvido") closes the earlier pending rows of the same resource,
// identifier and key, pointing them at itself. A numeric key goes to CHAVE, any other to
// CHAVE_CARACTER.
void installIntegrationLogPackage(db::Connection& conn);

} // namespace integrations
