#include "framework/TF_Preview.h"
#include "framework/TPreviewViewer.h"
#include "services/Dialogs.h"
#include "support/QtTestMain.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using framework::TF_Preview;

namespace {

reports::Document threePages(int* produced) {
    ++*produced;
    reports::Document doc;
    for (int i = 1; i <= 3; ++i)
        doc.newPage().text(QRectF(20, 20, 120, 10), QStringLiteral("Página de teste %1").arg(i), 12);
    return doc;
}

class Preview : public ::testing::Test {
protected:
    static void SetUpTestSuite() { vorna::test::ensureApplication(); }
    void SetUp() override { dialogs->setShowWindows(true, QSize(500, 400)); }

    void key(TF_Preview* p, int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QTest::keyClick(p->NumEdit1, Qt::Key(k), m);
    }
    // The preview's script while it is shown.
    void onModal(const std::function<void()>& script) {
        dialogs->onModal([script](QWidget*) {
            script();
            return vorna::Dialogs::ModalResult::Ok;
        });
    }

    vorna::test::ScopedScriptedDialogs dialogs;
};

} // namespace

TEST_F(Preview, PagesAreProducedOncePerShowAndTheWindowStartsAsDescribed) {
    int produced = 0;
    TF_Preview preview;
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("Visualização"));
    EXPECT_EQ(preview.L_Status->text(), QStringLiteral("..."));
    onModal([&] {
        EXPECT_TRUE(preview.Executed);
        EXPECT_EQ(preview.AdrockComboBox1->currentText(), QStringLiteral("Largura da Página"));
        // The list shows its first entry without applying it.
        EXPECT_EQ(preview.ppViewer1->zoomMode(), framework::TPreviewViewer::ZoomMode::Percent);
        preview.NumEdit1->clearFocus();
        preview.NumEdit1->setFocus();
        EXPECT_EQ(preview.NumEdit1->text(), QStringLiteral("1"));
        EXPECT_EQ(preview.L_Status->text(), QStringLiteral("Página 1 de 3"));
    });
    preview.Execute([&] { return threePages(&produced); });
    EXPECT_EQ(produced, 1);
    preview.Execute([&] { return threePages(&produced); });
    EXPECT_EQ(produced, 2);
}

TEST_F(Preview, KeysMoveThroughPagesAndScrollBars) {
    int produced = 0;
    TF_Preview preview;
    onModal([&] {
        auto* viewer = preview.ppViewer1;
        viewer->setZoomPercent(100);
        QApplication::processEvents();
        QScrollBar* v = viewer->verticalScrollBar();
        ASSERT_GT(v->maximum(), 0) << "the page must be taller than the window";

        // Typing a page and Enter goes there; page buttons mirror into the editor.
        preview.NumEdit1->setText(QStringLiteral("3"));
        key(&preview, Qt::Key_Return);
        EXPECT_EQ(viewer->pageNo(), 3);

        // Page Up on the first line of page 3 shows page 2 scrolled to its end.
        v->setValue(v->minimum());
        key(&preview, Qt::Key_PageUp);
        EXPECT_EQ(viewer->pageNo(), 2);
        EXPECT_EQ(preview.NumEdit1->text(), QStringLiteral("2"));
        EXPECT_EQ(v->value(), v->maximum());

        // Page Up in the middle of a page only scrolls, ten steps.
        const int before = v->value();
        key(&preview, Qt::Key_PageUp);
        EXPECT_EQ(viewer->pageNo(), 2);
        EXPECT_EQ(v->value(), std::max(v->minimum(), before - 10 * v->singleStep()));

        // End alone only scrolls the current page; Ctrl+End shows the last page.
        key(&preview, Qt::Key_Home, Qt::ControlModifier);
        EXPECT_EQ(viewer->pageNo(), 1);
        EXPECT_EQ(v->value(), v->minimum());
        key(&preview, Qt::Key_End);
        EXPECT_EQ(viewer->pageNo(), 1);
        EXPECT_EQ(v->value(), v->maximum());
        key(&preview, Qt::Key_End, Qt::ControlModifier);
        EXPECT_EQ(viewer->pageNo(), 3);

        // Page Down at the bottom of a page goes to the next one's top; at the last page it stays.
        key(&preview, Qt::Key_Home, Qt::ControlModifier);
        key(&preview, Qt::Key_End);
        key(&preview, Qt::Key_PageDown);
        EXPECT_EQ(viewer->pageNo(), 2);
        EXPECT_EQ(v->value(), v->minimum());

        // A page number past the end goes to the last page and the editor says so.
        preview.NumEdit1->setText(QStringLiteral("99"));
        key(&preview, Qt::Key_Return);
        EXPECT_EQ(viewer->pageNo(), 3);
        EXPECT_EQ(preview.NumEdit1->text(), QStringLiteral("3"));

        // Zoom entries: percentages set that zoom and give the focus back to the page editor.
        preview.AdrockComboBox1->setFocus();
        preview.AdrockComboBox1->setCurrentIndex(5);
        emit preview.AdrockComboBox1->activated(5);
        EXPECT_EQ(viewer->zoomPercent(), 50);
        EXPECT_TRUE(preview.NumEdit1->hasFocus());
        emit preview.AdrockComboBox1->activated(1);
        EXPECT_EQ(viewer->zoomMode(), framework::TPreviewViewer::ZoomMode::WholePage);
    });
    preview.Execute([&] { return threePages(&produced); });
}

TEST_F(Preview, PrintingGoesToThePrinterOnlyWhenTheSetUpIsConfirmed) {
    QTemporaryDir dir;
    int produced = 0;
    TF_Preview preview;
    const QString pdf = dir.filePath(QStringLiteral("impresso.pdf"));
    dialogs->answerPrinterSetupToPdf(QString()); // the first set-up is cancelled
    dialogs->answerPrinterSetupToPdf(pdf);
    onModal([&] {
        preview.B_ImprimeClick();
        EXPECT_FALSE(QFileInfo::exists(pdf));
        preview.Imprime1->trigger();
    });
    preview.Execute([&] { return threePages(&produced); });
    EXPECT_EQ(dialogs->printerSetups(), 2);
    ASSERT_TRUE(QFileInfo::exists(pdf));
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    ASSERT_FALSE(pdftotext.isEmpty()) << "pdftotext (poppler-utils) is needed to read the PDF back";
    QProcess p;
    p.start(pdftotext, {pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QStringLiteral("Página de teste 1")));
    EXPECT_TRUE(text.contains(QStringLiteral("Página de teste 3")));
    EXPECT_EQ(produced, 1);
}
