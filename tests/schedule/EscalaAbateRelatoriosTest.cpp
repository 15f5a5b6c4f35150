// The printed schedules: the kind dialog from the schedule window, the table of layout x
// kind, the data sets' filters and remarks, and every report read back from its PDF.
#include "schedule/EscalaAbateRelatorios.h"

#include "SchedulePlant.h"
#include "frame/Guard.h"
#include "frame/WidgetDialogs.h"
#include "framework/TF_Preview.h"
#include "framework/TPreviewViewer.h"
#include "reports/BandedReport.h"
#include "reports/PageRenderer.h"
#include "schedule/RegisterWindows.h"
#include "schedule/TF_SelTipoEscalaAbate.h"

#include <QAction>
#include <QProcess>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <map>
#include <memory>

using vorna::Dialogs;

namespace schedule::test {

namespace {

// The -layout switch keeps a printed row's columns on one text line, which lineWith depends on,
// and the final "-" sends the text to standard output. Without the tool, the returned sentence
// takes the place of the PDF's text, so the caption checks fail with the reason in their output.
QString pdfText(const QString& pdf) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) return QStringLiteral("<pdftotext (poppler-utils) is needed to read the PDF back>");
    QProcess p;
    p.start(tool, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // The text is decoded as UTF-8 because the captions looked for carry accents. The NFKC form
    // also turns no-break spaces into plain ones.
    p.waitForFinished(30000);
    // Ligatures ("ﬁ") come back as their compatibility letters.
    return QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
}

// The line of the text holding `needle`, empty when none does.
QString lineWith(const QString& text, const QString& needle) {
    // The first match wins, so a needle must not occur higher up on the page. It is compared with
    // the raw line, before simplified() reduces the column padding to single spaces. A needle with
    // spaces in it therefore has to match the raw spacing, while callers search the result as in
    // "10 3 0 0 10".
    for (const QString& line : text.split(u'\n'))
        if (line.contains(needle)) return line.simplified();
    return {};
}

// What one printing from the schedule window produced.
struct Printed {
    // Stays false unless the second modal window really was the preview. Without a preview, doc
    // and text are left empty.
    bool previewShown = false;
    QString report; // the report the dialog chose
    reports::Document doc;
    QString text; // the PDF's text
};

} // namespace

// Prints through the real windows rather than by calling the report code: print() opens the
// schedule window, answers the two modal windows it leads to and reads the saved PDF. Tests set
// the layout and the parameters in the database before that call.
class EscalaAbateRelatoriosTest : public SchedulePlant {
protected:
    void SetUp() override {
        // The base set-up goes first, because the lines after it use the inherited dialogs object
        // and query the database.
        SchedulePlant::SetUp();
        schedule::registerWindows();
        dialogs->setShowWindows(true, QSize(1000, 700));
        // The name belongs to the entity with the lowest id among those owning a rural property.
        // The report tests expect to find it on the row of lot 101.
        pecuarista =
            scalar(QStringLiteral("SELECT e.nome FROM \"vorna_ven.entidade\" e WHERE e.id_entidade = "
                                  "(SELECT MIN(id_entidade) FROM \"vorna_pec.propriedade_rural\")"))
                .toString();
    }

    // The value goes into the statement as it stands, so callers bring their own quotes: "'A'" for
    // a letter, "NULL" for no layout. There is no WHERE clause, so the whole configuration table
    // is changed.
    void setLayout(const QString& sqlValue) {
        exec(QStringLiteral("UPDATE \"vorna.config_vorna\" SET layout_escala_abate = %1").arg(sqlValue));
    }

    // The fixture day: three lots of 10 oxen, 5 cows and 7 bulls on line 1, the first with a
    // note, a receiving note and three carcasses weighed.
    void fixtureDay() {
        // The pairs in heads are species id and head count. Later expectations follow from these
        // three lots: 10 + 5 + 7 = 22 animals, 10 + 7 = 17 males and 5 females. Changing a number
        // here means changing the printed totals too.
        lote1 = addLot({.numero = QStringLiteral("101"), .heads = {{1, 10}}, .chegada = testDay() - 1});
        lote2 = addLot({.numero = QStringLiteral("102"), .heads = {{2, 5}}, .chegada = testDay() - 1});
        lote3 = addLot({.numero = QStringLiteral("103"), .heads = {{4, 7}}, .chegada = testDay() - 1});
        exec(QStringLiteral("UPDATE \"vorna_pec.lote_abate\" SET observacoes = 'Animais agitados no curral' "
                            "WHERE id_lote_abate = %1")
                 .arg(lote1));
        // The receiving note sits on the purchase order, not on the lot, so it is reached through
        // orderOf. The reports are expected to print this text on the row of lot 101.
        exec(QStringLiteral(
                 "UPDATE \"vorna_pec.ordem_compra_gado\" SET observacao_recebimento = 'Chegou cedo' "
                 "WHERE id_ordem_compra_gado = %1")
                 .arg(orderOf(lote1)));
        // This price comes out as "310,00" beside the 10 males in the forecast of layout C.
        exec(QStringLiteral("UPDATE \"vorna_pec.item_ordem_compra_gado\" SET valor_arroba = 310 "
                            "WHERE id_ordem_compra_gado = %1")
                 .arg(orderOf(lote1)));
        // Three weighings, ids 90001 to 90003 with sequence numbers 1 to 3, give lot 101 its
        // slaughtered count. The receipt reports show it as "10 3" on the row, planned then
        // slaughtered, and as "TOTAL BOVINO ABA: 3".
        for (int i = 1; i <= 3; ++i)
            exec(
                QStringLiteral("INSERT INTO \"vorna_pec.carcaca_pesagem\"(id_carcaca_pesagem, id_lote_abate, "
                               "data_abate, sequencial, numero_lado, peso, id_especie_gado) "
                               "VALUES (%1, %2, %3, %4, 1, 250, 1)")
                    .arg(90000 + i)
                    .arg(lote1)
                    .arg(testDay())
                    .arg(i));
    }

