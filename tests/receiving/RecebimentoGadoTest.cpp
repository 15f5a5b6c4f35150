// The receiving list window on the demo plant: start-up checks, the approval rule, totals and
// differences, the date editor, the detail round trip, colours, ordering and the station's
// scale parameters.
#include "frame/Module.h"
#include "frame/Text.h"
#include "framework/TF_Preview.h"
#include "receiving/RegisterWindows.h"
#include "receiving/TF_RecebimentoGado.h"
#include "receiving/TF_RecebimentoGadoDetalhe.h"
#include "support/TempPlant.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QHeaderView>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <optional>

using receiving::TF_RecebimentoGado;
using receiving::TF_RecebimentoGadoDetalhe;
using vorna::test::ScriptedDialogs;

namespace {

const QString kLotesReservados =
    QStringLiteral("Operação não permitida! O sistema está configurado para utilizar lotes reservados por "
                   "pecuarista e para isso é "
                   "preciso utilizar o novo cadastro de Recebimentos de Animais!");
const QString kOrdemRecebimento =
    QStringLiteral("Atenção! Para utilizar esta tela é necessario que o parametro \"Utiliza Ordem "
                   "Recebimento\" nas Configurações do "
                   "Sistema seja igual a zero\"!");

std::vector<qint64> column(const db::DataSet& q, const QString& field) {
    std::vector<qint64> values;
    const int index = q.fieldByName(field).index();
    for (int row = 0; row < q.recordCount(); ++row)
        values.push_back(q.valueAt(row, index).toInt());
    return values;
}

std::vector<qint64> listedOrders(const TF_RecebimentoGado& w) {
    return column(*w.MainTable, QStringLiteral("Número Ordem Compra"));
}

// Moves the list to the order and returns the text of one of its fields.
QString fieldOf(TF_RecebimentoGado& w, qint64 order, const QString& field) {
    EXPECT_TRUE(w.MainTable->locate(QStringLiteral("Número Ordem Compra"), db::Value(order))) << order;
    return w.MainTable->fieldByName(field).displayText();
}

// The user picks the line at `index` of the list.
void chooseLine(TF_RecebimentoGado& w, int index) {
    w.DBLookupComboBox1->setCurrentIndex(index);
    emit w.DBLookupComboBox1->activated(index);
}

} // namespace

namespace receiving::test {

class RecebimentoGadoTest : public vorna::test::TempPlant {
protected:
    RecebimentoGadoTest() : TempPlant({.demo = true, .windows = true, .company = 1}) {}
    // A shown list window, its start-up run.
    std::unique_ptr<TF_RecebimentoGado> open(bool nova = false) {
        auto w = std::make_unique<TF_RecebimentoGado>();
        w->vTelaRecebimentoNova = nova;
        w->show();
        return w;
    }
    void setSwitch(const char* column, const char* value) {
        exec(QStringLiteral("UPDATE \"vorna.config_vorna\" SET %1 = %2")
                 .arg(QLatin1String(column), QLatin1String(value)));
    }
    QDate tomorrow() const { return db::fromDayNumber(slaughterDate()).date(); }
};

TEST_F(RecebimentoGadoTest, OpensOnTomorrowsOrdersOfTheCurrentCompanysFirstLine) {
    auto w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Recebimento do Gado"));
    receiving::registerWindows();
    EXPECT_TRUE(vorna::hasModuleWindow(QStringLiteral("TF_RecebimentoGado")));
    EXPECT_EQ(receiving::F_RecebimentoGado(), w.get());
    EXPECT_TRUE(dialogs->messages().empty());
    EXPECT_EQ(w->AdrockDateTimeEdit1->Date(), tomorrow());
    EXPECT_EQ(w->dataAbate(), tomorrow());
    EXPECT_EQ(w->DBLookupComboBox1->KeyValue().toInt(), 1);
    EXPECT_EQ(w->Q_Empresa->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).value().toInt(), 1);
    EXPECT_EQ(listedOrders(*w), (std::vector<qint64>{1, 2, 3, 4}));

