#include "frame/WidgetDialogs.h"
#include "framework/Printing.h"
#include "framework/TF_Preview.h"
#include "framework/TF_Single_Form5.h"
#include "framework/TPreviewViewer.h"
#include "reports/PageRenderer.h"
#include "reports/TextReport.h"
#include "services/Dialogs.h"
#include "support/QtTestMain.h"
#include "support/ScriptedDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

using framework::TF_Preview;

namespace {

// The text of a PDF, pages separated by form feeds; a missing poppler fails the test.
QString pdfText(const QString& path) {
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    EXPECT_FALSE(pdftotext.isEmpty()) << "pdftotext is missing (./dev.sh install)";
    if (pdftotext.isEmpty()) return {};
    QProcess p;
    p.start(pdftotext, {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

template <typename T> T* visibleDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<T*>(w); d && d->isVisible()) return d;
    return nullptr;
}

// Runs `step` every few milliseconds until it returns true (in whatever event loop is
// running); gives up after 20 s, closing every dialog so that no test hangs.
void whenReady(std::function<bool()> step) {
    auto* timer = new QTimer;
    auto* started = new QElapsedTimer;
    started->start();
    QObject::connect(timer, &QTimer::timeout, [timer, started, step = std::move(step)] {
        if (started->elapsed() > 20000) {
            ADD_FAILURE() << "the awaited dialog never came";
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible()) d->reject();
        } else if (!step()) {
            return;
        }
        timer->stop();
        timer->deleteLater();
        delete started;
    });
    timer->start(20);
}

// The production dialogs for one test, the previous ones back afterwards.
struct ProductionDialogs {
    ProductionDialogs() : previous(vorna::installDialogs(std::make_unique<vorna::WidgetDialogs>())) {}
    ~ProductionDialogs() { vorna::installDialogs(std::move(previous)); }
    std::unique_ptr<vorna::Dialogs> previous;
};

// Scripted dialogs that also answer the question where to save a file.
class SavingDialogs : public vorna::test::ScriptedDialogs {
public:
    bool saveFileName(const QString&, QString& path, const QString&) override {
        proposed << path;
        if (answers.isEmpty()) return false;
        path = answers.takeFirst();
        return !path.isEmpty();
    }
    QStringList proposed;
    QStringList answers;
};

reports::Document threePages(int* produced) {
    ++*produced;
    reports::Document doc;
    doc.title = QStringLiteral("Relatório de Teste: 1/2");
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
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Página de teste 1")));
    EXPECT_TRUE(text.contains(QStringLiteral("Página de teste 3")));
    EXPECT_EQ(produced, 1);
}

// The production path: the preview's "Imprime" shows Qt's print dialog on the very printer it
// then paints on, so the user's choice (here: to a PDF file, pages 2 to 3, two copies) is
// what comes out.
TEST(ProductionPrinting, ThePrintDialogChoosesWhereAndWhatThePreviewPrints) {
    vorna::test::ensureApplication();
    ProductionDialogs production;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("escolhido.pdf"));
    int produced = 0;
    TF_Preview preview;
    QString dialogTitle;
    QTimer::singleShot(0, &preview, [&] {
        whenReady([&] {
            auto* dialog = visibleDialog<QPrintDialog>();
            if (!dialog) return false;
            dialogTitle = dialog->windowTitle();
            auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
            auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
            auto* range = dialog->findChild<QRadioButton*>(QStringLiteral("printRange"));
            auto* from = dialog->findChild<QSpinBox*>(QStringLiteral("from"));
            auto* to = dialog->findChild<QSpinBox*>(QStringLiteral("to"));
            auto* copies = dialog->findChild<QSpinBox*>(QStringLiteral("copies"));
            auto* collate = dialog->findChild<QCheckBox*>(QStringLiteral("collate"));
            EXPECT_TRUE(printers && file && range && from && to && copies && collate);
            if (!printers || !file || !range || !from || !to || !copies || !collate) {
                dialog->reject();
                return true;
            }
            printers->setCurrentIndex(printers->count() - 1); // "to a file (PDF)" comes last
            file->setText(pdf);
            range->setChecked(true);
            from->setValue(2);
            to->setValue(3);
            copies->setValue(2);
            collate->setChecked(true);
            dialog->accept();
            return true;
        });
        preview.B_Imprime->click();
        preview.B_Sair->click();
    });
    preview.Execute([&] { return threePages(&produced); });

