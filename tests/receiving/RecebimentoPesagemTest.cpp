// The truck weighing window, opened from the receiving detail of the demo plant as a clerk
// opens it: gross weight and tare from the truck scale's file, from the station's scale (a
// real pseudo-terminal, a real loopback socket, the virtual scale program) and from the plant's
// weighing register; the net weight; the return-to-zero rule of the station; the save.
#include "../schedule/FailingStatement.h"
#include "../weighing/TestSupport.h"
#include "DetalhePlant.h"
#include "db/OracleFormat.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "receiving/ReceivingChildWindows.h"
#include "receiving/RegisterWindows.h"
#include "receiving/TF_RecebimentoGadoDetalhePesagem.h"
#include "weighing/ScaleReader.h"
#include "weighing/ZeroReturnGuard.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

namespace receiving::test {

namespace {

using weighing::test::Pty;
using weighing::test::waitUntil;

// The generic indicator of the tests: STX, mark (E stable, I in motion), six characters, CR.
QByteArray frame(const char* mark, const char* field) {
    // Builds nine bytes: STX, one mark, six characters of weight and CR. frame("E", "045000") puts
    // the mark at position 2 and the weight at positions 3 to 8, which is what SetUp stores in the
    // station's row. A field shorter or longer than six characters would no longer match that
    // layout.
    return QByteArray("\x02") + mark + field + "\r";
}

const QString kPesagemGado = QStringLiteral("VORNA_PEC.PESAGEM_GADO");

} // namespace

// Fixture for the weighing window. Helpers that change parameters write straight to the tables, so
// the tests call them before the window opens; the window itself is driven inside a script passed
// to newWeighing.
class PesagemTest : public DetalhePlant {
protected:
    // The default locale decides how numbers are shown and typed: with Brazilian formats 45000
    // reads "45.000" and a decimal part follows a comma. It is set before the base fixture starts
    // so that whatever is built there already sees it.
    void SetUp() override {
        // The module's number formats, as it sets them at start-up.
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        DetalhePlant::SetUp();
        // As the module registers its windows at start-up.
        registerWindows();
        // The later casts to TF_RecebimentoGadoDetalhePesagem need the real window behind this
        // child name. A fatal failure in SetUp makes the framework skip the test body, so a
        // missing registration is reported here and not as a null cast in each test.
        ASSERT_FALSE(isStandInChildWindow(child::kPesagem));
        // Company 1's station reads the generic indicator of these tests; nothing probes ports.
        exec(QStringLiteral(
            "UPDATE \"vorna_pcp.parametro_balanca_item\" SET inicio_string = 2, fim_string = 13, "
            "posicoes_estab = 2,"
            " posicoes_peso = 3, tamanho_string = 6, numero_decimais = 0, caracter_estab = 'E',"
            " utiliza_estabilizacao_balanca = 1, sleep = 0, detectar_porta_serial = 0 WHERE "
            "id_parametro_balanca = 1"));
    }

    // The station reads its scale on a serial port (COM1 of the station: the pseudo-terminal).
    void serialStation(const Pty& pty) {
        // The name COM1 is the link between the two halves of the set-up: this maps it to the
        // pseudo-terminal, and the row updated below tells the station to read COM1. The two
        // spellings must agree.
        work.setPorts({{QStringLiteral("COM1"), pty.path()}});
        exec(
            QStringLiteral("UPDATE \"vorna_pcp.parametro_balanca_item\" SET comunicacao = 'S', porta = 'COM1'"
                           " WHERE id_parametro_balanca = 1"));
    }
    // Points the station at a listener on the loopback address. The listener must already be
    // bound, because its port number is written into the row here.
    void networkStation(quint16 port) {
        exec(QStringLiteral(
                 "UPDATE \"vorna_pcp.parametro_balanca_item\" SET comunicacao = 'I', ip = '127.0.0.1',"
                 " ip_porta = %1 WHERE id_parametro_balanca = 1")
                 .arg(port));
    }
    // There is no WHERE clause, so the rule is switched for every row of station parameters,
    // whichever company the window works for.
    void guard(bool on) {
        exec(QStringLiteral("UPDATE \"vorna_pcp.parametro_balanca\" SET exige_retorno_zero = %1")
                 .arg(on ? 1 : 0));
    }
    // Grants or removes the right for every employee row, so a test need not know which one
    // belongs to the logged-in user.
    void manualRight(bool on) {
        exec(QStringLiteral("UPDATE \"vorna_rh.funcionario\" SET permite_pesomanual_recebimento = %1")
                 .arg(on ? 1 : 0));
    }
    // The path is placed between quotes in the SQL text as it stands, so it must not contain an
    // apostrophe. A configured file makes the two weight buttons read from it instead of from a
    // live connection.
    void scaleFile(const QString& path) {
        exec(QStringLiteral("UPDATE \"vorna.config_vorna\" SET arquivo_balancao = '%1'").arg(path));
    }

