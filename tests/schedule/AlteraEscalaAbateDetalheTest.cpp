// The slaughter lot detail opened from the schedule window on a plant file, as a planner uses
// it: the order, the pens in and out of the lot, the tracking and owner rules, the number, the
// date, the destination code, the locks of an invoiced, slaughtered or settled lot, and every
// statement of a pen's allocation and release failing in turn.
#include "FailingStatement.h"
#include "SchedulePlant.h"
#include "frame/Guard.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "schedule/ScheduleEntryPoints.h"
#include "schedule/TF_AlteraEscalaAbateDetalhe.h"

#include <QAction>
#include <QApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QSet>
#include <QTest>
#include <QToolButton>

using vorna::Dialogs;

namespace schedule::test {

namespace {

double at(double day, int hour) {
    return day + hour / 24.0;
}

// The user types into an editor and leaves it (its exit step runs).
void leave(QLineEdit* editor, const QString& text) {
    editor->selectAll();
    if (text.isEmpty())
        QTest::keyClick(editor, Qt::Key_Delete);
    else
        QTest::keyClicks(editor, text);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(editor, &out);
}

TF_AlteraEscalaAbateDetalhe* detail(QWidget* window) {
    auto* d = qobject_cast<TF_AlteraEscalaAbateDetalhe*>(window);
    EXPECT_NE(d, nullptr);
    return d;
}

const QString kOutroProprietario =
    QStringLiteral("Operação não permitida! Verifique se o proprietário e Propriedade Rural são os mesmos!");
const QString kOutroProprietarioOuRastreio = QStringLiteral(
    "Operação não permitida! Verifique se o proprietário e Propriedade Rural são os mesmos, ou "
    "se está tentando alocar Gado Rastreado e não Rastreado no mesmo lote!");

} // namespace

class LotDetailTest : public SchedulePlant {
protected:
    void SetUp() override {
        SchedulePlant::SetUp();
        // What the module registers when nobody chose another: the real lot detail.
        setLotDetailFactory(nullptr);
        registerWindows();
        dialogs->setShowWindows(true);
        m_previousHandler = vorna::installUnhandledExceptionHandler(
            [this](QObject*, const std::exception& e) { errors.push_back(QString::fromUtf8(e.what())); });
        // Pens of the tests are untracked unless a test says otherwise.
        exec(QStringLiteral(
            "UPDATE \"vorna_pec.lote_abate_curral\" SET rastreado = 0 WHERE rastreado IS NULL"));
    }
    void TearDown() override {
        vorna::installUnhandledExceptionHandler(std::move(m_previousHandler));
        SchedulePlant::TearDown();
    }

    // An order of the line with its animals received into free pens (one per kind), no lot.
    int64_t addOrder(LotPlan plan = {}) {
        plan.currais = false;
        if (plan.chegada == 0) plan.chegada = at(testDay() - 1, 8);
        const int64_t lot = addLot(plan);
        const int64_t order = orderOf(lot);
        exec(QStringLiteral("DELETE FROM \"vorna_pec.lote_abate\" WHERE id_lote_abate = %1").arg(lot));
        exec(QStringLiteral(
            "UPDATE \"vorna_pec.lote_abate_curral\" SET rastreado = 0 WHERE rastreado IS NULL"));
        return order;
    }

    // Another receipt of the order, from the `farm`-th producer and farm of the plant, into one
    // free pen; returns the pen.
    int64_t addReceipt(int64_t order, int farm, int especie, int quantidade, int rastreado = 0) {
        const int64_t receipt = nextKey("vorna_pec.recebimento_gado", "id_recebimento_gado");
        run(QStringLiteral(
                "INSERT INTO \"vorna_pec.recebimento_gado\"(id_recebimento_gado, id_ordem_compra_gado, "
                "data_emissao, id_propriedade_rural, id_entidade_proprietario, data_chegada) "
                "SELECT :R, :O, :C, id_propriedade_rural, id_entidade, :C FROM "
                "\"vorna_pec.propriedade_rural\" ORDER BY id_propriedade_rural LIMIT 1 OFFSET :F"),
            db::Params{{QStringLiteral("R"), db::Value(receipt)},
                       {QStringLiteral("O"), db::Value(order)},
                       {QStringLiteral("C"), at(testDay() - 1, 9)},
                       {QStringLiteral("F"), farm}});
        const int64_t item = nextKey("vorna_pec.item_recebimento_gado", "id_item_recebimento_gado");
        run(QStringLiteral("INSERT INTO \"vorna_pec.item_recebimento_gado\"(id_item_recebimento_gado, "
                           "id_recebimento_gado, id_especie_gado, quantidade) VALUES (:I, :R, :E, :Q)"),
            db::Params{{QStringLiteral("I"), db::Value(item)},
                       {QStringLiteral("R"), db::Value(receipt)},
                       {QStringLiteral("E"), especie},
                       {QStringLiteral("Q"), quantidade}});
        const int64_t pen = conn().nextValue(QStringLiteral("vorna_pec.sq_lote_abate_curral"));
        run(QStringLiteral("INSERT INTO \"vorna_pec.lote_abate_curral\"(id_lote_abate_curral, "
                           "id_item_recebimento_gado, numero_curral, quantidade, situacao, rastreado) "
                           "VALUES (:C, :I, '9', :Q, 'C', :T)"),
            db::Params{{QStringLiteral("C"), db::Value(pen)},
                       {QStringLiteral("I"), db::Value(item)},
                       {QStringLiteral("Q"), quantidade},
                       {QStringLiteral("T"), rastreado}});
        return pen;
    }

    // The pens of an order, in key order.
    std::vector<int64_t> pensOf(int64_t order) {
        const db::QueryResult r = server::nativeQuery(
            conn(),
            QStringLiteral("SELECT lc.id_lote_abate_curral FROM \"vorna_pec.lote_abate_curral\" lc "
                           "JOIN \"vorna_pec.item_recebimento_gado\" i ON i.id_item_recebimento_gado = "
                           "lc.id_item_recebimento_gado JOIN \"vorna_pec.recebimento_gado\" r ON "
                           "r.id_recebimento_gado = i.id_recebimento_gado WHERE r.id_ordem_compra_gado = %1 "
                           "ORDER BY 1")
                .arg(order));
        std::vector<int64_t> out;
        for (const auto& row : r.rows)
            out.push_back(row[0].toInt());
        return out;
    }