    // The tool bar of a read-only list.
    EXPECT_FALSE(w->B_Novo->isVisible());
    EXPECT_FALSE(w->B_Exclui->isVisible());
    EXPECT_EQ(w->B_Altera->text(), QStringLiteral("&Detalhe"));
    for (QAction* a : {w->B_Altera, w->B_Localiza, w->B_Filtro, w->B_Print, w->B_Sair}) {
        EXPECT_TRUE(a->isVisible()) << a->objectName().toStdString();
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    }
    // The detail exists once, from the start, owned by the list.
    ASSERT_NE(w->detalhe(), nullptr);
    EXPECT_EQ(receiving::F_RecebimentoGadoDetalhe(), w->detalhe());
    EXPECT_EQ(w->detalhe()->windowTitle(), QStringLiteral("Detalhes do Recebimento de Gado"));
    w.reset();
    EXPECT_EQ(receiving::F_RecebimentoGado(), nullptr);
    EXPECT_EQ(receiving::F_RecebimentoGadoDetalhe(), nullptr);
}

TEST_F(RecebimentoGadoTest, ProductionLinesOfTheCurrentCompanyComeFirst) {
    // Line 4 is a boning line and never offered; a company the user may not see is left out.
    for (const auto& [company, expected] :
         std::vector<std::pair<int, std::vector<qint64>>>{{1, {1, 2, 3}}, {2, {3, 1, 2}}}) {
        setCompany(company);
        auto w = open();
        EXPECT_EQ(column(*w->Q_Empresa, QStringLiteral("ID_LINHA_PRODUCAO")), expected) << company;
        EXPECT_EQ(w->DBLookupComboBox1->KeyValue().toInt(), expected.front());
        EXPECT_EQ(w->DBLookupComboBox1->count(), int(expected.size()));
    }
    exec(QStringLiteral("DELETE FROM \"vorna.usuario_empresa\" WHERE codigo_empresa = 2"));
    setCompany(1);
    auto w = open();
    EXPECT_EQ(column(*w->Q_Empresa, QStringLiteral("ID_LINHA_PRODUCAO")), (std::vector<qint64>{1, 2}));
    EXPECT_EQ(w->Q_Empresa->fieldByName(QStringLiteral("razao_social")).value().toString(),
              QStringLiteral(" 01 - Frigorífico Vale do Paranapanema Ltda"));
}

TEST_F(RecebimentoGadoTest, LotesReservadosSwitchRefusesTheWindowBeforeAnyList) {
    struct Case {
        const char* value;
        bool nova;
        bool refused;
    };
    for (const Case& c : {Case{"1", false, true}, Case{"0", false, false}, Case{"NULL", false, false},
                          Case{"1", true, false}}) {
        SCOPED_TRACE(std::string(c.value) + (c.nova ? " nova" : ""));
        setSwitch("lotes_abate_manual_reservados", c.value);
        dialogs->clear();
        auto w = open(c.nova);
        if (c.refused) {
            ASSERT_EQ(dialogs->messages().size(), 1u);
            EXPECT_EQ(dialogs->messages()[0].text, kLotesReservados);
            EXPECT_EQ(dialogs->messages()[0].icon, vorna::Dialogs::Icon::Error);
            EXPECT_FALSE(w->Q_Empresa->active());
            EXPECT_TRUE(w->MainTable->isEmpty());
            QCoreApplication::processEvents();
            EXPECT_FALSE(w->isVisible());
        } else {
            EXPECT_TRUE(dialogs->messages().empty());
            EXPECT_EQ(w->MainTable->recordCount(), 4);
            QCoreApplication::processEvents();
            EXPECT_TRUE(w->isVisible());
        }
    }
    // No row at all in the switch table is no switch either.
    exec(QStringLiteral("DELETE FROM \"vorna.config_vorna\""));
    dialogs->clear();
    auto w = open();
    EXPECT_TRUE(dialogs->messages().empty());
    EXPECT_EQ(w->MainTable->recordCount(), 4);
}

TEST_F(RecebimentoGadoTest, OrdemRecebimentoSwitchShowsTheFirstSearchThenCloses) {
    setSwitch("utiliza_ordem_recebimento", "1");
    auto w = open();
    EXPECT_EQ(listedOrders(*w), (std::vector<qint64>{1, 2, 3, 4}));
    EXPECT_EQ(w->Label13->text(), QStringLiteral("120"));
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(dialogs->messages()[0].text, kOrdemRecebimento);
    EXPECT_TRUE(w->isVisible());
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->isVisible());

    // The new receiving screen skips the check.
    dialogs->clear();
    auto nova = open(true);
    EXPECT_TRUE(dialogs->messages().empty());
}