    // "&Imprime" on the schedule window, the kind chosen and "&OK"; the preview's pages are
    // saved as PDF and read back.
    Printed print(bool previsao) {
        // The lambdas below fill this object by reference. That works because the modal windows
        // are answered while B_Print->trigger() is still running, before the function returns.
        Printed out;
        auto w = open();
        const QString pdf = m_pdfDir.filePath(QStringLiteral("escala.pdf"));
        // A test may print several times to the same path. Removing the old file keeps an earlier
        // printing from being read back as the result of this one.
        QFile::remove(pdf);
        // The two handlers are queued in the order in which the windows appear, the kind dialog
        // and then the preview. Each checks the type of its window and cancels on a mismatch, so a
        // wrong window fails the test instead of being used through a null pointer.
        dialogs->onModal([&](QWidget* window) {
            auto* kinds = qobject_cast<TF_SelTipoEscalaAbate*>(window);
            EXPECT_NE(kinds, nullptr) << window->objectName().toStdString();
            if (!kinds) return Dialogs::ModalResult::Cancel;
            (previsao ? kinds->RBtn_Previsao : kinds->RBtn_Recebimento)->setChecked(true);
            kinds->SpeedButton2->trigger();
            // The choice is read after SpeedButton2 has run, not before. When the data set cannot
            // be opened it is expected to be empty.
            out.report = kinds->ultimaEscolha.report;
            return Dialogs::ModalResult::Ok;
        });
        dialogs->onModal([&](QWidget* window) {
            auto* preview = qobject_cast<framework::TF_Preview*>(window);
            EXPECT_NE(preview, nullptr) << window->objectName().toStdString();
            if (!preview) return Dialogs::ModalResult::Cancel;
            out.previewShown = true;
            // The document is copied out of the viewer, so tests can examine its pages after the
            // preview window is gone. The PDF is written from that same copy, which ties the text
            // checks and the page checks to one printing.
            out.doc = preview->ppViewer1->document();
            reports::writePdf(out.doc, pdf);
            return Dialogs::ModalResult::Cancel;
        });
        // Both handlers have to be in place by now, because the trigger runs straight into the
        // modal windows.
        w->B_Print->trigger();
        // Without a preview no PDF was written and the old one is gone, so there is nothing to
        // read.
        if (out.previewShown) out.text = pdfText(pdf);
        return out;
    }

    QString pecuarista;
    // The ids are 0 until fixtureDay() has run. Tests that change a single lot call it first.
    int64_t lote1 = 0, lote2 = 0, lote3 = 0;
    // The directory and the PDF in it are deleted together with the fixture object.
    QTemporaryDir m_pdfDir;
};

// This is a plain TEST without the fixture, as the choice depends on three arguments only and
// needs neither a window nor a database.
TEST(EscalaAbateEscolha, TheLayoutAndTheKindChooseDataSetAndReport) {
    using relatorios::escolhe;
    struct Case {
        const char* layout;
        bool previsao;
        bool procedencia;
        // Empty names for both the data set and the report stand for a layout that prints nothing.
        const char* dataSet;
        const char* report;
    };
    // The origin flag changes the report, not the data set: layouts A and F switch their forecast
    // to ppReport2, and A switches its receipt to ppReport1. The forecast of B and the receipts of
    // D and F keep their own report with the flag set. C and E share one forecast. The last rows
    // show that the letter must match exactly, so lower case, a leading space or a second letter
    // selects nothing.
    const Case cases[] = {
        {"A", true, false, "Q_EscalaAbate_Prev", "ppRelEscalaAbate_Prev"},
        {"A", true, true, "Q_EscalaAbate_Prev", "ppReport2"},
        {"A", false, false, "Q_EscalaAbate_Rec", "ppRelatorioEscalaAbate"},
        {"A", false, true, "Q_EscalaAbate_Rec", "ppReport1"},
        {"B", true, true, "Q_EscalaAbate_Prev", "ppRelEscalaAbate_Prev"},
        {"B", false, false, "Q_EscAbate_LB", "ppRelEscAbate_LB"},
        {"C", true, false, "Q_EscalaAbate_PrevC", "ppRelEscalaAbate_PrevC"},
        {"C", false, false, "Q_EscAbate_LC", "ppRelEscAbate_LC"},
        {"D", true, false, "Q_EscalaAbate_Prev_D", "ppRelEscalaAbate_Prev_D"},
        {"D", false, true, "Q_EscalaAbate_D", "ppRelatorioEscalaAbate_D"},
        {"E", true, false, "Q_EscalaAbate_PrevC", "ppRelEscalaAbate_PrevC"},
        {"E", false, false, "Q_EscAbate_LE", "ppRelEscAbate_LE"},
        {"F", true, false, "Q_EscalaAbate_Prev", "ppRelEscalaAbate_Prev"},
        {"F", true, true, "Q_EscalaAbate_Prev", "ppReport2"},
        {"F", false, true, "Q_EscalaAbateLayout_F", "ppRelatorioLayout_F"},
        {"", false, false, "", ""},
        {"a", false, false, "", ""},
        {"G", true, false, "", ""},
        {"AB", false, false, "", ""},
        {" A", false, false, "", ""},
    };
    for (const Case& c : cases) {
        const relatorios::Escolha e = escolhe(QString::fromLatin1(c.layout), c.previsao, c.procedencia);
        EXPECT_EQ(e.dataSet, QString::fromLatin1(c.dataSet)) << c.layout << c.previsao << c.procedencia;
        EXPECT_EQ(e.report, QString::fromLatin1(c.report)) << c.layout << c.previsao << c.procedencia;
        // A name that is chosen must also have SQL behind it, which catches a table entry whose
        // data set was not defined. The empty choices have no SQL to look up.
        if (!e.dataSet.isEmpty()) {
            EXPECT_FALSE(relatorios::dataSetSql(e.dataSet).isEmpty()) << c.dataSet;
        }
    }
}

