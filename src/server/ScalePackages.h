#pragma once

namespace db {
class Connection;
}

namespace server {

// The scale driver's server package, VORNA_PCP.PKG_PARAMETRO_BALANCA_ITEM:
// SETAR_PORTA_SERIAL_BALANCA(id item, porta) stores a serial port found by detection on the
// station's scale item. install() registers it; a tool that opens a plant file without the
// rest of the server side may register it alone.
void registerScalePackages(db::Connection& conn);

} // namespace server