TEST_F(RecebimentoGadoTest, ApprovalRuleOfTheOrdersCompanyDecidesWhichStatesAreListed) {
    // Company 1 approves its orders: AP and RE, never FE (order 5) or AB (order 6). Company 2
    // does not: FE and RE, never AP (order 12).
    auto w = open();
    EXPECT_EQ(listedOrders(*w), (std::vector<qint64>{1, 2, 3, 4}));
    chooseLine(*w, 2);
    EXPECT_EQ(w->Q_Empresa->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).value().toInt(), 3);
    EXPECT_EQ(listedOrders(*w), (std::vector<qint64>{9, 10, 11}));
    const db::Field& situacao = w->MainTable->fieldByName(QStringLiteral("Situação"));
    for (int row = 0; row < w->MainTable->recordCount(); ++row)
        EXPECT_NE(w->MainTable->valueAt(row, situacao.index()).toString(), QStringLiteral("AP"));

    // Turning company 1's approval off swaps what its line shows.
    exec(QStringLiteral(
        "UPDATE \"vorna_pec.parametros\" SET aprovacao_ordem_compra = 0 WHERE codigo_empresa = 1"));
    chooseLine(*w, 0);
    EXPECT_EQ(listedOrders(*w), (std::vector<qint64>{2, 3, 5}));
}

