#pragma once

namespace db {
class Connection;
}

namespace weighing {

// The server objects the scale driver calls, registered on a plant database connection:
// VORNA_PCP.PKG_PARAMETRO_BALANCA_ITEM.SETAR_PORTA_SERIAL_BALANCA(id item, porta).
void registerWeighingServerObjects(db::Connection& connection);

} // namespace weighing
