#include "server/DemoScheduleClosing.h"

#include "server/Native.h"

namespace server {

namespace {

void run(db::Connection& conn, const QString& sql, const db::Params& params) {
    db::Statement s = conn.prepareNative(sql);
    s.bind(params);
    s.execute();
}

} // namespace

int64_t addDemoScheduleClosing(db::Connection& conn, double tomorrow) {
    // The purchase order company 1 closed on line 1 (its truck still to come) goes to the end
    // of tomorrow's schedule of that line, known to the maker's service.
    const db::Value order = nativeScalar(
        conn, QStringLiteral("SELECT MIN(id_ordem_compra_gado) FROM \"vorna_pec.ordem_compra_gado\" "
                             "WHERE codigo_empresa = 1 AND id_linha_producao = 1 AND situacao = 'FE'"));
    if (order.isNull()) return 0;
    const db::Params p{{QStringLiteral("O"), order}, {QStringLiteral("D"), tomorrow}};
    run(conn,
        QStringLiteral("UPDATE \"vorna_pec.ordem_compra_gado\" SET id_ordem_compra_integracao = 'Q-' || "
                       "id_ordem_compra_gado, data_abate = :D WHERE id_ordem_compra_gado = :O"),
        p);
    run(conn,
        QStringLiteral(
            "INSERT INTO \"vorna_pec.lote_abate\"(id_lote_abate, id_ordem_compra_gado, data, sequencia, "
            "numero_lote, situacao_lote, rastreado, id_destino_abate, emergencia) "
            "SELECT (SELECT COALESCE(MAX(id_lote_abate), 0) + 1 FROM \"vorna_pec.lote_abate\"), :O, :D, "
            "(SELECT COALESCE(MAX(l.sequencia), 0) + 1 FROM \"vorna_pec.lote_abate\" l "
            "   JOIN \"vorna_pec.ordem_compra_gado\" o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado "
            "  WHERE l.data = :D AND o.id_linha_producao = 1), "
            ":O * 10 + 1, 'C', 0, 3, 0"),
        p);
    return 2;
}

} // namespace server
