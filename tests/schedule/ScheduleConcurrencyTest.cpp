// Two stations scheduling the same day on one plant file: every lot gets its own sequence.
#include "SchedulePlant.h"
#include "frame/Guard.h"
#include "schedule/ScheduleStandIns.h"

#include <QAction>
#include <QTest>
#include <chrono>
#include <future>
#include <thread>

using vorna::Dialogs;

namespace schedule::test {

class ScheduleConcurrencyTest : public SchedulePlant {
protected:
    // The other station: its own session on the same file.
    std::unique_ptr<db::Connection> otherStation() {
        auto c = db::Connection::open(plantPath());
        server::InstallOptions options;
        options.createOrUpgrade = false;
        server::install(*c, options);
        return c;
    }

    // What the other station's save of a new lot writes: the next sequence of the day, read
    // inside its write transaction.
    static void saveLotAt(db::Connection& c, int64_t order, double day) {
        c.execute(
            QStringLiteral(
                "INSERT INTO VORNA_PEC.LOTE_ABATE (ID_LOTE_ABATE, SEQUENCIA, DATA, ID_ORDEM_COMPRA_GADO, "
                "SITUACAO_LOTE, RASTREADO, EMERGENCIA) "
                "SELECT VORNA_PEC.SQ_LOTE_ABATE.NEXTVAL, NVL(MAX(L.SEQUENCIA), 0) + 1, :D, :O, 'C', 0, 0 "
                "  FROM VORNA_PEC.LOTE_ABATE L JOIN VORNA_PEC.ORDEM_COMPRA_GADO O "
                "    ON O.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO "
                " WHERE L.DATA = :D AND O.ID_LINHA_PRODUCAO = 1"),
            db::Params{{QStringLiteral("D"), db::Value::dateTime(day)},
                       {QStringLiteral("O"), db::Value(order)}});
    }

    int64_t freeOrder() {
        const int64_t lot = addLot({.heads = {{1, 10}}, .currais = false});
        const int64_t order = orderOf(lot);
        exec(QStringLiteral("DELETE FROM \"vorna_pec.lote_abate\" WHERE id_lote_abate = %1").arg(lot));
        return order;
    }

    void expectDistinctSequences(size_t lots) {
        const auto stored = storedOrder();
        ASSERT_EQ(stored.size(), lots);
        for (size_t i = 0; i < stored.size(); ++i)
            EXPECT_EQ(stored[i].second, int64_t(i + 1)) << "lot " << stored[i].first;
    }
};

TEST_F(ScheduleConcurrencyTest, ALotSavedElsewhereWhileTheDetailWasOpenPushesThisOneOn) {
    addLot({});
    const int64_t mine = freeOrder(), theirs = freeOrder();
    auto other = otherStation();
    auto w = open();
    dialogs->onModal([&](QWidget* window) {
        auto* d = qobject_cast<StandInLotDetail*>(window);
        // This station proposed the next sequence when the lot was created...
        EXPECT_EQ(w->MainTable->value(QStringLiteral("SEQUENCIA")).toInt(), 2);
        // ... and the other one stores a lot with it before this one is saved.
        saveLotAt(*other, theirs, testDay());
        QTest::keyClicks(d->DBEdit1, QString::number(mine));
        QTest::keyClicks(d->DBEdit2, QStringLiteral("MI"));
        d->B_Grava->trigger();
        return Dialogs::ModalResult::Ok;
    });
    w->B_Novo->trigger();
    for (const auto& m : dialogs->messages())
        ADD_FAILURE() << m.text.toStdString();
    expectDistinctSequences(3);
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT sequencia FROM \"vorna_pec.lote_abate\" WHERE id_ordem_compra_gado = %1")
                         .arg(mine))
                  .toInt(),
              3);
}

TEST_F(ScheduleConcurrencyTest, TheSaveWaitsForTheOtherStationsWriteAndReadsItsSequenceAfterIt) {
    addLot({});
    const int64_t mine = freeOrder(), theirs = freeOrder();
    auto w = open();
    std::promise<void> holding;
    std::thread station([&, path = plantPath()] {
        auto c = db::Connection::open(path);
        server::InstallOptions options;
        options.createOrUpgrade = false;
        server::install(*c, options);
        db::Transaction tx(*c);
        saveLotAt(*c, theirs, testDay());
        holding.set_value();
        // The other station is slow to commit: this one's save must wait, not read before.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        tx.commit();
    });
    dialogs->onModal([&](QWidget* window) {
        auto* d = qobject_cast<StandInLotDetail*>(window);
        QTest::keyClicks(d->DBEdit1, QString::number(mine));
        QTest::keyClicks(d->DBEdit2, QStringLiteral("MI"));
        holding.get_future().wait();
        d->B_Grava->trigger();
        return Dialogs::ModalResult::Ok;
    });
    w->B_Novo->trigger();
    station.join();
    for (const auto& m : dialogs->messages())
        ADD_FAILURE() << m.text.toStdString();
    expectDistinctSequences(3);
}

} // namespace schedule::test