    // The weighing window as the detail shows it for a new weighing ("Inclui"): `script` acts
    // in it; the window is closed by its own "&Grava" or dropped.
    void newWeighing(TF_RecebimentoGadoDetalhe& d,
                     const std::function<void(TF_RecebimentoGadoDetalhePesagem&)>& script) {
        // Proves that the callback ran. Without it, an action that opened no window would skip
        // every check in the script and the test would still pass.
        bool shown = false;
        onChild([&](QWidget* w) {
            shown = true;
            auto* p = qobject_cast<TF_RecebimentoGadoDetalhePesagem*>(w);
            ASSERT_NE(p, nullptr);
            script(*p);
            // A script that saved has already closed the window, so no answer is queued for it.
            // The same line also runs after an ASSERT fails inside the script, because ASSERT
            // returns from the lambda it stands in and not from the test.
            if (p->isVisible()) dialogs->answer(ScriptedDialogs::No); // close: drop the changes
        });
        d.b_IncluiPesagem->trigger();
        EXPECT_TRUE(shown);
    }
    void changeWeighing(TF_RecebimentoGadoDetalhe& d,
                        const std::function<void(TF_RecebimentoGadoDetalhePesagem&)>& script) {
        onChild([&](QWidget* w) {
            auto* p = qobject_cast<TF_RecebimentoGadoDetalhePesagem*>(w);
            ASSERT_NE(p, nullptr);
            script(*p);
            if (p->isVisible()) dialogs->answer(ScriptedDialogs::No);
        });
        d.b_AlteraPesagem->trigger();
    }

    // Waits for both the permission and the exact weight. Permission alone is not enough: after a
    // stable 45000 it is already true while the frame for 16000 is still on its way, and a click
    // at that moment would take the old load.
    static bool capturable(TF_RecebimentoGadoDetalhePesagem& w, double weight) {
        return waitUntil(
            [&] { return w.balanca().captureAllowed() && w.balanca().lastReading().weight == weight; });
    }
    // Maps null to -1 so that an empty field cannot pass for a zero weight. The tests that expect
    // 0.0 after a refusal therefore also check that the field still holds a number.
    static double value(TF_RecebimentoGadoDetalhePesagem& w, const char* field) {
        const db::Value v = w.MainTable->value(QString::fromUtf8(field));
        return v.isNull() ? -1 : v.toDouble();
    }
    // Typing into an editor as the clerk does (the focus selects what it holds).
    static void type(QWidget* editor, const char* keys) {
        editor->setFocus();
        QTest::keyClicks(editor, QString::fromLatin1(keys));
    }
    // Returns the newest message, or an empty string when there is none. Messages stay in the list
    // until dialogs->clear(), so the tests clear before a click whose message matters; otherwise
    // an earlier refusal with the same text could satisfy the check.
    QString lastMessage() {
        const QStringList t = messageTexts();
        return t.isEmpty() ? QString() : t.last();
    }

    // The default locale belongs to the whole process, so it is put back to C for the test suites
    // that run after this one. The base fixture is taken down first, still under the formats it
    // was started with.
    void TearDown() override {
        DetalhePlant::TearDown();
        QLocale::setDefault(QLocale::c());
    }