    // The lot a pen is in (0: free).
    int64_t lotOfPen(int64_t pen) {
        const db::Value v = scalar(
            QStringLiteral(
                "SELECT id_lote_abate FROM \"vorna_pec.lote_abate_curral\" WHERE id_lote_abate_curral = %1")
                .arg(pen));
        return v.isNull() ? 0 : v.toInt();
    }

    // The stored lots of an order: "id|number|tracked|state|sequence" each.
    QStringList lotsOf(int64_t order) {
        const db::QueryResult r = server::nativeQuery(
            conn(),
            QStringLiteral("SELECT id_lote_abate || '|' || COALESCE(numero_lote, '') || '|' || rastreado || "
                           "'|' || situacao_lote || '|' || sequencia FROM \"vorna_pec.lote_abate\" "
                           "WHERE id_ordem_compra_gado = %1 ORDER BY id_lote_abate")
                .arg(order));
        QStringList out;
        for (const auto& row : r.rows)
            out << row[0].toString();
        return out;
    }

    // The stored price rows of a lot: "species:head" each.
    QStringList pricesOf(int64_t lot) {
        const db::QueryResult r = server::nativeQuery(
            conn(),
            QStringLiteral("SELECT id_especie_gado || ':' || quantidade FROM \"vorna_pec.lote_abate_preco\" "
                           "WHERE id_lote_abate = %1 ORDER BY id_especie_gado")
                .arg(lot));
        QStringList out;
        for (const auto& row : r.rows)
            out << row[0].toString();
        return out;
    }

    // An existing lot of the order with its first pen already in it.
    int64_t lotWithFirstPen(int64_t order) {
        const int64_t lot = conn().nextValue(QStringLiteral("vorna_pec.sq_lote_abate"));
        run(QStringLiteral(
                "INSERT INTO \"vorna_pec.lote_abate\"(id_lote_abate, id_ordem_compra_gado, data, sequencia, "
                "numero_lote, situacao_lote, rastreado, emergencia, id_destino_abate) "
                "VALUES (:ID, :O, :D, 1, '40', 'C', 0, 0, 3)"),
            db::Params{{QStringLiteral("ID"), db::Value(lot)},
                       {QStringLiteral("O"), db::Value(order)},
                       {QStringLiteral("D"), testDay()}});
        exec(QStringLiteral("UPDATE \"vorna_pec.lote_abate_curral\" SET id_lote_abate = %1 WHERE "
                            "id_lote_abate_curral = %2")
                 .arg(lot)
                 .arg(pensOf(order).front()));
        return lot;
    }

    // Opens the schedule and the detail of `lot` (0: a new lot) and runs `script` in it.
    std::unique_ptr<TF_AlteraEscalaAbate>
    withDetail(int64_t lot, const std::function<void(TF_AlteraEscalaAbateDetalhe&)>& script) {
        auto w = open();
        dialogs->onModal([&](QWidget* window) {
            if (TF_AlteraEscalaAbateDetalhe* d = detail(window)) script(*d);
            return Dialogs::ModalResult::Ok;
        });
        if (lot == 0) {
            w->B_Novo->trigger();
        } else {
            EXPECT_TRUE(w->MainTable->locate(QStringLiteral("ID_LOTE_ABATE"), db::Value(lot)));
            w->B_Altera->trigger();
        }
        return w;
    }

    QString lastMessage() {
        const auto m = dialogs->messages();
        return m.empty() ? QString() : m.back().text;
    }

