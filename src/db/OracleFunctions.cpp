#include "db/OracleFunctions.h"

#include "db/Connection.h"

namespace db {

void installOracleFunctions(Connection&) {}
void uninstallOracleFunctions(Connection&) {}

} // namespace db
