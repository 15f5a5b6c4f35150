// The server code of closing a day's slaughter schedule: the closing stamp and its undoing, the
// state of the monthly forecast, the export to the INAC schema and the functions of the rows a
// closed schedule sends to the traceability service. Written in the plant's dialect, as a
// package body on a server engine would be.
#include "server/ScheduleClosingPackages.h"

#include <QStringList>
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

// The procedure's writes in one transaction when the caller has none; inside the caller's
// transaction a failure is the caller's to take back, as every caller here does.
template <typename F> void atomically(db::Connection& c, F&& work) {
    db::Transaction tx(c);
    work();
    tx.commit();
}

db::Value dayOf(const db::Value& v) {
    if (v.isNull())
        throw db::DatabaseError(QStringLiteral("ORA-20001: A data da escala de abate não foi informada."));
    return db::Value::dateTime(std::floor(v.toDayNumber()));
}

int64_t codeOf(const db::Value& v) {
    return v.isNull() ? 0 : v.toInt();
}

QString dateText(const db::Value& day) {
    return db::fromDayNumber(day.toDayNumber()).toString(QStringLiteral("dd/MM/yyyy"));
}

// The lots of a day of a company and line (0: every line): L joined to its order O.
const char* const kLotsOfDay =
    " FROM VORNA_PEC.LOTE_ABATE L"
    " JOIN VORNA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO"
    " WHERE TRUNC(L.DATA) = TRUNC(:D)"
    "   AND O.CODIGO_EMPRESA = :E"
    "   AND O.ID_LINHA_PRODUCAO = DECODE(:L, 0, O.ID_LINHA_PRODUCAO, :L)";

int64_t countLots(db::Connection& c, const db::Value& day, int64_t empresa, int64_t linha,
                  const char* also = "") {
    return c
        .scalar(QStringLiteral("SELECT COUNT(1)") + QLatin1String(kLotsOfDay) + QLatin1String(also),
                params({{"D", day}, {"E", empresa}, {"L", linha}}))
        .toInt();
}

// The values of the first column of every row, each once, in the order read, joined by
// `separator`; Null when there is none.
db::Value joined(const db::QueryResult& r, const QString& separator) {
    QStringList parts;
    for (const auto& row : r.rows) {
        if (row.front().isNull()) continue;
        const QString text = row.front().toString().trimmed();
        if (!text.isEmpty() && !parts.contains(text)) parts << text;
    }
    return parts.isEmpty() ? db::Value() : db::Value(parts.join(separator));
}

} // namespace

