#include "host/PlantServer.h"

#include "server/Server.h"
#include "weighing/ServerScaleProcedures.h"

namespace vorna::host {

void installPlantServer(db::Connection& conn) {
    server::install(conn);
    installPlantServerObjects(conn);
}

void installPlantServerObjects(db::Connection& conn) {
    weighing::registerWeighingServerObjects(conn);
}

} // namespace vorna::host
