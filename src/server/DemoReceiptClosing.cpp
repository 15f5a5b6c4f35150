#include "server/DemoReceiptClosing.h"

namespace server {

void addReceiptClosingDemo(db::Connection& conn) {
    // An order of an integrating line without its id in the maker's service cannot be sent:
    // closing its receipt would be refused ("Ordem de Compra Integração não Informada!").
    conn.executeNative(QStringLiteral(
        "UPDATE \"vorna_pec.ordem_compra_gado\" SET id_ordem_compra_integracao = 5000 + id_ordem_compra_gado "
        "WHERE id_linha_producao IN (SELECT id_linha_producao FROM \"vorna_pcp.linha_producao\" "
        "WHERE utiliza_integ_api_quorvane = 1) AND id_ordem_compra_integracao IS NULL"));
}

} // namespace server