    // As a member it is built before SetUp and destroyed after TearDown, so the port mapping
    // outlasts the windows that use it.
    weighing::test::WorkFolderScope work;
};

// ---- the station's scale ------------------------------------------------------------------

TEST_F(PesagemTest, GrossAndTareFromTheSerialScaleOnlyWhenStableAndCurrent) {
    Pty scale;
    serialStation(scale);
    guard(false);
    TF_RecebimentoGadoDetalhe& d = open(1);
    newWeighing(d, [&](TF_RecebimentoGadoDetalhePesagem& w) {
        EXPECT_TRUE(w.Panel_Peso->isVisible());
        EXPECT_TRUE(w.balanca().isConnected());
        EXPECT_TRUE(w.b_Configuracao->isEnabled());
        EXPECT_TRUE(w.lbStatusBalanca->text().startsWith(QStringLiteral("Balança sem sinal")))
            << w.lbStatusBalanca->text().toStdString();
        // The dates of a new weighing start on the server's day.
        const double hoje = db::oracle::dayStart(conn().serverNow());
        EXPECT_EQ(w.MainTable->value(QStringLiteral("Data Peso Bruto")).toDayNumber(), hoje);
        EXPECT_EQ(w.MainTable->value(QStringLiteral("Data Tara")).toDayNumber(), hoje);

        struct Case {
            const char* what;
            QByteArray frames;
            QString refusal;
        };
        // The order matters. The first case sends no frame and expects the message for a
        // connection that has delivered nothing, which can no longer occur once any later case has
        // written to the scale.
        const Case refused[] = {
            {"nothing read yet", {}, QStringLiteral("A balança não enviou nenhuma leitura desde a conexão.")},
            {"in motion", frame("I", "045000"),
             QStringLiteral("Peso instável: aguarde a estabilização da balança.")},
            {"negative", frame("E", "-00500"),
             QStringLiteral("Peso negativo na balança: não é possível capturar o peso.")},
            {"overload", frame("E", " OL   "),
             QStringLiteral("Balança em sobrecarga: não é possível capturar o peso.")},
        };
        for (const Case& c : refused) {
            SCOPED_TRACE(c.what);
            dialogs->clear();
            if (!c.frames.isEmpty()) {
                scale.write(c.frames);
                // From the third case on, this wait can be met by the data of the case before,
                // which was refused too. It shows that data arrived and capture is barred, but not
                // yet for which reason.
                ASSERT_TRUE(waitUntil(
                    [&] { return w.balanca().lastDataAt().isValid() && !w.balanca().captureAllowed(); }));
                // Waits until the reason is the one this case expects, which means the new frame
                // has been processed. Clicking earlier could bring up the previous case's message.
                ASSERT_TRUE(waitUntil([&] {
                    QString why;
                    w.balanca().captureAllowed(&why);
                    return why == c.refusal;
                }));
            }
            w.b_PesoBruto->click();
            EXPECT_EQ(lastMessage(), c.refusal);
            EXPECT_EQ(value(w, "Peso Bruto"), 0.0); // nothing taken
        }

        dialogs->clear();
        scale.write(frame("E", "045000"));
        // The tare is still zero, so the net weight after this capture equals the gross weight,
        // 45000. After the tare of 16000 below it becomes 45000 - 16000 = 29000, which shows that
        // each capture recomputes the net weight.
        ASSERT_TRUE(capturable(w, 45000));
        EXPECT_EQ(w.lbPeso->text(), QStringLiteral("45.000"));
        EXPECT_TRUE(w.lbStatusBalanca->text().startsWith(QStringLiteral("Balança recebendo · peso estável")));
        w.b_PesoBruto->click();
        EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join(u'|').toStdString();
        EXPECT_EQ(value(w, "Peso Bruto"), 45000.0);
        EXPECT_EQ(value(w, "Peso Líquido"), 45000.0);
        EXPECT_EQ(w.MainTable->value(QStringLiteral("Balanceiro")).toString(), QStringLiteral("VORNA"));
        EXPECT_EQ(w.MainTable->value(QStringLiteral("Horário Peso Bruto")).toString(),
                  db::oracle::formatDate(conn().serverNow(), u"HH24:MI"));

        scale.write(frame("E", "016000"));
        ASSERT_TRUE(capturable(w, 16000));
        w.b_Tara->click();
        EXPECT_EQ(value(w, "Tara"), 16000.0);
        EXPECT_EQ(value(w, "Peso Líquido"), 29000.0);

        // A scale that goes quiet: its last weight is stale and never taken again.
        w.balanca().setSilenceLimit(200);
        // The limit is lowered so that the reader turns silent within the wait instead of after
        // its normal time. The last reading, a stable 16000, is unchanged; its age alone causes
        // the refusal.
        ASSERT_TRUE(waitUntil([&] { return w.balanca().status() == weighing::ScaleReader::Status::Silent; }));
        dialogs->clear();
        w.b_Tara->click();
        EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("A balança não envia dados há ")))
            << lastMessage().toStdString();
        EXPECT_EQ(value(w, "Tara"), 16000.0);

        // Saving from inside the script closes the window, so newWeighing has nothing to drop and
        // the values must be found in the table afterwards.
        click(&w, "B_Grava");
    });
    const db::QueryResult r = conn().query(
        QStringLiteral("SELECT PESO_BRUTO, TARA, PESO_LIQUIDO, BALANCEIRO FROM VORNA_PEC.PESAGEM_GADO WHERE "
                       "ID_ORDEM_COMPRA_GADO = 1"));
    // Both captures belong to one weighing: gross weight and tare were taken at different moments
    // but must land in the same row.
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.value(0, QStringLiteral("PESO_BRUTO")).toDouble(), 45000.0);
    EXPECT_EQ(r.value(0, QStringLiteral("TARA")).toDouble(), 16000.0);
    EXPECT_EQ(r.value(0, QStringLiteral("PESO_LIQUIDO")).toDouble(), 29000.0);
    // The window let the port go when it closed.
    EXPECT_EQ(d.Q_Pesagem->recordCount(), 1);
}

TEST_F(PesagemTest, APortLostMidWeighingIsNeverCapturedAndComesBack) {
    // Held by pointer because the test replaces the terminal midway. The script captures the
    // pointer by reference and so writes to whichever terminal is current.
    auto scale = std::make_unique<Pty>();
    serialStation(*scale);
    guard(false);
    TF_RecebimentoGadoDetalhe& d = open(1);
    newWeighing(d, [&](TF_RecebimentoGadoDetalhePesagem& w) {
        scale->write(frame("E", "045000"));
        ASSERT_TRUE(capturable(w, 45000));
        // The last reading before the loss was stable and capturable. The refusal below must
        // therefore come from the lost connection and not from the quality of the weight.
        scale->hangUp();
        ASSERT_TRUE(waitUntil([&] { return !w.balanca().isConnected(); }));
        EXPECT_TRUE(w.lbStatusBalanca->text().startsWith(QStringLiteral("Balança desconectada")))
            << w.lbStatusBalanca->text().toStdString();
        dialogs->clear();
        w.b_PesoBruto->click();
        EXPECT_EQ(lastMessage(),
                  QStringLiteral("Balança desconectada: verifique se está ligada e conectada à estação."));
        EXPECT_EQ(value(w, "Peso Bruto"), 0.0);
        // The indicator comes back on another pseudo-terminal, under the same station name.
        scale = std::make_unique<Pty>();
        // The station's row still says COM1; what changes is the path behind that name. No call
        // asks for a reconnection, so the reader has to find the port again by itself, which is
        // why the next wait is longer.
        work.setPorts({{QStringLiteral("COM1"), scale->path()}});
        ASSERT_TRUE(waitUntil([&] { return w.balanca().isConnected(); }, 6000));
        // A weight different from the first one, so that taking 44980 proves a reading from the
        // new terminal and not the 45000 remembered from before the loss.
        scale->write(frame("E", "044980"));
        ASSERT_TRUE(capturable(w, 44980));
        w.b_PesoBruto->click();
        EXPECT_EQ(value(w, "Peso Bruto"), 44980.0);
    });
}

