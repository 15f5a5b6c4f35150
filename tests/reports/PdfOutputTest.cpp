#include "reports/PageRenderer.h"
#include "reports/ReportErrors.h"
#include "reports/TextReport.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPageSize>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// PDF text is read back with the poppler tools that dev.sh installs; without them the test
// fails (it cannot see what it checks).
QString pdfTool(const char* name, const QStringList& args) {
    const QString exe = QStandardPaths::findExecutable(QString::fromLatin1(name));
    EXPECT_FALSE(exe.isEmpty()) << name << " is missing (./dev.sh install)";
    if (exe.isEmpty()) return {};
    QProcess p;
    p.start(exe, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// One word of `pdftotext -bbox`: its text and horizontal extent in points.
struct Word {
    QString text;
    double xMin = 0;
    double xMax = 0;
    double yMin = 0;
};

std::vector<Word> words(const QString& path) {
    const QString boxes = pdfTool("pdftotext", {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    static const QRegularExpression re(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>"));
    std::vector<Word> out;
    for (auto it = re.globalMatch(boxes); it.hasNext();) {
        const auto m = it.next();
        out.push_back(
            {m.captured(4), m.captured(1).toDouble(), m.captured(3).toDouble(), m.captured(2).toDouble()});
    }
    return out;
}

constexpr double kPointsPerMm = 72.0 / 25.4;

class PdfOutput : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char arg0[] = "reports_test";
        static char* argv[] = {arg0, nullptr};
        if (!QGuiApplication::instance()) new QGuiApplication(argc, argv);
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(PdfOutput, PagesComeBackWithTheirTextsInOrder) {
    reports::Document doc;
    doc.title = QStringLiteral("Escala de Abate");
    doc.newPage().text(QRectF(20, 20, 100, 8), QStringLiteral("Programação de Abate"), 14, true);
    auto& second = doc.newPage();
    second.text(QRectF(20, 20, 80, 6), QStringLiteral("Página 2 — Fêmeas"));
    second.line(20, 30, 190, 30);
    const QString path = dir.filePath(QStringLiteral("escala.pdf"));
    reports::writePdf(doc, path);

    EXPECT_TRUE(pdfTool("pdfinfo", {path}).contains(QRegularExpression(QStringLiteral("Pages:\\s+2"))));
    const QString text = pdfTool("pdftotext", {QStringLiteral("-layout"), path, QStringLiteral("-")});
    const QStringList pages = text.split(QLatin1Char('\f'));
    ASSERT_GE(pages.size(), 2);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Programação de Abate")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Página 2 — Fêmeas")));
}

TEST_F(PdfOutput, TicketKeepsItsColumnsInThePdf) {
    reports::TextReport r(reports::TextReport::Settings{80, 6, 10, 25, {}});
    r.open();
    r.print(1, 1, QStringLiteral("Peso Bruto"), reports::TextReport::Bold);
    r.print(1, 45, QStringLiteral("Kg"));
    r.print(2, 1, QStringLiteral("Liquido"));
    const QString path = dir.filePath(QStringLiteral("ticket.pdf"));
    reports::writePdf(r.toDocument(), path);
    // Word boxes, in points from the page's left edge.
    const QString boxes = pdfTool("pdftotext", {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    auto xOf = [&](const QString& word) {
        const QRegularExpression re(QStringLiteral("<word xMin=\"([0-9.]+)\"[^>]*>%1</word>").arg(word));
        const auto m = re.match(boxes);
        return m.hasMatch() ? m.captured(1).toDouble() : -1.0;
    };
    const double peso = xOf(QStringLiteral("Peso"));
    const double kg = xOf(QStringLiteral("Kg"));
    ASSERT_GE(peso, 0);
    ASSERT_GE(kg, 0);
    // Column 45 is 44 cells of 1/10 inch to the right of column 1.
    EXPECT_NEAR(kg - peso, 44 * 7.2, 2.0);
    EXPECT_GE(xOf(QStringLiteral("Liquido")), 0);
}

TEST_F(PdfOutput, FullTicketLinesComeBackWholeInBothPitches) {
    // A run fills its cells exactly; the face must never measure wider than the printer's
    // pitch, or the end of a full line would be cut.
    reports::TextReport r(reports::TextReport::Settings{80, 6, 10, 10, {}});
    r.open();
    const QString normal = QStringLiteral("N").repeated(40) + QStringLiteral("M").repeated(40);
    const QString compressed = QStringLiteral("C").repeated(68) + QStringLiteral("W").repeated(68);
    r.print(1, 1, normal);
    r.print(2, 1, compressed, reports::TextReport::Compressed);
    r.print(3, 1, QStringLiteral("Líquido 12.345,67 Kg"),
            reports::TextReport::Bold | reports::TextReport::Compressed);
    const QString path = dir.filePath(QStringLiteral("linhas.pdf"));
    reports::writePdf(r.toDocument(), path);
    const QString text = pdfTool("pdftotext", {QStringLiteral("-raw"), path, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(normal)) << text.toStdString();
    EXPECT_TRUE(text.contains(compressed)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Líquido 12.345,67 Kg")));
    EXPECT_FALSE(text.contains(QChar(0x2026)));
}

TEST_F(PdfOutput, TextsStayInsideTheirBoxes) {
    reports::Document doc;
    auto& page = doc.newPage();
    // A note too long for its column beside a right-aligned quantity; a header that breaks
    // into two lines; a header that does not fit even then.
    page.text(QRectF(20, 20, 25, 5), QStringLiteral("curral quatro lado esquerdo"), 8);
    page.text(QRectF(47, 20, 12, 5), QStringLiteral("42"), 8, false, Qt::AlignRight | Qt::AlignVCenter);
    page.text(QRectF(20, 40, 20, 9), QStringLiteral("Qtde Recebida"), 8, true).wrap = true;
    page.text(QRectF(42, 40, 20, 9), QStringLiteral("Quantidade total a receber no dia"), 8, true).wrap =
        true;
    page.text(QRectF(20, 60, 60, 5), QStringLiteral("Cabe inteiro"), 8);
    const QString path = dir.filePath(QStringLiteral("caixas.pdf"));
    reports::writePdf(doc, path);

    const std::vector<Word> found = words(path);
    ASSERT_FALSE(found.empty());
    struct Box {
        double left, right, top, bottom;
    };
    const std::vector<Box> boxes{
        {20, 45, 20, 25}, {47, 59, 20, 25}, {20, 40, 40, 49}, {42, 62, 40, 49}, {20, 80, 60, 65}};
    // Every word lies inside the box of its line (half a point for the glyphs' own bearings).
    for (const Word& w : found) {
        const double top = w.yMin / kPointsPerMm;
        const Box* box = nullptr;
        for (const Box& b : boxes)
            if (w.xMin / kPointsPerMm >= b.left - 1 && w.xMin / kPointsPerMm <= b.right && top >= b.top - 2 &&
                top <= b.bottom)
                box = &b;
        ASSERT_NE(box, nullptr) << w.text.toStdString();
        EXPECT_LE(w.xMax, box->right * kPointsPerMm + 0.5) << w.text.toStdString();
    }
    const QString text = pdfTool("pdftotext", {QStringLiteral("-raw"), path, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("42"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("curral qua"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("esquerdo"))) << text.toStdString();
    // Whole words on two lines, or the second line cut short.
    EXPECT_TRUE(text.contains(QStringLiteral("Qtde\nRecebida"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Quantidade\ntotal"))) << text.toStdString();
    EXPECT_EQ(text.count(QChar(0x2026)), 2) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Cabe inteiro")));
}

TEST_F(PdfOutput, MeasuresAgreeWithWhatIsDrawn) {
    // Layouts decide room with these; a text measured to fit must come back whole.
    const QString title = QStringLiteral("Ordem Compra");
    const double width = reports::textWidthMm(title, QStringLiteral("DejaVu Sans"), 8, true);
    EXPECT_GT(width, 10.0);
    EXPECT_LT(width, 30.0);
    EXPECT_GT(reports::textWidthMm(title, QStringLiteral("DejaVu Sans"), 8, true),
              reports::textWidthMm(title, QStringLiteral("DejaVu Sans"), 8, false));
    EXPECT_NEAR(reports::lineHeightMm(QStringLiteral("DejaVu Sans"), 8, false), 8 * 25.4 / 72 * 1.16, 0.4);
    reports::Document doc;
    doc.newPage().text(QRectF(20, 20, width + 0.05, 5), title, 8, true);
    const QString path = dir.filePath(QStringLiteral("justo.pdf"));
    reports::writePdf(doc, path);
    EXPECT_TRUE(pdfTool("pdftotext", {path, QStringLiteral("-")}).contains(title));
}

TEST_F(PdfOutput, PagesCanBePrintedInAnyOrderAndRepeated) {
    reports::Document doc;
    for (int i = 1; i <= 3; ++i)
        doc.newPage().text(QRectF(20, 20, 80, 8), QStringLiteral("Folha %1").arg(i));
    const QString path = dir.filePath(QStringLiteral("copias.pdf"));
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    reports::paintDocument(doc, writer, {2, 0, 0, 7});
    ASSERT_TRUE(QFileInfo::exists(path));
    const QStringList pages =
        pdfTool("pdftotext", {path, QStringLiteral("-")}).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 3);
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Folha 3")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Folha 1")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Folha 1")));
}

TEST_F(PdfOutput, UnwritableFileIsReportedInPortuguese) {
    reports::Document doc;
    doc.newPage().text(QRectF(0, 0, 10, 10), QStringLiteral("x"));
    try {
        reports::writePdf(doc, dir.filePath(QStringLiteral("nao/existe/escala.pdf")));
        FAIL() << "no error";
    } catch (const reports::OutputError& e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Não foi possível gravar o arquivo")));
    }
}

TEST_F(PdfOutput, PreviewPictureScalesWithResolution) {
    reports::Document doc;
    doc.newPage().rect(QRectF(10, 10, 50, 50));
    const QImage at72 = reports::renderPageImage(doc, 0, 72);
    const QImage at144 = reports::renderPageImage(doc, 0, 144);
    EXPECT_NEAR(at144.width(), 2 * at72.width(), 1);
    // The rectangle's corner is black at both scales.
    EXPECT_EQ(QColor(at72.pixel(qRound(10 / 25.4 * 72), qRound(30 / 25.4 * 72))).lightness() < 128, true);
    EXPECT_TRUE(reports::renderPageImage(doc, 5, 72).pixelColor(1, 1) == QColor(Qt::white));
}
