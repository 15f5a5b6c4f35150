// The server code of closing a day's slaughter schedule: the closing stamp and its undoing, the
// state of the monthly forecast, the export to the INAC schema and the functions of the rows a
// closed schedule sends to the traceability service.
#include "server/ScheduleClosingPackages.h"

#include "server/Native.h"

#include <cmath>

namespace server::detail {

namespace {

using Args = std::vector<db::Value>;

db::Params params(std::initializer_list<std::pair<const char*, db::Value>> list) {
    db::Params p;
    for (const auto& [name, value] : list)
        p.set(QString::fromLatin1(name), value);
    return p;
}

void execute(db::Connection& c, const QString& sql, const db::Params& p) {
    db::Statement s = c.prepareNative(sql);
    s.bind(p);
    s.execute();
}

// All or nothing, as the server does for a failed call: inside the caller's transaction a
// failure takes back only what the procedure did; without one it runs in a write transaction
// of its own.
template <typename F> void atomically(db::Connection& c, F&& work) {
    if (!c.inTransaction()) {
        db::Transaction tx(c);
        work();
        tx.commit();
        return;
    }
    c.executeNative(QStringLiteral("SAVEPOINT vorna_pkg_fechamento_escala"));
    try {
        work();
        c.executeNative(QStringLiteral("RELEASE vorna_pkg_fechamento_escala"));
    } catch (...) {
        try {
            c.executeNative(QStringLiteral(
                "ROLLBACK TO vorna_pkg_fechamento_escala; RELEASE vorna_pkg_fechamento_escala"));
        } catch (...) {
        }
        throw;
    }
}

double dayOf(const db::Value& v) {
    if (v.isNull()) throw db::DatabaseError(QStringLiteral("A data da escala de abate não foi informada."));
    return std::floor(v.toDayNumber());
}

int64_t codeOf(const db::Value& v) {
    return v.isNull() ? 0 : v.toInt();
}

QString dateText(double day) {
    return db::fromDayNumber(day).toString(QStringLiteral("dd/MM/yyyy"));
}

// The lots of a day of a company and line (0: every line), as a filter on "l" joined to its
// order "o".
const char* const kLotsOfDay = " FROM \"vorna_pec.lote_abate\" l "
                               " JOIN \"vorna_pec.ordem_compra_gado\" o "
                               "   ON o.id_ordem_compra_gado = l.id_ordem_compra_gado "
                               "WHERE l.data >= :D AND l.data < :D + 1 "
                               "  AND o.codigo_empresa = :E "
                               "  AND (:L = 0 OR o.id_linha_producao = :L) ";

int64_t countLots(db::Connection& c, double day, int64_t empresa, int64_t linha, const QString& also = {}) {
    return nativeScalar(c, QStringLiteral("SELECT COUNT(*)") + QLatin1String(kLotsOfDay) + also,
                        params({{"D", day}, {"E", empresa}, {"L", linha}}))
        .toInt();
}

// Stamps (or clears) the closing of the day's lots of the company and line.
void stampLots(db::Connection& c, double day, int64_t empresa, int64_t linha, bool close) {
    const QString set = close ? QStringLiteral("usuario_fechamento = :U, data_fechamento = :N")
                              : QStringLiteral("usuario_fechamento = NULL, data_fechamento = NULL");
    db::Params p = params({{"D", day}, {"E", empresa}, {"L", linha}});
    if (close) {
        p.set(QStringLiteral("U"), c.user());
        p.set(QStringLiteral("N"), db::Value::dateTime(c.serverNow()));
    }
    execute(c,
            QStringLiteral("UPDATE \"vorna_pec.lote_abate\" SET ") + set +
                QStringLiteral(" WHERE id_lote_abate IN (SELECT l.id_lote_abate") +
                QLatin1String(kLotsOfDay) +
                (close ? QStringLiteral(" AND l.data_fechamento IS NULL)")
                       : QStringLiteral(" AND l.data_fechamento IS NOT NULL)")),
            p);
}

} // namespace

void registerScheduleClosingPackages(db::Connection& conn) {
    // FECHAR_ESCALA(company, date, line): the day's lots of the company and line (0: all) get
    // the closing stamp (the session's user and the server's time). A day without lots has
    // nothing to close; lots stamped already keep their stamp.
    conn.registerProcedure(
        QStringLiteral("vorna_pec.pkg_lote_abate.fechar_escala"), [](db::Connection& c, db::CallArgs& a) {
            const int64_t empresa = codeOf(a.at(0)), linha = codeOf(a.at(2));
            const double day = dayOf(a.at(1));
            atomically(c, [&] {
                if (countLots(c, day, empresa, linha) == 0)
                    throw db::DatabaseError(
                        QStringLiteral("A escala de abate de %1 da empresa %2 não tem lotes para fechar.")
                            .arg(dateText(day))
                            .arg(empresa));
                stampLots(c, day, empresa, linha, true);
            });
        });

    // DESFAZ_FECHAMENTO_ESCALA(company, date, line): the closing stamps go. Refused for a day
    // with lots that came from the integration API: their schedule belongs to that system.
    conn.registerProcedure(
        QStringLiteral("vorna_pec.pkg_lote_abate.desfaz_fechamento_escala"),
        [](db::Connection& c, db::CallArgs& a) {
            const int64_t empresa = codeOf(a.at(0)), linha = codeOf(a.at(2));
            const double day = dayOf(a.at(1));
            atomically(c, [&] {
                if (countLots(c, day, empresa, linha,
                              QStringLiteral(" AND l.id_lote_abate_integra IS NOT NULL")) > 0)
                    throw db::DatabaseError(
                        QStringLiteral(
                            "A escala de abate de %1 foi originada da API de Integração e não pode ser "
                            "reaberta.")
                            .arg(dateText(day)));
                stampLots(c, day, empresa, linha, false);
            });
        });

    // PKG_ESCALA_ORDEM_COMPRA.SITUACAO_PREVISAO_EMPRESA(line, date, company): the state of the
    // company's forecast for the day: 'F' (closed) when the day has lots of the company and
    // line (0: all) and every one carries the closing stamp, else 'A' (open).
    conn.registerFunction(QStringLiteral("vorna_pec.pkg_escala_ordem_compra.situacao_previsao_empresa"), 3,
                          [](db::Connection& c, const Args& a) -> db::Value {
                              if (a[1].isNull() || a[2].isNull()) return {};
                              const double day = dayOf(a[1]);
                              const int64_t empresa = codeOf(a[2]), linha = codeOf(a[0]);
                              const int64_t lots = countLots(c, day, empresa, linha);
                              const int64_t open = countLots(
                                  c, day, empresa, linha, QStringLiteral(" AND l.data_fechamento IS NULL"));
                              return db::Value(QString::fromLatin1(lots > 0 && open == 0 ? "F" : "A"));
                          });

    // INAC.EXPORTA_ESCALA_ABATE(date, company): the day's lots of the company (every line)
    // written to INAC.ESCALA_ABATE, replacing an earlier export of that day, and the export
    // recorded in INAC.HISTORICO_EXPORTACAO_ESCALA (which locks the schedule).
    conn.registerProcedure(QStringLiteral("inac.exporta_escala_abate"), [](db::Connection& c,
                                                                           db::CallArgs& a) {
        const double day = dayOf(a.at(0));
        if (a.at(1).isNull()) throw db::DatabaseError(QStringLiteral("A empresa não foi informada."));
        const int64_t empresa = codeOf(a.at(1));
        atomically(c, [&] {
            if (countLots(c, day, empresa, 0) == 0)
                throw db::DatabaseError(
                    QStringLiteral("A escala de abate de %1 da empresa %2 não tem lotes para exportar.")
                        .arg(dateText(day))
                        .arg(empresa));
            const db::Value now = db::Value::dateTime(c.serverNow());
            execute(c,
                    QStringLiteral("DELETE FROM \"inac.escala_abate\" WHERE data_abate >= :D AND "
                                   "data_abate < :D + 1 AND codigo_empresa = :E"),
                    params({{"D", day}, {"E", empresa}}));
            execute(c,
                    QStringLiteral(
                        "INSERT INTO \"inac.escala_abate\"(data_abate, codigo_empresa, id_lote_abate, "
                        "id_linha_producao, sequencia, numero_lote, id_ordem_compra_gado, "
                        "id_entidade_proprietario, id_propriedade_rural, quantidade, id_destino_abate, "
                        "data_exportacao, usuario) "
                        "SELECT :D, o.codigo_empresa, l.id_lote_abate, o.id_linha_producao, l.sequencia, "
                        "       l.numero_lote, o.id_ordem_compra_gado, o.id_entidade_proprietario, "
                        "       o.id_propriedade_rural, "
                        "       COALESCE((SELECT SUM(lc.quantidade) FROM \"vorna_pec.lote_abate_curral\" lc "
                        "                  WHERE lc.id_lote_abate = l.id_lote_abate), 0), "
                        "       COALESCE(l.id_destino_abate, o.id_destino_abate), :N, :U") +
                        QLatin1String(kLotsOfDay),
                    params({{"D", day}, {"E", empresa}, {"L", 0}, {"N", now}, {"U", c.user()}}));
            execute(c,
                    QStringLiteral("INSERT INTO \"inac.historico_exportacao_escala\"(id_historico, "
                                   "data_abate, codigo_empresa, id_linha_producao, data_exportacao, usuario) "
                                   "VALUES (:ID, :D, :E, NULL, :N, :U)"),
                    params({{"ID", c.nextValue(QStringLiteral("inac.sq_historico_exportacao_escala"))},
                            {"D", day},
                            {"E", empresa},
                            {"N", now},
                            {"U", c.user()}}));
        });
    });

    // PKG_GTA.CONCATENA_GTA_ORDEM_COMPRA_UF(order): the order's animal transit permits as
    // "number-series/UF", in the order issued, separated by ", "; Null without any.
    conn.registerFunction(
        QStringLiteral("vorna_pec.pkg_gta.concatena_gta_ordem_compra_uf"), 1,
        [](db::Connection& c, const Args& a) -> db::Value {
            if (a[0].isNull()) return {};
            return nativeScalar(
                c,
                QStringLiteral("SELECT group_concat(t, ', ') FROM (SELECT g.numero_gta || "
                               "CASE WHEN COALESCE(g.serie, '') = '' THEN '' ELSE '-' || g.serie END || "
                               "CASE WHEN COALESCE(g.uf, '') = '' THEN '' ELSE '/' || g.uf END t, "
                               "MIN(COALESCE(g.data_emissao, 0)) d, MIN(g.id_gta) k "
                               "FROM \"vorna_pec.gta\" g LEFT JOIN \"vorna_pec.recebimento_gado\" r "
                               "  ON r.id_recebimento_gado = g.id_recebimento_gado "
                               "WHERE COALESCE(g.id_ordem_compra_gado, r.id_ordem_compra_gado) = :O "
                               "GROUP BY 1 ORDER BY d, k)"),
                params({{"O", a[0]}}));
        });

    // PKG_ESPECIE_GADO.ESPECIE_GADO_LOTE(lot): the species of the lot's pens ("BOI/VACA"),
    // else of its order's items; Null for an unknown lot.
    conn.registerFunction(
        QStringLiteral("vorna_pec.pkg_especie_gado.especie_gado_lote"), 1,
        [](db::Connection& c, const Args& a) -> db::Value {
            if (a[0].isNull()) return {};
            const QString species = QStringLiteral(
                "SELECT group_concat(descricao, '/') FROM (SELECT DISTINCT e.id_especie_gado, e.descricao %1 "
                "ORDER BY e.id_especie_gado)");
            const db::Value pens = nativeScalar(
                c,
                species.arg(QStringLiteral(
                    "FROM \"vorna_pec.lote_abate_curral\" lc JOIN \"vorna_pec.item_recebimento_gado\" ir "
                    "ON ir.id_item_recebimento_gado = lc.id_item_recebimento_gado "
                    "JOIN \"vorna_pec.especie_gado\" e ON e.id_especie_gado = ir.id_especie_gado "
                    "WHERE lc.id_lote_abate = :L")),
                params({{"L", a[0]}}));
            if (!pens.isNull()) return pens;
            return nativeScalar(
                c,
                species.arg(QStringLiteral(
                    "FROM \"vorna_pec.lote_abate\" l JOIN \"vorna_pec.item_ordem_compra_gado\" io "
                    "ON io.id_ordem_compra_gado = l.id_ordem_compra_gado "
                    "JOIN \"vorna_pec.especie_gado\" e ON e.id_especie_gado = io.id_especie_gado "
                    "WHERE l.id_lote_abate = :L")),
                params({{"L", a[0]}}));
        });

    // PKG_HISTORICO_ANOMALIA_DIA.RETORNA_PROXIMA_PROCEDENCIA(anomaly, animal, lot): the
    // destination the lot's animals go to: the lot's own, else its order's; Null when neither
    // names one. No anomaly history is kept here, so the first two arguments change nothing.
    conn.registerFunction(
        QStringLiteral("vorna_pec.pkg_historico_anomalia_dia.retorna_proxima_procedencia"), 3,
        [](db::Connection& c, const Args& a) -> db::Value {
            if (a[2].isNull()) return {};
            return nativeScalar(
                c,
                QStringLiteral("SELECT COALESCE(l.id_destino_abate, o.id_destino_abate) "
                               "FROM \"vorna_pec.lote_abate\" l JOIN \"vorna_pec.ordem_compra_gado\" o "
                               "ON o.id_ordem_compra_gado = l.id_ordem_compra_gado "
                               "WHERE l.id_lote_abate = :L"),
                params({{"L", a[2]}}));
        });
}

} // namespace server::detail
