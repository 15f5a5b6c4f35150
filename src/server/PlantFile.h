#pragma once

#include "db/Connection.h"

#include <QString>
#include <memory>

// The plant's files on disk: how they are created, and which of them a program may open.
namespace server {

// A plant file (or its integration file) of a schema version other than this program's: an
// older one is brought forward only on request (createOrUpgrade), a newer one never.
class SchemaVersionError : public db::DatabaseError {
public:
    SchemaVersionError(QString message, int found, int expected)
        : db::DatabaseError(std::move(message)), m_found(found), m_expected(expected) {}
    int found() const { return m_found; }
    int expected() const { return m_expected; }
    bool older() const { return m_found < m_expected; }

private:
    int m_found;
    int m_expected;
};

// A plant file or its integration file that is not there.
class MissingFileError : public db::DatabaseError {
public:
    using db::DatabaseError::DatabaseError;
};

// Permission bits of the plant and integration files this program creates: the owner's only
// (0600), or owner and group reading (0640) when the environment has VORNA_ARQUIVOS_GRUPO=1.
// The integration file holds the services' passwords.
int newFileMode();

// Creates `path` as an empty file with newFileMode(); false when it was there already.
bool createPrivateFile(const QString& path);

// Opens a plant or integration file, creating it first with newFileMode() when missing.
std::unique_ptr<db::Connection> openOrCreate(const QString& path,
                                             const db::Connection::Options& options = {});

// Raise SchemaVersionError unless the file is of this program's version, and a plain
// DatabaseError when it has no version at all (not a plant or integration file).
void requireCurrentSchema(db::Connection& plant);
void requireCurrentIntegrationSchema(db::Connection& integration);

} // namespace server
