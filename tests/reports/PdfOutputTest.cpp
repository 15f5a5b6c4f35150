#include "reports/PageRenderer.h"
#include "reports/ReportErrors.h"
#include "reports/TextReport.h"

#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// PDF text is read back with the poppler tools that dev.sh installs.
QString pdfTool(const char* name, const QStringList& args) {
    const QString exe = QStandardPaths::findExecutable(QString::fromLatin1(name));
    if (exe.isEmpty()) return {};
    QProcess p;
    p.start(exe, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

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
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        << "pdftotext (poppler-utils) is needed to read the PDF back";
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
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        << "pdftotext (poppler-utils) is needed to read the PDF back";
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
