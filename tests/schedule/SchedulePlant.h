#pragma once

#include "db/Connection.h"
#include "schedule/ScheduleStandIns.h"
#include "schedule/TF_AlteraEscalaAbate.h"
#include "server/Native.h"
#include "server/Server.h"
#include "services/Clock.h"
#include "support/ManualClock.h"
#include "support/TempPlant.h"

#include <gtest/gtest.h>
#include <memory>

namespace schedule::test {

// One kind of animal of an order: species (1 BOI, 2 VACA, 4 TOURO, 5 OVINOS of the demo plant)
// and head.
struct Head {
    int especie;
    int quantidade;
};

// A slaughter lot to put on the test day: its order (line, species), whether and when the
// animals arrived (a day number; 0: not received) and whether the pens are in the lot.
struct LotPlan {
    int linha = 1;
    int sequencia = 0; // 0: next of the line
    QString numero;    // empty: the sequence
    std::vector<Head> heads{{1, 20}};
    double chegada = 0;
    bool currais = true;
    QString nrLotePecuarista;
};

// The demo plant in a temporary folder (companies, lines, species, destinations, parameters),
// reached by the windows under "Data_Base" as the module's user with company 1 current; the
// local clock stands on the test day, 31/01/2026 (a month's last day), which has no lots until
// a test adds them.
class SchedulePlant : public vorna::test::TempPlant {
protected:
    SchedulePlant() : TempPlant({.demo = true, .windows = true, .company = 1}) {}

    void SetUp() override {
        TempPlant::SetUp();
        m_previousClock = vorna::installClock(
            std::make_unique<vorna::test::ManualClock>(QDateTime(testDate(), QTime(5, 0))));
        // The schedule window's own tests type into the plain lot detail; the lot detail's
        // tests register the real one again.
        setLotDetailFactory([](TF_AlteraEscalaAbate* owner) { return new StandInLotDetail(owner); });
    }

    void TearDown() override {
        vorna::installClock(std::move(m_previousClock));
        TempPlant::TearDown();
    }

    const QString& plantPath() const { return m_path; }
    db::Value scalar(const QString& sqliteSql) { return server::nativeScalar(conn(), sqliteSql); }

    static QDate testDate() { return QDate(2026, 1, 31); }
    static double testDay() { return db::toDayNumber(testDate()); }

    int64_t nextKey(const char* table, const char* column) {
        return scalar(QStringLiteral("SELECT COALESCE(MAX(%1), 0) + 1 FROM \"%2\"")
                          .arg(QLatin1String(column), QLatin1String(table)))
            .toInt();
    }

    void run(const QString& sql, const db::Params& params) {
        db::Statement s = conn().prepareNative(sql);
        s.bind(params);
        s.execute();
    }