    EXPECT_EQ(dialogTitle, QStringLiteral("Imprimir"));
    ASSERT_TRUE(QFileInfo::exists(pdf)) << "the job did not go where the dialog sent it";
    const QStringList pages = pdfText(pdf).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_EQ(pages.size(), 4);
    const QStringList expected{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("2"),
                               QStringLiteral("3")};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Página de teste ") + expected[i])) << i;
    EXPECT_EQ(produced, 1);
}

// A window's own print dialog sets up the window's printer, which the window then paints on.
TEST(ProductionPrinting, TheConsultWindowsPrintDialogSetsUpItsOwnPrinter) {
    vorna::test::ensureApplication();
    ProductionDialogs production;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("consulta.pdf"));
    framework::TF_Consult_Form5 window;
    QPrinter printer;
    const auto answer = [&](bool ok) {
        whenReady([&, ok] {
            auto* dialog = visibleDialog<QPrintDialog>();
            if (!dialog) return false;
            auto* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
            auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
            if (printers && file) {
                printers->setCurrentIndex(printers->count() - 1);
                file->setText(pdf);
            }
            if (ok)
                dialog->accept();
            else
                dialog->reject();
            return true;
        });
    };
    answer(false);
    EXPECT_FALSE(window.PrintDialog1Execute(printer));
    answer(true);
    ASSERT_TRUE(window.PrintDialog1Execute(printer));
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), pdf);
    reports::Document doc;
    doc.newPage().text(QRectF(20, 20, 120, 10), QStringLiteral("Consulta impressa"), 12);
    reports::paintDocument(doc, printer);
    EXPECT_TRUE(pdfText(pdf).contains(QStringLiteral("Consulta impressa")));
}

TEST(ProductionPrinting, SalvarPdfWritesTheReportWithoutAPrinterDriver) {
    vorna::test::ensureApplication();
    ProductionDialogs production;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("salvo.pdf"));
    int produced = 0;
    TF_Preview preview;
    EXPECT_EQ(preview.B_SalvarPDF->text(), QStringLiteral("Salvar &PDF"));
    QString proposed;
    QTimer::singleShot(0, &preview, [&] {
        whenReady([&] {
            auto* dialog = visibleDialog<QFileDialog>();
            if (!dialog) return false;
            proposed = dialog->selectedFiles().value(0);
            // The user types the whole path in the name field. selectFile() is not used: it
            // changes the dialog's folder, and a folder listing still loading from an earlier
            // dialog may put the proposed name back before the click.
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            EXPECT_NE(name, nullptr);
            if (name) name->setText(pdf);
            // The user's "Save" (Salvar) button.
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            QPushButton* save = buttons ? buttons->button(QDialogButtonBox::Save) : nullptr;
            EXPECT_NE(save, nullptr);
            if (save)
                save->click();
            else
                dialog->reject();
            return true;
        });
        preview.SalvarPDF1->trigger();
        preview.B_Sair->click();
    });
    preview.Execute([&] { return threePages(&produced); });

    // The title (made fit for a file name) and the day.
    EXPECT_EQ(QFileInfo(proposed).fileName(),
              QStringLiteral("Relatório de Teste- 1-2 ") +
                  QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")) + QStringLiteral(".pdf"));
    ASSERT_TRUE(QFileInfo::exists(pdf)) << "status: " << preview.L_Status->text().toStdString();
    EXPECT_EQ(pdfText(pdf).count(QStringLiteral("Página de teste")), 3);
    EXPECT_TRUE(preview.L_Status->text().startsWith(QStringLiteral("PDF gravado em ")));
}

TEST(Printing, PagesFollowTheChoicesOfThePrintDialog) {
    vorna::test::ensureApplication();
    const struct {
        QPrinter::PrintRange range;
        int from, to, copies;
        bool collate;
        std::vector<int> pages;
    } cases[] = {
        {QPrinter::AllPages, 0, 0, 1, false, {0, 1, 2}},
        {QPrinter::PageRange, 2, 3, 1, false, {1, 2}},
        {QPrinter::PageRange, 3, 9, 1, false, {2}},
        {QPrinter::CurrentPage, 0, 0, 1, false, {1}},
        {QPrinter::AllPages, 0, 0, 2, true, {0, 1, 2, 0, 1, 2}},
        {QPrinter::AllPages, 0, 0, 2, false, {0, 0, 1, 1, 2, 2}},
        {QPrinter::PageRange, 2, 3, 3, true, {1, 2, 1, 2, 1, 2}},
    };
    for (const auto& c : cases) {
        QPrinter printer;
        printer.setOutputFormat(QPrinter::PdfFormat); // makes no copies of its own
        printer.setPrintRange(c.range);
        if (c.from > 0) printer.setFromTo(c.from, c.to);
        printer.setCopyCount(c.copies);
        printer.setCollateCopies(c.collate);
        EXPECT_EQ(framework::pagesToPrint(printer, 3, 2), c.pages) << int(c.range) << " " << c.copies;
    }
}

