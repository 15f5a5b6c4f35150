#include "host/PlantServer.h"

#include "server/Server.h"

namespace vorna::host {

void installPlantServer(db::Connection& conn) {
    server::install(conn);
    installPlantServerObjects(conn);
}

void installPlantServerObjects(db::Connection&) {}

} // namespace vorna::host
