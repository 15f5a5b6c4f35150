// The functions the printed schedules call once per purchase order: what the order's lots,
// pens and transit documents come to as one text each.
#include "server/ScheduleReportPackages.h"

#include <QStringList>

namespace server::detail {

namespace {

using Args = std::vector<db::Value>;

// The first column of every row of a statement kept prepared (these run once per printed
// row), each text once, in the order read, joined by `separator`; Null when there is none.
db::Value joined(db::Connection& c, const char* sql, const db::Value& key, const QString& separator) {
    db::Statement& s = c.cachedNative(QString::fromLatin1(sql));
    QStringList parts;
    try {
        s.bind(db::Params{{QStringLiteral("K"), key}});
        while (s.next()) {
            const QString text = s.value(0).toString().trimmed();
            if (!text.isEmpty() && !parts.contains(text)) parts << text;
        }
    } catch (...) {
        s.reset();
        throw;
    }
    s.reset();
    if (parts.isEmpty()) return {};
    return db::Value(parts.join(separator));
}

} // namespace

void registerScheduleReportPackages(db::Connection& conn) {
    // PKG_LOTE_ABATE.LOTES(order): the schedule sequences of the order's slaughter lots in the
    // order they are killed, "3/4".
    conn.registerFunction(QStringLiteral("vorna_pec.pkg_lote_abate.lotes"), 1,
                          [](db::Connection& c, const Args& a) -> db::Value {
                              if (a[0].isNull()) return {};
                              return joined(c,
                                            "SELECT sequencia FROM \"vorna_pec.lote_abate\" "
                                            " WHERE id_ordem_compra_gado = :K AND sequencia IS NOT NULL "
                                            " ORDER BY data, sequencia, id_lote_abate",
                                            a[0], QStringLiteral("/"));
                          });
    // PKG_LOTE_ABATE.CONCATENA_LOTES(order): the numbers of the order's lots, in the same
    // order, "101/102".
    conn.registerFunction(QStringLiteral("vorna_pec.pkg_lote_abate.concatena_lotes"), 1,
                          [](db::Connection& c, const Args& a) -> db::Value {
                              if (a[0].isNull()) return {};
                              return joined(c,
                                            "SELECT numero_lote FROM \"vorna_pec.lote_abate\" "
                                            " WHERE id_ordem_compra_gado = :K "
                                            " ORDER BY data, sequencia IS NULL, sequencia, id_lote_abate",
                                            a[0], QStringLiteral("/"));
                          });
    // PKG_LOTE_ABATE.CURRAIS_ORDEM_COMPRA(order): the pens holding the animals the order's
    // receipts brought, whether in a lot yet or not, "3/7".
    conn.registerFunction(QStringLiteral("vorna_pec.pkg_lote_abate.currais_ordem_compra"), 1,
                          [](db::Connection& c, const Args& a) -> db::Value {
                              if (a[0].isNull()) return {};
                              return joined(
                                  c,
                                  "SELECT lc.numero_curral FROM \"vorna_pec.recebimento_gado\" r "
                                  "  JOIN \"vorna_pec.item_recebimento_gado\" ir "
                                  "    ON ir.id_recebimento_gado = r.id_recebimento_gado "
                                  "  JOIN \"vorna_pec.lote_abate_curral\" lc "
                                  "    ON lc.id_item_recebimento_gado = ir.id_item_recebimento_gado "
                                  " WHERE r.id_ordem_compra_gado = :K "
                                  " ORDER BY lc.id_lote_abate_curral",
                                  a[0], QStringLiteral("/"));
                          });
    // PKG_GTA.CONCATENA_GTA_ORDEM_COMPRA(order): the numbers of the animal transit documents
    // of the order, given to the order itself or to one of its receipts, "104477, 104514".
    conn.registerFunction(QStringLiteral("vorna_pec.pkg_gta.concatena_gta_ordem_compra"), 1,
                          [](db::Connection& c, const Args& a) -> db::Value {
                              if (a[0].isNull()) return {};
                              return joined(c,
                                            "SELECT g.numero_gta FROM \"vorna_pec.gta\" g "
                                            " WHERE g.id_ordem_compra_gado = :K "
                                            "    OR g.id_recebimento_gado IN (SELECT r.id_recebimento_gado "
                                            "          FROM \"vorna_pec.recebimento_gado\" r "
                                            "         WHERE r.id_ordem_compra_gado = :K) "
                                            " ORDER BY g.id_gta",
                                            a[0], QStringLiteral(", "));
                          });
}

} // namespace server::detail
