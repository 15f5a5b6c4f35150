#pragma once

#include "db/Connection.h"

#include <QString>
#include <memory>
#include <optional>

namespace server {

struct InstallOptions {
    // The database user of the session; empty keeps the one the connection was opened with.
    QString user;
    // Create or upgrade the schema (and the integration file) first, as the host does;
    // without it the plant file and its integration file must be there at this program's
    // version (server::SchemaVersionError, server::MissingFileError otherwise).
    bool createOrUpgrade = true;
};

// Installs the server side on an open plant connection, as the Oracle server would have it:
// the schema (created or upgraded in place), the integration registry and log attached, every
// server function and procedure, the clock offset stored in the file, the session user.
void install(db::Connection& conn, const InstallOptions& options = {});

// One row of the integration log.
struct LogEntry {
    int64_t idIntegracaoRecurso = 0;
    QString timestampLog; // as the caller formats it; empty: the server clock
    QString identificador;
    QString chave;
    QString chaveCaracter;
    QString situacao;
    QString jsonEnvio;
    QString jsonRetorno;
    QString mensagemRetorno;
    int resolveIntegracao = 0;
    int64_t idQuorvaneapiContingencia = 0;
};

// Writes a log row at once, through the log's own connection: it stays when the caller's
// transaction is rolled back and never waits for the caller's open transaction. Returns the
// new id (sequence VORNA_MAT.SQ_INTEGRACAO_LOG).
int64_t writeLogAutonomous(db::Connection& conn, const LogEntry& entry);

// The connection that writes the integration file (registry and log) for `conn`; statements
// on it are committed at once, independent of `conn`'s transaction. Raises when `conn` has
// no server installed.
db::Connection& integrationWriter(db::Connection& conn);

// Opens a connection of its own on the integration file of a plant file (created when
// missing), with the plant file attached read-only: the second connection of the webhook
// client and the log tools work on it.
std::unique_ptr<db::Connection> openIntegrationConnection(const QString& plantPath);

// Rights of the window the host opens (1 = denied), read back by get_NO_INSERT & co.
void setWindowRights(db::Connection& conn, bool noInsert, bool noUpdate, bool noDelete);

// Accounting inconsistencies waiting for grava_inconsistencia (what a failed accounting run
// found); zera_inconsistencia forgets them.
void addPendingInconsistency(db::Connection& conn, const QString& especie, const QString& documento,
                             const QString& chave, const QString& descricao);

// Server settings kept in the plant file.
void setClockOffsetSetting(db::Connection& conn, double days);

} // namespace server
