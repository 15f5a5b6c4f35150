#pragma once

#include "db/Connection.h"

#include <QString>
#include <vector>

namespace integrations {

// One row of the integration log as the tools list it (no request or answer bodies).
struct LogEntryView {
    int64_t id = 0;
    QString api;
    QString recurso;
    QString identificador;
    QString chave;
    QString situacao;
    QString timestamp;
    bool repetivel = false;   // a call of a service whose calls can be repeated
    bool pendente = false;    // waiting for a repetition (and repeatable)
    bool emRepeticao = false; // being repeated right now
    int64_t idResolve = 0;
};

// The log rows of a plant session, oldest first; only those waiting for a repetition when
// asked (pending rows of services whose calls can be repeated: the maker's service and the
// webhook).
std::vector<LogEntryView> listarLog(db::Connection& conn, bool somentePendentes);

struct ResultadoRepeticao {
    bool sucesso = false; // the service took the call again
    QString texto;        // the new situation, or what went wrong
};

// Repeats a pending logged call once: a call of the maker's service through
// resolverIntegracao, a webhook message by posting its json_envio again. The row is claimed
// in the log's own session before anything is sent, so that two repetitions at once send it
// once; the claim is let go when the repetition fails.
//
// Raises db::ValidationError, sending nothing, when the row does not exist, is not pending
// (already resolved, or being repeated), belongs to a service whose calls cannot be repeated,
// or was overtaken by a later call of the opposite operation on the same key (a receipt sent
// and later withdrawn is not sent again).
ResultadoRepeticao repetirLog(db::Connection& conn, int64_t idLog);

} // namespace integrations