void registerScheduleClosingPackages(db::Connection& conn) {
    // PKG_LOTE_ABATE.FECHAR_ESCALA(company, date, line): the day's lots of the company and line
    // (0: all) get the closing stamp, the session's user and the server's time. A day without
    // lots has nothing to close; lots stamped already keep their stamp.
    conn.registerProcedure(QStringLiteral("vorna_pec.pkg_lote_abate.fechar_escala"), [](db::Connection& c,
                                                                                        db::CallArgs& a) {
        const int64_t empresa = codeOf(a.at(0)), linha = codeOf(a.at(2));
        const db::Value day = dayOf(a.at(1));
        atomically(c, [&] {
            if (countLots(c, day, empresa, linha) == 0)
                throw db::DatabaseError(
                    QStringLiteral(
                        "ORA-20001: A escala de abate de %1 da empresa %2 não tem lotes para fechar.")
                        .arg(dateText(day))
                        .arg(empresa));
            c.execute(
                QStringLiteral("UPDATE VORNA_PEC.LOTE_ABATE SET USUARIO_FECHAMENTO = USER, "
                               "DATA_FECHAMENTO = SYSDATE WHERE DATA_FECHAMENTO IS NULL AND ID_LOTE_ABATE "
                               "IN (SELECT L.ID_LOTE_ABATE") +
                    QLatin1String(kLotsOfDay) + QStringLiteral(")"),
                params({{"D", day}, {"E", empresa}, {"L", linha}}));
        });
    });

    // PKG_LOTE_ABATE.DESFAZ_FECHAMENTO_ESCALA(company, date, line): the closing stamps go.
    // Refused for a day with lots that came from the integration API: that system owns them.
    conn.registerProcedure(
        QStringLiteral("vorna_pec.pkg_lote_abate.desfaz_fechamento_escala"),
        [](db::Connection& c, db::CallArgs& a) {
            const int64_t empresa = codeOf(a.at(0)), linha = codeOf(a.at(2));
            const db::Value day = dayOf(a.at(1));
            atomically(c, [&] {
                if (countLots(c, day, empresa, linha, " AND L.ID_LOTE_ABATE_INTEGRA IS NOT NULL") > 0)
                    throw db::DatabaseError(
                        QStringLiteral("ORA-20001: A escala de abate de %1 foi originada da API "
                                       "de Integração e não pode ser reaberta.")
                            .arg(dateText(day)));
                c.execute(QStringLiteral("UPDATE VORNA_PEC.LOTE_ABATE SET USUARIO_FECHAMENTO = NULL, "
                                         "DATA_FECHAMENTO = NULL WHERE DATA_FECHAMENTO IS NOT NULL AND "
                                         "ID_LOTE_ABATE IN (SELECT L.ID_LOTE_ABATE") +
                              QLatin1String(kLotsOfDay) + QStringLiteral(")"),
                          params({{"D", day}, {"E", empresa}, {"L", linha}}));
            });
        });

    // PKG_ESCALA_ORDEM_COMPRA.SITUACAO_PREVISAO_EMPRESA(line, date, company): the state of the
    // company's forecast for the day: 'F' (closed) when the day has lots of the company and
    // line (0: all) and every one carries the closing stamp, else 'A' (open).
    conn.registerFunction(QStringLiteral("vorna_pec.pkg_escala_ordem_compra.situacao_previsao_empresa"), 3,
                          [](db::Connection& c, const Args& a) -> db::Value {
                              if (a[1].isNull() || a[2].isNull()) return {};
                              const db::Value day = dayOf(a[1]);
                              const int64_t empresa = codeOf(a[2]), linha = codeOf(a[0]);
                              const int64_t lots = countLots(c, day, empresa, linha);
                              const int64_t open =
                                  countLots(c, day, empresa, linha, " AND L.DATA_FECHAMENTO IS NULL");
                              return db::Value(QString::fromLatin1(lots > 0 && open == 0 ? "F" : "A"));
                          });

    // INAC.EXPORTA_ESCALA_ABATE(date, company): the day's lots of the company (every line)
    // written to INAC.ESCALA_ABATE, replacing an earlier export of that day, and the export
    // recorded in INAC.HISTORICO_EXPORTACAO_ESCALA (which locks the schedule).
    conn.registerProcedure(QStringLiteral("inac.exporta_escala_abate"), [](db::Connection& c,
                                                                           db::CallArgs& a) {
        const db::Value day = dayOf(a.at(0));
        if (a.at(1).isNull())
            throw db::DatabaseError(QStringLiteral("ORA-20001: A empresa não foi informada."));
        const int64_t empresa = codeOf(a.at(1));
        atomically(c, [&] {
            if (countLots(c, day, empresa, 0) == 0)
                throw db::DatabaseError(
                    QStringLiteral(
                        "ORA-20001: A escala de abate de %1 da empresa %2 não tem lotes para exportar.")
                        .arg(dateText(day))
                        .arg(empresa));
            c.execute(QStringLiteral("DELETE FROM INAC.ESCALA_ABATE WHERE TRUNC(DATA_ABATE) = TRUNC(:D) AND "
                                     "CODIGO_EMPRESA = :E"),
                      params({{"D", day}, {"E", empresa}}));
            c.execute(QStringLiteral(
                          "INSERT INTO INAC.ESCALA_ABATE (DATA_ABATE, CODIGO_EMPRESA, ID_LOTE_ABATE, "
                          "ID_LINHA_PRODUCAO, "
                          "SEQUENCIA, NUMERO_LOTE, ID_ORDEM_COMPRA_GADO, ID_ENTIDADE_PROPRIETARIO, "
                          "ID_PROPRIEDADE_RURAL, QUANTIDADE, ID_DESTINO_ABATE, DATA_EXPORTACAO, USUARIO) "
                          "SELECT TRUNC(L.DATA), O.CODIGO_EMPRESA, L.ID_LOTE_ABATE, O.ID_LINHA_PRODUCAO, "
                          "L.SEQUENCIA, "
                          "L.NUMERO_LOTE, O.ID_ORDEM_COMPRA_GADO, O.ID_ENTIDADE_PROPRIETARIO, "
                          "O.ID_PROPRIEDADE_RURAL, "
                          "NVL((SELECT SUM(LC.QUANTIDADE) FROM VORNA_PEC.LOTE_ABATE_CURRAL LC "
                          "WHERE LC.ID_LOTE_ABATE = L.ID_LOTE_ABATE), 0), "
                          "NVL(L.ID_DESTINO_ABATE, O.ID_DESTINO_ABATE), SYSDATE, USER") +
                          QLatin1String(kLotsOfDay),
                      params({{"D", day}, {"E", empresa}, {"L", int64_t(0)}}));
            c.execute(
                QStringLiteral("INSERT INTO INAC.HISTORICO_EXPORTACAO_ESCALA (ID_HISTORICO, DATA_ABATE, "
                               "CODIGO_EMPRESA, ID_LINHA_PRODUCAO, DATA_EXPORTACAO, USUARIO) VALUES "
                               "(INAC.SQ_HISTORICO_EXPORTACAO_ESCALA.NEXTVAL, TRUNC(:D), :E, NULL, SYSDATE, "
                               "USER)"),
                params({{"D", day}, {"E", empresa}}));
        });
    });

    // PKG_GTA.CONCATENA_GTA_ORDEM_COMPRA_UF(order): the order's animal transit permits as
    // "number-series/UF", in the order issued, separated by ", "; Null without any.
    conn.registerFunction(
        QStringLiteral("vorna_pec.pkg_gta.concatena_gta_ordem_compra_uf"), 1,
        [](db::Connection& c, const Args& a) -> db::Value {
            if (a[0].isNull()) return {};
            return joined(
                c.query(QStringLiteral("SELECT G.NUMERO_GTA || DECODE(G.SERIE, NULL, '', '-' || G.SERIE) || "
                                       "DECODE(G.UF, NULL, '', '/' || G.UF) GTA "
                                       "FROM VORNA_PEC.GTA G "
                                       "LEFT JOIN VORNA_PEC.RECEBIMENTO_GADO R ON R.ID_RECEBIMENTO_GADO = "
                                       "G.ID_RECEBIMENTO_GADO "
                                       "WHERE NVL(G.ID_ORDEM_COMPRA_GADO, R.ID_ORDEM_COMPRA_GADO) = :O "
                                       "ORDER BY G.DATA_EMISSAO, G.ID_GTA"),
                        params({{"O", a[0]}})),
                QStringLiteral(", "));
        });

    // PKG_ESPECIE_GADO.ESPECIE_GADO_LOTE(lot): the species of the lot's pens ("BOI/VACA"),
    // else of its order's items; Null for an unknown lot.
    conn.registerFunction(
        QStringLiteral("vorna_pec.pkg_especie_gado.especie_gado_lote"), 1,
        [](db::Connection& c, const Args& a) -> db::Value {
            if (a[0].isNull()) return {};
            const db::Value pens =
                joined(c.query(QStringLiteral(
                                   "SELECT E.DESCRICAO FROM VORNA_PEC.LOTE_ABATE_CURRAL LC "
                                   "JOIN VORNA_PEC.ITEM_RECEBIMENTO_GADO IR ON IR.ID_ITEM_RECEBIMENTO_GADO = "
                                   "LC.ID_ITEM_RECEBIMENTO_GADO "
                                   "JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = IR.ID_ESPECIE_GADO "
                                   "WHERE LC.ID_LOTE_ABATE = :L ORDER BY E.ID_ESPECIE_GADO"),
                               params({{"L", a[0]}})),
                       QStringLiteral("/"));
            if (!pens.isNull()) return pens;
            return joined(
                c.query(
                    QStringLiteral("SELECT E.DESCRICAO FROM VORNA_PEC.LOTE_ABATE L "
                                   "JOIN VORNA_PEC.ITEM_ORDEM_COMPRA_GADO IO ON IO.ID_ORDEM_COMPRA_GADO = "
                                   "L.ID_ORDEM_COMPRA_GADO "
                                   "JOIN VORNA_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = IO.ID_ESPECIE_GADO "
                                   "WHERE L.ID_LOTE_ABATE = :L ORDER BY E.ID_ESPECIE_GADO"),
                    params({{"L", a[0]}})),
                QStringLiteral("/"));
        });

    // PKG_HISTORICO_ANOMALIA_DIA.RETORNA_PROXIMA_PROCEDENCIA(anomaly, animal, lot): the
    // destination the lot's animals go to: the lot's own, else its order's; Null when neither
    // names one. No anomaly history is kept here, so the first two arguments change nothing.
    conn.registerFunction(QStringLiteral("vorna_pec.pkg_historico_anomalia_dia.retorna_proxima_procedencia"),
                          3, [](db::Connection& c, const Args& a) -> db::Value {
                              if (a[2].isNull()) return {};
                              return c.scalar(
                                  QStringLiteral("SELECT NVL(L.ID_DESTINO_ABATE, O.ID_DESTINO_ABATE) "
                                                 "FROM VORNA_PEC.LOTE_ABATE L "
                                                 "JOIN VORNA_PEC.ORDEM_COMPRA_GADO O ON "
                                                 "O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO "
                                                 "WHERE L.ID_LOTE_ABATE = :L"),
                                  params({{"L", a[2]}}));
                          });
}

} // namespace server::detail
