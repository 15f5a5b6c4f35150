#pragma once

#include "db/Connection.h"

namespace server {

// What the demo plant holds for the truck weighing: the station of company 1 refuses a second
// capture until its scale has been back at zero (company 2's station keeps the rule off, as
// an existing station does). Runs inside the demo builder's transaction, after the stations.
void addWeighingDemo(db::Connection& conn);

} // namespace server