    std::vector<QString> errors;

private:
    vorna::UnhandledExceptionHandler m_previousHandler;
};

// The planner builds a lot from two pens of one receipt and sees it in the schedule with its
// head count.
TEST_F(LotDetailTest, APlannerBuildsALotFromTwoPensOfOneReceipt) {
    const int64_t order = addOrder({.heads = {{1, 20}, {2, 12}}});
    const std::vector<int64_t> pens = pensOf(order);
    ASSERT_EQ(pens.size(), 2u);
    int64_t lot = 0;
    auto w = withDetail(0, [&](TF_AlteraEscalaAbateDetalhe& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Detalhes da Escala de Abate"));
        EXPECT_FALSE(d.DBEdit1->isReadOnly());
        EXPECT_FALSE(d.SpeedButton1->isEnabled());
        // The company calls its pens "Curral".
        EXPECT_EQ(d.grdCurralDisponivel->columns()[1].Title, QStringLiteral("Curral"));
        // The order through its search, as F3 opens it.
        dialogs->onModal([&](QWidget* window) {
            auto* search = qobject_cast<framework::TF_PesquisaGlobal5*>(window);
            EXPECT_NE(search, nullptr);
            if (!search) return Dialogs::ModalResult::Cancel;
            EXPECT_TRUE(search->Query->locate(QStringLiteral("Número Ordem Compra"), db::Value(order)));
            return Dialogs::ModalResult::Ok;
        });
        QTest::keyClick(d.DBEdit1, Qt::Key_F3);
        EXPECT_EQ(d.MainTable->value(QStringLiteral("ID_ORDEM_COMPRA_GADO")).toInt(), order);
        // The order's destination and the number the server proposes (the day's first).
        EXPECT_EQ(d.MainTable->value(QStringLiteral("SIGLA")).toString(), QStringLiteral("MI"));
        EXPECT_EQ(d.MainTable->value(QStringLiteral("NUMERO_LOTE")).toString(), QStringLiteral("1"));
        EXPECT_EQ(d.Q_CurralDisponivel->recordCount(), 2);
        ASSERT_TRUE(d.SpeedButton1->isEnabled());
        EXPECT_FALSE(d.SpeedButton3->isEnabled());
        lot = d.MainTable->value(QStringLiteral("ID_LOTE_ABATE")).toInt();

        QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
        QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
        EXPECT_EQ(d.Q_CurralDisponivel->recordCount(), 0);
        EXPECT_EQ(d.Q_CurralAlocado->recordCount(), 2);
        EXPECT_FALSE(d.SpeedButton1->isEnabled());
        EXPECT_TRUE(d.SpeedButton3->isEnabled());
        EXPECT_EQ(d.DBText_Machos->text(), QStringLiteral("20"));
        EXPECT_EQ(d.DBText_Femeas->text(), QStringLiteral("12"));
        EXPECT_EQ(d.DBText_Total->text(), QStringLiteral("32"));
        EXPECT_TRUE(d.DBEdit1->isReadOnly());
        d.B_Grava->trigger();
    });
    EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
    EXPECT_EQ(lotsOf(order), QStringList{QStringLiteral("%1|1|0|C|1").arg(lot)});
    EXPECT_EQ(lotOfPen(pens[0]), lot);
    EXPECT_EQ(lotOfPen(pens[1]), lot);
    EXPECT_EQ(pricesOf(lot), (QStringList{QStringLiteral("1:20"), QStringLiteral("2:12")}));
    ASSERT_TRUE(w->MainTable->locate(QStringLiteral("ID_LOTE_ABATE"), db::Value(lot)));
    EXPECT_EQ(w->MainTable->value(QStringLiteral("QUANTIDADE")).toInt(), 32);
    EXPECT_EQ(w->MainTable->value(QStringLiteral("QUANTIDADE_TOTAL")).toInt(), 32);
    EXPECT_FALSE(conn().inTransaction());
}

// The same on the demo plant's own day: the order received this morning into two pens becomes
// a lot of the day's schedule; the lot released for invoicing warns as it opens.
TEST_F(LotDetailTest, TheDemoPlantsWaitingPensBecomeALot) {
    const double demoToday = slaughterDate() - 1;
    auto previous = vorna::installClock(std::make_unique<vorna::test::ManualClock>(
        QDateTime(db::fromDayNumber(demoToday).date(), QTime(5, 0))));
    const int64_t order =
        scalar(QStringLiteral(
                   "SELECT r.id_ordem_compra_gado FROM \"vorna_pec.lote_abate_curral\" lc JOIN "
                   "\"vorna_pec.item_recebimento_gado\" i ON i.id_item_recebimento_gado = "
                   "lc.id_item_recebimento_gado JOIN \"vorna_pec.recebimento_gado\" r ON "
                   "r.id_recebimento_gado = i.id_recebimento_gado WHERE lc.observacao = 'Lote separado na "
                   "chegada'"))
            .toInt();
    ASSERT_NE(order, 0);
    const std::vector<int64_t> pens = pensOf(order);
    ASSERT_EQ(pens.size(), 2u);
    int64_t lot = 0;
    auto w = withDetail(0, [&](TF_AlteraEscalaAbateDetalhe& d) {
        leave(d.DBEdit1, QString::number(order));
        lot = d.MainTable->value(QStringLiteral("ID_LOTE_ABATE")).toInt();
        QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
        QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
        EXPECT_EQ(d.DBText_Total->text(), QStringLiteral("40"));
        d.B_Grava->trigger();
    });
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(lotOfPen(pens[0]), lot);
    EXPECT_EQ(lotOfPen(pens[1]), lot);
    ASSERT_TRUE(w->MainTable->locate(QStringLiteral("ID_LOTE_ABATE"), db::Value(lot)));
    EXPECT_EQ(w->MainTable->value(QStringLiteral("QUANTIDADE")).toInt(), 40);
    // The day's other lots stay before it.
    EXPECT_EQ(w->MainTable->recNo(), w->MainTable->recordCount());

    const int64_t released = scalar(QStringLiteral("SELECT id_lote_abate FROM \"vorna_pec.lote_abate\" WHERE "
                                                   "data_liberacao_fat IS NOT NULL"))
                                 .toInt();
    const db::Value line =
        scalar(QStringLiteral("SELECT o.id_linha_producao FROM \"vorna_pec.lote_abate\" l JOIN "
                              "\"vorna_pec.ordem_compra_gado\" o ON o.id_ordem_compra_gado = "
                              "l.id_ordem_compra_gado WHERE l.id_lote_abate = %1")
                   .arg(released));
    w->DBLookupComboBoxLinha->setKeyValue(line);
    w->DBLookupComboBoxLinhaCloseUp();
    dialogs->clear();
    dialogs->onModal([&](QWidget* window) {
        if (auto* d = detail(window)) {
            EXPECT_TRUE(d->DBEdit2->isReadOnly());
        }
        return Dialogs::ModalResult::Ok;
    });
    ASSERT_TRUE(w->MainTable->locate(QStringLiteral("ID_LOTE_ABATE"), db::Value(released)));
    w->B_Altera->trigger();
    EXPECT_TRUE(lastMessage().contains(QStringLiteral("Este lote já foi liberado para o Faturamento.")));
    w.reset();
    vorna::installClock(std::move(previous));
}

TEST_F(LotDetailTest, AnOrderWhosePensAreAllAllocatedMakesNoLot) {
    const int64_t existing = addLot({.chegada = at(testDay() - 1, 8)});
    const int64_t order = orderOf(existing);
    withDetail(0, [&](TF_AlteraEscalaAbateDetalhe& d) {
        leave(d.DBEdit1, QString::number(order));
        const auto m = dialogs->messages();
        ASSERT_FALSE(m.empty());
        EXPECT_EQ(m.back().text,
                  QStringLiteral("Não é possível incluir um novo Lote.\nTodos os Currais Disponíveis "
                                 "para esta Ordem Compra já foram alocados ou esta Ordem de Compra "
                                 "ainda não foi recebida."));
        EXPECT_EQ(m.back().caption, QStringLiteral("Atenção"));
        EXPECT_EQ(m.back().icon, Dialogs::Icon::Warning);
        // Back on the schedule's lot, whose order stays.
        EXPECT_NE(d.MainTable->state(), db::DataSet::State::Insert);
        EXPECT_TRUE(d.DBEdit1->isReadOnly());
    });
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(lotsOf(order).size(), 1u);
}

// The lot's animals share owner, farm and pen state, and, unless the company allows mixing,
// tracking.
TEST_F(LotDetailTest, TheSecondPenMustMatchTheFirst) {
    struct Case {
        const char* name;
        bool otherOwner;
        int rastreado;
        int incluirRastreado;
        bool joins;
        QString message;
    };
    const Case cases[] = {
        {"other owner", true, 0, 0, false, kOutroProprietarioOuRastreio},
        {"other owner, mixing allowed", true, 0, 1, false, kOutroProprietario},
        {"tracked into untracked", false, 1, 0, false, kOutroProprietarioOuRastreio},
        {"tracked into untracked, mixing allowed", false, 1, 1, true, {}},
        {"same owner, untracked", false, 0, 0, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setParametro("incluir_rastreado_mesmo_lote", QString::number(c.incluirRastreado));
        const int64_t order = addOrder({.heads = {{1, 10}}});
        const int64_t lot = lotWithFirstPen(order);
        const int64_t pen = addReceipt(order, c.otherOwner ? 3 : 0, 2, 7, c.rastreado);
        if (!c.otherOwner)
            // The same producer and farm as the first receipt.
            exec(QStringLiteral(
                     "UPDATE \"vorna_pec.recebimento_gado\" SET (id_entidade_proprietario, "
                     "id_propriedade_rural) = (SELECT id_entidade_proprietario, id_propriedade_rural "
                     "FROM \"vorna_pec.ordem_compra_gado\" WHERE id_ordem_compra_gado = %1) WHERE "
                     "id_ordem_compra_gado = %1")
                     .arg(order));
        dialogs->clear();
        withDetail(lot, [&](TF_AlteraEscalaAbateDetalhe& d) {
            ASSERT_TRUE(d.Q_CurralDisponivel->locate(QStringLiteral("ID_LOTE_ABATE_CURRAL"), db::Value(pen)));
            QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
            d.B_Grava->trigger();
        });
        EXPECT_TRUE(errors.empty());
        EXPECT_EQ(lotOfPen(pen), c.joins ? lot : 0);
        if (c.joins) {
            EXPECT_EQ(pricesOf(lot), (QStringList{QStringLiteral("1:10"), QStringLiteral("2:7")}));
        } else {
            EXPECT_EQ(lastMessage(), c.message);
            EXPECT_EQ(dialogs->messages().back().icon, Dialogs::Icon::Information);
            EXPECT_TRUE(pricesOf(lot).isEmpty());
        }
    }
}

TEST_F(LotDetailTest, TheFirstPenSetsTheLotsTrackingMark) {
    for (int rastreado : {1, 0}) {
        SCOPED_TRACE(rastreado);
        const int64_t order = addOrder({.heads = {{1, 10}}});
        exec(QStringLiteral(
                 "UPDATE \"vorna_pec.lote_abate_curral\" SET rastreado = %1 WHERE id_lote_abate_curral = %2")
                 .arg(rastreado)
                 .arg(pensOf(order).front()));
        int64_t lot = 0;
        withDetail(0, [&](TF_AlteraEscalaAbateDetalhe& d) {
            leave(d.DBEdit1, QString::number(order));
            lot = d.MainTable->value(QStringLiteral("ID_LOTE_ABATE")).toInt();
            QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
            EXPECT_EQ(d.DBCheckBox_Rastreado->isChecked(), rastreado == 1);
            d.B_Grava->trigger();
        });
        EXPECT_TRUE(errors.empty());
        ASSERT_EQ(lotsOf(order).size(), 1u);
        EXPECT_EQ(lotsOf(order).front().section(u'|', 2, 2), QString::number(rastreado));
        EXPECT_EQ(lotOfPen(pensOf(order).front()), lot);
    }
}

TEST_F(LotDetailTest, ATrackedLotWithoutDestinationTakesNoPen) {
    // Neither the company nor the installation asks for a destination on their own.
    setParametro("habilitado_ue", QStringLiteral("0"));
    exec(QStringLiteral("UPDATE \"vorna.config_vorna\" SET utiliza_rastreabilidade = 0"));
    const int64_t order = addOrder({.heads = {{1, 10}}});
    exec(QStringLiteral("UPDATE \"vorna_pec.ordem_compra_gado\" SET id_destino_abate = NULL WHERE "
                        "id_ordem_compra_gado = %1")
             .arg(order));
    exec(QStringLiteral("UPDATE \"vorna_pec.lote_abate_curral\" SET rastreado = 1"));
    const int64_t pen = pensOf(order).front();
    withDetail(0, [&](TF_AlteraEscalaAbateDetalhe& d) {
        leave(d.DBEdit1, QString::number(order));
        EXPECT_TRUE(d.MainTable->value(QStringLiteral("SIGLA")).isNull());
        QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
        EXPECT_EQ(lastMessage(), QStringLiteral("Atenção! Operação não permitida, para lotes rastreados é "
                                                "obrigatório informar a procedência."));
        EXPECT_EQ(lotOfPen(pen), 0);
        EXPECT_TRUE(lotsOf(order).isEmpty());
        EXPECT_NE(d.MainTable->state(), db::DataSet::State::Browse);
        // With a destination it goes in.
        leave(d.DBEdit2, QStringLiteral("MI"));
        QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
        d.B_Grava->trigger();
    });
    EXPECT_TRUE(errors.empty());
    ASSERT_EQ(lotsOf(order).size(), 1u);
    EXPECT_NE(lotOfPen(pen), 0);

    // Where the installation tracks every lot, an untracked one needs it too.
    exec(QStringLiteral("UPDATE \"vorna.config_vorna\" SET utiliza_rastreabilidade = 1"));
    const int64_t other = addOrder({.heads = {{1, 10}}});
    exec(QStringLiteral("UPDATE \"vorna_pec.ordem_compra_gado\" SET id_destino_abate = NULL WHERE "
                        "id_ordem_compra_gado = %1")
             .arg(other));
    dialogs->clear();
    withDetail(0, [&](TF_AlteraEscalaAbateDetalhe& d) {
        leave(d.DBEdit1, QString::number(other));
        QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
        EXPECT_EQ(lastMessage(), QStringLiteral("Atenção! Operação não permitida, para lotes rastreados é "
                                                "obrigatório informar a procedência."));
    });
    EXPECT_EQ(lotOfPen(pensOf(other).front()), 0);
}

TEST_F(LotDetailTest, AnOpenReceiptIsRefusedWhereReceiptsMustBeClosed) {
    setParametro("obrigatorio_fechar_rec_gado", QStringLiteral("1"));
    const int64_t order = addOrder({.heads = {{1, 10}, {2, 5}}});
    const std::vector<int64_t> pens = pensOf(order);
    withDetail(0, [&](TF_AlteraEscalaAbateDetalhe& d) {
        leave(d.DBEdit1, QString::number(order));
        QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
        EXPECT_EQ(lastMessage(),
                  QStringLiteral("ATENÇÃO!\n\nO Recebimento Gado deste Lote ainda não foi fechado. Por "
                                 "favor feche-o antes de alocá-lo para o abate."));
        EXPECT_EQ(lotOfPen(pens[0]), 0);
        exec(QStringLiteral("UPDATE \"vorna_pec.recebimento_gado\" SET data_fechamento = %1 WHERE "
                            "id_ordem_compra_gado = %2")
                 .arg(testDay())
                 .arg(order));
        d.AtivaQuery();
        QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
        d.B_Grava->trigger();
    });
    EXPECT_TRUE(errors.empty());
    EXPECT_NE(lotOfPen(pens[0]), 0);
}

TEST_F(LotDetailTest, MovingALotToAnotherDayPutsItAtTheEndOfThatDay) {
    const int64_t lot = addLot({.chegada = at(testDay() - 1, 8)});
    addLot({.chegada = at(testDay() - 1, 8)});
    addLot({.chegada = at(testDay() - 1, 8)}, testDay() + 1);
    addLot({.chegada = at(testDay() - 1, 8)}, testDay() + 1);
    exec(QStringLiteral("UPDATE \"vorna_pec.lote_abate\" SET id_destino_abate = 3"));
    const QString today = testDate().toString(QStringLiteral("dd/MM/yyyy"));
    const QString tomorrow = testDate().addDays(1).toString(QStringLiteral("dd/MM/yyyy"));
    withDetail(lot, [&](TF_AlteraEscalaAbateDetalhe& d) {
        EXPECT_EQ(d.old_data, today);
        // Unchanged: the lot keeps its place.
        leave(d.edtDataAbate, today);
        EXPECT_EQ(d.MainTable->value(QStringLiteral("SEQUENCIA")).toInt(), 1);
        leave(d.edtDataAbate, tomorrow);
        EXPECT_EQ(d.MainTable->value(QStringLiteral("SEQUENCIA")).toInt(), 3);
        EXPECT_EQ(d.old_data, tomorrow);
        d.B_Grava->trigger();
    });
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(storedOrder(1, testDay() + 1).back(), (std::pair<int64_t, int64_t>{lot, 3}));
}

TEST_F(LotDetailTest, ALotReleasedForInvoicingKeepsItsPens) {
    const int64_t order = addOrder({.heads = {{1, 10}, {2, 6}}});
    const int64_t lot = lotWithFirstPen(order);
    exec(
        QStringLiteral("UPDATE \"vorna_pec.lote_abate\" SET data_liberacao_fat = %1 WHERE id_lote_abate = %2")
            .arg(testDay())
            .arg(lot));
    exec(QStringLiteral(
             "INSERT INTO \"vorna_pec.lote_abate_preco\"(id_lote_abate_preco, id_lote_abate, "
             "id_especie_gado, quantidade, valor_unitario, valor_total) VALUES (%1, %2, 1, 10, 3000, "
             "30000)")
             .arg(conn().nextValue(QStringLiteral("vorna_pec.sq_lote_abate_preco")))
             .arg(lot));
    const QString warning = QStringLiteral("ATENÇÃO!\n\nEste lote já foi liberado para o Faturamento.\nPara "
                                           "alterar a Alocação de Currais, desfaça a "
                                           "Liberação no programa de Ordem de Compra\nDetalhes da Ordem de "
                                           "Compra, Aba Lote Abate, Grupo Preços do "
                                           "Lote");
    const std::vector<int64_t> pens = pensOf(order);
    withDetail(lot, [&](TF_AlteraEscalaAbateDetalhe& d) {
        ASSERT_EQ(dialogs->messages().size(), 1u);
        EXPECT_EQ(dialogs->messages().front().text, warning);
        EXPECT_EQ(dialogs->messages().front().caption, QStringLiteral("Atenção"));
        EXPECT_TRUE(d.DBEdit2->isReadOnly());
        EXPECT_FALSE(d.DBCheckBox_Rastreado->isEnabled());
        EXPECT_FALSE(d.b_destino_abate->isEnabled());
        for (QToolButton* button : {d.SpeedButton1, d.SpeedButton3}) {
            dialogs->clear();
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_EQ(lastMessage(), warning);
        }
        d.B_Grava->trigger();
    });
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(lotOfPen(pens[0]), lot);
    EXPECT_EQ(lotOfPen(pens[1]), 0);
    EXPECT_EQ(pricesOf(lot), QStringList{QStringLiteral("1:10")});
}

TEST_F(LotDetailTest, WeighedCarcassesFixDateAndNumberAndOpenThePeriod) {
    for (bool weighed : {false, true}) {
        SCOPED_TRACE(weighed);
        const int64_t lot = addLot({.chegada = at(testDay() - 1, 8)});
        if (weighed)
            exec(QStringLiteral(
                     "INSERT INTO \"vorna_pec.carcaca_pesagem\"(id_carcaca_pesagem, id_lote_abate, "
                     "data_abate, sequencial, numero_lado, peso, id_especie_gado) VALUES (%1, %2, %3, 1, 1, "
                     "250, 1)")
                     .arg(nextKey("vorna_pec.carcaca_pesagem", "id_carcaca_pesagem"))
                     .arg(lot)
                     .arg(testDay()));
        withDetail(lot, [&](TF_AlteraEscalaAbateDetalhe& d) {
            EXPECT_EQ(d.edtDataInicio->isEnabled(), weighed);
            EXPECT_EQ(d.edtDataFim->isEnabled(), weighed);
            EXPECT_EQ(d.edtDataAbate->isEnabled(), !weighed);
            EXPECT_EQ(d.edtNumeroLote->isEnabled(), !weighed);
            EXPECT_TRUE(d.DBEdit1->isReadOnly());
        });
    }
}

TEST_F(LotDetailTest, TheDestinationCodeIsAnActiveOrigin) {
    exec(QStringLiteral("UPDATE \"vorna_pec.destino_abate\" SET ativo = 0 WHERE sigla = 'CHN'"));
    const int64_t lot = addLot({.chegada = at(testDay() - 1, 8)});
    exec(QStringLiteral("UPDATE \"vorna_pec.lote_abate\" SET id_destino_abate = 3"));
    struct Case {
        QString typed;
        QString sigla;     // what the lot keeps
        QString descricao; // its description
        bool refused;
    };
    const Case cases[] = {
        {QStringLiteral("UE"), QStringLiteral("UE"), QStringLiteral("União Europeia"), false},
        {QStringLiteral("EMG"), {}, {}, true}, // not an origin
        {QStringLiteral("CHN"), {}, {}, true}, // inactive
        {QStringLiteral("XX"), {}, {}, true},
        {QString(), {}, {}, false},
    };
    withDetail(lot, [&](TF_AlteraEscalaAbateDetalhe& d) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed.toStdString());
            dialogs->clear();
            leave(d.DBEdit2, c.typed);
            EXPECT_EQ(d.MainTable->value(QStringLiteral("SIGLA")).toString(), c.sigla);
            EXPECT_EQ(d.MainTable->value(QStringLiteral("DESCRICAO_DESTINO_ABATE")).toString(), c.descricao);
            EXPECT_EQ(d.MainTable->value(QStringLiteral("ID_DESTINO_ABATE")).isNull(), c.sigla.isEmpty());
            EXPECT_EQ(d.DBEdit2->text(), c.sigla);
            EXPECT_EQ(lastMessage(),
                      c.refused ? QStringLiteral("Sigla não cadastrada ou inativa!") : QString());
        }
        d.Cancela();
    });
    EXPECT_TRUE(errors.empty());
}