TEST_F(RecebimentoGadoTest, OrderRowsCarryTheColumnsTheReceivingWindowsRead) {
    // Order 2 gets a second lot; order 1 has none yet.
    exec(QStringLiteral("INSERT INTO \"vorna_pec.lote_abate\"(id_lote_abate, id_ordem_compra_gado, data, "
                        "sequencia, numero_lote) "
                        "VALUES (900, 2, %1, 7, '901')")
             .arg(slaughterDate()));
    exec(QStringLiteral(
        "UPDATE \"vorna_pec.propriedade_rural\" SET distancia_terra = 12.5, distancia_asfalto = 80 "
        "WHERE id_propriedade_rural = (SELECT id_propriedade_rural FROM \"vorna_pec.ordem_compra_gado\" "
        "WHERE id_ordem_compra_gado = 3)"));
    exec(QStringLiteral(
        "UPDATE \"vorna_pec.propriedade_rural\" SET distancia_terra = 30, distancia_asfalto = NULL "
        "WHERE id_propriedade_rural = (SELECT id_propriedade_rural FROM \"vorna_pec.ordem_compra_gado\" "
        "WHERE id_ordem_compra_gado = 1)"));
    auto w = open();
    EXPECT_EQ(fieldOf(*w, 3, QStringLiteral("Quantidade a Receber")), QStringLiteral("42"));
    EXPECT_EQ(fieldOf(*w, 3, QStringLiteral("Quantidade Recebida")), QStringLiteral("42"));
    EXPECT_EQ(fieldOf(*w, 1, QStringLiteral("Quantidade Recebida")), QString());
    EXPECT_EQ(fieldOf(*w, 3, QStringLiteral("Situação")), QStringLiteral("RE"));
    EXPECT_EQ(fieldOf(*w, 3, QStringLiteral("Descrição Situação")), QStringLiteral("Recebida"));
    EXPECT_EQ(fieldOf(*w, 1, QStringLiteral("Descrição Situação")), QStringLiteral("Aprovada"));
    EXPECT_EQ(fieldOf(*w, 3, QStringLiteral("Sequencia")), QStringLiteral("2"));
    EXPECT_EQ(fieldOf(*w, 2, QStringLiteral("Sequencia")), QStringLiteral("1/7"));
    EXPECT_EQ(fieldOf(*w, 1, QStringLiteral("Sequencia")), QString());
    // A distance not recorded counts as 0 km.
    EXPECT_DOUBLE_EQ(w->MainTable->fieldByName(QStringLiteral("Distância Asfalto")).value().toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(w->MainTable->fieldByName(QStringLiteral("Distância Total")).value().toDouble(), 30.0);
    ASSERT_TRUE(w->MainTable->locate(QStringLiteral("Número Ordem Compra"), db::Value(3)));
    EXPECT_DOUBLE_EQ(w->MainTable->fieldByName(QStringLiteral("Distância Terra")).value().toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(w->MainTable->fieldByName(QStringLiteral("Distância Asfalto")).value().toDouble(), 80.0);
    EXPECT_DOUBLE_EQ(w->MainTable->fieldByName(QStringLiteral("Distância Total")).value().toDouble(), 92.5);
    EXPECT_EQ(w->MainTable->fieldByName(QStringLiteral("ID_ORDEM_COMPRA_GADO")).value().toInt(), 3);
    EXPECT_EQ(w->MainTable->fieldByName(QStringLiteral("Data Abate")).value().toDate(), tomorrow());
    EXPECT_EQ(w->MainTable->fieldByName(QStringLiteral("PESAR_BALANCA")).value().toInt(), 1);
    // Whole-result columns and the money format.
    EXPECT_EQ(fieldOf(*w, 3, QStringLiteral("Total Ordem Compra")), QStringLiteral("4"));
    EXPECT_EQ(fieldOf(*w, 3, QStringLiteral("Valor Total")), QStringLiteral("132.300,00"));
    EXPECT_EQ(fieldOf(*w, 3, QStringLiteral("Valor Total Geral")), QStringLiteral("497.700,00"));
    // Company 1 shows its advisers by name, company 2 by trade name.
    const QString assessor = fieldOf(*w, 3, QStringLiteral("Assessor"));
    EXPECT_EQ(assessor, fieldOf(*w, 3, QStringLiteral("Assessor Pecuário")));
    EXPECT_FALSE(assessor.isEmpty());
    chooseLine(*w, 2);
    const QString fantasia =
        conn()
            .scalar(QStringLiteral("select a.fantasia from vorna_pec.ordem_compra_gado c "
                                   "join vorna_ven.entidade a on a.id_entidade = c.id_entidade_acessor "
                                   "where c.id_ordem_compra_gado = 10"))
            .toString();
    EXPECT_EQ(fieldOf(*w, 10, QStringLiteral("Assessor")), fantasia);
    EXPECT_NE(fieldOf(*w, 10, QStringLiteral("Assessor")),
              fieldOf(*w, 10, QStringLiteral("Assessor Pecuário")));
}

TEST_F(RecebimentoGadoTest, TotalsCountEveryOrderOfTheDayAndDifferencesKeepTheirSign) {
    auto w = open();
    // Listed orders 1-4 ask for 158 head; the FE and AB orders (5, 6) add 40 more.
    qint64 listed = 0;
    for (qint64 q : column(*w->MainTable, QStringLiteral("Quantidade a Receber")))
        listed += q;
    EXPECT_EQ(listed, 158);
    EXPECT_EQ(w->DBText_TotalAReceber->text(), QStringLiteral("198"));
    EXPECT_EQ(w->DBText_TotalRecebido->text(), QStringLiteral("78"));
    EXPECT_EQ(w->Label13->text(), QStringLiteral("120"));
    const double boi =
        w->Q_TotalAReceber->fieldByName(QStringLiteral("Total Boi a Receber")).value().toDouble() -
        w->Q_TotalRecebidas->fieldByName(QStringLiteral("Total Boi Recebido")).value().toDouble();
    const double vaca =
        w->Q_TotalAReceber->fieldByName(QStringLiteral("Total Vaca a Receber")).value().toDouble() -
        w->Q_TotalRecebidas->fieldByName(QStringLiteral("Total Vaca Recebido")).value().toDouble();
    EXPECT_EQ(w->Label11->text(), QString::number(qint64(boi)));
    EXPECT_EQ(w->Label12->text(), QString::number(qint64(vaca)));
    EXPECT_EQ(boi + vaca, 120.0);

    // More received than ordered: the difference goes negative, with its sign.
    exec(QStringLiteral(
        "INSERT INTO \"vorna_pec.item_recebimento_gado\"(id_item_recebimento_gado, id_recebimento_gado, "
        "id_especie_gado, quantidade) SELECT 9000, MIN(id_recebimento_gado), 1, 200 "
        "FROM \"vorna_pec.recebimento_gado\" WHERE id_ordem_compra_gado = 2"));
    w->B_Localiza->trigger();
    EXPECT_EQ(w->DBText_TotalRecebido->text(), QStringLiteral("278"));
    EXPECT_EQ(w->Label13->text(), QStringLiteral("-80"));
    EXPECT_TRUE(w->Label11->text().startsWith(u'-'));

    // A day without orders: zeros, not blanks.
    w->AdrockDateTimeEdit1->setDate(QDate(2001, 1, 1));
    w->B_Localiza->trigger();
    EXPECT_TRUE(w->MainTable->isEmpty());
    EXPECT_EQ(w->DBText_TotalAReceber->text(), QStringLiteral("0"));
    for (QLabel* l : {w->Label11, w->Label12, w->Label13})
        EXPECT_EQ(l->text(), QStringLiteral("0"));
}

TEST_F(RecebimentoGadoTest, OnlyACompleteDateTypedStartsASearch) {
    auto w = open();
    struct Case {
        const char* typed;
        std::optional<QDate> searched; // the date the list then shows; nullopt: no search
        bool empty;
    };
    const QDate before = tomorrow();
    for (const Case& c : {Case{"1", std::nullopt, false}, Case{"1512", std::nullopt, false},
                          Case{"15122", std::nullopt, false}, Case{"151220", QDate(2020, 12, 15), true},
                          Case{"1512202", QDate(), true}, Case{"15122026", QDate(2026, 12, 15), false}}) {
        SCOPED_TRACE(c.typed);
        // Back to tomorrow's list first.
        w->AdrockDateTimeEdit1->setDate(before);
        w->B_LocalizaClick();
        ASSERT_EQ(w->MainTable->recordCount(), 4);
        w->AdrockDateTimeEdit1->clear();
        w->AdrockDateTimeEdit1->setFocus();
        w->AdrockDateTimeEdit1->setCursorPosition(0);
        QTest::keyClicks(w->AdrockDateTimeEdit1, QString::fromLatin1(c.typed));
        const db::Value param = w->MainTable->paramByName(QStringLiteral("DATA_ABATE")).value();
        if (!c.searched) {
            EXPECT_EQ(param.toDate(), before);
            EXPECT_EQ(w->MainTable->recordCount(), 4);
        } else {
            EXPECT_EQ(param.isNull() ? QDate() : param.toDate(), *c.searched);
            if (c.empty) {
                EXPECT_TRUE(w->MainTable->isEmpty());
            }
        }
    }
    EXPECT_TRUE(dialogs->messages().empty());
}

TEST_F(RecebimentoGadoTest, TypingADateAtTheKeyboardLosesNoKeyToTheSearches) {
    auto w = open();
    QApplication::setActiveWindow(w.get());
    w->AdrockDateTimeEdit1->clear();
    w->AdrockDateTimeEdit1->setFocus();
    w->AdrockDateTimeEdit1->setCursorPosition(0);
    ASSERT_TRUE(w->AdrockDateTimeEdit1->hasFocus());
    // Each key goes where the keyboard's focus is, as typed: the searches at "15/12/20" and
    // "15/12/202" run on the way.
    for (const QChar c : QStringLiteral("15122026")) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_EQ(target, w->AdrockDateTimeEdit1) << "focus lost before '" << c.toLatin1() << "'";
        QTest::keyClick(target, c.toLatin1());
    }
    EXPECT_EQ(w->AdrockDateTimeEdit1->text(), QStringLiteral("15/12/2026"));
    EXPECT_EQ(w->MainTable->paramByName(QStringLiteral("DATA_ABATE")).value().toDate(), QDate(2026, 12, 15));

    // Choosing a line with the keyboard keeps the focus on the list too.
    w->DBLookupComboBox1->setFocus();
    QTest::keyClick(w->DBLookupComboBox1, Qt::Key_Down);
    EXPECT_EQ(w->DBLookupComboBox1->KeyValue().toInt(), 2);
    EXPECT_EQ(w->MainTable->paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).value().toInt(), 2);
    EXPECT_TRUE(w->DBLookupComboBox1->hasFocus());
}

