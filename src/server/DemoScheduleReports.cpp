#include "server/DemoScheduleReports.h"

namespace server {

namespace {

void run(db::Connection& conn, const char* sql, double today) {
    db::Statement s = conn.prepareNative(QString::fromUtf8(sql));
    s.bind(db::Params{{QStringLiteral("D"), db::Value(today)}});
    s.execute();
}

// The receipts whose animals are in today's lots of company 1 with these sequences.
#define RECEIPTS_OF(sequences)                                                                               \
    "SELECT ir.id_recebimento_gado FROM \"vorna_pec.item_recebimento_gado\" ir "                             \
    "JOIN \"vorna_pec.lote_abate_curral\" lc ON lc.id_item_recebimento_gado = ir.id_item_recebimento_gado "  \
    "JOIN \"vorna_pec.lote_abate\" l ON l.id_lote_abate = lc.id_lote_abate "                                 \
    "JOIN \"vorna_pec.ordem_compra_gado\" o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado "             \
    "WHERE l.data = :D AND o.codigo_empresa = 1 AND l.sequencia IN " sequences

} // namespace

void addDemoScheduleReports(db::Connection& conn, double today) {
    run(conn,
        "UPDATE \"vorna_pec.lote_abate\" SET rastreado = 1 WHERE data = :D AND sequencia IN (1, 2, 3) "
        "AND id_ordem_compra_gado IN (SELECT id_ordem_compra_gado FROM \"vorna_pec.ordem_compra_gado\" "
        "WHERE codigo_empresa = 1)",
        today);
    // A GTA for each receipt of the first two lots that has none, with one individual animal
    // document per head received; the third lot keeps none (a model B declaration).
    run(conn,
        "INSERT INTO \"vorna_pec.gta\"(id_gta, id_recebimento_gado, id_ordem_compra_gado, numero_gta, serie, "
        "uf, "
        "data_emissao) SELECT (SELECT COALESCE(MAX(id_gta), 0) FROM \"vorna_pec.gta\") + ROW_NUMBER() OVER "
        "(ORDER BY r.id_recebimento_gado), r.id_recebimento_gado, r.id_ordem_compra_gado, "
        "'2' || printf('%05d', r.id_recebimento_gado), 'A', 'MS', :D - 1 FROM \"vorna_pec.recebimento_gado\" "
        "r "
        "WHERE r.id_recebimento_gado IN (" RECEIPTS_OF(
            "(1, 2)") ") AND NOT EXISTS (SELECT 1 FROM "
                      "\"vorna_pec.gta\" g WHERE g.id_recebimento_gado = r.id_recebimento_gado)",
        today);
    run(conn,
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
        "INSERT INTO \"vorna_pec.dia\"(id_dia, id_gta, numero_dia, desclassificado) "
        "SELECT (SELECT COALESCE(MAX(id_dia), 0) FROM \"vorna_pec.dia\") + ROW_NUMBER() OVER (ORDER BY "
        "g.id_gta, "
        "n.i), g.id_gta, 'DIA' || printf('%06d', g.id_gta) || printf('%03d', n.i), 0 FROM \"vorna_pec.gta\" "
        "g "
        "JOIN n ON n.i <= (SELECT SUM(ir.quantidade) FROM \"vorna_pec.item_recebimento_gado\" ir "
        "WHERE ir.id_recebimento_gado = g.id_recebimento_gado) "
        "WHERE g.id_recebimento_gado IN (" RECEIPTS_OF(
            "(1, 2)") ") "
                      "AND NOT EXISTS (SELECT 1 FROM \"vorna_pec.dia\" d WHERE d.id_gta = g.id_gta)",
        today);
    // One animal of the first lot declassified before slaughter.
    run(conn,
        "UPDATE \"vorna_pec.dia\" SET desclassificado = 1 WHERE id_dia = (SELECT MIN(di.id_dia) "
        "FROM \"vorna_pec.dia\" di JOIN \"vorna_pec.gta\" g ON g.id_gta = di.id_gta "
        "WHERE g.id_recebimento_gado IN (" RECEIPTS_OF("(1)") "))",
        today);
}

#undef RECEIPTS_OF

} // namespace server
