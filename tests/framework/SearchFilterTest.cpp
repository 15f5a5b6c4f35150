#include "frame/WidgetDialogs.h"
#include "framework/DBControls.h"
#include "framework/DBGrid.h"
#include "framework/SqlClauses.h"
#include "framework/TF_FiltroGlobal2.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "framework/TFilter5.h"
#include "support/TempPlant.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using namespace framework;
using Modal = vorna::Dialogs::ModalResult;
using namespace Qt::Literals::StringLiterals;

namespace {

QStringList ids(db::DataSet& ds) {
    QStringList list;
    for (int row = 0; row < ds.recordCount(); ++row)
        list << ds.valueAt(row, 0).toString();
    return list;
}

struct Criterion {
    QString conector, campo, operador, valor1, valor2;
};

// Confirms the filter dialog with the given rows.
vorna::test::ScriptedDialogs::ModalScript confirm(std::vector<Criterion> rows) {
    return [rows](QWidget* window) {
        auto* f = qobject_cast<TF_FiltroGlobal2*>(window);
        for (const Criterion& c : rows) {
            f->Q_Criterio->append();
            if (!c.conector.isEmpty()) f->Q_Criterio->fieldByName(u"conector"_s).setValue(c.conector);
            if (!c.campo.isEmpty()) f->Q_Criterio->fieldByName(u"campo"_s).setValue(c.campo);
            f->Q_Criterio->fieldByName(u"operador"_s).setValue(c.operador);
            f->Q_Criterio->fieldByName(u"valor1"_s).setValue(c.valor1);
            f->Q_Criterio->fieldByName(u"valor2"_s).setValue(c.valor2);
            f->Q_Criterio->post();
        }
        f->B_OKClick();
        return Modal::Ok;
    };
}

} // namespace

class Filter : public vorna::test::TempPlant {
protected:
    Filter() : TempPlant({.windows = true, .animals = true}) {}
    void SetUp() override {
        TempPlant::SetUp();
        list = std::make_unique<db::DataSet>(&conn());
        list->setSql(vorna::test::animalsSql() +
                     QStringList{kWhereMarker, kOrderByMarker, u"ORDER BY \"Código\""_s});
        list->open();
    }
    bool run(std::vector<Criterion> rows) {
        dialogs->onModal(confirm(std::move(rows)));
        TF_FiltroGlobal2 dialog;
        dialog.Filtro(list.get());
        return dialog.OK;
    }
    std::unique_ptr<db::DataSet> list;
};

TEST_F(Filter, OperatorsSelectTheRowsWithTheirValuesBound) {
    struct Case {
        std::vector<Criterion> rows;
        QStringList expected;
    };
    const Case cases[] = {
        {{{{}, u"Entrada"_s, u"ENTRE"_s, u"01/01/2024"_s, u"31/01/2024"_s}}, {u"1"_s, u"2"_s, u"5"_s}},
        {{{{}, u"Nome"_s, u"IGUAL"_s, u"O'Brien"_s, {}}}, {u"5"_s}},
        {{{{}, u"Nome"_s, u"INICIADO"_s, u"Boi"_s, {}}}, {u"1"_s, u"3"_s}},
        {{{{}, u"Nome"_s, u"FINALIZADO"_s, u"ilha"_s, {}}}, {u"4"_s}},
        {{{{}, u"Nome"_s, u"CONTENDO"_s, u"an"_s, {}}}, {u"2"_s}},
        {{{{}, u"Peso"_s, u"MAIOR"_s, u"455"_s, {}}}, {u"1"_s, u"3"_s}},
        {{{{}, u"Peso"_s, u"MENOR IGUAL"_s, u"430,00"_s, {}}}, {u"2"_s, u"4"_s}},
        {{{{}, u"Código"_s, u"DENTRO"_s, u"1, 3,5"_s, {}}}, {u"1"_s, u"3"_s, u"5"_s}},
        {{{{}, u"Código"_s, u"DIFERENTE"_s, u"2"_s, {}}}, {u"1"_s, u"3"_s, u"4"_s, u"5"_s}},
        {{{{}, u"Grupo"_s, u"IGUAL"_s, u"2"_s, {}}, {u"OU"_s, u"Nome"_s, u"IGUAL"_s, u"Boi Gordo"_s, {}}},
         {u"1"_s, u"3"_s, u"4"_s}},
        {{{{}, u"Grupo"_s, u"IGUAL"_s, u"1"_s, {}}, {u"E"_s, u"Peso"_s, u"MAIOR"_s, u"500"_s, {}}}, {u"1"_s}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows.front().operador.toStdString());
        EXPECT_TRUE(run(c.rows));
        EXPECT_EQ(ids(*list), c.expected);
        // Values are parameters; the ordering stays after the conditions.
        EXPECT_FALSE(list->sqlText().contains(u"O'Brien"_s));
        EXPECT_EQ(list->sql().last(), u"ORDER BY \"Código\""_s);
        EXPECT_EQ(list->sql().count(kWhereMarker), 1);
    }
    // NULO: no animal has a remark.
    EXPECT_TRUE(run({{{}, u"Nome"_s, u"NULO"_s, {}, {}}}));
    EXPECT_EQ(list->recordCount(), 0);
}