TEST_F(RecebimentoGadoTest, ClosingTheDetailAlwaysRefreshesTheList) {
    auto w = open();
    ASSERT_TRUE(w->MainTable->locate(QStringLiteral("Número Ordem Compra"), db::Value(1)));
    qint64 seen = -1;
    dialogs->onModal([&](QWidget* window) {
        auto* detail = qobject_cast<TF_RecebimentoGadoDetalhe*>(window);
        EXPECT_NE(detail, nullptr);
        if (!detail) return vorna::Dialogs::ModalResult::Cancel;
        EXPECT_EQ(detail->MainTable, w->MainTable);
        seen = detail->numeroOrdemCompra();
        EXPECT_EQ(detail->DBText_Numero->text(), QStringLiteral("1"));
        // What the receiving windows would store while the detail is open.
        exec(QStringLiteral("INSERT INTO \"vorna_pec.recebimento_gado\"(id_recebimento_gado, "
                            "id_ordem_compra_gado) VALUES (9100, 1)"));
        exec(QStringLiteral(
            "INSERT INTO \"vorna_pec.item_recebimento_gado\"(id_item_recebimento_gado, id_recebimento_gado, "
            "id_especie_gado, quantidade) VALUES (9100, 9100, 1, 40)"));
        return vorna::Dialogs::ModalResult::Cancel;
    });
    w->B_Altera->trigger();
    EXPECT_EQ(seen, 1);
    ASSERT_EQ(dialogs->modals().size(), 1u);
    EXPECT_EQ(dialogs->modals()[0].text, QStringLiteral("Detalhes do Recebimento de Gado"));
    EXPECT_EQ(fieldOf(*w, 1, QStringLiteral("Quantidade Recebida")), QStringLiteral("40"));
    EXPECT_EQ(w->DBText_TotalRecebido->text(), QStringLiteral("118"));
    EXPECT_EQ(w->Label13->text(), QStringLiteral("80"));

    // A detail that ends in an error still leaves a fresh list behind, and the error reaches
    // the module's error handling.
    dialogs->onModal([&](QWidget*) -> vorna::Dialogs::ModalResult {
        exec(QStringLiteral("UPDATE \"vorna_pec.item_recebimento_gado\" SET quantidade = 50 WHERE "
                            "id_item_recebimento_gado = 9100"));
        throw db::DatabaseError(QStringLiteral("falha no detalhe"));
    });
    EXPECT_THROW(w->B_AlteraClick(), db::DatabaseError);
    EXPECT_EQ(w->Label13->text(), QStringLiteral("70"));
}

