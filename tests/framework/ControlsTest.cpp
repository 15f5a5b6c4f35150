#include "framework/DBControls.h"
#include "framework/DBGrid.h"
#include "framework/FormSupport.h"
#include "support/TempPlant.h"

#include <QAction>
#include <QHeaderView>
#include <QTest>
#include <QToolBar>

using namespace framework;
using namespace Qt::Literals::StringLiterals;

namespace {

class Controls : public vorna::test::TempPlant {
protected:
    Controls() : TempPlant({.windows = true, .animals = true}) {}
    void SetUp() override {
        TempPlant::SetUp();
        conn().execute(u"update vorna_pec.animal_teste set observacao = 'S' where id in (1, 2)"_s);
        table = std::make_unique<db::DataSet>(&conn());
        table->setSql(
            u"select id, nome, peso, data_entrada, grupo, observacao from vorna_pec.animal_teste order by id"_s);
        table->open();
        form.resize(400, 300);
    }
    std::unique_ptr<db::DataSet> table;
    QWidget form;
};

} // namespace

TEST_F(Controls, NumberEditShowsTheDisplayFormatAndReadsTheDecimalComma) {
    table->fieldByName(u"peso"_s).setDisplayFormat(u"#,##0.00"_s);
    table->setRecNo(3);
    auto* peso = new DBNumberEdit(&form);
    auto* other = new DBEdit(&form);
    peso->setDataSource(table.get(), u"peso"_s);
    form.show();
    EXPECT_EQ(peso->text(), u"610,25"_s);
    peso->setFocus();
    peso->selectAll();
    QTest::keyClicks(peso, u"1234,5"_s);
    EXPECT_EQ(table->state(), db::DataSet::State::Edit);
    QTest::keyClick(peso, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(table->fieldByName(u"peso"_s).asFloat(), 1234.5);
    // Without the focus the display format comes back (the offscreen window is never
    // active, so the focus change is made by hand).
    peso->clearFocus();
    peso->refresh();
    EXPECT_EQ(peso->text(), u"1.234,50"_s);
    (void)other;

    // Text the field cannot take stays for the user, with a Portuguese error.
    peso->setFocus();
    peso->selectAll();
    QTest::keyClicks(peso, u"abc"_s);
    EXPECT_THROW(peso->updateRecord(), db::ConversionError);
    EXPECT_TRUE(peso->dirty());
    table->cancel();
    EXPECT_EQ(peso->text(), u"610,25"_s);
}

TEST_F(Controls, TextEditKeepsTheMaskAndDateEditsReadDates) {
    table->fieldByName(u"nome"_s).setEditMask(u">LLL-000;1;_"_s);
    auto* nome = new DBEdit(&form);
    auto* data = new DBDateEdit(&form);
    auto* dataHora = new DBDateTimeEdit(&form);
    nome->setDataSource(table.get(), u"nome"_s);
    data->setDataSource(table.get(), u"data_entrada"_s);
    dataHora->setDataSource(table.get(), u"data_entrada"_s);
    form.show();
    EXPECT_EQ(data->text(), u"05/01/2024"_s);
    EXPECT_EQ(dataHora->text(), u"05/01/2024 00:00"_s);
    nome->setFocus();
    nome->setCursorPosition(0);
    QTest::keyClicks(nome, u"abc123"_s);
    nome->updateRecord();
    EXPECT_EQ(table->fieldByName(u"nome"_s).asString(), u"ABC-123"_s);

    data->setFocus();
    data->selectAll();
    QTest::keyClicks(data, u"20022024"_s);
    data->updateRecord();
    EXPECT_EQ(table->fieldByName(u"data_entrada"_s).asDateTime().date(), QDate(2024, 2, 20));
    EXPECT_EQ(dataHora->text(), u"20/02/2024 00:00"_s);
    dataHora->setFocus();
    dataHora->selectAll();
    QTest::keyClicks(dataHora, u"210220241530"_s);
    dataHora->updateRecord();
    EXPECT_EQ(table->fieldByName(u"data_entrada"_s).asDateTime(),
              QDateTime(QDate(2024, 2, 21), QTime(15, 30)));
    data->setFocus();
    data->selectAll();
    QTest::keyClick(data, Qt::Key_Delete);
    data->updateRecord();
    EXPECT_TRUE(table->fieldByName(u"data_entrada"_s).isNull());
}

TEST_F(Controls, CheckBoxStoresItsCheckedAndUncheckedValues) {
    auto* box = new DBCheckBox(u"Conferido"_s, &form);
    box->setDataSource(table.get(), u"observacao"_s);
    form.show();
    EXPECT_TRUE(box->isChecked());
    table->setRecNo(3);
    EXPECT_FALSE(box->isChecked());
    box->click();
    EXPECT_EQ(table->fieldByName(u"observacao"_s).asString(), u"S"_s);
    box->click();
    EXPECT_EQ(table->fieldByName(u"observacao"_s).asString(), u"N"_s);
    box->ValueChecked = db::Value(1);
    box->ValueUnchecked = db::Value(0);
    box->setDataSource(table.get(), u"grupo"_s);
    EXPECT_FALSE(box->isChecked()); // grupo 2 of row 3
    table->setRecNo(1);
    EXPECT_TRUE(box->isChecked());
}

TEST_F(Controls, LookupComboStoresTheKeyAndF3OpensTheSearch) {
    db::DataSet groups(&conn());
    groups.setSql(u"select 1 codigo, 'Engorda' descricao from dual union all select 2, 'Cria' from dual"_s);
    groups.open();
    auto* combo = new DBLookupComboBox(&form);
    combo->setListSource(&groups, u"codigo"_s, u"descricao"_s);
    combo->setDataSource(table.get(), u"grupo"_s);
    int lookups = 0;
    auto* nome = new DBEdit(&form);
    nome->setDataSource(table.get(), u"nome"_s);
    nome->OnLookup = [&](QObject* sender) {
        ++lookups;
        EXPECT_EQ(sender, nome);
    };
    form.show();
    EXPECT_EQ(combo->currentText(), u"Engorda"_s);
    table->setRecNo(3);
    EXPECT_EQ(combo->currentText(), u"Cria"_s);
    combo->setCurrentIndex(0);
    emit combo->activated(0);
    EXPECT_EQ(table->fieldByName(u"grupo"_s).asInteger(), 1);
    QTest::keyClick(nome, Qt::Key_F3);
    EXPECT_EQ(lookups, 1);
}

TEST_F(Controls, GridColumnsTitlesRowColoursAndBands) {
    auto* grid = new DBBandedTableView(&form);
    grid->setDataSet(table.get());
    const int animal = grid->addBand(u"Animal"_s);
    const int entrada = grid->addBand(u"Entrada"_s);
    grid->addColumn(u"nome"_s, u"Nome do animal"_s, 150).Band = animal;
    grid->addColumn(u"peso"_s, u"Peso"_s, 80, Qt::AlignRight).Band = animal;
    grid->addColumn(u"data_entrada"_s, u"Data"_s, 90).Band = entrada;
    grid->setRowStyle([](int row, int role) -> QVariant {
        if (role == Qt::BackgroundRole && row == 1) return QColor(Qt::yellow);
        return {};
    });
    form.show();
    const std::vector<DBGrid::Column> columns = grid->columns();
    ASSERT_EQ(columns.size(), 3u);
    EXPECT_EQ(columns[0].Title, u"Nome do animal"_s);
    EXPECT_EQ(grid->columnWidth(grid->sectionOf(u"nome"_s)), 150);
    EXPECT_TRUE(grid->isColumnHidden(grid->sectionOf(u"grupo"_s)));
    const QModelIndex cell = grid->model()->index(1, grid->sectionOf(u"peso"_s));
    EXPECT_EQ(grid->model()->data(cell, Qt::BackgroundRole).value<QColor>(), QColor(Qt::yellow));
    EXPECT_EQ(grid->model()->headerData(grid->sectionOf(u"data_entrada"_s), Qt::Horizontal).toString(),
              u"Data"_s);
    const auto [left0, width0] = grid->bandSpan(animal);
    const auto [left1, width1] = grid->bandSpan(entrada);
    EXPECT_EQ(width0, 230);
    EXPECT_EQ(width1, 90);
    EXPECT_EQ(left1, left0 + width0);

    // The grid follows the current record and moves it.
    table->setRecNo(4);
    EXPECT_EQ(grid->currentIndex().row(), 3);
    grid->setCurrentIndex(grid->model()->index(1, grid->sectionOf(u"nome"_s)));
    EXPECT_EQ(table->recNo(), 2);
}

// A disabled tool-bar button must look it: its caption greys with its picture instead of
// keeping the navy of an active one.
TEST_F(Controls, DisabledToolBarButtonsLookDisabled) {
    ToolBarFrame frame;
    buildFormFrame(&form, frame);
    QAction* on =
        addButton(&form, frame.ToolBar1, nullptr, u"B_Filtro"_s, u"&Filtro"_s, {}, QStyle::SP_DirIcon);
    QAction* off =
        addButton(&form, frame.ToolBar1, nullptr, u"B_Altera"_s, u"&Altera"_s, {}, QStyle::SP_DirIcon);
    off->setEnabled(false);
    form.show();
    QCoreApplication::processEvents();
    // Pixels of the caption's navy (anti-aliased edges included).
    const auto navy = [&](QAction* action) {
        const QImage image = frame.ToolBar1->widgetForAction(action)->grab().toImage();
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.blue() > 80 && c.blue() - c.red() > 50 && c.blue() - c.green() > 50;
            }
        return count;
    };
    EXPECT_GT(navy(on), 15);
    EXPECT_LT(navy(off), 3);
    off->setEnabled(true);
    QCoreApplication::processEvents();
    EXPECT_GT(navy(off), 15);
}
