// The receiving detail window on the demo plant: what it shows of an order, the states of its
// buttons, the child windows it opens, the defaults and the checks of a receipt, and the
// producer invoices.
#include "DetalhePlant.h"
#include "receiving/ReceivingChildWindows.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using vorna::test::ScriptedDialogs;

namespace receiving::test {

namespace {

std::vector<qint64> column(const db::DataSet& q, const QString& field) {
    std::vector<qint64> values;
    const int index = q.fieldByName(field).index();
    for (int row = 0; row < q.recordCount(); ++row)
        values.push_back(q.valueAt(row, index).toInt());
    return values;
}

} // namespace

class DetalheTest : public DetalhePlant {
protected:
    // The eight buttons the open or closed state of the receipt governs, and SpeedButton6.
    struct Buttons {
        bool pesagem, novo, altera, exclui, notaNova, notaAltera, notaExclui;
    };
    Buttons buttons(TF_RecebimentoGadoDetalhe& d) {
        return {d.b_IncluiPesagem->isEnabled() && d.b_AlteraPesagem->isEnabled() &&
                    d.b_ExcluiPesagem->isEnabled(),
                d.SpeedButton5->isEnabled(),
                d.SpeedButton6->isEnabled(),
                d.SpeedButton7->isEnabled(),
                d.SpeedButton11->isEnabled(),
                d.SpeedButton1->isEnabled(),
                d.SpeedButton13->isEnabled()};
    }
    static std::string describe(const Buttons& b) {
        return std::string("pesagem=") + (b.pesagem ? "1" : "0") + " novo=" + (b.novo ? "1" : "0") +
               " altera=" + (b.altera ? "1" : "0") + " exclui=" + (b.exclui ? "1" : "0") +
               " nota=" + (b.notaNova ? "1" : "0") + (b.notaAltera ? "1" : "0") + (b.notaExclui ? "1" : "0");
    }
};

TEST_F(DetalheTest, TheListOpensTheOrderWithItsThreeTabsFilled) {
    ASSERT_TRUE(list->MainTable->locate(QStringLiteral("Número Ordem Compra"), db::Value(2)));
    TF_RecebimentoGadoDetalhe* seen = nullptr;
    dialogs->onModal([&](QWidget* w) {
        seen = qobject_cast<TF_RecebimentoGadoDetalhe*>(w);
        EXPECT_NE(seen, nullptr);
        if (!seen) return Modal::Cancel;
        TF_RecebimentoGadoDetalhe& d = *seen;
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Detalhes do Recebimento de Gado"));
        EXPECT_EQ(d.MainTable, list->MainTable);
        // Header from the list's row.
        EXPECT_EQ(d.DBText_Numero->text(), QStringLiteral("2"));
        EXPECT_EQ(d.DBText_Pecuarista->text(), QStringLiteral("Maria Aparecida Ferreira"));
        EXPECT_EQ(d.DBText_Propriedade->text(), QStringLiteral("Fazenda Boa Esperança"));
        EXPECT_EQ(d.DBText_Cidade->text(), QStringLiteral("Campo Grande"));
        EXPECT_EQ(d.DBText_UF->text(), QStringLiteral("MS"));
        EXPECT_EQ(d.DBText_Situacao->text(), QStringLiteral("Recebida"));
        EXPECT_EQ(d.DBText_KmTotal->text(), QStringLiteral("78"));
        // Three tabs, the weighings first (the company weighs trucks apart).
        EXPECT_EQ(d.PageControl1->count(), 3);
        EXPECT_EQ(d.PageControl1->tabText(0), QStringLiteral("Pesagem"));
        EXPECT_EQ(d.PageControl1->tabText(1), QStringLiteral("Recebimento"));
        EXPECT_EQ(d.PageControl1->tabText(2), QStringLiteral("Notas Fiscais"));
        EXPECT_TRUE(d.PageControl1->isTabVisible(0));
        EXPECT_EQ(d.PageControl1->currentIndex(), 0);
        EXPECT_EQ(column(*d.Q_Pesagem, QStringLiteral("ID_PESAGEM_GADO")), (std::vector<qint64>{1, 2}));
        EXPECT_EQ(column(*d.Q_Recebimento, QStringLiteral("Número Recebimento")),
                  (std::vector<qint64>{1, 2}));
        EXPECT_EQ(column(*d.Q_NotaFiscal, QStringLiteral("ID_NOTA_FISCAL_PRODUTOR")),
                  (std::vector<qint64>{1}));
        EXPECT_EQ(d.DBText_TotalBoi->text(), QStringLiteral("36"));
        EXPECT_EQ(d.DBText_TotalVaca->text(), QStringLiteral("0"));
        EXPECT_EQ(d.DBText_TotalGeral->text(), QStringLiteral("36"));
        EXPECT_EQ(d.DBText_PesoTotal->text(), QStringLiteral("18.430"));
        EXPECT_EQ(d.DBText_Media->text(), QStringLiteral("512"));
        EXPECT_EQ(d.DBText_TotalNota->text(), QStringLiteral("1"));
        EXPECT_EQ(d.DBText_NotaBoi->text(), QStringLiteral("36"));
        EXPECT_EQ(d.DBText_NotaValor->text(), QStringLiteral("113.400,00"));
        EXPECT_EQ(d.Q_Recebimento->fieldByName(QStringLiteral("ID_RECEBIMENTO_PRINCIPAL")).value().toInt(),
                  1);
        EXPECT_EQ(d.Q_Recebimento->fieldByName(QStringLiteral("Cabeças")).value().toInt(), 18);
        // The tool bar: no new, no save; the order's receipt is open.
        EXPECT_FALSE(d.B_Novo->isVisible());
        EXPECT_FALSE(d.B_Grava->isVisible());
        EXPECT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Fechar"));
        EXPECT_EQ(d.B_FecharRecebimento->toolTip(), QStringLiteral("Fechar Recebimento Gado"));
        EXPECT_TRUE(d.b_ImprimeTicket->isEnabled());
        // It fits the operators' screens.
        EXPECT_LE(d.width(), 1024);
        EXPECT_LE(d.height(), 768);
        return Modal::Cancel;
    });
    list->B_Altera->trigger();
    ASSERT_NE(seen, nullptr);
    EXPECT_TRUE(dialogs->messages().empty()) << messageTexts().join(u'|').toStdString();
}

TEST_F(DetalheTest, AnOrderWithoutReceiptsOpensOpen) {
    TF_RecebimentoGadoDetalhe& d = open(1);
    EXPECT_TRUE(d.Q_Recebimento->isEmpty());
    EXPECT_TRUE(d.Q_Pesagem->isEmpty());
    EXPECT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Fechar"));
    const Buttons b = buttons(d);
    EXPECT_TRUE(b.pesagem && b.novo && b.altera && b.exclui && b.notaNova && b.notaAltera && b.notaExclui)
        << describe(b);
    EXPECT_FALSE(d.b_ImprimeTicket->isEnabled());
    EXPECT_EQ(d.DBText_TotalGeral->text(), QStringLiteral("0"));
    EXPECT_EQ(d.DBText_Media->text(), QStringLiteral("0"));
    EXPECT_EQ(d.DBText_TotalNota->text(), QStringLiteral("0"));
}

TEST_F(DetalheTest, StatesOfTheOrderDecideTheButtons) {
    // 2: receipts closed -> "&Reabrir"; 3: a closed slaughter lot -> no new or deleted
    // receipt; 7: settled -> read-only; and back to an ordinary order on the same window.
    exec(QStringLiteral(
        "UPDATE \"vorna_pec.recebimento_gado\" SET data_fechamento = 46000, usuario_fechamento = "
        "'VORNA' WHERE id_ordem_compra_gado = 2"));
    exec(QStringLiteral(
        "UPDATE \"vorna_pec.lote_abate\" SET data_fechamento = 46000 WHERE id_ordem_compra_gado = 3"));
    exec(QStringLiteral(
        "INSERT INTO \"vorna_pec.acerto\"(id_acerto, id_ordem_compra_gado, encerrado, cancelado) "
        "VALUES (900, 7, 1, 0), (901, 4, 1, 1)"));
    struct Case {
        qint64 order;
        const char* caption;
        Buttons expected;
        bool settled;
    };
    const Case cases[] = {
        {2, "&Reabrir", {false, false, true, false, false, false, false}, false},
        {3, "&Fechar", {true, false, true, false, true, true, true}, false},
        {7, "&Fechar", {false, false, false, false, false, true, false}, true},
        // A cancelled settlement does not count.
        {4, "&Fechar", {true, true, true, true, true, true, true}, false},
        {2, "&Reabrir", {false, false, true, false, false, false, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        TF_RecebimentoGadoDetalhe& d = open(c.order);
        EXPECT_EQ(d.B_FecharRecebimento->text(), QString::fromLatin1(c.caption));
        const Buttons b = buttons(d);
        EXPECT_EQ(describe(b), describe(c.expected));
        EXPECT_TRUE(d.B_Sair->isEnabled());
        EXPECT_TRUE(d.ToolBar1->widgetForAction(d.B_Sair)->isEnabled());
        EXPECT_EQ(d.B_FecharRecebimento->isEnabled(), !c.settled);
        EXPECT_EQ(d.DBGrid3->isEnabled(), !c.settled);
        // Buttons and popup entries are one: a disabled button's entry is disabled too.
        for (QAction* a : d.PopupMenu3->actions())
            EXPECT_EQ(a->isEnabled(), d.findChild<QToolButton*>(a->objectName())->isEnabled())
                << a->objectName().toStdString();
        if (c.order == 2) {
            EXPECT_EQ(d.B_FecharRecebimento->toolTip(), QStringLiteral("Reabrir Recebimento Gado"));
        }
    }
}

TEST_F(DetalheTest, WeighingTabFollowsTheCompanysWeighingRule) {
    exec(QStringLiteral(
        "UPDATE \"vorna_pec.parametros\" SET pesagem_recebimento = 0 WHERE codigo_empresa = 1"));
    TF_RecebimentoGadoDetalhe& d = open(2);
    EXPECT_FALSE(d.PageControl1->isTabVisible(0));
    EXPECT_EQ(d.PageControl1->currentWidget(), d.TabSheet2);
    exec(QStringLiteral(
        "UPDATE \"vorna_pec.parametros\" SET pesagem_recebimento = 1 WHERE codigo_empresa = 1"));
    open(2);
    EXPECT_TRUE(d.PageControl1->isTabVisible(0));
    EXPECT_EQ(d.PageControl1->currentWidget(), d.TabSheet1);

    // Coming back to the weighings reads them again, all of them.
    d.PageControl1->setCurrentIndex(1);
    d.Q_Pesagem->close();
    d.Q_Pesagem->setParam(QStringLiteral("ID_PESAGEM_GADO"), 2.0);
    d.Q_Pesagem->open();
    ASSERT_EQ(d.Q_Pesagem->recordCount(), 1);
    d.PageControl1->setCurrentIndex(0);
    EXPECT_EQ(column(*d.Q_Pesagem, QStringLiteral("ID_PESAGEM_GADO")), (std::vector<qint64>{1, 2}));
}

TEST_F(DetalheTest, TicketButtonFollowsTheNetWeightOfTheCurrentWeighing) {
    exec(QStringLiteral("UPDATE \"vorna_pec.pesagem_gado\" SET peso_liquido = 0 WHERE id_pesagem_gado = 1"));
    TF_RecebimentoGadoDetalhe& d = open(2);
    ASSERT_EQ(d.Q_Pesagem->recordCount(), 2);
    EXPECT_FALSE(d.b_ImprimeTicket->isEnabled());
    d.Q_Pesagem->next();
    EXPECT_TRUE(d.b_ImprimeTicket->isEnabled());
    d.Q_Pesagem->first();
    EXPECT_FALSE(d.b_ImprimeTicket->isEnabled());
}

TEST_F(DetalheTest, DemoOrdersShowWhatTheDetailDoes) {
    // 7 is settled: only leaving and changing invoices.
    TF_RecebimentoGadoDetalhe& d = open(7);
    EXPECT_FALSE(d.B_FecharRecebimento->isEnabled());
    EXPECT_FALSE(d.SpeedButton5->isEnabled());
    EXPECT_TRUE(d.SpeedButton1->isEnabled());
    // 10 (the other company's line) has its receipt closed.
    open(10);
    EXPECT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Reabrir"));
    EXPECT_EQ(d.codigoEmpresa(), 2.0);
    // 4 receives from another producer's property, after the documentation check its
    // destination asks for.
    open(4);
    dialogs->onModal([](QWidget* w) {
        w->findChild<QAbstractButton*>(QStringLiteral("SpeedButton1"))->click();
        return Modal::Ok;
    });
    QString supplier;
    onChild([&](QWidget*) {
        supplier = d.Q_Recebimento->value(QStringLiteral("Propriedade Rural")).toString();
        dialogs->answer(ScriptedDialogs::No);
    });
    d.SpeedButton5->trigger();
    EXPECT_EQ(supplier, QStringLiteral("Fazenda Recanto do Pantanal"));
}

TEST_F(DetalheTest, KeysOfTheGridsActOnTheirRows) {
    TF_RecebimentoGadoDetalhe& d = open(2);
    d.activateWindow();
    struct Case {
        framework::DBGrid* grid;
        QKeyCombination key;
        const char* window;  // the child window the key opens; null: a message only
        const char* message; // starts the message
    };
    const Case cases[] = {
        {d.DBGrid3, QKeyCombination(Qt::Key_Return), "Controle Recebimento Gado", nullptr},
        {d.DBGrid3, QKeyCombination(Qt::Key_Insert), "Controle Recebimento Gado", nullptr},
        {d.DBGrid3, QKeyCombination(Qt::ControlModifier, Qt::Key_Delete), nullptr,
         "Deseja excluir registro?"},
        {d.DBGrid2, QKeyCombination(Qt::Key_Return), "Notas Fiscais dos Produtores", nullptr},
        {d.DBGrid2, QKeyCombination(Qt::Key_Insert), "Notas Fiscais dos Produtores", nullptr},
        // The demo's invoice of order 2 is taken by a supplies entry note.
        {d.DBGrid2, QKeyCombination(Qt::ControlModifier, Qt::Key_Delete), nullptr,
         "Atenção! Operação não Permitida, esta nota de produtor esta referenciada"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grid->objectName().toStdString() + " " + QKeySequence(c.key).toString().toStdString());
        d.PageControl1->setCurrentWidget(c.grid->parentWidget());
        // Back from the child window of the case before, as the user is.
        d.activateWindow();
        QApplication::processEvents();
        c.grid->setFocus();
        QApplication::processEvents();
        ASSERT_TRUE(c.grid->hasFocus());
        dialogs->clear();
        // Nothing is changed: the windows are left, the deletions answered No.
        dialogs->answer(ScriptedDialogs::No);
        dialogs->answer(ScriptedDialogs::No);
        QTest::keyClick(c.grid, c.key.key(), c.key.keyboardModifiers());
        if (c.window) {
            ASSERT_EQ(dialogs->modals().size(), 1u);
            EXPECT_EQ(dialogs->modals()[0].text, QString::fromUtf8(c.window));
        } else {
            EXPECT_TRUE(dialogs->modals().empty());
            ASSERT_FALSE(dialogs->messages().empty());
            EXPECT_TRUE(dialogs->messages().back().text.startsWith(QString::fromUtf8(c.message)));
        }
    }
    EXPECT_EQ(count(QStringLiteral("VORNA_PEC.RECEBIMENTO_GADO"), QStringLiteral("ID_ORDEM_COMPRA_GADO = 2")),
              2);
}

TEST_F(DetalheTest, ChildWindowsComeFromTheirRegistrations) {
    for (const QString& name : {child::kConferenciaDocumentacao, child::kRecebimento, child::kPesagem,
                                child::kNotaFiscalProdutor, child::kFechamento})
        EXPECT_TRUE(isStandInChildWindow(name)) << name.toStdString();
    EXPECT_THROW(createChildWindow(QStringLiteral("TF_Inexistente"), nullptr), db::Error);

    // A real window replaces its stand-in, and a stand-in registered afterwards does not
    // take the place back.
    const QString name = QStringLiteral("TF_TesteJanelaFilha");
    registerStandInChildWindow(name, [](QWidget*) { return new QObject; });
    EXPECT_TRUE(isStandInChildWindow(name));
    int made = 0;
    registerChildWindow(name, [&made](QWidget*) {
        ++made;
        return new QObject;
    });
    registerStandInChildWindow(name, [](QWidget*) { return new QObject; });
    EXPECT_FALSE(isStandInChildWindow(name));
    createChildWindow(name, nullptr);
    EXPECT_EQ(made, 1);
}

} // namespace receiving::test