TEST_F(LotDetailTest, ASettledOrderLeavesTheLotReadOnly) {
    const int64_t order = addOrder({.heads = {{1, 10}, {2, 6}}});
    const int64_t lot = lotWithFirstPen(order);
    exec(QStringLiteral(
             "INSERT INTO \"vorna_pec.acerto\"(id_acerto, id_ordem_compra_gado, encerrado, cancelado) "
             "VALUES (9001, %1, 1, 0)")
             .arg(order));
    withDetail(lot, [&](TF_AlteraEscalaAbateDetalhe& d) {
        EXPECT_TRUE(d.DBEdit2->isReadOnly());
        EXPECT_TRUE(d.edtNumeroLote->isReadOnly());
        EXPECT_FALSE(d.SpeedButton1->isEnabled());
        EXPECT_FALSE(d.SpeedButton3->isEnabled());
        EXPECT_FALSE(d.DBMemo_Observacoes->isEnabled());
        EXPECT_TRUE(d.B_Grava->isEnabled());
        EXPECT_TRUE(d.B_Sair->isEnabled());
        EXPECT_FALSE(d.Novo1->isEnabled());
        // Picking the pen list again keeps the buttons off.
        d.AtivaQuery();
        EXPECT_FALSE(d.SpeedButton1->isEnabled());
    });
    // A settlement already taken by a lot settlement does not count.
    exec(QStringLiteral("INSERT INTO \"vorna_pec.acerto_lote\"(id_acerto, id_lote_abate) VALUES (9001, %1)")
             .arg(lot));
    withDetail(lot, [&](TF_AlteraEscalaAbateDetalhe& d) { EXPECT_TRUE(d.SpeedButton1->isEnabled()); });
}