TEST_F(PesagemTest, NetworkScaleGivesTheWeightAndItsLossIsRefused) {
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // The handler fills this in when the window connects. It must be in place before the window
    // opens, and the script waits for it because the connection is delivered through the event
    // loop.
    QTcpSocket* peer = nullptr;
    QObject::connect(&server, &QTcpServer::newConnection, [&] { peer = server.nextPendingConnection(); });
    networkStation(server.serverPort());
    guard(false);
    TF_RecebimentoGadoDetalhe& d = open(1);
    newWeighing(d, [&](TF_RecebimentoGadoDetalhePesagem& w) {
        ASSERT_TRUE(waitUntil([&] { return peer != nullptr; }));
        EXPECT_FALSE(w.b_Configuracao->isEnabled()); // a serial port setting only
        peer->write(frame("E", "052340"));
        ASSERT_TRUE(capturable(w, 52340));
        w.b_PesoBruto->click();
        EXPECT_EQ(value(w, "Peso Bruto"), 52340.0);
        peer->write(frame("I", "017000"));
        // capturable() cannot be used here: a weight in motion is read and shown as the last
        // reading, but capture stays barred. Waiting for 17000 makes sure that the click meets
        // this frame and not the stable 52340 before it.
        ASSERT_TRUE(waitUntil([&] { return w.balanca().lastReading().weight == 17000; }));
        dialogs->clear();
        w.b_Tara->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("Peso instável: aguarde a estabilização da balança."));
        peer->disconnectFromHost();
        ASSERT_TRUE(waitUntil([&] { return !w.balanca().isConnected(); }));
        dialogs->clear();
        w.b_Tara->click();
        EXPECT_EQ(value(w, "Tara"), 0.0);
        EXPECT_FALSE(messageTexts().isEmpty());
    });
}

TEST_F(PesagemTest, WithoutParametersTheWindowWarnsAndStillTakesTypedWeights) {
    // Both tables are emptied after SetUp has filled in the station's row, so the window finds no
    // parameters at all and has to fall back to typed weights.
    exec(QStringLiteral("DELETE FROM \"vorna_pcp.parametro_balanca_item\""));
    exec(QStringLiteral("DELETE FROM \"vorna_pcp.parametro_balanca\""));
    TF_RecebimentoGadoDetalhe& d = open(1);
    newWeighing(d, [&](TF_RecebimentoGadoDetalhePesagem& w) {
        EXPECT_TRUE(
            messageTexts().contains(QStringLiteral("Atenção! Balança não parametrizada, verifique as "
                                                   "Parametrizações da Estação em Parâmetros da Produção!")));
        EXPECT_FALSE(w.Panel_Peso->isVisible());
        EXPECT_FALSE(w.b_Configuracao->isEnabled());
        // Typing a weight and leaving the editor recomputes the net weight at once.
        type(w.DBNumEdit1, "45000");
        // Moving the focus away is what triggers the recalculation; the keystrokes alone do not
        // finish the edit. After the second weight the result is 45000 - 16500 = 28500.
        w.DBNumEdit2->setFocus();
        EXPECT_EQ(value(w, "Peso Líquido"), 45000.0);
        type(w.DBNumEdit2, "16500");
        w.DBEdit_Motorista->setFocus();
        EXPECT_EQ(value(w, "Peso Líquido"), 28500.0);
        EXPECT_EQ(w.DBNumEdit1->text(), QStringLiteral("45000")); // whole number, no grouping
        // The focus selects the old text, so these digits replace 45000 and are not added to it.
        // The net weight becomes 10000 - 16500 = -6500: a tare above the gross weight gives a
        // negative result, which is neither cut to zero nor refused at this point.
        type(w.DBNumEdit1, "10000");
        w.DBNumEdit2->setFocus();
        EXPECT_EQ(value(w, "Peso Líquido"), -6500.0);
        // The plate goes in upper case.
        type(w.DBEdit_Placa, "abc1d23");
        w.DBEdit_Motorista->setFocus();
        // Blanks are removed before comparing, so the check covers the letters and their case and
        // does not depend on padding or on a gap in the plate.
        EXPECT_EQ(w.MainTable->value(QStringLiteral("Placa")).toString().remove(u' '),
                  QStringLiteral("ABC1D23"));
    });
}

// ---- the truck scale's file ---------------------------------------------------------------

