#include "framework/DBGrid.h"
#include "framework/SqlClauses.h"
#include "framework/TF_EntryGrid5.h"
#include "framework/TF_FiltroGlobal2.h"
#include "framework/TF_Preview.h"
#include "framework/TPreviewViewer.h"
#include "support/TempPlant.h"

#include <QAction>
#include <QTest>
#include <QVBoxLayout>

using namespace framework;
using Modal = vorna::Dialogs::ModalResult;
using namespace Qt::Literals::StringLiterals;

namespace {

// A list window as the working windows build one: the animals in a plain grid.
class AnimalList : public TF_EntryGrid5 {
public:
    explicit AnimalList(const QStringList& sql = vorna::test::animalsSql()) {
        setWindowTitle(QStringLiteral("Animais"));
        MainTable->setSql(sql);
        grid = new DBGrid(this);
        grid->setDataSet(MainTable);
        mainLayout()->addWidget(grid);
        orderOnTitleClick(grid);
        Grid = grid;
    }
    DBGrid* grid;
};

QStringList ids(db::DataSet& ds) {
    QStringList list;
    for (int row = 0; row < ds.recordCount(); ++row)
        list << ds.valueAt(row, 0).toString();
    return list;
}

} // namespace

class EntryGrid : public vorna::test::TempPlant {
protected:
    EntryGrid() : TempPlant({.windows = true, .animals = true}) {}
};

TEST_F(EntryGrid, RightsAndRowsGovernTheButtonsAndTheirMenuEntries) {
    struct Case {
        bool noInsert, noDelete, rows;
        bool novo, altera, exclui, print;
    };
    const Case cases[] = {
        {true, false, false, false, false, false, false}, // no insert right, even on an empty list
        {false, false, false, true, false, false, false}, {false, false, true, true, true, true, true},
        {false, true, true, true, true, false, true}, // no delete right: delete stays off
        {true, true, true, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.noInsert << c.noDelete << c.rows);
        server::setWindowRights(conn(), c.noInsert, false, c.noDelete);
        AnimalList w(c.rows ? vorna::test::animalsSql()
                            : vorna::test::animalsSql() + QStringList{QStringLiteral(" where 1 = 0")});
        w.FormShow();
        EXPECT_EQ(w.NO_Insert, c.noInsert);
        EXPECT_EQ(w.B_Novo->isEnabled(), c.novo);
        EXPECT_EQ(w.Novo1->isEnabled(), c.novo);
        EXPECT_EQ(w.B_Altera->isEnabled(), c.altera);
        EXPECT_EQ(w.Altera1->isEnabled(), c.altera);
        EXPECT_EQ(w.B_Exclui->isEnabled(), c.exclui);
        EXPECT_EQ(w.Exclui1->isEnabled(), c.exclui);
        EXPECT_EQ(w.B_Print->isEnabled(), c.print);
        EXPECT_EQ(w.Imprime1->isEnabled(), c.print);
    }
}

TEST_F(EntryGrid, PostingARowIntoAnEmptyListEnablesTheRowButtons) {
    AnimalList w(vorna::test::animalsSql() + QStringList{QStringLiteral(" where 1 = 0")});
    w.FormShow();
    ASSERT_FALSE(w.B_Altera->isEnabled());
    w.MainTable->append();
    w.MainTable->fieldByName(QStringLiteral("Código")).setValue(9);
    w.MainTable->fieldByName(QStringLiteral("Nome")).setValue(QStringLiteral("Bezerro"));
    w.MainTable->post();
    EXPECT_TRUE(w.B_Altera->isEnabled());
    EXPECT_TRUE(w.B_Exclui->isEnabled());
    EXPECT_TRUE(w.Imprime1->isEnabled());
    w.MainTable->remove();
    EXPECT_FALSE(w.Exclui1->isEnabled());
}

TEST_F(EntryGrid, TitleClicksKeepOneOrderByAndToggleTheViewsDirection) {
    AnimalList w;
    w.FormShow();
    const auto clickTitle = [](DBGrid* grid, const QString& field) {
        for (const DBGrid::Column& c : grid->columns())
            if (c.FieldName == field) grid->OnTitleClick(c);
    };
    clickTitle(w.grid, QStringLiteral("Peso"));
    clickTitle(w.grid, QStringLiteral("Peso"));
    const QStringList sql = w.MainTable->sql();
    EXPECT_EQ(sql.filter(QStringLiteral("ORDER BY \"")).size(), 1);
    EXPECT_EQ(sql.count(kOrderByMarker), 1);
    EXPECT_EQ(sql.count(kWhereMarker), 1);
    EXPECT_EQ(sql.last(), QStringLiteral("ORDER BY \"Peso\""));
    EXPECT_EQ(ids(*w.MainTable), (QStringList{u"4"_s, u"2"_s, u"5"_s, u"1"_s, u"3"_s}));

    auto* view = new DBTableView(&w);
    view->setDataSet(w.MainTable);
    w.orderOnTitleClick(view);
    clickTitle(view, QStringLiteral("Nome"));
    EXPECT_EQ(w.MainTable->sql().last(), QStringLiteral("ORDER BY \"Nome\" ASC"));
    EXPECT_EQ(view->sortOf(QStringLiteral("Nome")), DBGrid::Sort::Ascending);
    clickTitle(view, QStringLiteral("Nome"));
    EXPECT_EQ(w.MainTable->sql().last(), QStringLiteral("ORDER BY \"Nome\" DESC"));
    EXPECT_EQ(w.MainTable->valueAt(0, 1).toString(), QStringLiteral("Vaca Mansa"));
    EXPECT_EQ(w.MainTable->sql().filter(QStringLiteral("ORDER BY \"")).size(), 1);
}