TEST_F(LotDetailTest, APenLeavingTheLotTakesItsPricesAlong) {
    const int64_t order = addOrder({.heads = {{1, 10}, {2, 6}}});
    const int64_t lot = lotWithFirstPen(order);
    const std::vector<int64_t> pens = pensOf(order);
    exec(QStringLiteral(
             "UPDATE \"vorna_pec.lote_abate_curral\" SET id_lote_abate = %1 WHERE id_lote_abate_curral "
             "IN (%2, %3)")
             .arg(lot)
             .arg(pens[0])
             .arg(pens[1]));
    withDetail(lot, [&](TF_AlteraEscalaAbateDetalhe& d) {
        ASSERT_TRUE(d.Q_CurralAlocado->locate(QStringLiteral("ID_LOTE_ABATE_CURRAL"), db::Value(pens[1])));
        QTest::mouseClick(d.SpeedButton3, Qt::LeftButton);
        EXPECT_EQ(d.Q_CurralAlocado->recordCount(), 1);
        EXPECT_EQ(d.Q_CurralDisponivel->recordCount(), 1);
        EXPECT_EQ(d.DBText_Total->text(), QStringLiteral("10"));
        d.B_Grava->trigger();
    });
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(lotOfPen(pens[1]), 0);
    EXPECT_EQ(pricesOf(lot), QStringList{QStringLiteral("1:10")});
    // Number, mark and state stay.
    EXPECT_EQ(lotsOf(order), QStringList{QStringLiteral("%1|40|0|C|1").arg(lot)});
}