TEST_F(RecebimentoGadoTest, DoubleClickOnAnEmptyListStillOpensTheDetailOnNoOrder) {
    auto w = open();
    w->AdrockDateTimeEdit1->setDate(QDate(2001, 1, 1));
    w->B_LocalizaClick();
    ASSERT_TRUE(w->MainTable->isEmpty());
    EXPECT_FALSE(w->B_Altera->isEnabled());
    qint64 seen = -1;
    dialogs->onModal([&](QWidget* window) {
        seen = static_cast<TF_RecebimentoGadoDetalhe*>(window)->numeroOrdemCompra();
        return vorna::Dialogs::ModalResult::Cancel;
    });
    QTest::mouseDClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(seen, 0);
    EXPECT_EQ(dialogs->modals().size(), 1u);

    // On a row, the double click opens the order under it.
    w->AdrockDateTimeEdit1->setDate(tomorrow());
    w->B_LocalizaClick();
    dialogs->onModal([&](QWidget* window) {
        seen = static_cast<TF_RecebimentoGadoDetalhe*>(window)->numeroOrdemCompra();
        return vorna::Dialogs::ModalResult::Cancel;
    });
    ASSERT_TRUE(w->MainTable->locate(QStringLiteral("Número Ordem Compra"), db::Value(2)));
    const QRect cell = w->DBGrid1->visualRect(w->DBGrid1->model()->index(1, 0));
    QTest::mouseDClick(w->DBGrid1->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(seen, 2);
}

TEST_F(RecebimentoGadoTest, ReceivedOrdersAreBlueAndTheSequenceColumnYellow) {
    auto w = open();
    QAbstractItemModel* model = w->DBGrid1->model();
    const int sequence = w->DBGrid1->sectionOf(QStringLiteral("Sequencia"));
    const int pecuarista = w->DBGrid1->sectionOf(QStringLiteral("Pecuarista"));
    const db::Field& situacao = w->MainTable->fieldByName(QStringLiteral("Situação"));
    for (int row = 0; row < w->MainTable->recordCount(); ++row) {
        const bool received = w->MainTable->valueAt(row, situacao.index()).toString() == u"RE";
        const QVariant colour = model->data(model->index(row, pecuarista), Qt::ForegroundRole);
        if (received) {
            EXPECT_EQ(colour.value<QColor>(), QColor(Qt::blue)) << row;
        } else {
            EXPECT_FALSE(colour.isValid()) << row;
        }
        EXPECT_EQ(model->data(model->index(row, sequence), Qt::BackgroundRole).value<QColor>(),
                  QColor(0xFF, 0xFF, 0xBB));
        EXPECT_FALSE(model->data(model->index(row, pecuarista), Qt::BackgroundRole).isValid());
        EXPECT_TRUE(model->data(model->index(row, sequence), Qt::TextAlignmentRole).value<Qt::Alignment>() &
                    Qt::AlignRight);
    }
    // Titles, widths and order of the grid.
    std::vector<std::pair<QString, int>> shown;
    for (const auto& c : w->DBGrid1->columns())
        shown.emplace_back(c.Title, c.Width);
    const std::vector<std::pair<QString, int>> expected{
        {QStringLiteral("Ordem Compra"), 72},       {QStringLiteral("Data"), 55},
        {QStringLiteral("Assessor Pecuário"), 129}, {QStringLiteral("Pecuarista"), 280},
        {QStringLiteral("Observação"), 148},        {QStringLiteral("Qtde Receber"), 70},
        {QStringLiteral("Qtde Recebida"), 73},      {QStringLiteral("Seq Abate"), 53}};
    EXPECT_EQ(shown, expected);
    // On screen the widths follow the grid's font, so no title is cut.
    const QFontMetrics title(w->DBGrid1->horizontalHeader()->font());
    for (const auto& c : w->DBGrid1->columns()) {
        const int section = w->DBGrid1->sectionOf(c.FieldName);
        EXPECT_GE(w->DBGrid1->columnWidth(section), c.Width) << c.Title.toStdString();
        EXPECT_GE(w->DBGrid1->columnWidth(section), title.horizontalAdvance(c.Title))
            << c.Title.toStdString();
    }
    EXPECT_TRUE(model->headerData(sequence, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>() &
                Qt::AlignHCenter);
}

TEST_F(RecebimentoGadoTest, TitleClickOrdersTheListAndTheOrderSurvivesSearches) {
    auto w = open();
    emit w->DBGrid1->horizontalHeader()->sectionClicked(w->DBGrid1->sectionOf(QStringLiteral("Pecuarista")));
    EXPECT_TRUE(w->MainTable->sqlText().contains(QStringLiteral("ORDER BY \"Pecuarista\"")));
    const auto names = [&] {
        QStringList list;
        const int index = w->MainTable->fieldByName(QStringLiteral("Pecuarista")).index();
        for (int row = 0; row < w->MainTable->recordCount(); ++row)
            list << w->MainTable->valueAt(row, index).toString();
        return list;
    };
    QStringList sorted = names();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(names(), sorted);
    EXPECT_EQ(w->MainTable->recordCount(), 4);
    w->B_LocalizaClick();
    EXPECT_EQ(names(), sorted);
    EXPECT_EQ(w->MainTable->sqlText().count(QStringLiteral("ORDER BY \"")), 1);
}

TEST_F(RecebimentoGadoTest, PrintListsTheGridThroughThePreview) {
    auto w = open();
    ASSERT_GT(w->MainTable->recordCount(), 0);
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("listagem.pdf"));
    // The user prints from the preview and sends the job to a PDF file in the print dialog.
    dialogs->answerPrinterSetupToPdf(pdf);
    dialogs->onModal([](QWidget* window) {
        auto* preview = qobject_cast<framework::TF_Preview*>(window);
        EXPECT_NE(preview, nullptr);
        if (preview) preview->B_Imprime->click();
        return vorna::Dialogs::ModalResult::Ok;
    });
    w->B_Print->trigger();
    ASSERT_EQ(dialogs->modals().size(), 1u);
    EXPECT_EQ(dialogs->modals()[0].text, QStringLiteral("Visualização"));
    EXPECT_EQ(dialogs->printerSetups(), 1);
    EXPECT_TRUE(dialogs->messages().empty());
    ASSERT_TRUE(QFileInfo::exists(pdf));

    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    ASSERT_FALSE(pdftotext.isEmpty()) << "pdftotext is missing (./dev.sh install)";
    QProcess p;
    p.start(pdftotext, {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Listagem Recebimento do Gado"))) << text.toStdString();
    // Every column title whole (a long one on two lines), in the order of the grid.
    qsizetype at = 0;
    for (const char* title : {"Ordem Compra", "Data", "Assessor Pecuário", "Pecuarista", "Observação",
                              "Qtde Receber", "Qtde Recebida", "Seq Abate"}) {
        QStringList words = QString::fromUtf8(title).split(u' ');
        for (QString& word : words)
            word = QRegularExpression::escape(word);
        const QRegularExpressionMatch m =
            QRegularExpression(words.join(QStringLiteral("\\s+"))).match(text, at);
        EXPECT_TRUE(m.hasMatch()) << title << "\n" << text.toStdString();
        if (m.hasMatch()) at = m.capturedEnd();
    }
    // The row of order 3 whole: every value in its column; only its long note may be cut short.
    ASSERT_TRUE(w->MainTable->locate(QStringLiteral("Número Ordem Compra"), db::Value(3)));
    QStringList row;
    for (const char* field : {"Número Ordem Compra", "Data", "Assessor", "Pecuarista", "Quantidade a Receber",
                              "Quantidade Recebida", "Sequencia"}) {
        const QString value = w->MainTable->fieldByName(QString::fromUtf8(field)).displayText();
        EXPECT_FALSE(value.isEmpty()) << field;
        row << QRegularExpression::escape(value);
    }
    const QString note = w->MainTable->fieldByName(QStringLiteral("Observação")).displayText();
    // The note: whole, or its start and "…".
    const QString notePattern = QStringLiteral("(%1|\\S[^\\n]*\u2026)").arg(QRegularExpression::escape(note));
    row.insert(4, notePattern);
    EXPECT_TRUE(text.contains(QRegularExpression(row.join(QStringLiteral(" ")))))
        << row.join(u' ').toStdString() << "\n"
        << text.toStdString();
    EXPECT_LE(text.count(QChar(0x2026)), 1) << "only the long note is cut\n" << text.toStdString();
}

TEST_F(RecebimentoGadoTest, StationScaleModelFallsBackToTheCompanyDefault) {
    // This machine is configured by the demo plant: its own model stays.
    {
        auto w = open();
        EXPECT_TRUE(w->parametroPeriferico.Parametrizado);
        EXPECT_EQ(w->parametroPeriferico.Balanca, QStringLiteral("GENERICA"));
    }
    // Not configured: the company's default model, in upper case, from the first search on,
    // and the chosen line's company decides.
    exec(QStringLiteral("UPDATE \"vorna_pcp.parametro_balanca\" SET estacao = 'OUTRA-ESTACAO'"));
    exec(QStringLiteral("UPDATE \"vorna_pec.parametros\" SET balanca = CASE codigo_empresa WHEN 1 THEN "
                        "'toledo' ELSE 'lider' END"));
    auto w = open();
    EXPECT_FALSE(w->parametroPeriferico.Parametrizado);
    EXPECT_EQ(w->parametroPeriferico.Balanca, QStringLiteral("TOLEDO"));
    chooseLine(*w, 2);
    EXPECT_EQ(w->parametroPeriferico.Balanca, QStringLiteral("LIDER"));
    exec(QStringLiteral("UPDATE \"vorna_pec.parametros\" SET balanca = NULL WHERE codigo_empresa = 2"));
    w->B_LocalizaClick();
    EXPECT_EQ(w->parametroPeriferico.Balanca, QString());
}

TEST(FloatToStrTest, PlainConversionKeepsTheSign) {
    const std::vector<std::pair<double, QString>> cases{
        {0.0, QStringLiteral("0")},      {-0.0, QStringLiteral("0")},  {12.0, QStringLiteral("12")},
        {-3.0, QStringLiteral("-3")},    {2.5, QStringLiteral("2,5")}, {1234567.0, QStringLiteral("1234567")},
        {-0.25, QStringLiteral("-0,25")}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(receiving::FloatToStr(value), text) << value;
}

TEST_F(RecebimentoGadoTest, DistanceFunctionOfTheServer) {
    exec(QStringLiteral(
        "UPDATE \"vorna_pec.propriedade_rural\" SET distancia_terra = 15, distancia_asfalto = NULL "
        "WHERE id_propriedade_rural = 1"));
    const auto distance = [&](const db::Value& property, const QString& kind) {
        return conn().scalar(
            QStringLiteral("select vorna_pec.pkg_propriedade_rural_distanc.DISTANCIA_PROPRIEDADE_RURAL(:p, "
                           "1, :k) d from dual"),
            db::Params{{QStringLiteral("p"), property}, {QStringLiteral("k"), kind}});
    };
    EXPECT_DOUBLE_EQ(distance(db::Value(1), QStringLiteral("T")).toDouble(), 15.0);
    EXPECT_DOUBLE_EQ(distance(db::Value(1), QStringLiteral("t")).toDouble(), 15.0);
    EXPECT_DOUBLE_EQ(distance(db::Value(1), QStringLiteral("A")).toDouble(), 0.0);
    EXPECT_TRUE(distance(db::Value(), QStringLiteral("T")).isNull());
    EXPECT_TRUE(distance(db::Value(987654), QStringLiteral("T")).isNull());
    try {
        distance(db::Value(1), QStringLiteral("X"));
        ADD_FAILURE() << "an unknown kind must fail";
    } catch (const db::DatabaseError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("Tipo de distância inválido")))
            << e.what();
    }
}

} // namespace receiving::test
