#include "framework/DBGrid.h"
#include "framework/TF_Listagem5.h"
#include "reports/PageRenderer.h"
#include "support/TempPlant.h"

#include <QProcess>

using namespace framework;
using namespace Qt::Literals::StringLiterals;

namespace {

QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class Listing : public vorna::test::TempPlant {
protected:
    Listing() : TempPlant({.windows = true, .animals = true}) {}
    void SetUp() override {
        TempPlant::SetUp();
        for (int id = 100; id < 160; ++id)
            addAnimal(id, u"Lote", 100 + id, QDate(2024, 3, 1), 3);
        table = std::make_unique<db::DataSet>(&conn());
        table->setSql(
            u"select id \"Código\", nome \"Nome\", peso \"Peso\", data_entrada \"Entrada\" from vorna_pec.animal_teste order by id"_s);
        table->open();
    }
    std::unique_ptr<db::DataSet> table;
    QTemporaryDir dir;
};

} // namespace

TEST_F(Listing, ColumnsTooWideForLandscapeAreLeftOutAndTheFooterMoves) {
    DBGrid grid;
    grid.setDataSet(table.get());
    grid.addColumn(u"Código"_s, u"Código"_s, 300);
    grid.addColumn(u"Nome"_s, u"Nome"_s, 500);
    grid.addColumn(u"Peso"_s, u"Peso"_s, 400); // 820 + 400 > landscape width: left out
    grid.addColumn(u"Entrada"_s, u"Entrada"_s, 200);
    TF_Listagem5 report;
    const double footer = report.QRLabel6.left;
    report.CriaRelatorio(&grid);
    report.QRLabel1 = u"Listagem Animais"_s;
    EXPECT_TRUE(report.landscape());
    EXPECT_DOUBLE_EQ(report.QRLabel6.left, footer + 328);
    ASSERT_EQ(report.ColumnHeaderBand1.size(), 3u);
    EXPECT_EQ(report.ColumnHeaderBand1[2].text, u"Entrada"_s);
    EXPECT_DOUBLE_EQ(report.ColumnHeaderBand1[0].left, 1);
    EXPECT_DOUBLE_EQ(report.ColumnHeaderBand1[1].left, 311);
    EXPECT_DOUBLE_EQ(report.DetailBand1[2].left, 821);
    // Plain grid: numbers right, texts and dates left.
    EXPECT_EQ(report.DetailBand1[0].alignment, Qt::AlignRight);
    EXPECT_EQ(report.DetailBand1[1].alignment, Qt::AlignLeft);
    EXPECT_EQ(report.DetailBand1[2].alignment, Qt::AlignLeft);

    const QString pdf = dir.filePath(u"listagem.pdf"_s);
    reports::writePdf(report.document(), pdf);
    const QString info = run(u"pdfinfo"_s, {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(u"Pages:\\s+2"_s))) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression(u"Page size:\\s+84[12](\\.\\d+)? x 595"_s)))
        << info.toStdString();
    const QString text = run(u"pdftotext"_s, {u"-layout"_s, pdf, u"-"_s});
    EXPECT_TRUE(text.contains(u"Listagem Animais"_s));
    EXPECT_TRUE(text.contains(u"Boi Gordo"_s));
    EXPECT_TRUE(text.contains(u"05/01/2024"_s));
    EXPECT_FALSE(text.contains(u"Peso"_s));
    EXPECT_FALSE(text.contains(u"512,5"_s));
    EXPECT_TRUE(text.contains(u"Página: 2"_s) || text.contains(QRegularExpression(u"Página:\\s+2"_s)))
        << text.toStdString();
}

TEST_F(Listing, TableViewsRightAlignTextsAndBandedViewsSkipHiddenColumns) {
    DBTableView view;
    view.setDataSet(table.get());
    TF_Listagem5 fromView;
    fromView.CriaRelatorio(&view);
    EXPECT_FALSE(fromView.landscape());
    ASSERT_EQ(fromView.DetailBand1.size(), 4u);
    for (const auto& p : fromView.DetailBand1)
        EXPECT_EQ(p.alignment, Qt::AlignRight) << p.fieldName.toStdString();

    DBBandedTableView banded;
    banded.setDataSet(table.get());
    banded.addColumn(u"Nome"_s);
    banded.addColumn(u"Peso"_s).Visible = false;
    TF_Listagem5 fromBanded;
    fromBanded.CriaRelatorio(&banded);
    ASSERT_EQ(fromBanded.ColumnHeaderBand1.size(), 1u);
    EXPECT_EQ(fromBanded.ColumnHeaderBand1[0].text, u"Nome"_s);

    DBGrid plain;
    plain.setDataSet(table.get());
    plain.addColumn(u"Nome"_s);
    plain.addColumn(u"Peso"_s).Visible = false;
    TF_Listagem5 fromPlain;
    fromPlain.CriaRelatorio(&plain);
    EXPECT_EQ(fromPlain.ColumnHeaderBand1.size(), 2u);
}

TEST_F(Listing, TheLogoIsAskedForOnce) {
    TF_Listagem5 report;
    report.BeforePrint();
    EXPECT_EQ(report.QRImage1Tag, 1);
    report.QRImage1 = QImage(4, 4, QImage::Format_RGB32);
    report.BeforePrint();
    EXPECT_FALSE(report.QRImage1.isNull());
}
