#pragma once

namespace db {
class Connection;
}

namespace vorna::host {

// Everything a plant database server holds, installed on a session: the schema and core
// packages, and the procedures the scale driver and the integration clients call.
void installPlantServer(db::Connection& conn);
// Only the procedures of the scale driver and the integration clients, for a session whose
// schema and core packages are already installed.
void installPlantServerObjects(db::Connection& conn);

} // namespace vorna::host