TEST_F(PesagemTest, TheScaleFileServesGrossOrTareByTheButtonAndIsConsumed) {
    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("balancao.txt"));
    scaleFile(path);
    // Opening for writing truncates the file, so each text replaces the one before. The file is
    // closed when the lambda returns, which puts the text on disk before the button is clicked.
    const auto write = [&](const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    TF_RecebimentoGadoDetalhe& d = open(1);
    newWeighing(d, [&](TF_RecebimentoGadoDetalhePesagem& w) {
        // Parametrised station: the display is shown, but no connection is opened.
        EXPECT_TRUE(w.Panel_Peso->isVisible());
        // SetUp has given this station full parameters, so the closed reader is the effect of the
        // configured file: the weight is fetched at the click, not followed continuously.
        EXPECT_FALSE(w.balanca().isConnected());
        EXPECT_EQ(w.balanca().status(), weighing::ScaleReader::Status::Closed);

        struct Bad {
            const char* what;
            QByteArray text;
        };
        // The weight is taken from columns 4 to 9 of the first line. "PB:-00500" gives -00500
        // there, a number but a negative one; "PB" ends before column 4. Each case must leave both
        // the file and the field as they were.
        const Bad bad[] = {
            {"no number at 4-9", "PB:ABCDEF kg\r\n"},
            {"short line", "PB\r\n"},
            {"negative", "PB:-00500\r\n"},
            {"empty", ""},
        };
        for (const Bad& b : bad) {
            SCOPED_TRACE(b.what);
            write(b.text);
            dialogs->clear();
            w.b_PesoBruto->click();
            EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("O arquivo da balança (") + path))
                << lastMessage().toStdString();
            EXPECT_TRUE(QFile::exists(path)); // kept for a look
            EXPECT_EQ(value(w, "Peso Bruto"), 0.0);
        }

        // Columns 4 to 9 hold 045000, hence 45000. What follows on the line, and the second line,
        // must not disturb the reading.
        write("PB:045000;2026-12-15 08:01\r\nlinha 2\r\n");
        dialogs->clear();
        w.b_PesoBruto->click();
        EXPECT_TRUE(messageTexts().isEmpty()) << lastMessage().toStdString();
        EXPECT_EQ(value(w, "Peso Bruto"), 45000.0);
        EXPECT_FALSE(QFile::exists(path));
        // Consumed: a second click finds no file and takes nothing.
        w.b_PesoBruto->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("Problemas com a balança! Verifique ou tente novamente!"));
        // The missing file stops the tare button as well, so a weight served once as gross cannot
        // come back as the tare of the same truck.
        w.b_Tara->click();
        EXPECT_EQ(value(w, "Tara"), 0.0);
        // The same file, now by the tare button, with the local decimal comma.
        write("TA:1650,5\r\n");
        dialogs->clear();
        // "1650,5" fills columns 4 to 9 exactly and reads as 1650.5 with the comma as decimal
        // sign. The gross weight taken earlier stays, so the net weight is 45000 - 1650.5 =
        // 43349.5.
        w.b_Tara->click();
        EXPECT_EQ(value(w, "Tara"), 1650.5);
        EXPECT_EQ(value(w, "Peso Bruto"), 45000.0);
        EXPECT_EQ(value(w, "Peso Líquido"), 45000.0 - 1650.5);
        EXPECT_FALSE(QFile::exists(path));

        // An empty date refuses before the file is touched.
        write("PB:047000\r\n");
        // An empty db::Value is null, as if the clerk had cleared the date. Since reading a good
        // file deletes it, the date has to be checked first, or the refusal would cost the clerk
        // the weight.
        w.MainTable->fieldByName(QStringLiteral("Data Peso Bruto")).setValue(db::Value());
        dialogs->clear();
        w.b_PesoBruto->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("Preencha a data do Peso Bruto!"));
        EXPECT_TRUE(QFile::exists(path));
        EXPECT_EQ(value(w, "Peso Bruto"), 45000.0);
        // The refusal also moves the focus to the date that is missing, so the clerk can fill it
        // in at once.
        EXPECT_EQ(w.focusWidget(), static_cast<QWidget*>(w.DBDateEdit1));
        w.MainTable->fieldByName(QStringLiteral("Data Tara")).setValue(db::Value());
        // The file refused for the gross weight is still there, so this message can only come from
        // the empty date and not from a missing file.
        w.b_Tara->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("Preencha a data da Tara!"));
    });
}

// ---- the plant's weighing register ------------------------------------------------------

TEST_F(PesagemTest, ThePlantRegisterOffersThreeDaysBeforeTheSlaughterDateAndCopiesTheWeighing) {
    // Weighings of the receiving category, created 4, 3 and 0 days before the slaughter date.
    const double abate = db::toDayNumber(list->dataAbate());
    // Ids 900, 901 and 902 get creation times 4, 3 and 0 days before the slaughter date, each plus
    // 0.25 of a day, that is 06:00. Number 900 thus lies 3.75 days back, just outside the limit,
    // and 901 lies 2.75 days back, inside it. Fixed notation with six decimals keeps the fraction
    // of the large day number.
    for (int i : {0, 1, 2})
        exec(QStringLiteral(
                 "INSERT INTO \"vorna_pec.pesagem\" (id_pesagem, id_categoria_pesagem, placa, data_criacao,"
                 " peso_bruto, data_peso_bruto, tara, data_tara, peso_liquido) VALUES (%1, 1, 'TST%1A00', %2,"
                 " 40000, %2, 15000, %2, 25000)")
                 .arg(900 + i)
                 .arg(abate - QList<double>{4, 3, 0}[i] + 0.25, 0, 'f', 6));
    QStringList offered;
    TF_RecebimentoGadoDetalhe& d = open(1);
    newWeighing(d, [&](TF_RecebimentoGadoDetalhePesagem& w) {
        // The inserted register rows name no driver. Setting one beforehand shows that copying a
        // weighing leaves this field alone and does not blank it.
        w.MainTable->fieldByName(QStringLiteral("Motorista")).setValue(QStringLiteral("Zé"));
        // The handler has to be registered before the click, because the click opens the search
        // and does not return until it is answered. It lists the offered numbers first and then
        // picks 901.
        dialogs->onModal([&](QWidget* search) {
            auto* s = qobject_cast<framework::TF_PesquisaGlobal5*>(search);
            EXPECT_NE(s, nullptr);
            if (!s) return Modal::Cancel;
            for (s->Query->first(); !s->Query->eof(); s->Query->next())
                offered << s->Query->value(QStringLiteral("Número")).toString();
            s->Query->locate(QStringLiteral("Número"), db::Value(901));
            s->B_OKClick();
            return Modal::Ok;
        });
        w.b_Pesagem->click();
        EXPECT_EQ(value(w, "Peso Bruto"), 40000.0);
        EXPECT_EQ(value(w, "Tara"), 15000.0);
        EXPECT_EQ(value(w, "Peso Líquido"), 25000.0);
        EXPECT_EQ(w.MainTable->value(QStringLiteral("Placa")).toString(), QStringLiteral("TST901A00"));
        EXPECT_EQ(w.MainTable->value(QStringLiteral("Motorista")).toString(), QStringLiteral("Zé"));
    });
    // Checked after the window has closed, on the list gathered inside the search. Number 901
    // tests the early edge of the period and 900 the first day beyond it.
    EXPECT_TRUE(offered.contains(QStringLiteral("901"))) << offered.join(u',').toStdString();
    EXPECT_TRUE(offered.contains(QStringLiteral("902")));
    EXPECT_FALSE(offered.contains(QStringLiteral("900")));
    // Only the receiving category: the demo's dispatch weighing (4) is never offered.
    EXPECT_FALSE(offered.contains(QStringLiteral("4")));
}