TEST_F(EscalaAbateRelatoriosTest, TheDialogStartsOnTheReceiptKind) {
    auto w = open();
    // The dialog lives on the stack with the schedule window as its parent. It is declared after w
    // and so destroyed before it; in the reverse order the parent would delete a stack object.
    TF_SelTipoEscalaAbate dlg(w.get());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Relatório de Escala de Abate"));
    EXPECT_EQ(dlg.Label1->text(), QStringLiteral("Selecione o tipo de relatório:"));
    EXPECT_EQ(dlg.RBtn_Previsao->text(), QStringLiteral("Previsão"));
    EXPECT_EQ(dlg.RBtn_Recebimento->text(), QStringLiteral("Recebimento"));
    EXPECT_TRUE(dlg.RBtn_Recebimento->isChecked());
    EXPECT_FALSE(dlg.RBtn_Previsao->isChecked());
}

TEST_F(EscalaAbateRelatoriosTest, AnyOtherLayoutClosesTheDialogAndPrintsNothing) {
    fixtureDay();
    // The values are SQL text, so NULL and the empty string are separate cases here. The others
    // are a lower-case letter, an unknown letter and a value of two letters.
    for (const QString& value : {QStringLiteral("NULL"), QStringLiteral("''"), QStringLiteral("'a'"),
                                 QStringLiteral("'G'"), QStringLiteral("'AB'")}) {
        setLayout(value);
        // Forgets the windows and messages of the previous round, so that the counts below cover
        // this value alone.
        dialogs->clear();
        auto w = open();
        // Starts as None, so the check for Ok fails both when the dialog did not appear and when
        // the button left it open.
        vorna::Dialogs::ModalResult closedWith = vorna::Dialogs::ModalResult::None;
        dialogs->onModal([&](QWidget* window) {
            auto* kinds = qobject_cast<TF_SelTipoEscalaAbate*>(window);
            if (!kinds) return Dialogs::ModalResult::Cancel;
            kinds->SpeedButton2->trigger();
            // Reads the result that the dialog gave itself on the button press. The Ok returned by
            // this handler would prove nothing about that.
            closedWith = vorna::modalResultOf(kinds);
            return Dialogs::ModalResult::Ok;
        });
        w->B_Print->trigger();
        EXPECT_EQ(closedWith, vorna::Dialogs::ModalResult::Ok) << value.toStdString();
        // One modal window means that the kind dialog came up and no preview followed it.
        EXPECT_EQ(dialogs->modals().size(), 1u) << value.toStdString();
        EXPECT_TRUE(dialogs->messages().empty()) << value.toStdString();
    }
}

TEST_F(EscalaAbateRelatoriosTest, AFailingDataSetReachesTheErrorWindowAndShowsNoPreview) {
    // The fixture has to come before the DROP below, since it inserts weighings into that table.
    fixtureDay();
    setLayout(QStringLiteral("'A'"));
    QStringList errors;
    // The handler collects the message texts instead of showing them. The call hands back the
    // previous handler, which is kept so that it can be restored.
    auto previous = vorna::installUnhandledExceptionHandler(
        [&](QObject*, const std::exception& e) { errors << QString::fromUtf8(e.what()); });
    // The carcass table is gone: the receipt schedule cannot be read.
    exec(QStringLiteral("DROP TABLE \"vorna_pec.carcaca_pesagem\""));
    const Printed printed = print(false);
    // Restored ahead of the assertions, because a failing ASSERT leaves the function at once and
    // the collecting handler refers to the local errors list.
    vorna::installUnhandledExceptionHandler(std::move(previous));
    EXPECT_FALSE(printed.previewShown);
    EXPECT_TRUE(printed.report.isEmpty());
    // The window's own carcass count fails too when it opens; the printing's error comes last.
    ASSERT_FALSE(errors.isEmpty());
    EXPECT_TRUE(errors.back().contains(QStringLiteral("carcaca_pesagem"), Qt::CaseInsensitive))
        << errors.join(u'\n').toStdString();
    // Only the kind dialog was opened: the failure came before the preview.
    EXPECT_EQ(dialogs->modals().size(), 1u);
}

