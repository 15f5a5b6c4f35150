// The weighing ticket of the receiving detail: the page as the text printer gets it (byte for
// byte against the expected tickets), LPT1 mapped by the station's port table to a device or a
// print queue, the preview and the PDF.
#include "DetalhePlant.h"
#include "framework/TF_Preview.h"
#include "framework/TPreviewViewer.h"
#include "reports/TextPrinter.h"
#include "reports/TextReport.h"
#include "weighing/PortNames.h"

#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

namespace receiving::test {

namespace {

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString expectedTicket(const char* name) {
    return QStringLiteral(VORNA_TICKET_DATA "/%1").arg(QLatin1String(name));
}

} // namespace

class TicketTest : public DetalhePlant {
protected:
    void SetUp() override {
        DetalhePlant::SetUp();
        ASSERT_TRUE(m_work.isValid());
        weighing::setWorkFolder(m_work.path());
        // A truck of order 2 with everything the ticket prints, on fixed dates.
        exec(QStringLiteral(
            "INSERT INTO \"vorna_pec.pesagem_gado\"(id_pesagem_gado, id_ordem_compra_gado, data, "
            "placa_caminhao, "
            "uf_placa, peso_bruto, data_peso_bruto, tara, data_tara, peso_liquido, balanceiro, observacao) "
            "VALUES "
            "(800, 2, 46371, 'ABC1D23', 'SP', 48250, 46371.2743055556, 17960.5, 46371.2986111111, 30289.5, "
            "'BALANCEIRO1', 'Carga de boi gordo da Fazenda Boa Esperança; dois animais com lesão no dorso, "
            "separados no "
            "curral 7 para inspeção do SIF antes do abate. Motorista avisado.')"));
    }
    void TearDown() override {
        weighing::setWorkFolder(QString());
        reports::TextPrinter::setQueueProgram(QString());
        DetalhePlant::TearDown();
    }

    // The detail on order 2 with the truck of the fixture as the current weighing.
    TF_RecebimentoGadoDetalhe& onTruck() {
        TF_RecebimentoGadoDetalhe& d = open(2);
        EXPECT_TRUE(d.Q_Pesagem->locate(QStringLiteral("ID_PESAGEM_GADO"), db::Value(800)));
        EXPECT_TRUE(d.b_ImprimeTicket->isEnabled());
        return d;
    }
    void mapLpt1(const QString& target) {
        QSettings ini(QDir(m_work.path()).filePath(QString::fromLatin1(weighing::kPortNamesFile)),
                      QSettings::IniFormat);
        ini.setValue(QStringLiteral("Portas/LPT1"), target);
    }
    void billing(const char* method) {
        exec(QStringLiteral("UPDATE \"vorna.config_vorna\" SET calculo_faturamento = %1")
                 .arg(QLatin1String(method)));
    }

