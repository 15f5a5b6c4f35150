#pragma once

#include "db/Connection.h"

#include <QString>
#include <memory>
#include <vector>

namespace server::detail {

struct PendingInconsistency {
    QString especie;
    QString documento;
    QString chave;
    QString descricao;
};

// What the embedded engine keeps per installed session, beside the package variables that
// live in the session values: the integration file's writer, the autonomous log.
struct ServerState {
    std::unique_ptr<db::Connection> ownWriter; // the integration file's own connection
    db::Connection* writer = nullptr;          // ownWriter, or the session itself (in-memory plant)
};

std::shared_ptr<ServerState> stateOf(db::Connection& conn); // null when not installed

// Registers PKG_VORNA, PKG_ERRO, SET_NLS_PARAMETERS and PKG_INCONSISTENCIA_CONTABIL.
void registerCorePackages(db::Connection& conn);
// Adds an entry to the session's pending accounting inconsistencies.
void addPendingInconsistency(db::Connection& conn, const PendingInconsistency& inconsistency);

// Registers the cattle package functions the statements of the windows call.
void registerCattlePackages(db::Connection& conn);

// The readable Portuguese text for a raw engine message (pkg_erro.mensagem_erro).
QString readableError(const QString& raw);

} // namespace server::detail