TEST_F(LotDetailTest, NotesComeFromThePensAndPensOfStateRAreRed) {
    const int64_t order = addOrder({.heads = {{1, 10}, {2, 6}, {4, 2}}});
    const int64_t lot = lotWithFirstPen(order);
    const std::vector<int64_t> pens = pensOf(order);
    exec(QStringLiteral("UPDATE \"vorna_pec.lote_abate_curral\" SET observacao = 'Animais agitados' WHERE "
                        "id_lote_abate_curral IN (%1, %2)")
             .arg(pens[0])
             .arg(pens[1]));
    exec(QStringLiteral(
             "UPDATE \"vorna_pec.lote_abate_curral\" SET observacao = 'Curral 5', situacao = 'R' WHERE "
             "id_lote_abate_curral = %1")
             .arg(pens[2]));
    withDetail(lot, [&](TF_AlteraEscalaAbateDetalhe& d) {
        const QStringList notes =
            d.MainTable->value(QStringLiteral("OBSERVACOES")).toString().split(QStringLiteral(", "));
        EXPECT_EQ(QSet<QString>(notes.begin(), notes.end()),
                  (QSet<QString>{QStringLiteral("Animais agitados"), QStringLiteral("Curral 5")}));
        const auto colour = [&](const db::DataSet* pens, framework::DBGrid* grid, int64_t pen) {
            const int index = pens->fieldByName(QStringLiteral("ID_LOTE_ABATE_CURRAL")).index();
            for (int row = 0; row < pens->recordCount(); ++row)
                if (pens->valueAt(row, index).toInt() == pen)
                    return d.penRowColour(pens, grid, row, Qt::ForegroundRole);
            return QVariant();
        };
        EXPECT_EQ(colour(d.Q_CurralDisponivel, d.grdCurralDisponivel, pens[2]).value<QColor>(),
                  QColor(255, 0, 0));
        EXPECT_FALSE(colour(d.Q_CurralDisponivel, d.grdCurralDisponivel, pens[1]).isValid());
        d.B_Grava->trigger();
    });
    EXPECT_TRUE(errors.empty());
    // Notes the user wrote are kept.
    exec(QStringLiteral(
             "UPDATE \"vorna_pec.lote_abate\" SET observacoes = 'Prioridade' WHERE id_lote_abate = %1")
             .arg(lot));
    withDetail(lot, [&](TF_AlteraEscalaAbateDetalhe& d) {
        EXPECT_EQ(d.MainTable->value(QStringLiteral("OBSERVACOES")).toString(), QStringLiteral("Prioridade"));
    });
}

