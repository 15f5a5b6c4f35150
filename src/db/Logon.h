#pragma once

// How a second session of a user is admitted by the plant's server. On the plant's server a
// logon is the server's own business; on the embedded plant the server side answers it
// through a function it installs on every session's handle, so that a window's own database
// component (a supervisor's confirmation) asks the server without ever seeing a stored
// password or its hash.

#include "db/Connection.h"

#include <QString>

namespace db::logon {

// The server's function on the handle: (user, password) -> the user's id, or NULL when the
// logon is refused.
inline constexpr char kFunction[] = "vorna_logon";

// Asks the server behind `session` to admit `user` with `password`: the user's id (user_id of
// ALL_USERS), or Null when refused. The password goes only into this call, as a bound value.
// Raises db::DatabaseError when the session's server answers no logon.
Value check(Connection& session, const QString& user, const QString& password);

} // namespace db::logon
