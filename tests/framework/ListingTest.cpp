#include "framework/DBGrid.h"
#include "framework/TF_Listagem5.h"
#include "reports/PageRenderer.h"
#include "support/TempPlant.h"

#include <QProcess>
#include <map>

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

// Every cell of the printed listing stays in its column: whole, or cut with "…", never over
// its neighbour; a title that needs two lines gets them.
TEST_F(Listing, CellsAreWholeOrElidedAndNeverOverlap) {
    conn().execute(
        u"update vorna_pec.animal_teste set observacao = 'curral 4 lado esquerdo, perto da balança' "
        "where id = 3"_s);
    conn().execute(u"update vorna_pec.animal_teste set observacao = 'curral 9' where id = 1"_s);
    db::DataSet data(&conn());
    data.setSql(
        u"select id \"Código\", observacao \"Observação\", peso \"Peso\", grupo \"Quantidade Recebida\" "
        "from vorna_pec.animal_teste where id < 6 order by id"_s);
    data.open();
    DBGrid grid;
    grid.setDataSet(&data);
    grid.addColumn(u"Código"_s, u"Código"_s, 50);
    grid.addColumn(u"Observação"_s, u"Observação"_s, 70);
    grid.addColumn(u"Peso"_s, u"Peso"_s, 40);
    grid.addColumn(u"Quantidade Recebida"_s, u"Qtde Recebida"_s, 60);
    TF_Listagem5 report;
    report.CriaRelatorio(&grid);
    report.QRLabel1 = u"Listagem Animais"_s;
    const double headerHeight = report.columnHeaderHeight();
    EXPECT_GT(headerHeight, 18) << "a title that needs two lines makes the header taller";
    const QString pdf = dir.filePath(u"colunas.pdf"_s);
    reports::writePdf(report.document(), pdf);

    // Word boxes in points; the bands and columns of the listing in points too.
    const QString boxes = run(u"pdftotext"_s, {u"-bbox"_s, pdf, u"-"_s});
    ASSERT_FALSE(boxes.isEmpty()) << "pdftotext is missing (./dev.sh install)";
    const double pt = TF_Listagem5::kMmPerUnit * 72 / 25.4; // points per report unit
    const double margin = 10 * 72 / 25.4;
    const double headerTop = margin + 50 * pt, detailTop = headerTop + headerHeight * pt;
    std::map<std::pair<int, size_t>, QString> cells; // (band row, column) -> its words; row -1: titles
    static const QRegularExpression word(
        u"<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>"_s);
    for (auto it = word.globalMatch(boxes); it.hasNext();) {
        const auto m = it.next();
        const double xMin = m.captured(1).toDouble(), xMax = m.captured(3).toDouble();
        const double yMiddle = (m.captured(2).toDouble() + m.captured(4).toDouble()) / 2;
        if (yMiddle < headerTop || yMiddle > detailTop + data.recordCount() * 16 * pt) continue;
        const int row = yMiddle < detailTop ? -1 : int((yMiddle - detailTop) / (16 * pt));
        bool placed = false;
        for (size_t c = 0; c < report.DetailBand1.size() && !placed; ++c) {
            const auto& column = report.DetailBand1[c];
            const double left = margin + column.left * pt, right = left + column.width * pt;
            if (xMin < left - 0.5 || xMin > right) continue;
            placed = true;
            EXPECT_LE(xMax, right + 0.5) << m.captured(5).toStdString() << " runs past its column";
            QString& cell = cells[{row, c}];
            cell += (cell.isEmpty() ? u""_s : u" "_s) + m.captured(5);
        }
        EXPECT_TRUE(placed) << m.captured(5).toStdString() << " lies between the columns";
    }
    // Each value whole, or its start followed by "…".
    for (int row = 0; row < data.recordCount(); ++row)
        for (size_t c = 0; c < report.DetailBand1.size(); ++c) {
            const QString value =
                data.displayTextAt(row, data.fieldByName(report.DetailBand1[c].fieldName).index());
            const QString printed = cells[std::pair{row, c}];
            const bool elided = printed.endsWith(QChar(0x2026)) && value.startsWith(printed.chopped(1));
            EXPECT_TRUE(printed == value || elided) << row << "/" << c << ": \"" << printed.toStdString()
                                                    << "\" for \"" << value.toStdString() << "\"";
        }
    const auto cell = [&](int row, size_t column) { return cells[{row, column}]; };
    EXPECT_EQ(cell(0, 1), u"curral 9"_s);
    EXPECT_TRUE(cell(2, 1).startsWith(u"curral 4"_s) && cell(2, 1).endsWith(QChar(0x2026)))
        << cell(2, 1).toStdString();
    EXPECT_EQ(cell(2, 2), u"610,25"_s);
    // "Qtde Recebida" whole, on two lines inside its column.
    EXPECT_EQ(cell(-1, 3), u"Qtde Recebida"_s);
    EXPECT_EQ(cell(-1, 0), u"Código"_s);
}