    QTemporaryDir m_work;
};

TEST_F(TicketTest, TicketPageHasItsHeaderAndValuesAtTheirPlaces) {
    TF_RecebimentoGadoDetalhe& d = onTruck();
    const std::unique_ptr<reports::TextReport> t = d.ticket();
    EXPECT_EQ(t->pageCount(), 1);
    const QStringList lines = t->toPlainText().split(u'\n');
    ASSERT_GE(lines.size(), 31);
    const auto at = [&lines](int line, int column, int length) {
        return lines[line - 1].mid(column - 1, length);
    };
    EXPECT_EQ(at(12, 1, 9), QStringLiteral("  Pesagem"));
    EXPECT_EQ(at(12, 11, 3), QStringLiteral("800"));
    EXPECT_EQ(at(12, 25, 4), QStringLiteral("Data"));
    EXPECT_EQ(at(12, 31, 10), QStringLiteral("15/12/2026"));
    EXPECT_EQ(at(14, 11, 7), QStringLiteral("ABC1D23"));
    EXPECT_EQ(lines[14], QString(54, u'_'));
    EXPECT_EQ(at(18, 13, 19), QStringLiteral("15/12/2026 06:35:00"));
    EXPECT_EQ(at(18, 34, 10), QStringLiteral(" 48.250,00"));
    EXPECT_EQ(at(18, 45, 2), QStringLiteral("Kg"));
    EXPECT_EQ(at(20, 34, 10), QStringLiteral(" 17.960,50"));
    EXPECT_EQ(at(22, 34, 10), QStringLiteral(" 30.289,50"));
    EXPECT_TRUE(lines[18].isEmpty());
    // The observation in pieces of 52, nothing past column 52.
    EXPECT_EQ(lines[25], QStringLiteral("Carga de boi gordo da Fazenda Boa Esperança; dois an"));
    EXPECT_EQ(lines[26], QStringLiteral("imais com lesão no dorso, separados no curral 7 para"));
    EXPECT_EQ(lines[27], QStringLiteral(" inspeção do SIF antes do abate. Motorista avisado."));
    EXPECT_EQ(at(31, 12, 11), QStringLiteral("BALANCEIRO1"));
}

TEST_F(TicketTest, RawCodesGoToTheDeviceLpt1StandsForByteForByte) {
    const QString device = QDir(m_work.path()).filePath(QStringLiteral("lp0"));
    mapLpt1(device);
    for (const auto& [method, expected] :
         {std::pair{"NULL", "ticket-pesagem.prn"}, std::pair{"'METODO_C'", "ticket-pesagem-metodo-c.prn"}}) {
        SCOPED_TRACE(expected);
        QFile::remove(device);
        billing(method);
        TF_RecebimentoGadoDetalhe& d = onTruck();
        // The set-up cancelled: nothing goes out.
        dialogs->answerPrinterSetup(false);
        d.b_ImprimeTicket->trigger();
        EXPECT_FALSE(QFile::exists(device));
        dialogs->answerPrinterSetup(true);
        d.b_ImprimeTicket->trigger();
        EXPECT_EQ(dialogs->printerSetups(), 2);
        EXPECT_TRUE(dialogs->messages().empty()) << messageTexts().join(u'|').toStdString();
        const QByteArray bytes = readFile(device);
        const QByteArray wanted = readFile(expectedTicket(expected));
        ASSERT_FALSE(wanted.isEmpty()) << expected;
        EXPECT_EQ(bytes, wanted);
        // A file holds one job: a second ticket replaces the first (a device takes them in turn).
        dialogs->answerPrinterSetup(true);
        d.b_ImprimeTicket->trigger();
        EXPECT_EQ(readFile(device), wanted);
        dialogs->clear();
    }
}

TEST_F(TicketTest, RawCodesGoToAPrintQueueWithTheRawOption) {
    // A stand-in for the system's "lp": keeps its arguments and what it read.
    const QString dir = m_work.path();
    const QString script = QDir(dir).filePath(QStringLiteral("lp"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\ncat > \"$(dirname \"$0\")/job\"\n"
            "if [ \"$FALHA_LP\" = 1 ]; then echo 'impressora desligada' >&2; exit 1; fi\n");
    }
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    reports::TextPrinter::setQueueProgram(script);
    mapLpt1(QStringLiteral("Balanca Recepcao"));
    TF_RecebimentoGadoDetalhe& d = onTruck();
    dialogs->answerPrinterSetup(true);
    d.b_ImprimeTicket->trigger();
    EXPECT_TRUE(dialogs->messages().empty()) << messageTexts().join(u'|').toStdString();
    EXPECT_EQ(readFile(QDir(dir).filePath(QStringLiteral("job"))),
              readFile(expectedTicket("ticket-pesagem.prn")));
    const QStringList args =
        QString::fromUtf8(readFile(QDir(dir).filePath(QStringLiteral("args")))).split(u'\n');
    EXPECT_TRUE(args.contains(QStringLiteral("raw")));
    EXPECT_EQ(args.indexOf(QStringLiteral("Balanca Recepcao")), args.indexOf(QStringLiteral("-d")) + 1);
    EXPECT_TRUE(args.contains(QStringLiteral("Ticket de pesagem 800")));

    // A queue that refuses: the user is told why.
    qputenv("FALHA_LP", "1");
    dialogs->answerPrinterSetup(true);
    d.b_ImprimeTicket->trigger();
    qunsetenv("FALHA_LP");
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_EQ(
        dialogs->messages()[0].text,
        QStringLiteral("A impressora (fila Balanca Recepcao) recusou a impressão: impressora desligada"));

    // No queue program at all.
    reports::TextPrinter::setQueueProgram(QDir(dir).filePath(QStringLiteral("nao-existe")));
    dialogs->clear();
    dialogs->answerPrinterSetup(true);
    d.b_ImprimeTicket->trigger();
    ASSERT_EQ(dialogs->messages().size(), 1u);
    EXPECT_TRUE(dialogs->messages()[0].text.contains(QStringLiteral("PORTAS.INI")));
}

TEST_F(TicketTest, PortNamesOfTheStation) {
    const QString table = QDir(m_work.path()).filePath(QStringLiteral("PORTAS.INI"));
    {
        QSettings ini(table, QSettings::IniFormat);
        ini.setValue(QStringLiteral("Portas/LPT1"), QStringLiteral("/dev/usb/lp0"));
        ini.setValue(QStringLiteral("Portas/lpt2"), QStringLiteral("Expedicao"));
    }
    using K = reports::TextPrinter::Target::Kind;
    struct Case {
        const char* port;
        K kind;
        const char* target;
    };
    for (const Case& c : {Case{"LPT1", K::Path, "/dev/usb/lp0"}, Case{"LPT2", K::Queue, "Expedicao"},
                          Case{"/tmp/ticket.prn", K::Path, "/tmp/ticket.prn"}}) {
        const reports::TextPrinter::Target p =
            reports::TextPrinter::resolve(QString::fromLatin1(c.port), table);
        EXPECT_EQ(p.kind, c.kind) << c.port;
        EXPECT_EQ(p.name, QString::fromLatin1(c.target)) << c.port;
    }
}

TEST_F(TicketTest, PreviewShowsTheSamePageAndPrintsItToPdf) {
    TF_RecebimentoGadoDetalhe& d = onTruck();
    const QString pdf = QDir(m_work.path()).filePath(QStringLiteral("ticket.pdf"));
    QStringList texts;
    dialogs->onModal([&](QWidget* w) {
        auto* preview = qobject_cast<framework::TF_Preview*>(w);
        EXPECT_NE(preview, nullptr);
        if (!preview) return Modal::Cancel;
        EXPECT_EQ(preview->ppViewer1->pageCount(), 1);
        for (const reports::PageItem& item : preview->ppViewer1->document().pages[0].items)
            if (const auto* t = std::get_if<reports::TextItem>(&item)) {
                EXPECT_EQ(t->fontFamily, QStringLiteral("DejaVu Sans Mono"));
                texts << t->text;
            }
        // From the preview, the page printer's set-up sends it to a PDF file.
        dialogs->answerPrinterSetupToPdf(pdf);
        preview->B_Imprime->click();
        return Modal::Cancel;
    });
    d.VisualizarTicket1->trigger();
    EXPECT_TRUE(texts.contains(QStringLiteral("  Pesagem")));
    EXPECT_TRUE(texts.contains(QStringLiteral(" 30.289,50")));
    EXPECT_TRUE(texts.contains(QStringLiteral("BALANCEIRO1")));

    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    ASSERT_FALSE(pdftotext.isEmpty()) << "pdftotext (poppler-utils) is needed to read the PDF back";
    ASSERT_TRUE(QFile::exists(pdf));
    QProcess p;
    p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* expected : {"Pesagem", "800", "ABC1D23", "48.250,00", "17.960,50", "30.289,50",
                                 "BALANCEIRO1", "Liquido", "inspeção do SIF"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    // The menu does nothing on a weighing without net weight.
    exec(
        QStringLiteral("UPDATE \"vorna_pec.pesagem_gado\" SET peso_liquido = 0 WHERE id_pesagem_gado = 800"));
    open(2);
    ASSERT_TRUE(d.Q_Pesagem->locate(QStringLiteral("ID_PESAGEM_GADO"), db::Value(800)));
    dialogs->clear();
    d.VisualizarTicket1->trigger();
    EXPECT_TRUE(dialogs->shown().empty());
}

} // namespace receiving::test