// ---- the return-to-zero rule --------------------------------------------------------------

TEST_F(PesagemTest, ASecondCaptureWaitsForTheScaleToReturnToZero) {
    Pty scale;
    serialStation(scale);
    guard(true);
    manualRight(false);
    TF_RecebimentoGadoDetalhe& d = open(1);
    newWeighing(d, [&](TF_RecebimentoGadoDetalhePesagem& w) {
        EXPECT_TRUE(w.retornoZero().enabled());
        scale.write(frame("E", "045000"));
        ASSERT_TRUE(capturable(w, 45000));
        w.b_PesoBruto->click();
        EXPECT_EQ(value(w, "Peso Bruto"), 45000.0);
        // The same load again, as a tare: refused, nothing taken.
        dialogs->clear();
        // The reading is still a stable 45000, so the scale itself would allow the capture. The
        // return-to-zero rule is what refuses it, and its message quotes the weight taken last.
        w.b_Tara->click();
        EXPECT_TRUE(lastMessage().startsWith(
            QStringLiteral("A balança não voltou a zero desde a última captura nesta estação (45.000 às ")))
            << lastMessage().toStdString();
        EXPECT_EQ(value(w, "Tara"), 0.0);
        // A weight near zero (within the station's limit, 20) passes over the scale.
        scale.write(frame("I", "000015"));
        // The reading of 15 is in motion and could not be captured, yet it counts as the return to
        // zero: the rule asks for a weight within the limit, not for a stable one. Waiting for it
        // confirms that the reader saw it before the next load.
        ASSERT_TRUE(waitUntil([&] { return w.balanca().lastReading().weight == 15; }));
        scale.write(frame("E", "016000"));
        ASSERT_TRUE(capturable(w, 16000));
        dialogs->clear();
        w.b_Tara->click();
        EXPECT_TRUE(messageTexts().isEmpty()) << lastMessage().toStdString();
        EXPECT_EQ(value(w, "Tara"), 16000.0);
        click(&w, "B_Grava");
    });
    // The rule holds across windows: the next truck's window refuses until a zero.
    newWeighing(d, [&](TF_RecebimentoGadoDetalhePesagem& w) {
        // The last capture was the tare of 16000 in the window before, and no zero has been read
        // since. A new window must not start with a clean slate, or the load still on the scale
        // could be taken as the next truck's gross weight.
        scale.write(frame("E", "016000"));
        ASSERT_TRUE(capturable(w, 16000));
        dialogs->clear();
        w.b_PesoBruto->click();
        EXPECT_FALSE(messageTexts().isEmpty());
        EXPECT_EQ(value(w, "Peso Bruto"), 0.0);
        scale.write(frame("E", "000000"));
        // After this zero the next stable load is accepted without a question, so 47000 is taken
        // in the same window that refused a moment ago.
        ASSERT_TRUE(waitUntil([&] { return w.balanca().lastReading().weight == 0; }));
        scale.write(frame("E", "047000"));
        ASSERT_TRUE(capturable(w, 47000));
        w.b_PesoBruto->click();
        EXPECT_EQ(value(w, "Peso Bruto"), 47000.0);
    });
    // Without the manual right the refusals offer no release, and captures made after a proper
    // zero need none, so the table of releases stays empty.
    EXPECT_EQ(count(QStringLiteral("VORNA_PCP.BALANCA_RETORNO_ZERO_LIB")), 0);
}