// Each layout's two kinds from the schedule window: the report the table names, in the
// preview, saved as PDF; the PDF holds the title, the captions, a known row and the totals.
TEST_F(EscalaAbateRelatoriosTest, EveryLayoutPreviewsAndSavesBothKinds) {
    fixtureDay();
    // Only the first 12 characters are looked for, so a name that a column cuts or wraps after
    // that point still matches.
    const QString p = pecuarista.left(12);
    struct Case {
        const char* layout;
        bool previsao;
        // Written to the parameter imprime_procedencia before printing; 1 asks for the variant
        // with the place of origin.
        int procedencia;
        const char* report;
        QString title;
        QStringList captions;
        // A piece of the row of lot 101 (or its order) and what follows it on that line.
        QStringList row;
        // Looked for in the whole text with its white space collapsed, not on one particular line.
        QStringList totals;
    };
    // The numbers come from fixtureDay(): 22 animals in total, 17 males, 5 females and 3
    // slaughtered. The captions with 31/01/2026 hold only while the test day is that date. Layout
    // F has Spanish captions and splits the same 22 heads into 10 novillos, 5 vacas and 7 toros.
    const std::vector<Case> cases{
        {"A",
         true,
         0,
         "ppRelEscalaAbate_Prev",
         QStringLiteral("Escala de Abate - Previsão"),
         {QStringLiteral("Pecuarista"), QStringLiteral("Obs. Recebimento"), QStringLiteral("Prevista"),
          QStringLiteral("Touro"), QStringLiteral("Ovinos"), QStringLiteral("Quantidade Cabeça / Valor @")},
         {QStringLiteral("101"), p, QStringLiteral("Chegou cedo"), QStringLiteral("10")},
         {QStringLiteral("Total Previsto: 22"), QStringLiteral("Total Boi: 10"),
          QStringLiteral("Total Vaca: 5"), QStringLiteral("Total Touro: 7")}},
        {"A",
         true,
         1,
         "ppReport2",
         QStringLiteral("Escala de Abate - Previsão"),
         {QStringLiteral("Procedência"), QStringLiteral("Propriedade Rural"), QStringLiteral("Rastreado")},
         {QStringLiteral("101"), p, QStringLiteral("Não")},
         {QStringLiteral("Total Previsto: 22")}},
        {"A",
         false,
         0,
         "ppRelatorioEscalaAbate",
         QStringLiteral("Escala de Abate - Recebidas"),
         {QStringLiteral("Prev."), QStringLiteral("Abat."), QStringLiteral("Vitelo"), QStringLiteral("Vaca"),
          QStringLiteral("Data Abate: 31/01/2026"), QStringLiteral("Usuário: ")},
         {QStringLiteral("101"), p, QStringLiteral("Chegou cedo"), QStringLiteral("10 3 0 0 10")},
         {QStringLiteral("TOTAL BOVINO PREV: 22"), QStringLiteral("TOTAL OVINOS PREV: 0"),
          QStringLiteral("TOTAL BOVINO ABA: 3"), QStringLiteral("TOTAL OVINOS ABA: 0")}},
        {"A",
         false,
         1,
         "ppReport1",
         QStringLiteral("Escala de Abate - Recebidas"),
         {QStringLiteral("Procedência"), QStringLiteral("Propriedade Rural"), QStringLiteral("Rastreado")},
         {QStringLiteral("101"), p, QStringLiteral("Não")},
         {QStringLiteral("TOTAL BOVINO PREV: 22")}},
        {"B",
         false,
         0,
         "ppRelEscAbate_LB",
         QStringLiteral("Escala de Abate"),
         {QStringLiteral("Comunicamos ao Serviço de Inspeção Federal"),
          QStringLiteral("que serão abatidos os animais abaixo discriminados:"),
          QStringLiteral("Proprietário do Lote"), QStringLiteral("Búfalos"), QStringLiteral("R: Rastreados"),
          QStringLiteral("R*: Rastreados com desclassificação Pré-Abate"),
          QStringLiteral("R\"B\": Rastreados com Declaração Modelo B"),
          QStringLiteral("Inspetor da Rastreabilidade")},
         {QStringLiteral("101"), QStringLiteral("Chegou cedo"), p, QStringLiteral("10 0 0")},
         {QStringLiteral("Resumo do Abate"), QStringLiteral("Total de Animais: 22"),
          QStringLiteral("Machos: 17")}},
        {"C",
         true,
         0,
         "ppRelEscalaAbate_PrevC",
         QStringLiteral("Escala de Abate - Previsão"),
         {QStringLiteral("Machos"), QStringLiteral("Femeas")},
         {QStringLiteral("101"), p, QStringLiteral("10 310,00 0 0,00")},
         {QStringLiteral("Total Machos: 17"), QStringLiteral("Total Femeas: 5")}},
        {"C",
         false,
         0,
         "ppRelEscAbate_LC",
         QStringLiteral("Escala de Abate"),
         {QStringLiteral("Peso Vivo"), QStringLiteral("GTA"), QStringLiteral("Total Lote"),
          QStringLiteral("Linha: 1 - ")},
         {QStringLiteral("101"), p, QStringLiteral("10 0 0 0 10")},
         {QStringLiteral("Resumo do Abate"), QStringLiteral("Total de Animais: 22"),
          QStringLiteral("Fêmeas: 5")}},
        {"D",
         true,
         0,
         "ppRelEscalaAbate_Prev_D",
         QStringLiteral("Escala de Abate - Previsão"),
         {QStringLiteral("Bubalinos")},
         {QStringLiteral("101"), p, QStringLiteral("10 0 0 10 0")},
         {QStringLiteral("Total Bubalinos: 0"), QStringLiteral("Total Boi: 10")}},
        {"D",
         false,
         0,
         "ppRelatorioEscalaAbate_D",
         QStringLiteral("Escala de Abate - Recebidas"),
         {QStringLiteral("BUBALINOS"), QStringLiteral("Búfala"), QStringLiteral("Data Abate: 31/01/2026")},
         {QStringLiteral("101"), p, QStringLiteral("10 3 0 10 0 0 0 0")},
         {QStringLiteral("TOTAL BOVINO PREV: 22"), QStringLiteral("TOTAL BUBALINOS PREV: 0")}},
        {"E",
         true,
         0,
         "ppRelEscalaAbate_PrevC",
         QStringLiteral("Escala de Abate - Previsão"),
         {QStringLiteral("Machos"), QStringLiteral("Femeas")},
         {QStringLiteral("101"), p},
         {QStringLiteral("Total Machos: 17")}},
        {"E",
         false,
         0,
         "ppRelEscAbate_LE",
         QStringLiteral("Escala de Abate"),
         {QStringLiteral("Chegada"), QStringLiteral("Hora Abate"), QStringLiteral("Peso Vivo")},
         {QStringLiteral("101"), p, QStringLiteral("10 0 0 0 10")},
         {QStringLiteral("Resumo do Abate"), QStringLiteral("Total de Animais: 22")}},
        {"F",
         true,
         0,
         "ppRelEscalaAbate_Prev",
         QStringLiteral("Escala de Abate - Previsão"),
         {QStringLiteral("Pecuarista")},
         {QStringLiteral("101"), p},
         {QStringLiteral("Total Previsto: 22")}},
        {"F",
         false,
         0,
         "ppRelatorioLayout_F",
         QStringLiteral("Escala de Faena - Recibidas"),
         {QStringLiteral("Secuencia"), QStringLiteral("Corral"), QStringLiteral("Ganadero"),
          QStringLiteral("Establecimiento"), QStringLiteral("Departamento"), QStringLiteral("GTA"),
          QStringLiteral("Novillos"), QStringLiteral("Vaquillas"), QStringLiteral("Vacas"),
          QStringLiteral("Toros"), QStringLiteral("Fecha Faena: 31/01/2026"), QStringLiteral("Usuário: ")},
         {QStringLiteral("1 101"), p, QStringLiteral("10 0 0 0 10")},
         {QStringLiteral("TOTAL NOVILLOS PREV: 10"), QStringLiteral("TOTAL VAQUILLAS PREV: 0"),
          QStringLiteral("TOTAL TOROS PREV: 7"), QStringLiteral("TOTAL VACAS PREV: 5")}},
    };
    for (const Case& c : cases) {
        const std::string label =
            std::string(c.layout) + (c.previsao ? " Previsão " : " Recebimento ") + c.report;
        SCOPED_TRACE(label);
        setLayout(QStringLiteral("'%1'").arg(QLatin1String(c.layout)));
        // Both settings are stored before print() opens the window, so the whole run from the
        // dialog to the report sees them.
        setParametro("imprime_procedencia", QString::number(c.procedencia));
        const Printed printed = print(c.previsao);
        // An ASSERT, because without a preview the document and the text are empty and the
        // remaining checks would only repeat that failure.
        ASSERT_TRUE(printed.previewShown);
        EXPECT_EQ(printed.report, QString::fromLatin1(c.report));
        EXPECT_TRUE(printed.doc.landscape);
        ASSERT_FALSE(printed.doc.pages.empty());
        const QString& text = printed.text;
        EXPECT_TRUE(text.contains(c.title)) << text.toStdString();
        for (const QString& caption : c.captions)
            EXPECT_TRUE(text.contains(caption)) << caption.toStdString() << "\n" << text.toStdString();
        // The row is found by its first piece, which has to be distinctive. For layout F that is
        // "1 101", the animal number followed by the lot.
        const QString row = lineWith(text, c.row.front());
        // The search position moves past each piece found, so the pieces must follow one another
        // on the line. With "101", the name and then "10", the last one cannot match inside "101",
        // as it is looked for after the name. A missing piece leaves the position alone, so the
        // later ones are still tested.
        int from = 0;
        for (const QString& piece : c.row) {
            const int at = row.indexOf(piece, from);
            EXPECT_GE(at, 0) << piece.toStdString() << " in: " << row.toStdString();
            if (at >= 0) from = at + int(piece.size());
        }
        // Collapsing line breaks and padding lets a total match even when its label and number are
        // set apart in the PDF text.
        const QString flat = text.simplified();
        for (const QString& total : c.totals)
            EXPECT_TRUE(flat.contains(total)) << total.toStdString() << "\n" << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Página 1 de 1"))) << text.toStdString();
        // No text runs past its box.
        for (const reports::Page& page : printed.doc.pages)
            for (const auto& item : page.items)
                if (const auto* t = std::get_if<reports::TextItem>(&item)) {
                    // The width is measured with the item's own size and weight, since bold text
                    // runs wider. The margin of 1e-6 mm only absorbs floating-point rounding.
                    EXPECT_LE(reports::paperWidthMm(t->text, t->pointSize, t->bold), t->rect.width() + 1e-6)
                        << t->text.toStdString();
                }
    }
}