// Another station takes the pen after this one listed it: the pen stays with the other lot and
// nothing of this allocation is stored; a pen moved elsewhere is not taken out of its new lot.
TEST_F(LotDetailTest, APenTakenByAnotherStationMeanwhileStaysWhereItIs) {
    const int64_t order = addOrder({.heads = {{1, 10}, {2, 6}}});
    const std::vector<int64_t> pens = pensOf(order);
    const int64_t other = lotWithFirstPen(order);
    exec(QStringLiteral("UPDATE \"vorna_pec.lote_abate_curral\" SET id_lote_abate = NULL"
                        " WHERE id_lote_abate_curral = %1")
             .arg(pens[0]));
    auto second = openSecond();
    const auto moveTo = [&](const db::Value& lot, int64_t pen) {
        db::Statement s = second->prepareNative(QStringLiteral(
            "UPDATE \"vorna_pec.lote_abate_curral\" SET id_lote_abate = :L WHERE id_lote_abate_curral = :C"));
        s.bind(db::Params{{QStringLiteral("L"), lot}, {QStringLiteral("C"), db::Value(pen)}});
        s.execute();
    };
    // A new lot.
    withDetail(0, [&](TF_AlteraEscalaAbateDetalhe& d) {
        leave(d.DBEdit1, QString::number(order));
        ASSERT_EQ(d.Q_CurralDisponivel->recordCount(), 2);
        // The planner picks the pen in the list (the list has the focus), then the other
        // station takes it.
        d.activateWindow();
        d.grdCurralDisponivel->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(d.focusWidget(), d.grdCurralDisponivel);
        ASSERT_TRUE(d.Q_CurralDisponivel->locate(QStringLiteral("ID_LOTE_ABATE_CURRAL"), db::Value(pens[0])));
        moveTo(db::Value(other), pens[0]);
        QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
        EXPECT_EQ(lastMessage(),
                  QStringLiteral("Este curral já foi alocado em outro lote.\nA lista de currais foi "
                                 "atualizada."));
        EXPECT_EQ(d.Q_CurralDisponivel->recordCount(), 1);
        EXPECT_NE(d.MainTable->state(), db::DataSet::State::Browse);
        // The planner leaves without saving the lot.
        dialogs->answer(Dialogs::No);
    });
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(lotOfPen(pens[0]), other);
    EXPECT_EQ(lotsOf(order).size(), 1u);
    EXPECT_FALSE(conn().inTransaction());

    // Out of a lot: the pen went to another lot meanwhile.
    dialogs->clear();
    withDetail(other, [&](TF_AlteraEscalaAbateDetalhe& d) {
        ASSERT_TRUE(d.Q_CurralAlocado->locate(QStringLiteral("ID_LOTE_ABATE_CURRAL"), db::Value(pens[0])));
        moveTo(db::Value(), pens[0]);
        QTest::mouseClick(d.SpeedButton3, Qt::LeftButton);
        EXPECT_EQ(lastMessage(),
                  QStringLiteral("Este curral não está mais neste lote.\nA lista de currais foi "
                                 "atualizada."));
        EXPECT_EQ(d.Q_CurralAlocado->recordCount(), 0);
    });
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(lotOfPen(pens[0]), 0);
}

