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

// What the server keeps per installed session, beside the package variables that live in
// the connection's session values.
struct ServerState {
    std::unique_ptr<db::Connection> ownWriter; // the integration file's own connection
    db::Connection* writer = nullptr;          // ownWriter, or the session itself (in-memory plant)
    std::vector<PendingInconsistency> pendingInconsistencies;
};

std::shared_ptr<ServerState> stateOf(db::Connection& conn); // null when not installed

// Registers PKG_VORNA, PKG_ERRO, SET_NLS_PARAMETERS and PKG_INCONSISTENCIA_CONTABIL.
void registerCorePackages(db::Connection& conn, const std::shared_ptr<ServerState>& state);

// Registers the cattle package functions the statements of the windows call.
void registerCattlePackages(db::Connection& conn);

// The readable Portuguese text for a raw engine message (pkg_erro.mensagem_erro).
QString readableError(const QString& raw);

} // namespace server::detail
