#include "host/PlantServer.h"

#include "integrations/EcoTraceServer.h"
#include "integrations/IntegrationLogPackage.h"
#include "server/Server.h"

namespace vorna::host {

void installPlantServer(db::Connection& conn) {
    server::install(conn);
    installPlantServerObjects(conn);
}

void installPlantServerObjects(db::Connection& conn) {
    integrations::installIntegrationLogPackage(conn);
    integrations::registerEcoTraceLogProcedure(conn);
}

} // namespace vorna::host