// A new lot and its first pen: every statement of the allocation fails in turn; nothing of the
// lot, the pen or the prices is stored, the lot is still being edited with what was typed, and
// the same click then goes through.
TEST_F(LotDetailTest, EveryStatementOfANewLotsFirstPenFailingInTurn) {
    int lastFired = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        const int64_t order = addOrder({.heads = {{1, 9}}});
        const int64_t pen = pensOf(order).front();
        bool fired = false;
        int64_t lot = 0;
        errors.clear();
        withDetail(0, [&](TF_AlteraEscalaAbateDetalhe& d) {
            leave(d.DBEdit1, QString::number(order));
            leave(d.edtNumeroLote, QStringLiteral("77"));
            lot = d.MainTable->value(QStringLiteral("ID_LOTE_ABATE")).toInt();
            {
                FailingStatement failing(conn(), n);
                QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
                fired = failing.fired();
            }
            if (fired) {
                EXPECT_EQ(errors.size(), 1u);
                EXPECT_FALSE(conn().inTransaction());
                // The lot, its pen and its prices together (a failure after the commit, while
                // the lists are read again) or none of them, the lot still in edit as typed.
                const bool stored = !lotsOf(order).isEmpty();
                EXPECT_EQ(lotOfPen(pen), stored ? lot : 0);
                EXPECT_EQ(pricesOf(lot), stored ? QStringList{QStringLiteral("1:9")} : QStringList());
                EXPECT_NE(d.MainTable->state(), db::DataSet::State::Browse);
                EXPECT_EQ(d.MainTable->value(QStringLiteral("NUMERO_LOTE")).toString(), QStringLiteral("77"));
                if (!stored) {
                    // A pen list that could not be read is read again as the user leaves the
                    // order once more.
                    if (d.Q_CurralDisponivel->recordCount() == 0) leave(d.DBEdit1, QString::number(order));
                    QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
                }
            }
            d.B_Grava->trigger();
        });
        ASSERT_EQ(lotsOf(order).size(), 1u);
        EXPECT_EQ(lotsOf(order).front().section(u'|', 0, 1), QStringLiteral("%1|77").arg(lot));
        EXPECT_EQ(lotOfPen(pen), lot);
        EXPECT_EQ(pricesOf(lot), QStringList{QStringLiteral("1:9")});
        if (!fired) break;
        lastFired = n;
    }
    // Past the transaction, the checks, the insert, the pen, the prices and the commit.
    EXPECT_GE(lastFired, 8);
}

// A pen joining a stored lot, then leaving it: every statement fails in turn; the pen and the
// lot's prices change together or not at all, and the same click then goes through.
TEST_F(LotDetailTest, EveryStatementOfAPenJoiningAndLeavingAStoredLotFailingInTurn) {
    const int64_t order = addOrder({.heads = {{1, 10}, {2, 6}}});
    const int64_t lot = lotWithFirstPen(order);
    const int64_t pen = pensOf(order).back();
    const QStringList both{QStringLiteral("1:10"), QStringLiteral("2:6")};
    const QStringList first{QStringLiteral("1:10")};
    int lastFired = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        bool fired = false;
        errors.clear();
        withDetail(lot, [&](TF_AlteraEscalaAbateDetalhe& d) {
            const QString number = QString::number(500 + n);
            leave(d.edtNumeroLote, number);
            // What the user typed is saved before the pen is looked at (a save of its own).
            QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
            // Out again, to walk the join.
            ASSERT_TRUE(d.Q_CurralAlocado->locate(QStringLiteral("ID_LOTE_ABATE_CURRAL"), db::Value(pen)));
            QTest::mouseClick(d.SpeedButton3, Qt::LeftButton);
            ASSERT_EQ(lotOfPen(pen), 0);
            ASSERT_EQ(pricesOf(lot), first);
            const QStringList saved = lotsOf(order);

            {
                FailingStatement failing(conn(), n);
                QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
                fired = failing.fired();
            }
            if (fired) {
                EXPECT_EQ(errors.size(), 1u);
                EXPECT_FALSE(conn().inTransaction());
                EXPECT_EQ(lotsOf(order), saved);
                const bool joined = lotOfPen(pen) == lot;
                EXPECT_EQ(pricesOf(lot), joined ? both : first);
                EXPECT_NE(d.MainTable->state(), db::DataSet::State::Browse);
                if (!joined) {
                    if (d.Q_CurralDisponivel->recordCount() == 0) leave(d.edtNumeroLote, number);
                    QTest::mouseClick(d.SpeedButton1, Qt::LeftButton);
                }
            }
            EXPECT_EQ(lotOfPen(pen), lot);
            EXPECT_EQ(pricesOf(lot), both);

            errors.clear();
            if (d.Q_CurralAlocado->recordCount() < 2) leave(d.edtNumeroLote, number);
            ASSERT_TRUE(d.Q_CurralAlocado->locate(QStringLiteral("ID_LOTE_ABATE_CURRAL"), db::Value(pen)));
            bool releaseFired = false;
            {
                FailingStatement failing(conn(), n);
                QTest::mouseClick(d.SpeedButton3, Qt::LeftButton);
                releaseFired = failing.fired();
            }
            if (releaseFired) {
                EXPECT_EQ(errors.size(), 1u);
                EXPECT_FALSE(conn().inTransaction());
                const bool released = lotOfPen(pen) == 0;
                EXPECT_EQ(pricesOf(lot), released ? first : both);
                if (!released) {
                    if (d.Q_CurralAlocado->recordCount() < 2) leave(d.edtNumeroLote, number);
                    ASSERT_TRUE(
                        d.Q_CurralAlocado->locate(QStringLiteral("ID_LOTE_ABATE_CURRAL"), db::Value(pen)));
                    QTest::mouseClick(d.SpeedButton3, Qt::LeftButton);
                }
            }
            fired = fired || releaseFired;
            d.B_Grava->trigger();
        });
        EXPECT_EQ(lotOfPen(pen), 0);
        EXPECT_EQ(pricesOf(lot), first);
        EXPECT_EQ(lotsOf(order).front().section(u'|', 1, 1), QString::number(500 + n));
        EXPECT_FALSE(conn().inTransaction());
        if (!fired) break;
        lastFired = n;
    }
    EXPECT_GE(lastFired, 4);
}

} // namespace schedule::test