TEST_F(Filter, AnInvalidDateShowsTheDateMessageAndChangesNothing) {
    const QString before = list->sqlText();
    EXPECT_FALSE(run({{{}, u"Entrada"_s, u"ENTRE"_s, u"01/02/2024"_s, u"31/02/2024"_s}}));
    const auto messages = dialogs->messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, u"Data Inválida!\nFormato válido : DD/MM/AAAA"_s);
    EXPECT_EQ(messages[0].icon, vorna::Dialogs::Icon::Error);
    EXPECT_EQ(list->sqlText(), before);
    EXPECT_EQ(list->recordCount(), 5);
}

TEST_F(Filter, ColumnsOutsideTheListAndUnreadableNumbersAreCriterionErrors) {
    const QString before = list->sqlText();
    for (const Criterion& c : {Criterion{{}, u"Nome\" = 'x' or \"Nome"_s, u"IGUAL"_s, u"x"_s, {}},
                               Criterion{{}, u"observacao"_s, u"NULO"_s, {}, {}},
                               Criterion{{}, u"Peso"_s, u"IGUAL"_s, u"pesado"_s, {}}}) {
        dialogs->clear();
        EXPECT_FALSE(run({c}));
        ASSERT_EQ(dialogs->messages().size(), 1u);
        EXPECT_EQ(dialogs->messages()[0].text, u"Erro no Critério de Seleção!"_s);
        EXPECT_EQ(list->sqlText(), before);
        EXPECT_TRUE(list->active());
    }
}

TEST_F(Filter, TheListsOwnParametersSurviveAndAnEmptyTableDropsTheFilter) {
    list->setSql(
        {u"select * from (select id \"Código\", nome \"Nome\" from vorna_pec.animal_teste where grupo = :GRUPO)"_s});
    list->setParam(u"GRUPO"_s, 1);
    list->open();
    ASSERT_EQ(list->recordCount(), 3);
    EXPECT_TRUE(run({{{}, u"Nome"_s, u"INICIADO"_s, u"V"_s, {}}}));
    EXPECT_EQ(ids(*list), QStringList{u"2"_s});
    EXPECT_EQ(list->paramByName(u"GRUPO"_s).value().toInt(), 1);
    EXPECT_TRUE(run({}));
    EXPECT_EQ(list->recordCount(), 3);
    EXPECT_FALSE(list->sqlText().contains(u"VORNA_FILTRO"_s));
}

TEST_F(Filter, OperatorChoiceClearsAndLocksTheValues) {
    TF_FiltroGlobal2 dialog;
    dialog.CampoDefault = u"Nome"_s;
    dialog.Q_Criterio->setConnection(&conn());
    dialog.Q_Criterio->open();
    dialog.Q_Criterio->append();
    EXPECT_EQ(dialog.Q_Criterio->fieldByName(u"conector"_s).asString(), u"E"_s);
    EXPECT_EQ(dialog.Q_Criterio->fieldByName(u"operador"_s).asString(), u"IGUAL"_s);
    EXPECT_EQ(dialog.Q_Criterio->fieldByName(u"campo"_s).asString(), u"Nome"_s);
    dialog.Q_Criterio->fieldByName(u"operador"_s).setValue(u"ENTRE"_s);
    EXPECT_FALSE(dialog.DBEdit2->isReadOnly());
    dialog.Q_Criterio->fieldByName(u"valor1"_s).setValue(u"a"_s);
    dialog.Q_Criterio->fieldByName(u"valor2"_s).setValue(u"b"_s);
    dialog.Q_Criterio->fieldByName(u"operador"_s).setValue(u"MAIOR"_s);
    EXPECT_TRUE(dialog.Q_Criterio->fieldByName(u"valor2"_s).isNull());
    EXPECT_EQ(dialog.Q_Criterio->fieldByName(u"valor1"_s).asString(), u"a"_s);
    EXPECT_TRUE(dialog.DBEdit2->isReadOnly());
    dialog.Q_Criterio->fieldByName(u"operador"_s).setValue(u"NULO"_s);
    EXPECT_TRUE(dialog.Q_Criterio->fieldByName(u"valor1"_s).isNull());
    EXPECT_TRUE(dialog.DBEdit1->isReadOnly());
}

class Search : public vorna::test::TempPlant {
protected:
    Search() : TempPlant({.windows = true, .animals = true}) {}
    const QString sql = u"select id, nome, grupo from vorna_pec.animal_teste"_s;
    TF_PesquisaGlobal5 search;
};

