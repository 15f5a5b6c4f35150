#pragma once

#include "db/Connection.h"

#include <QString>
#include <QStringList>

namespace server {

// The plant file's schema version this program writes. A file made by an older program is
// brought forward step by step, in place; a file from a newer program is refused.
inline constexpr int kSchemaVersion = 10;
inline constexpr int kIntegrationSchemaVersion = 1;

// Creates the schema of an empty plant file, or upgrades an older one in place (never
// recreating it: the rows stay). Runs in one transaction: a failed upgrade leaves the file
// as it was. Returns the version the file had before (0 for a new file).
int createOrUpgrade(db::Connection& conn);

// For tests and the upgrade check: builds the schema only up to `version`.
void createSchemaVersion(db::Connection& conn, int version);

// The version recorded in the file (0 when it has none).
int schemaVersion(db::Connection& conn);

// Every table and view of the plant as the module names them (Oracle form, upper case).
QStringList plantObjects();

// The sequences the module draws keys from ("VORNA_PEC.SQ_LOTE_ABATE" ...).
QStringList sequenceNames();

// The integration registry and log live in a file of their own beside the plant file
// ("plant.db" -> "plant-integracao.db").
QString integrationPathFor(const QString& plantPath);
int createOrUpgradeIntegration(db::Connection& integrationConn);

// Moves every sequence of the file past the greatest key of its table (after rows were
// loaded with keys given by hand).
void syncSequences(db::Connection& conn);

namespace detail {
// Moves the sequences that `keeper` draws past the greatest keys of the plant's tables (a
// lost or older keeper file never hands out a key already taken).
void moveSequencesPastKeys(db::Connection& plant, db::Connection& keeper);
extern const char* const kPlantTablesV1;
extern const char* const kPlantTablesV2;
extern const char* const kPlantTablesV6;
extern const char* const kIntegrationTablesV1;
} // namespace detail

} // namespace server