    // Puts a lot on the test day (or `day`): a closed purchase order of the line's company with
    // its items, a receipt when the animals arrived, its pens (in the lot or not) and the lot.
    int64_t addLot(const LotPlan& plan, double day = 0) {
        if (day == 0) day = testDay();
        const int empresa =
            int(scalar(QStringLiteral("SELECT codigo_empresa FROM \"vorna_pcp.linha_producao\" WHERE "
                                      "id_linha_producao = %1")
                           .arg(plan.linha))
                    .toInt());
        const int64_t order = nextKey("vorna_pec.ordem_compra_gado", "id_ordem_compra_gado");
        run(QStringLiteral(
                "INSERT INTO \"vorna_pec.ordem_compra_gado\"(id_ordem_compra_gado, codigo_empresa, "
                "id_linha_producao, data_compra, data_abate, id_entidade_proprietario, "
                "id_propriedade_rural, usuario, situacao, pesar_balanca, rastreado, id_destino_abate, "
                "peso_morto) VALUES (:O, :E, :L, :C, :D, (SELECT MIN(id_entidade) FROM "
                "\"vorna_pec.propriedade_rural\"), (SELECT MIN(id_propriedade_rural) FROM "
                "\"vorna_pec.propriedade_rural\"), 'COMPRADOR', 'RE', 1, 0, 3, 0)"),
            db::Params{{QStringLiteral("O"), db::Value(order)},
                       {QStringLiteral("E"), empresa},
                       {QStringLiteral("L"), plan.linha},
                       {QStringLiteral("C"), day - 5},
                       {QStringLiteral("D"), day}});
        // Keys of the tables the windows and the server add to come from their sequences.
        const int64_t lot = conn().nextValue(QStringLiteral("vorna_pec.sq_lote_abate"));
        const int sequencia =
            plan.sequencia
                ? plan.sequencia
                : int(scalar(
                          QStringLiteral("SELECT COALESCE(MAX(l.sequencia), 0) + 1 FROM "
                                         "\"vorna_pec.lote_abate\" l JOIN \"vorna_pec.ordem_compra_gado\" o "
                                         "ON o.id_ordem_compra_gado = l.id_ordem_compra_gado "
                                         "WHERE l.data = %1 AND o.id_linha_producao = %2")
                              .arg(day)
                              .arg(plan.linha))
                          .toInt());
        run(QStringLiteral("INSERT INTO \"vorna_pec.lote_abate\"(id_lote_abate, id_ordem_compra_gado, data, "
                           "sequencia, numero_lote, situacao_lote, rastreado, emergencia) "
                           "VALUES (:ID, :O, :D, :S, :N, 'C', 0, 0)"),
            db::Params{
                {QStringLiteral("ID"), db::Value(lot)},
                {QStringLiteral("O"), db::Value(order)},
                {QStringLiteral("D"), day},
                {QStringLiteral("S"), sequencia},
                {QStringLiteral("N"), plan.numero.isEmpty() ? QString::number(sequencia) : plan.numero}});
        int64_t receipt = 0;
        if (plan.chegada != 0) {
            receipt = nextKey("vorna_pec.recebimento_gado", "id_recebimento_gado");
            run(QStringLiteral(
                    "INSERT INTO \"vorna_pec.recebimento_gado\"(id_recebimento_gado, id_ordem_compra_gado, "
                    "data_emissao, id_propriedade_rural, id_entidade_proprietario, data_chegada) "
                    "SELECT :R, :O, :C, id_propriedade_rural, id_entidade_proprietario, :C "
                    "FROM \"vorna_pec.ordem_compra_gado\" WHERE id_ordem_compra_gado = :O"),
                db::Params{{QStringLiteral("R"), db::Value(receipt)},
                           {QStringLiteral("O"), db::Value(order)},
                           {QStringLiteral("C"), plan.chegada}});
        }
        for (const Head& h : plan.heads) {
            run(QStringLiteral(
                    "INSERT INTO \"vorna_pec.item_ordem_compra_gado\"(id_item_ordem_compra_gado, "
                    "id_ordem_compra_gado, id_especie_gado, quantidade, valor_unitario, valor_total) "
                    "VALUES (:I, :O, :E, :Q, 3000, 3000 * :Q)"),
                db::Params{{QStringLiteral("I"), db::Value(nextKey("vorna_pec.item_ordem_compra_gado",
                                                                   "id_item_ordem_compra_gado"))},
                           {QStringLiteral("O"), db::Value(order)},
                           {QStringLiteral("E"), h.especie},
                           {QStringLiteral("Q"), h.quantidade}});
            if (!receipt) continue;
            const int64_t item = nextKey("vorna_pec.item_recebimento_gado", "id_item_recebimento_gado");
            run(QStringLiteral("INSERT INTO \"vorna_pec.item_recebimento_gado\"(id_item_recebimento_gado, "
                               "id_recebimento_gado, id_especie_gado, quantidade, nr_lote_pecuarista) "
                               "VALUES (:I, :R, :E, :Q, :N)"),
                db::Params{{QStringLiteral("I"), db::Value(item)},
                           {QStringLiteral("R"), db::Value(receipt)},
                           {QStringLiteral("E"), h.especie},
                           {QStringLiteral("Q"), h.quantidade},
                           {QStringLiteral("N"), plan.nrLotePecuarista.isEmpty()
                                                     ? db::Value()
                                                     : db::Value(plan.nrLotePecuarista)}});
            run(QStringLiteral(
                    "INSERT INTO \"vorna_pec.lote_abate_curral\"(id_lote_abate_curral, "
                    "id_item_recebimento_gado, id_lote_abate, numero_curral, quantidade, situacao) "
                    "VALUES (:C, :I, :L, :N, :Q, 'C')"),
                db::Params{{QStringLiteral("C"),
                            db::Value(conn().nextValue(QStringLiteral("vorna_pec.sq_lote_abate_curral")))},
                           {QStringLiteral("I"), db::Value(item)},
                           {QStringLiteral("L"), plan.currais ? db::Value(lot) : db::Value()},
                           {QStringLiteral("N"), QString::number(item % 30 + 1)},
                           {QStringLiteral("Q"), h.quantidade}});
        }
        return lot;
    }

    int64_t orderOf(int64_t lot) {
        return scalar(
                   QStringLiteral(
                       "SELECT id_ordem_compra_gado FROM \"vorna_pec.lote_abate\" WHERE id_lote_abate = %1")
                       .arg(lot))
            .toInt();
    }

    void setParametro(const char* column, const QString& value, int empresa = 1) {
        exec(QStringLiteral("UPDATE \"vorna_pec.parametros\" SET %1 = %2 WHERE codigo_empresa = %3")
                 .arg(QLatin1String(column), value)
                 .arg(empresa));
    }

    // A shown schedule window, its start-up run.
    std::unique_ptr<TF_AlteraEscalaAbate> open() {
        auto w = std::make_unique<TF_AlteraEscalaAbate>();
        w->show();
        return w;
    }

    // The lots of the day in the order stored: (lot, sequence).
    std::vector<std::pair<int64_t, int64_t>> storedOrder(int linha = 1, double day = 0) {
        if (day == 0) day = testDay();
        const db::QueryResult r = server::nativeQuery(
            conn(), QStringLiteral("SELECT l.id_lote_abate, l.sequencia FROM \"vorna_pec.lote_abate\" l "
                                   "JOIN \"vorna_pec.ordem_compra_gado\" o ON o.id_ordem_compra_gado = "
                                   "l.id_ordem_compra_gado WHERE l.data = %1 AND o.id_linha_producao = %2 "
                                   "ORDER BY l.sequencia, l.id_lote_abate")
                        .arg(day)
                        .arg(linha));
        std::vector<std::pair<int64_t, int64_t>> out;
        for (const auto& row : r.rows)
            out.emplace_back(row[0].toInt(), row[1].toInt());
        return out;
    }

private:
    std::unique_ptr<vorna::Clock> m_previousClock;
};

} // namespace schedule::test