// ---- the data sets' rules

class EscalaAbateDadosTest : public EscalaAbateRelatoriosTest {
protected:
    // The data set as the dialog opens it for the test day, company 1, all lines.
    std::unique_ptr<db::DataSet> openDataSet(const char* name) {
        // The caller owns the data set and receives it already open. The SQL is set before the
        // parameters, and open() comes last so that the query runs with the values bound.
        auto ds = std::make_unique<db::DataSet>(&conn());
        ds->setSql(relatorios::dataSetSql(QString::fromLatin1(name)));
        ds->setParam(QStringLiteral("DATA_ABATE"), db::Value(testDate()));
        ds->setParam(QStringLiteral("CODIGO_EMPRESA"), db::Value(1.0));
        // Zero stands for no restriction on the production line.
        ds->setParam(QStringLiteral("ID_LINHA_PRODUCAO"), db::Value(0.0));
        ds->open();
        return ds;
    }

    // `field` of every row, keyed by the lot number.
    std::map<QString, QString> byLot(const char* name, const char* field) {
        // The map is keyed by lot number, so a second row for the same lot would replace the first
        // and not be noticed. The order of the rows is lost as well.
        auto ds = openDataSet(name);
        std::map<QString, QString> out;
        for (ds->first(); !ds->eof(); ds->next())
            out[ds->value(QStringLiteral("NUMERO_LOTE")).toString()] =
                ds->value(QString::fromLatin1(field)).toString();
        return out;
    }

    // The names come back in the text order of the map, not in the order the report prints them.
    // Expected lists therefore have to be sorted by lot number.
    QStringList lots(const char* name) {
        QStringList out;
        for (const auto& [lot, value] : byLot(name, "NUMERO_LOTE"))
            out << lot;
        return out;
    }
};

TEST_F(EscalaAbateDadosTest, LayoutFNumbersTheFirstAnimalOfEachLot) {
    fixtureDay();
    // SEQUENCIA_MAXIMA is a running total of heads: 10 after the first lot, 10 + 5 = 15 after the
    // second and 15 + 7 = 22 after the third.
    const auto maxima = byLot("Q_EscalaAbateLayout_F", "SEQUENCIA_MAXIMA");
    EXPECT_EQ(maxima, (std::map<QString, QString>{{QStringLiteral("101"), QStringLiteral("10")},
                                                  {QStringLiteral("102"), QStringLiteral("15")},
                                                  {QStringLiteral("103"), QStringLiteral("22")}}));
    // Printed twice from one dialog: each printing starts again at 1.
    setLayout(QStringLiteral("'F'"));
    for (int round = 0; round < 2; ++round) {
        const Printed printed = print(false);
        ASSERT_TRUE(printed.previewShown);
        // The spaces around the number keep it from matching inside a longer one. The printed
        // number is one more than the previous lot's maximum: 0 + 1 = 1 here, then 10 + 1 = 11 and
        // 15 + 1 = 16.
        EXPECT_TRUE(lineWith(printed.text, QStringLiteral(" 101 ")).startsWith(QStringLiteral("1 101")))
            << printed.text.toStdString();
        EXPECT_TRUE(lineWith(printed.text, QStringLiteral(" 102 ")).startsWith(QStringLiteral("11 102")));
        EXPECT_TRUE(lineWith(printed.text, QStringLiteral(" 103 ")).startsWith(QStringLiteral("16 103")));
    }
}