TEST_F(PesagemTest, TheManualRightReleasesARefusedCaptureAndEveryReleaseIsRecorded) {
    Pty scale;
    serialStation(scale);
    guard(true);
    manualRight(true);
    TF_RecebimentoGadoDetalhe& d = open(1);
    const double antes = conn().serverNow();
    newWeighing(d, [&](TF_RecebimentoGadoDetalhePesagem& w) {
        scale.write(frame("E", "045000"));
        ASSERT_TRUE(capturable(w, 45000));
        w.b_PesoBruto->click();
        // Refused; the user may release it and says no: nothing taken, nothing recorded.
        dialogs->clear();
        // Answers are queued before the click, because the question appears and is answered while
        // click() is still running.
        dialogs->answer(ScriptedDialogs::No);
        w.b_Tara->click();
        ASSERT_FALSE(messageTexts().isEmpty());
        EXPECT_TRUE(lastMessage().endsWith(QStringLiteral(
            "Liberar esta captura mesmo assim? A liberação fica registrada com o seu usuário e o horário.")));
        EXPECT_EQ(value(w, "Tara"), 0.0);
        EXPECT_EQ(count(QStringLiteral("VORNA_PCP.BALANCA_RETORNO_ZERO_LIB")), 0);
        // Yes: taken, and recorded with the user and the time.
        dialogs->answer(ScriptedDialogs::Yes);
        // The load never left the scale, so the released tare is the same 45000 as the gross
        // weight. The release lifts the refusal for this capture without altering the weight read.
        w.b_Tara->click();
        EXPECT_EQ(value(w, "Tara"), 45000.0);
    });
    // The script ends without saving, so the weighing itself is dropped. The release must still be
    // found here: it is recorded at the moment of the capture and does not depend on the later
    // save.
    const db::QueryResult r = conn().query(
        QStringLiteral("SELECT ESTACAO, CODIGO_EMPRESA, USUARIO, DATA, PESO, PESO_CAPTURA_ANTERIOR, JANELA"
                       "  FROM VORNA_PCP.BALANCA_RETORNO_ZERO_LIB"));
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.value(0, QStringLiteral("USUARIO")).toString(), QStringLiteral("VORNA"));
    EXPECT_EQ(r.value(0, QStringLiteral("CODIGO_EMPRESA")).toInt(), 1);
    EXPECT_EQ(r.value(0, QStringLiteral("PESO")).toDouble(), 45000.0);
    EXPECT_EQ(r.value(0, QStringLiteral("PESO_CAPTURA_ANTERIOR")).toDouble(), 45000.0);
    EXPECT_EQ(r.value(0, QStringLiteral("JANELA")).toString(),
              QStringLiteral("F_RecebimentoGadoDetalhePesagem"));
    // Day numbers count in days, so 1.0 / 86400 is one second. The margin allows for a stored time
    // without fractions of a second, which can fall just before the moment noted at the start.
    EXPECT_GE(r.value(0, QStringLiteral("DATA")).toDayNumber(), antes - 1.0 / 86400);
    EXPECT_FALSE(r.value(0, QStringLiteral("ESTACAO")).toString().isEmpty());
}

// ---- the save ---------------------------------------------------------------------------

TEST_F(PesagemTest, EveryStatementOfTheSaveMayFailAndNothingIsHalfWritten) {
    const QString path = QDir(m_dir.path()).filePath(QStringLiteral("balancao.txt"));
    scaleFile(path);
    TF_RecebimentoGadoDetalhe& d = open(1);
    const qint64 before = count(kPesagemGado);
    int runs = 0;
    newWeighing(d, [&](TF_RecebimentoGadoDetalhePesagem& w) {
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("PB:045000\r\n");
        }
        // The capture consumes the file, so the weight then lives in the edited record alone.
        // Every failed save below must keep it, as it could not be read a second time.
        w.b_PesoBruto->click();
        w.MainTable->fieldByName(QStringLiteral("Tara")).setValue(16000.0);
        // Setting the field in code does not pass through the editor, so its exit handler is
        // called by hand to compute the net weight, 45000 - 16000 = 29000.
        w.DBNumEdit2Exit();
        w.MainTable->fieldByName(QStringLiteral("Placa")).setValue(QStringLiteral("BOI2E45"));
        // Each pass makes the n-th statement of the save fail and then tries again in the same
        // window. If a save took three statements, passes 1 to 3 would fail and pass 4 would go
        // through, which ends the loop. No count of statements is written down, so the test
        // follows changes in the save.
        for (int n = 1;; ++n) {
            SCOPED_TRACE(n);
            ++runs;
            bool fired = false;
            dialogs->clear();
            {
                // The block ends the fault before the checks start. They query the same
                // connection, and their statements must be neither counted nor made to fail.
                schedule::test::FailingStatement fault(conn(), n);
                click(&w, "B_Grava");
                fired = fault.fired();
            }
            if (!fired) break;
            // The error was shown; the window stays with the weighing in edit, as typed.
            EXPECT_FALSE(messageTexts().isEmpty());
            EXPECT_TRUE(w.isVisible());
            EXPECT_TRUE(editingState(*w.MainTable));
            EXPECT_EQ(value(w, "Peso Bruto"), 45000.0);
            EXPECT_EQ(value(w, "Tara"), 16000.0);
            EXPECT_EQ(count(kPesagemGado), before);
            // Stops a save that fails in every pass, which would otherwise loop for ever. It also
            // sets the limit on how many statements this test can cover.
            ASSERT_LT(n, 40);
        }
        EXPECT_FALSE(w.isVisible());
    });
    // At least one pass must have failed on purpose. If the very first save had gone through, no
    // failure would have been tested at all.
    EXPECT_GT(runs, 1);
    const db::QueryResult r =
        conn().query(QStringLiteral("SELECT PESO_BRUTO, TARA, PESO_LIQUIDO, PLACA_CAMINHAO FROM "
                                    "VORNA_PEC.PESAGEM_GADO WHERE ID_ORDEM_COMPRA_GADO = 1"));
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.value(0, QStringLiteral("PESO_LIQUIDO")).toDouble(), 29000.0);
    EXPECT_EQ(count(kPesagemGado), before + 1);
}

