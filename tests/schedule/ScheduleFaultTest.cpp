// Failures in the middle of the schedule's writes: each statement of a lot's save, delete and
// move fails in turn; nothing is half written, what the user typed is kept with the lot back in
// edit, and the same action then goes through.
#include "FailingStatement.h"
#include "SchedulePlant.h"
#include "frame/Guard.h"
#include "schedule/ScheduleStandIns.h"

#include <QAction>
#include <QTest>
#include <QToolButton>

using vorna::Dialogs;

namespace schedule::test {

namespace {

double at(double day, int hour) {
    return day + hour / 24.0;
}

} // namespace

class ScheduleFaultTest : public SchedulePlant {
protected:
    void SetUp() override {
        SchedulePlant::SetUp();
        m_previousHandler = vorna::installUnhandledExceptionHandler(
            [this](QObject*, const std::exception& e) { errors.push_back(QString::fromUtf8(e.what())); });
    }
    void TearDown() override {
        vorna::installUnhandledExceptionHandler(std::move(m_previousHandler));
        SchedulePlant::TearDown();
    }

    QString lotRow(int64_t order) {
        const db::QueryResult r = server::nativeQuery(
            conn(),
            QStringLiteral("SELECT sequencia || '|' || numero_lote || '|' || COALESCE(id_destino_abate, '') "
                           "FROM \"vorna_pec.lote_abate\" WHERE id_ordem_compra_gado = %1")
                .arg(order));
        QStringList rows;
        for (const auto& row : r.rows)
            rows << row[0].toString();
        return rows.join(u';');
    }

    int64_t prices(int64_t lot) {
        return scalar(QStringLiteral(
                          "SELECT COUNT(*) FROM \"vorna_pec.lote_abate_preco\" WHERE id_lote_abate = %1")
                          .arg(lot))
            .toInt();
    }

    std::vector<QString> errors;

private:
    vorna::UnhandledExceptionHandler m_previousHandler;
};

TEST_F(ScheduleFaultTest, EveryStatementOfANewLotsSaveFailingInTurn) {
    addLot({.chegada = at(testDay() - 1, 8)});
    int lastFired = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        const int64_t lot = addLot({.heads = {{1, 9}}, .chegada = at(testDay() - 1, 8), .currais = false});
        const int64_t order = orderOf(lot);
        exec(QStringLiteral("DELETE FROM \"vorna_pec.lote_abate\" WHERE id_lote_abate = %1").arg(lot));
        const int lotsBefore = int(storedOrder().size());
        auto w = open();
        errors.clear();
        bool fired = false;
        dialogs->onModal([&](QWidget* window) {
            auto* d = qobject_cast<StandInLotDetail*>(window);
            QTest::keyClicks(d->DBEdit1, QString::number(order));
            QTest::keyClicks(d->edtNumeroLote, QStringLiteral("77"));
            QTest::keyClicks(d->DBEdit2, QStringLiteral("MI"));
            {
                FailingStatement failing(conn(), n);
                d->B_Grava->trigger();
                fired = failing.fired();
            }
            if (!fired) return Dialogs::ModalResult::Ok;
            // Nothing of the lot is stored, the lot is still being edited with what was typed.
            EXPECT_EQ(errors.size(), 1u);
            EXPECT_FALSE(conn().inTransaction());
            EXPECT_EQ(lotRow(order), QString());
            EXPECT_TRUE(window->isVisible() || w->MainTable->state() != db::DataSet::State::Browse);
            EXPECT_NE(w->MainTable->state(), db::DataSet::State::Browse);
            EXPECT_EQ(w->MainTable->value(QStringLiteral("NUMERO_LOTE")).toString(), QStringLiteral("77"));
            EXPECT_EQ(w->MainTable->value(QStringLiteral("ID_ORDEM_COMPRA_GADO")).toInt(), order);
            // Saving again stores it once.
            d->B_Grava->trigger();
            return Dialogs::ModalResult::Ok;
        });
        w->B_Novo->trigger();
        EXPECT_EQ(lotRow(order), QStringLiteral("%1|77|3").arg(lotsBefore + 1));
        EXPECT_EQ(int(storedOrder().size()), lotsBefore + 1);
        if (!fired) break;
        lastFired = n;
    }
    // The walk went past every statement of the save (transaction, checks, sequence, insert,
    // commit).
    EXPECT_GE(lastFired, 5);
}