TEST_F(EscalaAbateDadosTest, ALotWithoutPensPrintsWhileTheDayIsOpen) {
    fixtureDay();
    // Lot 104 is the only one without pens, so it alone shows what closing the day does.
    addLot({.numero = QStringLiteral("104"), .heads = {{1, 8}}, .chegada = testDay() - 1, .currais = false});
    setParametro("fechamento_escala_abate", QStringLiteral("1"));
    for (const char* name : {"Q_EscalaAbate_Rec", "Q_EscAbate_LB", "Q_EscAbate_LC", "Q_EscAbate_LE",
                             "Q_EscalaAbate_D", "Q_EscalaAbateLayout_F"}) {
        SCOPED_TRACE(name);
        // The lots have no closing date yet, so the missing pens do not keep 104 out even though
        // closing is in use.
        EXPECT_EQ(lots(name), (QStringList{QStringLiteral("101"), QStringLiteral("102"),
                                           QStringLiteral("103"), QStringLiteral("104")}));
    }
    // The closing is stored on the lots themselves. The statement selects by date, so 104 is
    // closed along with the others.
    exec(QStringLiteral(
             "UPDATE \"vorna_pec.lote_abate\" SET data_fechamento = %1, usuario_fechamento = 'VORNA' "
             "WHERE data = %1")
             .arg(testDay()));
    for (const char* name : {"Q_EscalaAbate_Rec", "Q_EscAbate_LB", "Q_EscAbate_LC", "Q_EscAbate_LE",
                             "Q_EscalaAbate_D", "Q_EscalaAbateLayout_F"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(lots(name),
                  (QStringList{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103")}));
    }
    // Without closing in use the closed day still prints every lot.
    setParametro("fechamento_escala_abate", QStringLiteral("0"));
    // The closing dates are still in place; only the parameter changed. This shows that the filter
    // on pens needs both the closed day and the parameter at 1.
    EXPECT_EQ(lots("Q_EscalaAbate_Rec").size(), 4);
}

TEST_F(EscalaAbateDadosTest, TheCompanysPrintParametersAreZeroOrOneOrNothingPrints) {
    fixtureDay();
    // Lot 102 gets a different status from the other two, so it is the one to drop out when only
    // whole lots are to be printed.
    exec(QStringLiteral("UPDATE \"vorna_pec.lote_abate\" SET situacao_lote = 'A' WHERE id_lote_abate = %1")
             .arg(lote2));
    struct Case {
        const char* integral;
        const char* fechamento;
        QStringList lots;
    };
    const QStringList all{QStringLiteral("101"), QStringLiteral("102"), QStringLiteral("103")};
    // A value of 1 for the first parameter removes lot 102, and 0 keeps it. NULL, 2 and 3 match
    // neither setting and leave the report empty instead of falling back to a default.
    const Case cases[] = {
        {"0", "0", all},   {"1", "0", {QStringLiteral("101"), QStringLiteral("103")}},
        {"NULL", "0", {}}, {"2", "0", {}},
        {"0", "NULL", {}}, {"0", "3", {}},
    };
    for (const Case& c : cases) {
        // Both parameters are written in each round, so a value from the previous case cannot
        // carry over.
        setParametro("imprime_somente_lote_integral", QString::fromLatin1(c.integral));
        setParametro("fechamento_escala_abate", QString::fromLatin1(c.fechamento));
        for (const char* name : {"Q_EscalaAbate_Rec", "Q_EscAbate_LB", "Q_EscAbate_LC", "Q_EscAbate_LE",
                                 "Q_EscalaAbate_D", "Q_EscalaAbateLayout_F"})
            EXPECT_EQ(lots(name), c.lots)
                << name << " integral " << c.integral << " fechamento " << c.fechamento;
    }
}

TEST_F(EscalaAbateDadosTest, BullsAreTourosInBrazilAndTorosElsewhere) {
    fixtureDay();
    // A second male species named TOROS, in group 1, stands beside the plant's own bulls of
    // species 4. Which of the two counts as bulls is decided by the country.
    exec(QStringLiteral("INSERT INTO \"vorna_pec.especie_gado\"(id_especie_gado, descricao, sexo, ativo, "
                        "id_grupo_especie_gado) VALUES (13, 'TOROS', 'M', 1, 1)"));
    addLot({.numero = QStringLiteral("104"), .heads = {{13, 4}}, .chegada = testDay() - 1});
    for (const char* name : {"Q_EscalaAbate_Rec", "Q_EscalaAbate_D", "Q_EscalaAbateLayout_F"}) {
        SCOPED_TRACE(name);
        // Under the initial country, the 7 heads of species 4 in lot 103 are the bulls, and the 4
        // TOROS of lot 104 are counted with the oxen.
        EXPECT_EQ(byLot(name, "QUANTIDADE_TOURO"),
                  (std::map<QString, QString>{{QStringLiteral("101"), QStringLiteral("0")},
                                              {QStringLiteral("102"), QStringLiteral("0")},
                                              {QStringLiteral("103"), QStringLiteral("7")},
                                              {QStringLiteral("104"), QStringLiteral("0")}}));
        EXPECT_EQ(byLot(name, "QUANTIDADE_BOI")[QStringLiteral("104")], QStringLiteral("4"));
    }
    // With another country code the roles swap: the 4 heads of lot 104 become the bulls and the 7
    // of lot 103 move to the oxen.
    exec(QStringLiteral("UPDATE \"vorna.config_vorna\" SET codigo_pais_empresa = 595"));
    for (const char* name : {"Q_EscalaAbate_Rec", "Q_EscalaAbate_D", "Q_EscalaAbateLayout_F"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(byLot(name, "QUANTIDADE_TOURO"),
                  (std::map<QString, QString>{{QStringLiteral("101"), QStringLiteral("0")},
                                              {QStringLiteral("102"), QStringLiteral("0")},
                                              {QStringLiteral("103"), QStringLiteral("0")},
                                              {QStringLiteral("104"), QStringLiteral("4")}}));
        // Checking the ox column as well proves that the heads moved there and did not vanish from
        // the report. A lot missing from the map would give an empty text and fail the comparison.
        EXPECT_EQ(byLot(name, "QUANTIDADE_BOI")[QStringLiteral("103")], QStringLiteral("7"));
    }
}

TEST_F(EscalaAbateDadosTest, ForecastsLeaveOutALotWithPensButNoSpecies) {
    fixtureDay();
    // Lot 102's pens and order name no species the plant knows (one removed since: the file's
    // own key checks are set aside to write what such a plant holds).
    const int64_t order = orderOf(lote2);
    // Removes the species from the order's side. The update further down deals with the pens, so
    // neither source can supply one for lot 102.
    exec(QStringLiteral("DELETE FROM \"vorna_pec.item_ordem_compra_gado\" WHERE id_ordem_compra_gado = %1")
             .arg(order));
    // SQLite ignores this setting inside an open transaction, so it has to run outside one.
    exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    exec(QStringLiteral(
             "UPDATE \"vorna_pec.item_recebimento_gado\" SET id_especie_gado = 999 WHERE "
             "id_recebimento_gado IN (SELECT id_recebimento_gado FROM \"vorna_pec.recebimento_gado\" "
             "WHERE id_ordem_compra_gado = %1)")
             .arg(order));
    // Switching the checks on again does not test rows already stored, so species 999 stays in
    // place while later statements are checked as usual.
    exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    for (const char* name : {"Q_EscalaAbate_PrevC", "Q_EscalaAbate_Prev_D"})
        EXPECT_EQ(lots(name), (QStringList{QStringLiteral("101"), QStringLiteral("103")})) << name;
    EXPECT_EQ(lots("Q_EscalaAbate_Prev"), (QStringList{QStringLiteral("101"), QStringLiteral("103")}));
    // A lot whose pens are not in it yet keeps its place in the forecast.
    addLot({.numero = QStringLiteral("104"), .heads = {{1, 8}}, .chegada = testDay() - 1, .currais = false});
    // Lot 104 has no pens, but its order still names species 1. That is the difference from lot
    // 102, whose pens exist and lead to no known species.
    EXPECT_EQ(lots("Q_EscalaAbate_PrevC"),
              (QStringList{QStringLiteral("101"), QStringLiteral("103"), QStringLiteral("104")}));
}

TEST_F(EscalaAbateDadosTest, TheTrackingRemarkOfTheInspectionNotices) {
    // Per lot: tracked or not, individual documents on the receipt's GTA (declassified ones),
    // and the order's receiving note.
    struct Case {
        const char* numero;
        bool rastreado;
        // The number of individual documents to create; the first desclassificados of them are
        // marked as declassified. A null nota leaves the order without a receiving note.
        int dias;
        int desclassificados;
        const char* nota;
        const char* remark;
    };
    // The lots have 10 heads each. A tracked lot with no documents gives R"B", with 4 of the 10 it
    // gives R*, and with 10 it gives R. One declassified document among the ten turns R into R*. A
    // note follows after " - ", or stands alone for an untracked lot, whose documents add nothing.
    const Case cases[] = {
        {"201", true, 0, 0, nullptr, "R\"B\""},
        {"202", true, 4, 0, nullptr, "R*"},
        {"203", true, 10, 0, nullptr, "R"},
        {"204", true, 10, 1, nullptr, "R*"},
        {"205", true, 10, 0, "Chegou cedo", "R - Chegou cedo"},
        {"206", false, 0, 0, "Chegou cedo", "Chegou cedo"},
        {"207", false, 10, 0, nullptr, ""},
    };
    // Both counters run on across the cases, because the numbers serve as ids and must not repeat.
    // They are raised before use, so the first ones are 501 and 9001.
    int gta = 500, dia = 9000;
    for (const Case& c : cases) {
        const int64_t lot =
            addLot({.numero = QString::fromLatin1(c.numero), .heads = {{1, 10}}, .chegada = testDay() - 1});
        const int64_t order = orderOf(lot);
        exec(QStringLiteral("UPDATE \"vorna_pec.lote_abate\" SET rastreado = %1 WHERE id_lote_abate = %2")
                 .arg(c.rastreado ? 1 : 0)
                 .arg(lot));
        if (c.nota)
            exec(QStringLiteral("UPDATE \"vorna_pec.ordem_compra_gado\" SET observacao_recebimento = '%1' "
                                "WHERE id_ordem_compra_gado = %2")
                     .arg(QLatin1String(c.nota))
                     .arg(order));
        ++gta;
        // The transit document is tied to the receipt, not to the order, so the INSERT takes the
        // receipt's id from the row belonging to this order.
        exec(QStringLiteral("INSERT INTO \"vorna_pec.gta\"(id_gta, id_recebimento_gado, numero_gta, uf) "
                            "SELECT %1, id_recebimento_gado, '%1', 'MS' FROM \"vorna_pec.recebimento_gado\" "
                            "WHERE id_ordem_compra_gado = %2")
                 .arg(gta)
                 .arg(order));
        for (int i = 0; i < c.dias; ++i)
            exec(QStringLiteral("INSERT INTO \"vorna_pec.dia\"(id_dia, id_gta, numero_dia, desclassificado) "
                                "VALUES (%1, %2, '%1', %3)")
                     .arg(++dia)
                     .arg(gta)
                     .arg(i < c.desclassificados ? 1 : 0));
    }
    for (const char* name : {"Q_EscAbate_LB", "Q_EscAbate_LC", "Q_EscAbate_LE"}) {
        const auto remarks = byLot(name, "OBS_RASTREADO");
        // at() throws when a lot is missing, so an absent row cannot pass for the empty remark
        // expected of lot 207. QString treats null and empty as equal, so either one satisfies
        // that case.
        for (const Case& c : cases)
            EXPECT_EQ(remarks.at(QString::fromLatin1(c.numero)), QString::fromUtf8(c.remark))
                << name << " lot " << c.numero;
    }
}

TEST_F(EscalaAbateDadosTest, TheNoticesLoadTheLogoOnceAndPrintWithoutOneWhenItFails) {
    // Forty lots are enough to carry the report onto a second page, which the check for one logo
    // per page needs.
    for (int i = 0; i < 40; ++i)
        addLot({.numero = QString::number(300 + i), .heads = {{1, 10}}, .chegada = testDay() - 1});
    // One open data set serves the three printings below, so each has to start from its first row
    // again, wherever the previous one left the cursor.
    auto data = openDataSet("Q_EscAbate_LC");
    QImage logo(60, 30, QImage::Format_RGB32);
    logo.fill(Qt::darkGreen);
    int asked = 0;
    relatorios::Contexto ctx;
    // The callback gives away a fresh copy and counts its calls. The counter is what separates
    // loading the logo once from drawing it on many pages.
    ctx.logo = [&] {
        ++asked;
        return std::make_unique<QImage>(logo);
    };
    for (int round = 0; round < 2; ++round) {
        const reports::Document doc = relatorios::imprime(QStringLiteral("ppRelEscAbate_LC"), *data, ctx);
        ASSERT_GE(doc.pages.size(), 2u);
        for (const reports::Page& page : doc.pages) {
            int images = 0;
            for (const auto& item : page.items)
                if (const auto* img = std::get_if<reports::ImageItem>(&item))
                    images += img->image.isNull() ? 0 : 1;
            // Only images with content are counted, so an empty image item would not pass for the
            // logo.
            EXPECT_EQ(images, 1);
        }
    }
    // Two printings of at least two pages each drew the logo four times or more from a single
    // load. Both rounds used the same ctx.
    EXPECT_EQ(asked, 1);

    relatorios::Contexto failing;
    // The return type is spelled out because the body only throws; it would otherwise be deduced
    // as void and not fit the callback.
    failing.logo = [&]() -> std::unique_ptr<QImage> {
        ++asked;
        throw db::Error(QStringLiteral("ORA-01403: nenhum dado encontrado"));
    };
    // The error has to stay inside imprime: the test goes on to use the document, and an exception
    // let through would end it here.
    const reports::Document doc = relatorios::imprime(QStringLiteral("ppRelEscAbate_LB"), *data, failing);
    EXPECT_EQ(asked, 2);
    ASSERT_FALSE(doc.pages.empty());
    // The report may keep an image item in the logo's place, as long as it is empty.
    for (const auto& item : doc.pages.front().items)
        if (const auto* img = std::get_if<reports::ImageItem>(&item)) {
            EXPECT_TRUE(img->image.isNull());
        }
}

// The functions the forecast and the notices call per order.
TEST_F(EscalaAbateDadosTest, TheOrdersLotsPensAndTransitDocumentsAsOneTextEach) {
    // Two species in one lot make sure that the functions name the lot once and not once per
    // species.
    const int64_t a =
        addLot({.numero = QStringLiteral("501"), .heads = {{1, 10}, {2, 4}}, .chegada = testDay() - 1});
    const int64_t order = orderOf(a);
    // A second lot of the same order, later in the day.
    const int64_t b = conn().nextValue(QStringLiteral("vorna_pec.sq_lote_abate"));
    exec(QStringLiteral(
             "INSERT INTO \"vorna_pec.lote_abate\"(id_lote_abate, id_ordem_compra_gado, data, sequencia, "
             "numero_lote, situacao_lote, rastreado, emergencia) VALUES (%1, %2, %3, 7, '502', 'C', 0, 0)")
             .arg(b)
             .arg(order)
             .arg(testDay()));
    // One document hangs on the order and the next on its receipt. The GTA function is expected to
    // bring both together in one text.
    exec(QStringLiteral("INSERT INTO \"vorna_pec.gta\"(id_gta, id_ordem_compra_gado, numero_gta) VALUES "
                        "(801, %1, '104477')")
             .arg(order));
    exec(QStringLiteral("INSERT INTO \"vorna_pec.gta\"(id_gta, id_recebimento_gado, numero_gta) SELECT 802, "
                        "id_recebimento_gado, '104514' FROM \"vorna_pec.recebimento_gado\" WHERE "
                        "id_ordem_compra_gado = %1")
             .arg(order));
    // The function name is pasted into the SQL, as a name cannot be bound, while the argument is a
    // parameter. That lets the same helper pass a null.
    const auto call = [&](const char* fn, const db::Value& arg) {
        db::DataSet q(&conn());
        q.setSql(QStringLiteral("SELECT %1(:O) V FROM DUAL").arg(QLatin1String(fn)));
        q.setParam(QStringLiteral("O"), arg);
        q.open();
        return q.value(QStringLiteral("V"));
    };
    // The expected text is built from the stored pens in the order of their ids. Reading the first
    // lot alone is enough, because the second was inserted without pens.
    const QString pens =
        scalar(QStringLiteral("SELECT group_concat(numero_curral, '/') FROM (SELECT numero_curral "
                              "FROM \"vorna_pec.lote_abate_curral\" WHERE id_lote_abate = %1 "
                              "ORDER BY id_lote_abate_curral)")
                   .arg(a))
            .toString();
    struct Case {
        const char* fn;
        QString expected;
    };
    // LOTES joins the sequence numbers of the day, 1 and 7, while CONCATENA_LOTES joins the lot
    // numbers 501 and 502. Lots and pens are separated by a slash, transit documents by a comma
    // and a space.
    const Case cases[] = {
        {"VORNA_PEC.PKG_LOTE_ABATE.LOTES", QStringLiteral("1/7")},
        {"VORNA_PEC.PKG_LOTE_ABATE.CONCATENA_LOTES", QStringLiteral("501/502")},
        {"VORNA_PEC.PKG_LOTE_ABATE.CURRAIS_ORDEM_COMPRA", pens},
        {"VORNA_PEC.PKG_GTA.CONCATENA_GTA_ORDEM_COMPRA", QStringLiteral("104477, 104514")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call(c.fn, db::Value(order)).toString(), c.expected) << c.fn;
        // An order that does not exist and a null argument both have to give NULL, not an error.
        EXPECT_TRUE(call(c.fn, db::Value(order + 1000)).isNull()) << c.fn;
        EXPECT_TRUE(call(c.fn, db::Value()).isNull()) << c.fn;
    }
}

} // namespace schedule::test