TEST_F(PesagemTest, EveryStatementOfTheDeleteMayFailAndTheWeighingStays) {
    exec(QStringLiteral(
        "INSERT INTO \"vorna_pec.pesagem_gado\" (id_pesagem_gado, id_ordem_compra_gado, peso_bruto, "
        "tara, peso_liquido, balanceiro) VALUES (990001, 1, 45000, 16000, 29000, 'VORNA')"));
    // The row is inserted before the detail opens, so the window loads it into its list and there
    // is something to delete.
    TF_RecebimentoGadoDetalhe& d = open(1);
    ASSERT_EQ(d.Q_Pesagem->recordCount(), 1);
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        bool fired = false;
        dialogs->clear();
        // The answer to the confirmation is queued anew in each pass, because clear() comes just
        // before it and every attempt asks again.
        dialogs->answer(ScriptedDialogs::Yes);
        {
            // The fault is confined to the delete, so the count that follows sees the true state
            // of the table.
            schedule::test::FailingStatement fault(conn(), n);
            d.b_ExcluiPesagem->trigger();
            fired = fault.fired();
        }
        EXPECT_TRUE(dialogs->modals().empty()); // a delete never shows the window
        // Whole or nothing: the row and the window's list agree. A statement failing after the
        // commit (the detail's totals read afterwards) finds the delete done.
        const bool stored = count(kPesagemGado, QStringLiteral("ID_PESAGEM_GADO = 990001")) == 1;
        // Table and list are compared with each other instead of with a fixed result, because the
        // failing statement may lie on either side of the commit. Both must show the row or both
        // must have lost it, with no change left waiting.
        EXPECT_EQ(d.Q_Pesagem->recordCount(), stored ? 1 : 0);
        EXPECT_FALSE(d.Q_Pesagem->updatesPending());
        // Two ways out: no fault fired, so the whole delete ran, or the row has gone although a
        // later statement failed. In the second case there is nothing left to delete in another
        // pass.
        if (!fired || !stored) break;
        ASSERT_LT(n, 40);
    }
    EXPECT_EQ(count(kPesagemGado, QStringLiteral("ID_PESAGEM_GADO = 990001")), 0);
    EXPECT_TRUE(d.Q_Pesagem->isEmpty());
}

// ---- the demo plant with the virtual scale ------------------------------------------------

TEST_F(PesagemTest, AClerkWeighsATruckOnTheVirtualScaleAndSeesItInTheDetail) {
    const QString sim = QStringLiteral(VORNA_SCALE_SIM);
    ASSERT_TRUE(QFile::exists(sim)) << sim.toStdString();
    QProcess server;
    // Port 0 lets the system choose a free one, so parallel runs do not collide. The script holds
    // 45000, then 0, then 16000; the zero in the middle is needed because the return-to-zero rule
    // is on.
    server.start(sim, {QStringLiteral("serve"), QStringLiteral("--tcp"), QStringLiteral("0"),
                       QStringLiteral("--interval"), QStringLiteral("50"), QStringLiteral("--script"),
                       QStringLiteral("steady:45000x80,steady:0x40,steady:16000x2000")});
    ASSERT_TRUE(server.waitForReadyRead(5000));
    const QString address = QString::fromLocal8Bit(server.readLine()).trimmed();
    const quint16 port = address.section(u':', -1).toUShort();
    ASSERT_NE(port, 0) << address.toStdString();
    networkStation(port);
    // The demo's station keeps the return-to-zero rule on.
    EXPECT_EQ(scalar(QStringLiteral("SELECT EXIGE_RETORNO_ZERO FROM VORNA_PCP.PARAMETRO_BALANCA WHERE "
                                    "CODIGO_EMPRESA = 1"))
                  .toInt(),
              1);
    TF_RecebimentoGadoDetalhe& d = open(1);
    newWeighing(d, [&](TF_RecebimentoGadoDetalhePesagem& w) {
        // The simulator moves on by its own clock, so the gross weight has to be taken while 45000
        // is still being sent.
        ASSERT_TRUE(capturable(w, 45000));
        w.b_PesoBruto->click();
        EXPECT_EQ(value(w, "Peso Bruto"), 45000.0);
        // Seeing the zero here shows that the reader did not miss it between the two loads.
        // Without it the tare of 16000 would be refused and the next capture would bring up a
        // message.
        ASSERT_TRUE(waitUntil([&] { return w.balanca().lastReading().weight == 0; }, 8000));
        ASSERT_TRUE(waitUntil(
            [&] { return w.balanca().captureAllowed() && w.balanca().lastReading().weight == 16000; }, 8000));
        w.b_Tara->click();
        EXPECT_EQ(value(w, "Tara"), 16000.0);
        w.DBEdit_Placa->setFocus();
        w.DBEdit_Placa->setText(QStringLiteral("BOI2E45"));
        click(&w, "B_Grava");
        EXPECT_FALSE(w.isVisible());
    });
    // Reached even when a check in the script fails, since that leaves the lambda and not the
    // test. Waiting for the end avoids destroying the process object while the program still runs.
    server.kill();
    server.waitForFinished();
    // Read from the detail's own list and not from the table: after the save it must already show
    // the new row, with 45000 - 16000 = 29000, and allow its ticket to be printed.
    ASSERT_EQ(d.Q_Pesagem->recordCount(), 1);
    EXPECT_EQ(d.Q_Pesagem->value(QStringLiteral("Peso Líquido")).toDouble(), 29000.0);
    EXPECT_TRUE(d.b_ImprimeTicket->isEnabled());
    EXPECT_EQ(d.DBGrid1->dataSet(), d.Q_Pesagem);
}

} // namespace receiving::test
