#pragma once

#include "db/Connection.h"

namespace server {

// Installs the answer to the logon of a second session (db/Logon.h) on a session: the user
// must exist and the password must match its stored hash.
void registerLogon(db::Connection& conn);

} // namespace server