TEST_F(EntryGrid, EnterOnTheLastColumnOfAPlainGridGoesToTheFirst) {
    AnimalList w;
    w.resize(700, 300);
    w.show();
    w.grid->setFocus();
    w.grid->setFocusedColumn(3);
    QTest::keyClick(w.grid, Qt::Key_Return);
    EXPECT_EQ(w.grid->focusedColumn(), 4);
    QTest::keyClick(w.grid, Qt::Key_Return);
    EXPECT_EQ(w.grid->focusedColumn(), 0);
    w.close();
}

TEST_F(EntryGrid, FilterCriteriaAreRememberedAndAnEmptyTableRemovesTheFilter) {
    AnimalList w;
    w.FormShow();
    dialogs->onModal([](QWidget* window) {
        auto* f = qobject_cast<TF_FiltroGlobal2*>(window);
        EXPECT_EQ(f->Q_Criterio->recordCount(), 0);
        f->Q_Criterio->append();
        f->Q_Criterio->fieldByName(u"campo"_s).setValue(u"Entrada"_s);
        f->Q_Criterio->fieldByName(u"operador"_s).setValue(u"ENTRE"_s);
        f->Q_Criterio->fieldByName(u"valor1"_s).setValue(u"01/01/2024"_s);
        f->Q_Criterio->fieldByName(u"valor2"_s).setValue(u"31/01/2024"_s);
        f->B_OKClick();
        return Modal::Ok;
    });
    w.B_FiltroClick();
    EXPECT_EQ(ids(*w.MainTable), (QStringList{u"1"_s, u"2"_s, u"5"_s}));
    EXPECT_EQ(w.Q_Criterio_Filtro2->recordCount(), 1);
    EXPECT_EQ(w.F_FiltroGlobal2, nullptr);

    // The next filter starts from the remembered row; emptying it removes the filter.
    dialogs->onModal([](QWidget* window) {
        auto* f = qobject_cast<TF_FiltroGlobal2*>(window);
        EXPECT_EQ(f->Q_Criterio->recordCount(), 1);
        EXPECT_EQ(f->Q_Criterio->fieldByName(u"operador"_s).asString(), u"ENTRE"_s);
        f->Q_Criterio->remove();
        f->B_OKClick();
        return Modal::Ok;
    });
    w.B_FiltroClick();
    EXPECT_EQ(w.MainTable->recordCount(), 5);
    EXPECT_EQ(w.Q_Criterio_Filtro2->recordCount(), 0);
    EXPECT_FALSE(w.MainTable->sqlText().contains(u"VORNA_FILTRO"_s));

    // A cancelled dialog changes neither the list nor the remembered criteria.
    dialogs->onModal([](QWidget* window) {
        auto* f = qobject_cast<TF_FiltroGlobal2*>(window);
        f->Q_Criterio->append();
        f->Q_Criterio->post();
        f->B_CancelaClick();
        return Modal::Cancel;
    });
    w.B_FiltroClick();
    EXPECT_EQ(w.MainTable->recordCount(), 5);
    EXPECT_EQ(w.Q_Criterio_Filtro2->recordCount(), 0);
}

TEST_F(EntryGrid, PrintShowsThePreviewOfTheListingTitledAfterTheWindow) {
    AnimalList w;
    w.FormShow();
    QStringList pageTexts;
    dialogs->onModal([&](QWidget* window) {
        // The pages are produced when the preview shows.
        window->show();
        auto* preview = qobject_cast<TF_Preview*>(window);
        if (preview && preview->ppViewer1->pageCount() > 0)
            pageTexts = preview->ppViewer1->document().pages[0].texts();
        window->close();
        return Modal::Ok;
    });
    w.B_PrintClick();
    ASSERT_EQ(dialogs->modals().size(), 1u);
    EXPECT_TRUE(pageTexts.contains(u"Listagem Animais"_s)) << pageTexts.join(u'|').toStdString();
    EXPECT_TRUE(pageTexts.contains(u"Boi Gordo"_s));
    EXPECT_TRUE(pageTexts.contains(u"Página:"_s));
}
