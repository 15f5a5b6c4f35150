#include "server/DemoWeighing.h"

namespace server {

void addWeighingDemo(db::Connection& conn) {
    conn.executeNative(QStringLiteral("UPDATE \"vorna_pcp.parametro_balanca\" SET exige_retorno_zero = 1, "
                                      "limite_retorno_zero = 20 WHERE codigo_empresa = 1"));
}

} // namespace server