TEST_F(Search, ContendoInMaiusculasComparesTheUpperCasedColumnWithABoundPattern) {
    QString statement;
    db::Value pattern;
    dialogs->onModal([&](QWidget* window) {
        search.Word_Search->setText(u"boi"_s);
        EXPECT_EQ(search.ComboBox1->currentText().toUpper(), u"NOME"_s);
        EXPECT_EQ(search.ComboBox2->currentText(), u"Contendo"_s);
        EXPECT_TRUE(search.RadioMaiuscula->isChecked());
        search.B_LocalizaClick();
        statement = search.Query->sqlText();
        pattern = search.Query->paramByName(TF_PesquisaGlobal5::searchParameter()).value();
        // Two rows: the dialog stays, on the first one.
        EXPECT_EQ(search.Query->recordCount(), 2);
        EXPECT_EQ(vorna::modalResultOf(window), Modal::None);
        EXPECT_EQ(search.Query->recNo(), 1);
        search.Query->next();
        search.B_OKClick();
        return Modal::Ok;
    });
    const db::Value chosen = search.Open(sql, 1, 2, 3, pgWordSearch);
    EXPECT_TRUE(statement.contains(u"WHERE Upper(\"NOME\") LIKE :VORNA_PESQUISA"_s, Qt::CaseInsensitive))
        << statement.toStdString();
    EXPECT_EQ(pattern.toString(), u"%BOI%"_s);
    EXPECT_EQ(chosen.toInt(), 3);
}

TEST_F(Search, CaseOptionsAndOperatorsNarrowTheRows) {
    struct Case {
        QRadioButton* TF_PesquisaGlobal5::*radio;
        int op;
        QString text;
        int rows;
    };
    const Case cases[] = {
        {&TF_PesquisaGlobal5::RadioMinuscula, 1, u"BOI"_s, 2}, // Iniciado
        {&TF_PesquisaGlobal5::RadioIdentico, 1, u"boi"_s, 0},
        {&TF_PesquisaGlobal5::RadioIdentico, 2, u"ilha"_s, 1},     // Finalizado
        {&TF_PesquisaGlobal5::RadioIdentico, 4, u"O'Brien"_s, 1},  // =
        {&TF_PesquisaGlobal5::RadioMaiuscula, 9, u"novilha"_s, 4}, // <>
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        int rows = -1;
        dialogs->onModal([&](QWidget*) {
            (search.*c.radio)->setChecked(true);
            search.ComboBox2->setCurrentIndex(c.op - 1);
            search.Word_Search->setText(c.text);
            search.B_LocalizaClick();
            rows = search.Query->recordCount();
            return Modal::Cancel;
        });
        search.Open(sql, 1, 2, 3, pgWordSearch);
        EXPECT_EQ(rows, c.rows);
    }
}

TEST_F(Search, OneRowFoundIsChosenAtOnceAndCancelReturnsNull) {
    dialogs->onModal([&](QWidget* window) {
        window->show(); // the search text takes the focus
        search.Word_Search->setText(u"vaca"_s);
        QTest::keyClick(search.Word_Search, Qt::Key_Return);
        return Modal::Cancel; // the service's answer loses to the row the search chose
    });
    EXPECT_EQ(search.Open(sql, 2, 2, 3, pgWordSearch).toString(), u"Vaca Mansa"_s);

    dialogs->onModal([&](QWidget*) {
        search.B_CancelaClick();
        return Modal::Cancel;
    });
    EXPECT_TRUE(search.Open(sql, 1, 2, 3, pgWordSearch).isNull());
    EXPECT_FALSE(search.Query->active());
}

TEST_F(Search, TitleClickReplacesTheOrderingAndKeepsTheSearch) {
    dialogs->onModal([&](QWidget*) {
        EXPECT_FALSE(search.Panel1->isVisibleTo(&search));
        search.DBGrid1TitleClick(u"NOME"_s);
        search.DBGrid1TitleClick(u"GRUPO"_s);
        EXPECT_EQ(search.Query->sql().filter(u"ORDER BY \""_s).size(), 1);
        EXPECT_EQ(search.Query->sql().last(), u"ORDER BY \"GRUPO\""_s);
        EXPECT_EQ(search.Query->valueAt(0, 2).toInt(), 1);
        search.B_OKClick();
        return Modal::Ok;
    });
    EXPECT_FALSE(search.Open(sql, 1, 1, 3, pgSingle, u" id "_s).isNull());
}

TEST(Filter5, OkAndCancelEndTheDialogWithTheirResult) {
    vorna::test::ensureApplication();
    vorna::test::ScopedScriptedDialogs dialogs;
    TFilter5 dialog;
    dialogs->onModal([&](QWidget*) {
        dialog.SpeedButton2Click();
        return Modal::Cancel;
    });
    EXPECT_TRUE(dialog.execute());
    dialogs->onModal([&](QWidget*) {
        dialog.SpeedButton1Click();
        return Modal::Ok;
    });
    EXPECT_FALSE(dialog.execute());
}