TEST(Printing, DefaultPdfNameIsTheTitleAndTheDay) {
    const QDate day(2024, 3, 5);
    const struct {
        QString title;
        QString file;
    } cases[] = {
        {QStringLiteral("Listagem Recebimento do Gado"),
         QStringLiteral("Listagem Recebimento do Gado 05-03-2024.pdf")},
        {QStringLiteral("Escala: A/B  *1*"), QStringLiteral("Escala- A-B -1- 05-03-2024.pdf")},
        {QString(), QStringLiteral("Relatório 05-03-2024.pdf")},
    };
    for (const auto& c : cases) {
        const QFileInfo file(framework::defaultPdfFile(c.title, day));
        EXPECT_EQ(file.fileName(), c.file);
        EXPECT_TRUE(QFileInfo(file.absolutePath()).isDir());
    }
}

// Tickets of the text printer: shown in their monospaced face, saved as PDF, and printed as
// raw codes on the ticket's port (a file here), never through the print dialog.
TEST(TicketPreview, ImprimeSendsTheRawCodesAndSalvarPdfTheMonospacedPages) {
    vorna::test::ensureApplication();
    auto owned = std::make_unique<SavingDialogs>();
    SavingDialogs& dialogs = *owned;
    auto previous = vorna::installDialogs(std::move(owned));
    QTemporaryDir dir;
    reports::TextReport ticket(
        reports::TextReport::Settings{80, 6, 17, 36, dir.filePath(QStringLiteral("lpt.prn"))});
    ticket.setTitle(QStringLiteral("Ticket de Pesagem 123"));
    ticket.open();
    ticket.print(12, 1, QStringLiteral("  Pesagem"), reports::TextReport::Bold);
    ticket.print(18, 1, QStringLiteral("Peso Bruto"), reports::TextReport::Bold);
    ticket.print(18, 34, QStringLiteral(" 12.340,00"));
    ticket.close();
    const QString pdf = dir.filePath(QStringLiteral("ticket.pdf"));
    dialogs.answers << pdf;

    TF_Preview preview;
    QString face;
    dialogs.onModal([&](QWidget*) {
        preview.B_ImprimeClick();
        preview.B_SalvarPDFClick();
        const reports::Document& doc = preview.ppViewer1->document();
        if (!doc.pages.empty() && !doc.pages[0].items.empty())
            face = std::get<reports::TextItem>(doc.pages[0].items.front()).fontFamily;
        return vorna::Dialogs::ModalResult::Ok;
    });
    preview.Execute(ticket);

    EXPECT_EQ(face, QStringLiteral("DejaVu Sans Mono"));
    EXPECT_EQ(dialogs.printerSetups(), 0);
    EXPECT_TRUE(dialogs.messages().empty());
    QFile port(dir.filePath(QStringLiteral("lpt.prn")));
    ASSERT_TRUE(port.open(QIODevice::ReadOnly));
    EXPECT_EQ(port.readAll(), ticket.toPrinterCodes());
    ASSERT_EQ(dialogs.proposed.size(), 1);
    EXPECT_TRUE(
        QFileInfo(dialogs.proposed[0]).fileName().startsWith(QStringLiteral("Ticket de Pesagem 123 ")));
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("Pesagem")));
    EXPECT_TRUE(text.contains(QStringLiteral("12.340,00")));

    // A port that cannot print: the user reads why, in Portuguese, and the preview stays.
    reports::TextReport offline(reports::TextReport::Settings{80, 6, 10, 36, QStringLiteral("LPT9")});
    offline.open();
    offline.print(1, 1, QStringLiteral("x"));
    dialogs.onModal([&](QWidget*) {
        preview.B_ImprimeClick();
        return vorna::Dialogs::ModalResult::Ok;
    });
    preview.Execute(offline);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].icon, vorna::Dialogs::Icon::Error);
    EXPECT_TRUE(
        dialogs.messages()[0].text.startsWith(QStringLiteral("A impressora LPT9 não está configurada")));
    vorna::installDialogs(std::move(previous));
}