TEST_F(ScheduleFaultTest, EveryStatementOfALotsChangeFailingInTurn) {
    const int64_t lot = addLot({.chegada = at(testDay() - 1, 8)});
    exec(QStringLiteral("UPDATE \"vorna_pec.lote_abate\" SET id_destino_abate = 3"));
    int lastFired = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        const QString number = QStringLiteral("%1").arg(500 + n);
        auto w = open();
        errors.clear();
        bool fired = false;
        const QString before = lotRow(orderOf(lot));
        dialogs->onModal([&](QWidget* window) {
            auto* d = qobject_cast<StandInLotDetail*>(window);
            d->edtNumeroLote->selectAll();
            QTest::keyClicks(d->edtNumeroLote, number);
            {
                FailingStatement failing(conn(), n);
                d->B_Grava->trigger();
                fired = failing.fired();
            }
            if (!fired) return Dialogs::ModalResult::Ok;
            EXPECT_EQ(errors.size(), 1u);
            EXPECT_FALSE(conn().inTransaction());
            EXPECT_EQ(lotRow(orderOf(lot)), before);
            EXPECT_EQ(w->MainTable->state(), db::DataSet::State::Edit);
            EXPECT_EQ(w->MainTable->value(QStringLiteral("NUMERO_LOTE")).toString(), number);
            d->B_Grava->trigger();
            return Dialogs::ModalResult::Ok;
        });
        w->B_Altera->trigger();
        EXPECT_EQ(lotRow(orderOf(lot)), QStringLiteral("1|%1|3").arg(number));
        if (!fired) break;
        lastFired = n;
    }
    EXPECT_GE(lastFired, 4);
}

TEST_F(ScheduleFaultTest, EveryStatementOfALotsDeleteFailingInTurn) {
    int lastFired = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        const int64_t lot = addLot({.chegada = at(testDay() - 1, 8), .currais = false});
        for (int especie : {1, 2})
            exec(QStringLiteral(
                     "INSERT INTO \"vorna_pec.lote_abate_preco\"(id_lote_abate_preco, id_lote_abate, "
                     "id_especie_gado, quantidade) VALUES (%1, %2, %3, 10)")
                     .arg(conn().nextValue(QStringLiteral("vorna_pec.sq_lote_abate_preco")))
                     .arg(lot)
                     .arg(especie));
        auto w = open();
        ASSERT_TRUE(w->MainTable->locate(QStringLiteral("ID_LOTE_ABATE"), db::Value(lot)));
        errors.clear();
        dialogs->answer(Dialogs::Yes);
        bool fired = false;
        {
            FailingStatement failing(conn(), n);
            w->B_Exclui->trigger();
            fired = failing.fired();
        }
        const int64_t stored = scalar(QStringLiteral("SELECT COUNT(*) FROM \"vorna_pec.lote_abate\" WHERE "
                                                     "id_lote_abate = %1")
                                          .arg(lot))
                                   .toInt();
        EXPECT_FALSE(conn().inTransaction());
        if (!fired) {
            EXPECT_EQ(stored, 0);
            EXPECT_EQ(prices(lot), 0);
            break;
        }
        // The lot and its prices together, or neither.
        if (stored == 1) {
            EXPECT_EQ(prices(lot), 2);
            EXPECT_EQ(errors.size(), 1u);
        } else {
            EXPECT_EQ(prices(lot), 0);
        }
        lastFired = n;
        // What the list shows is what is stored.
        w->B_Localiza->trigger();
        EXPECT_EQ(w->MainTable->locate(QStringLiteral("ID_LOTE_ABATE"), db::Value(lot)), stored == 1);
        if (stored == 1) {
            dialogs->answer(Dialogs::Yes);
            w->B_Exclui->trigger();
            EXPECT_EQ(prices(lot), 0);
        }
    }
    EXPECT_GE(lastFired, 4);
}

TEST_F(ScheduleFaultTest, EveryStatementOfAMoveFailingInTurn) {
    const int64_t a = addLot({}), b = addLot({}), c = addLot({});
    using Order = std::vector<std::pair<int64_t, int64_t>>;
    int lastFired = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        auto w = open();
        ASSERT_TRUE(w->MainTable->locate(QStringLiteral("ID_LOTE_ABATE"), db::Value(c)));
        const Order before = storedOrder();
        bool fired = false;
        {
            FailingStatement failing(conn(), n);
            w->SpeedButton3->click();
            fired = failing.fired();
        }
        EXPECT_FALSE(conn().inTransaction());
        const Order after = storedOrder();
        // Moved whole or not at all: the sequences stay 1, 2, 3.
        EXPECT_TRUE(after == before || after == (Order{{a, 1}, {c, 2}, {b, 3}}) ||
                    after == (Order{{c, 1}, {a, 2}, {b, 3}}))
            << after.size();
        for (size_t i = 0; i < after.size(); ++i)
            EXPECT_EQ(after[i].second, int64_t(i + 1));
        if (!fired) break;
        lastFired = n;
        // Back to a, b, c for the next turn.
        exec(QStringLiteral(
                 "UPDATE \"vorna_pec.lote_abate\" SET sequencia = CASE id_lote_abate WHEN %1 THEN 1 WHEN %2 "
                 "THEN 2 ELSE 3 END WHERE id_lote_abate IN (%1, %2, %3)")
                 .arg(a)
                 .arg(b)
                 .arg(c));
    }
    EXPECT_GE(lastFired, 3);
}

} // namespace schedule::test
