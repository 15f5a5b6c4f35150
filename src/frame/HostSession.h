#pragma once

#include "db/Connection.h"

#include <cstdint>

struct sqlite3;

// The host and the module share one database session: the host hands over its sqlite3*
// handle, and the module must see the same server packages, session values (company,
// rights) and server clock that the host installed on it. Those live in the host's
// db::Connection, so the host publishes that object on the handle itself, through a
// function of the handle that only this process can call.
namespace vorna::host {

inline constexpr const char* kSessionOwnerFunction = "vorna_session_owner";

inline void publishSessionOwner(db::Connection& connection) {
    connection.registerFunction(QString::fromLatin1(kSessionOwnerFunction), 0,
                                [](db::Connection& c, const std::vector<db::Value>&) {
                                    return db::Value(int64_t(reinterpret_cast<intptr_t>(&c)));
                                });
}

} // namespace vorna::host

namespace vorna {
// The db::Connection that published itself on `handle`, or null for a handle that a
// foreign host opened (the module then wraps it).
db::Connection* sessionOwnerOf(sqlite3* handle);
} // namespace vorna
