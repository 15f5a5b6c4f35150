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
    bool pendente = false;
    int64_t idResolve = 0;
};

// The log rows of a plant session, oldest first; only the pending ones when asked.
std::vector<LogEntryView> listarLog(db::Connection& conn, bool somentePendentes);

// Repeats a logged call: a row of the maker's service through resolverIntegracao; a pending
// webhook row by posting its json_envio again (a success closes the earlier pending rows).
// Returns the outcome text; raises when the row does not exist or cannot be repeated.
QString repetirLog(db::Connection& conn, int64_t idLog);

} // namespace integrations
