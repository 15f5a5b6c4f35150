// The receipt weighing window, opened from the receipt entry of the demo plant as a clerk
// opens it on a line that weighs per item: batches of animals weighed on the station's scale
// (a real pseudo-terminal, and the virtual scale program on loopback TCP) into pens, the pen
// lots the database allocates them to, manual weights, edits in the grid, the reversal of the
// last weighing with its refusals, and what a failing statement leaves behind.
#include "EntradaPlant.h"
#include "receiving/RegisterWindows.h"
#include "receiving/TF_RecebimentoGadoDetalheRecebimentoPesagem.h"
#include "server/DemoReceiptWeighing.h"
#include "weighing/ZeroReturnGuard.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QStyleOptionViewItem>
#include <QToolButton>

namespace receiving::test {

// The tests share one route: storedReceipt() saves a receipt through the entry window, weigh()
// opens the weighing window on one of its items and runs the test's script inside it, and show()
// and batch() act there as scale and clerk. The counting helpers read the database directly, so a
// test can compare what the window shows with what was really written. Checks on a saved item
// belong after weigh() returns, because "&Grava" is clicked only when the script has ended.
class ReceiptWeighingTest : public EntradaPlant {
protected:
    using Janela = TF_RecebimentoGadoDetalheRecebimentoPesagem;
    using Pty = weighing::test::Pty;

    void SetUp() override {
        EntradaPlant::SetUp();
        // As the module registers its windows at start-up: the real window, not the stand-in.
        registerWindows();
        // Checked here because a fatal failure in SetUp() keeps the test body from running.
        // Otherwise a missing registration would surface only later, as a failed cast in weigh().
        ASSERT_FALSE(isStandInChildWindow(QStringLiteral("TF_RecebimentoGadoDetalheRecebimentoPesagem")));
        // Each test starts with per-item weighing on and the manual right off. A test that types
        // weights gives the right back before it calls weigh(), as the check box is already
        // expected in its final state when the script begins.
        exec(QStringLiteral("UPDATE \"vorna_pcp.linha_producao\" SET pesagem_item_recebimento = 1"));
        exec(QStringLiteral("UPDATE \"vorna_rh.funcionario\" SET permite_pesomanual_recebimento = 0"));
    }

    // A stored receipt of order 1 (truck only), for the items to be weighed into.
    qint64 storedReceipt() {
        // Stays 0 if the entry script never runs. The number is read from MainTable before the
        // save, while the window and its data set still exist.
        qint64 id = 0;
        newEntry(1, [&](Entrada& w) {
            id = w.MainTable->value(QStringLiteral("Número Recebimento")).toInt();
            truck(w);
            click(&w, "B_Grava");
        });
        return id;
    }

    // The weighing window for a new item of the receipt ("Inclui Item") or for its first item
    // ("Altera Item"); `script` works in it as the clerk does, then "&Grava" closes it.
    void weigh(qint64 receipt, bool novo, const std::function<void(Janela&)>& script, qint64 order = 1,
               qint64 item = 0) {
        // The script's expectations run only if the window opens, so without this flag a window
        // that never appeared would let the test pass with nothing checked.
        bool shown = false;
        changeEntry(order, receipt, [&](Entrada& e) {
            e.PageControl1->setCurrentWidget(e.TabItens);
            // An item of 0 leaves Q_Item on the row it already stands on. The demo test passes an
            // ID, because its receipt is not one made by storedReceipt().
            if (item) {
                ASSERT_TRUE(e.Q_Item->locate(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO"), db::Value(item)));
            }
            // The handler has to be in place before the button below is triggered, since the modal
            // window is answered from within that call. A failed ASSERT inside the script leaves
            // only the script: the lines after it here still run and close the window.
            dialogs->onModal([&](QWidget* w) {
                shown = true;
                auto* j = dynamic_cast<Janela*>(w);
                EXPECT_NE(j, nullptr) << w->metaObject()->className();
                if (!j) return Modal::Cancel;
                // A new item gets species 1 and the field's exit handler, as when the clerk tabs
                // out of it. Without a species the first batch is refused with "Espécie não
                // informada!".
                if (novo) {
                    set(*j->MainTable, QStringLiteral("Código Espécie"), 1);
                    j->DBEdit1Exit();
                }
                script(*j);
                // The script may have closed the window itself, hence the test before the click.
                // If the save leaves it open, questions are answered No and the window is
                // cancelled, so that a refused save cannot hang the run.
                if (j->isVisible()) click(j, "B_Grava");
                if (j->isVisible()) dialogs->answer(ScriptedDialogs::No);
                return Modal::Cancel;
            });
            if (novo)
                e.SpeedButton4->trigger();
            else
                e.SpeedButton17->trigger();
        });
        EXPECT_TRUE(shown);
    }

    // Frames until the window shows the weight (stable or not, as sent).
    static bool show(Janela& w, Pty& scale, const char* mark, const char* digits) {
        // The frame is sent again on every poll and the event loop is run so that the reader can
        // take it in. Digits and stability must both match: show(w, scale, "I", "000480") succeeds
        // only when the raw text holds 000480 and the reading is not stable, so an earlier stable
        // 480 does not count.
        return weighing::test::waitUntil([&] {
            scale.write(frame(mark, digits));
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            const weighing::ScaleReading& r = w.balanca().lastReading();
            return r.raw.contains(QString::fromLatin1(digits)) && r.stable == (mark[0] == 'E');
        });
    }
    // One batch as the clerk types it, then F5.
    static void batch(Janela& w, const char* curral, int cabecas, QRadioButton* tipo = nullptr) {
        // The weight is not set here: it comes from the scale, or from NumEditPeso when the manual
        // box is ticked. Without a kind the batch counts as live animals, and the kind is set each
        // time so that the one of the batch before does not carry over.
        w.edtLocal->setText(QString::fromLatin1(curral));
        w.NumEditQuantidade->setText(QString::number(cabecas));
        (tipo ? tipo : w.rbVivos)->setChecked(true);
        // The key goes straight to the form's handler, so the capture has been tried by the time
        // batch() returns. The true result means only that F5 was handled; a refused batch gives
        // it too, and the refusal has to be read from lastMessage().
        QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
        EXPECT_TRUE(w.FormKeyPress(&f5));
    }

    // Gives an empty text when nothing was said. Messages pile up until dialogs->clear(), so a
    // caller clears them first, or else an old refusal could pass for a new one.
    QString lastMessage() {
        const QStringList t = messageTexts();
        return t.isEmpty() ? QString() : t.last();
    }
    // Without a condition this counts the whole table, including weighings that do not belong to
    // the receipt under test.
    qint64 weighings(const QString& where = QStringLiteral("1 = 1")) {
        return count(QStringLiteral("VORNA_PEC.LOTE_ABATE_PESAGEM"), where);
    }
    // MIN over no rows is null, which reads as 0, so 0 means that the receipt has no stored item
    // yet. The receipts made by these tests get a single item, which makes the lowest ID the right
    // one.
    qint64 itemOf(qint64 receipt) {
        return scalar(
                   QStringLiteral("SELECT MIN(ID_ITEM_RECEBIMENTO_GADO) FROM VORNA_PEC.ITEM_RECEBIMENTO_GADO "
                                  "WHERE ID_RECEBIMENTO_GADO = %1")
                       .arg(receipt))
            .toInt();
    }
    // Live, dead, rejected and emergency head of the item's pen lot `curral` (empty: no pen lot).
    std::vector<qint64> pen(qint64 item, const char* curral) {
        // The pen number is compared as text, hence the quotes around %2.
        const db::QueryResult r = rows(
            QStringLiteral("SELECT QUANTIDADE, QUANTIDADE_MORTO, QUANTIDADE_REJEITADO, QUANTIDADE_EMERGENCIA "
                           "FROM VORNA_PEC.LOTE_ABATE_CURRAL WHERE ID_ITEM_RECEBIMENTO_GADO = %1 AND "
                           "NUMERO_CURRAL = '%2'")
                .arg(item)
                .arg(QLatin1String(curral)));
        // An empty vector tells a missing pen lot from one that exists with no head, which would
        // be {0, 0, 0, 0}. The reversal test relies on the difference.
        if (r.empty()) return {};
        return {r.rows[0][0].toInt(), r.rows[0][1].toInt(), r.rows[0][2].toInt(), r.rows[0][3].toInt()};
    }
    // Every pen lot of the item holds exactly the head of its weighings, by kind.
    void expectPensMatchWeighings(qint64 item) {
        // Columns 1 to 4 are the counts stored in the pen lot; 5 and 6 are recomputed from its
        // weighings, live ('V') and dead ('M'). DECODE gives 0 for other kinds and NVL turns the
        // sum of no rows into 0. A pen whose only weighing is 6 live head must read 6 in columns 1
        // and 5, and 0 in 2 and 6. Rejected and emergency head are not recomputed; they enter only
        // the check for empty pen lots.
        const db::QueryResult r =
            rows(QStringLiteral(
                     "SELECT L.NUMERO_CURRAL, L.QUANTIDADE, L.QUANTIDADE_MORTO, L.QUANTIDADE_REJEITADO, "
                     "L.QUANTIDADE_EMERGENCIA, "
                     "(SELECT NVL(SUM(DECODE(P.TIPO_PESAGEM,'V',P.QUANTIDADE,0)),0) FROM "
                     "VORNA_PEC.LOTE_ABATE_PESAGEM P "
                     "  WHERE P.ID_LOTE_ABATE_CURRAL = L.ID_LOTE_ABATE_CURRAL) V, "
                     "(SELECT NVL(SUM(DECODE(P.TIPO_PESAGEM,'M',P.QUANTIDADE,0)),0) FROM "
                     "VORNA_PEC.LOTE_ABATE_PESAGEM P "
                     "  WHERE P.ID_LOTE_ABATE_CURRAL = L.ID_LOTE_ABATE_CURRAL) M "
                     "FROM VORNA_PEC.LOTE_ABATE_CURRAL L WHERE L.ID_ITEM_RECEBIMENTO_GADO = %1")
                     .arg(item));
        // The trace names the pen, as the comparisons below would print bare numbers.
        for (const auto& row : r.rows) {
            SCOPED_TRACE(row[0].toString().toStdString());
            EXPECT_EQ(row[1].toInt(), row[5].toInt());
            EXPECT_EQ(row[2].toInt(), row[6].toInt());
            // No pen lot without head is left behind.
            EXPECT_GT(row[1].toInt() + row[2].toInt() + row[3].toInt() + row[4].toInt(), 0);
        }
        // The loop starts from the pen lots and so cannot see a weighing that belongs to none.
        // This count closes that gap.
        EXPECT_EQ(
            weighings(
                QStringLiteral("ID_ITEM_RECEBIMENTO_GADO = %1 AND ID_LOTE_ABATE_CURRAL IS NULL").arg(item)),
            0);
    }
    // The head as stored in the database. MainTable in the window can already show a new figure
    // before "&Grava" writes it.
    qint64 itemQuantity(qint64 item) {
        return scalar(QStringLiteral("SELECT QUANTIDADE FROM VORNA_PEC.ITEM_RECEBIMENTO_GADO WHERE "
                                     "ID_ITEM_RECEBIMENTO_GADO = %1")
                          .arg(item))
            .toInt();
    }
};

// ---- the station's scale -----------------------------------------------------------------------

TEST_F(ReceiptWeighingTest, OnlyAStableCurrentReadingOfTheScaleIsConfirmed) {
    // The scale is plugged in before the window opens, because the script expects the connection
    // to be up from its first line.
    Pty& scale = plugScale();
    const qint64 receipt = storedReceipt();
    weigh(receipt, true, [&](Janela& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Itens do Recebimento de Matéria Prima"));
        EXPECT_TRUE(w.balanca().isConnected());
        EXPECT_EQ(w.lblLocal->text(), QStringLiteral("Curral(F9)")); // the company's word for the pen
        // A new item starts with one head, the figure it also falls back to when its last weighing
        // is reversed.
        EXPECT_EQ(w.MainTable->value(QStringLiteral("Quantidade")).toInt(), 1);
        EXPECT_FALSE(w.CheckBoxManual->isEnabled()); // no manual right
        // `scale` brings the window to the state under test, `cabecas` is the head typed, and
        // `refusal` is only the start of the expected message, since the one for a silent scale
        // goes on after "há".
        struct Case {
            const char* what;
            std::function<void()> scale;
            int cabecas;
            QString refusal;
        };
        // The order matters for the first case: "nothing read yet" holds only before any frame has
        // been sent, and the later cases leave a reading behind.
        const Case refused[] = {
            {"nothing read yet", [] {}, 3, QStringLiteral("Peso não informado!")},
            {"in motion", [&] { ASSERT_TRUE(show(w, scale, "I", "000480")); }, 3,
             QStringLiteral("Peso não informado!")},
            {"no head", [&] { ASSERT_TRUE(show(w, scale, "E", "000480")); }, 0,
             QStringLiteral("Quantidade não informada!")},
            {"negative",
             [&] {
                 // A good stable 480 comes first, so the case also proves that an earlier valid
                 // weight is not taken once the scale has gone negative. The wait ends when the
                 // window has seen the second frame and withdrawn the capture.
                 ASSERT_TRUE(show(w, scale, "E", "000480"));
                 scale.write(frame("E", "-00500"));
                 ASSERT_TRUE(weighing::test::waitUntil([&] { return !w.balanca().captureAllowed(); }));
             },
             3, QStringLiteral("Peso negativo na balança: não é possível capturar o peso.")},
            {"overload",
             [&] {
                 ASSERT_TRUE(show(w, scale, "E", "000480"));
                 scale.write(frame("E", " OL   "));
                 ASSERT_TRUE(weighing::test::waitUntil([&] { return !w.balanca().captureAllowed(); }));
             },
             3, QStringLiteral("Balança em sobrecarga: não é possível capturar o peso.")},
            {"silent",
             [&] {
                 ASSERT_TRUE(show(w, scale, "E", "000480"));
                 // The limit is cut to 200 ms so that the silence comes quickly. No frame is sent
                 // after the 480, so the reader must reach Silent with a stable weight as its last
                 // reading.
                 w.balanca().setSilenceLimit(200);
                 ASSERT_TRUE(weighing::test::waitUntil(
                     [&] { return w.balanca().status() == weighing::ScaleReader::Status::Silent; }));
             },
             3, QStringLiteral("A balança não envia dados há")},
        };
        for (const Case& c : refused) {
            SCOPED_TRACE(c.what);
            // Puts the limit back before each case. A case added after the silent one would
            // otherwise inherit its 200 ms and could be refused for silence instead of its own
            // reason.
            w.balanca().setSilenceLimit(weighing::ScaleReader::kDefaultSilenceMs);
            c.scale();
            // Cleared once the scale is in place, so that the message read below can only come
            // from this batch.
            dialogs->clear();
            batch(w, "7", c.cabecas);
            EXPECT_TRUE(lastMessage().startsWith(c.refusal)) << lastMessage().toStdString();
            // The total must equal the count of the other items' weighings, which means this item
            // has none. Compared this way, the check does not depend on how many weighings the
            // plant already holds.
            EXPECT_EQ(
                weighings(),
                weighings(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO <> %1")
                              .arg(w.MainTable->value(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO")).toInt())));
        }
        // Stable and current: taken, with the scale's status beside the weight.
        ASSERT_TRUE(show(w, scale, "E", "000480"));
        EXPECT_TRUE(w.lbStatusBalanca->text().startsWith(QStringLiteral("Balança recebendo · peso estável")))
            << w.lbStatusBalanca->text().toStdString();
        // The frame's six digits are read as whole units: "000480" is 480, with no implied
        // decimals.
        EXPECT_EQ(w.peso(), 480.0);
        dialogs->clear();
        // The same pen and head that were refused above, so that the reading alone makes the
        // difference.
        batch(w, "7", 3);
        EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join(u'|').toStdString();
    });
    const qint64 item = itemOf(receipt);
    const db::QueryResult r =
        rows(QStringLiteral("SELECT NUMERO_CURRAL, QUANTIDADE, PESO, TARA, MANUAL, "
                            "TIPO_PESAGEM, USUARIO_CRIACAO, ID_LOTE_ABATE_CURRAL FROM "
                            "VORNA_PEC.LOTE_ABATE_PESAGEM WHERE ID_ITEM_RECEBIMENTO_GADO = %1")
                 .arg(item));
    // Exactly one row: the refused attempts wrote nothing, and the accepted one was written once.
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].toString(), QStringLiteral("7"));
    EXPECT_EQ(r.rows[0][1].toInt(), 3);
    EXPECT_EQ(r.rows[0][2].toDouble(), 480.0);
    // A weight taken from the scale is stored with MANUAL at 0. The grid later refuses to change
    // the weight of such a row.
    EXPECT_EQ(r.rows[0][4].toInt(), 0);
    EXPECT_EQ(r.rows[0][5].toString(), QStringLiteral("V"));
    EXPECT_EQ(r.rows[0][6].toString(), QStringLiteral("VORNA"));
    EXPECT_FALSE(r.rows[0][7].isNull());
    EXPECT_EQ(pen(item, "7"), (std::vector<qint64>{3, 0, 0, 0}));
    EXPECT_EQ(itemQuantity(item), 3); // saved with the item by "&Grava"
}

// The stable 510 arrives before the line drops, so a valid reading is still at hand when F5 is
// pressed. The connection has to be judged at the moment of capture, and the last reading alone
// must not be enough.
TEST_F(ReceiptWeighingTest, APortLostMidWeighingIsNeverConfirmed) {
    Pty& scale = plugScale();
    const qint64 receipt = storedReceipt();
    weigh(receipt, true, [&](Janela& w) {
        ASSERT_TRUE(show(w, scale, "E", "000510"));
        scale.hangUp();
        ASSERT_TRUE(weighing::test::waitUntil([&] { return !w.balanca().isConnected(); }));
        EXPECT_TRUE(w.lbStatusBalanca->text().startsWith(QStringLiteral("Balança desconectada")));
        dialogs->clear();
        batch(w, "3", 2);
        EXPECT_EQ(lastMessage(),
                  QStringLiteral("Balança desconectada: verifique se está ligada e conectada à estação."));
    });
    // weigh() still clicks "&Grava" after the refusal, so this also shows that saving the item
    // does not bring the lost batch in.
    EXPECT_EQ(weighings(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO = %1").arg(itemOf(receipt))), 0);
}

TEST_F(ReceiptWeighingTest, TheVirtualScaleOnTcpWeighsABatch) {
    const QString sim = QStringLiteral(VORNA_SCALE_SIM);
    ASSERT_TRUE(QFile::exists(sim)) << sim.toStdString();
    QProcess server;
    // Port 0 lets the system choose a free port, so runs side by side do not collide. The program
    // prints the address it got as its first line, and the test has to wait for that before it can
    // connect.
    server.start(sim, {QStringLiteral("serve"), QStringLiteral("--tcp"), QStringLiteral("0"),
                       QStringLiteral("--interval"), QStringLiteral("50"), QStringLiteral("--weight"),
                       QStringLiteral("2450")});
    ASSERT_TRUE(server.waitForReadyRead(5000));
    const QString address = QString::fromLocal8Bit(server.readLine()).trimmed();
    const quint16 port = address.section(u':', -1).toUShort();
    ASSERT_NE(port, 0) << address.toStdString();
    plugScale();
    // The TCP settings are made after plugScale() and before the window opens, so that they are
    // the ones in force when it connects.
    station.balancaComunicacao = QStringLiteral("I");
    station.balancaIP = QStringLiteral("127.0.0.1");
    // The setting is a signed 16-bit number, so a port above 32767 is held as a negative one:
    // 40000 becomes -25536, the same 16 bits.
    station.balancaIpPorta = qint16(port);
    const qint64 receipt = storedReceipt();
    weigh(receipt, true, [&](Janela& w) {
        EXPECT_FALSE(w.b_Configuracao->isEnabled()); // a serial port setting only
        // Waits for the exact weight as well as for permission to capture, so that F5 is not
        // pressed before the program's own 2450 has arrived.
        ASSERT_TRUE(weighing::test::waitUntil(
            [&] { return w.balanca().captureAllowed() && w.balanca().lastReading().weight == 2450; }, 6000));
        batch(w, "12", 5);
    });
    // Stopped only after the window has closed, so the scale does not vanish during the weighing.
    // The wait lets the process end by itself; QProcess would otherwise kill it when destroyed.
    server.terminate();
    server.waitForFinished(3000);
    const qint64 item = itemOf(receipt);
    EXPECT_EQ(scalar(QStringLiteral("SELECT PESO FROM VORNA_PEC.LOTE_ABATE_PESAGEM WHERE "
                                    "ID_ITEM_RECEBIMENTO_GADO = %1")
                         .arg(item))
                  .toDouble(),
              2450.0);
    EXPECT_EQ(pen(item, "12"), (std::vector<qint64>{5, 0, 0, 0}));
}

// ---- manual weights, edits, species -------------------------------------------------------------

TEST_F(ReceiptWeighingTest, ManualWeightsIgnoreTheScaleAndOnlyZeroIsRefused) {
    Pty& scale = plugScale();
    // Granted before the window opens. The right only enables the check box: the weight field
    // stays read-only until the clerk ticks it.
    exec(QStringLiteral("UPDATE \"vorna_rh.funcionario\" SET permite_pesomanual_recebimento = 1"));
    const qint64 receipt = storedReceipt();
    weigh(receipt, true, [&](Janela& w) {
        ASSERT_TRUE(w.CheckBoxManual->isEnabled());
        EXPECT_FALSE(w.CheckBoxManual->isChecked());
        EXPECT_TRUE(w.NumEditPeso->isReadOnly());
        w.CheckBoxManual->click();
        EXPECT_FALSE(w.NumEditPeso->isReadOnly());
        // The scale's readings no longer touch the display or "Peso".
        w.NumEditPeso->setText(QStringLiteral("-35"));
        scale.write(frame("E", "000999"));
        // The condition is never true, so this simply runs the event loop for 300 ms and its
        // result is ignored. The 999 frame gets time to arrive; without the pause the checks below
        // would pass just because it had not been read yet.
        weighing::test::waitUntil([] { return false; }, 300);
        EXPECT_EQ(w.peso(), -35.0);
        EXPECT_NE(w.lblPesoBruto->text(), QStringLiteral("999"));
        dialogs->clear();
        batch(w, "4", 1, w.rbMortos); // a negative weight is accepted
        EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join(u'|').toStdString();
        // Zero is refused even by hand, as it counts as no weight at all. The message is the one
        // given when the scale has sent nothing.
        w.NumEditPeso->setText(QStringLiteral("0"));
        batch(w, "4", 1);
        EXPECT_EQ(lastMessage(), QStringLiteral("Peso não informado!"));
        // Weights are typed with a decimal comma: "512,5" is 512.5 and the footer shows it as
        // "512,50".
        w.NumEditPeso->setText(QStringLiteral("512,5"));
        batch(w, "4", 2);
        // The footers: the weight is the live weight only, the head count every kind.
        EXPECT_EQ(w.lblTotalQuantidade->text(), QStringLiteral("3"));
        // The dead animal's -35 stays out of this total; with it the footer would read 477,50. The
        // head count above does include that animal: 1 dead and 2 live make 3.
        EXPECT_EQ(w.lblTotalPesoVivo->text(), QStringLiteral("512,50"));
        EXPECT_EQ(w.lblTotalVivos->text(), QStringLiteral("2"));
        EXPECT_EQ(w.lblTotalMortos->text(), QStringLiteral("1"));
    });
    const qint64 item = itemOf(receipt);
    // Two rows, for -35 and 512,5. The attempt with zero left none.
    EXPECT_EQ(weighings(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO = %1 AND MANUAL = 1").arg(item)), 2);
    EXPECT_EQ(weighings(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO = %1 AND PESO = -35").arg(item)), 1);
    // Both batches went to pen 4 and share one pen lot, the live and the dead head in separate
    // counts.
    EXPECT_EQ(pen(item, "4"), (std::vector<qint64>{2, 1, 0, 0}));
    EXPECT_EQ(itemQuantity(item), 3);
}

TEST_F(ReceiptWeighingTest, GridEditsKeepAutomaticWeightsAndRecountTheHead) {
    Pty& scale = plugScale();
    exec(QStringLiteral("UPDATE \"vorna_rh.funcionario\" SET permite_pesomanual_recebimento = 1"));
    const qint64 receipt = storedReceipt();
    weigh(receipt, true, [&](Janela& w) {
        // Two weighings to tell apart: pen 5 is weighed by the scale, pen 6 by hand, once the
        // manual box is ticked.
        ASSERT_TRUE(show(w, scale, "E", "000600"));
        batch(w, "5", 4);
        w.CheckBoxManual->click();
        w.NumEditPeso->setText(QStringLiteral("300"));
        batch(w, "6", 2);
        ASSERT_EQ(w.Q_Pesagem->recordCount(), 2);
        // The species is fixed once the item has weighings.
        EXPECT_FALSE(w.DBEdit1->isEnabled());
        EXPECT_FALSE(w.SpeedButton12->isEnabled());

        ASSERT_TRUE(w.Q_Pesagem->locate(QStringLiteral("NUMERO_CURRAL"), QStringLiteral("5")));
        dialogs->clear();
        // The edit runs under runGuarded(), so that the refusal of post() reaches the clerk as a
        // message, which is what the next check reads, instead of breaking off the script.
        vorna::runGuarded(&w, [&] {
            w.btnAlterar->click();
            set(*w.Q_Pesagem, QStringLiteral("PESO"), 650);
            w.Q_Pesagem->post();
        });
        EXPECT_EQ(lastMessage(), QStringLiteral("Não é Possível Alterar o peso de uma Pesagem Automática. "));
        // The row is looked up again, so that the next edit does not depend on where the refused
        // one left the cursor.
        ASSERT_TRUE(w.Q_Pesagem->locate(QStringLiteral("NUMERO_CURRAL"), QStringLiteral("5")));
        // Only the weight of an automatic weighing is fixed. Its head may be corrected, here from
        // 4 to 6, and pen lot and item have to follow.
        vorna::runGuarded(&w, [&] {
            w.Q_Pesagem->edit();
            set(*w.Q_Pesagem, QStringLiteral("QUANTIDADE"), 6);
            w.Q_Pesagem->post();
        });
        // A manual weighing's weight may change.
        ASSERT_TRUE(w.Q_Pesagem->locate(QStringLiteral("NUMERO_CURRAL"), QStringLiteral("6")));
        vorna::runGuarded(&w, [&] {
            w.Q_Pesagem->edit();
            set(*w.Q_Pesagem, QStringLiteral("PESO"), 310);
            w.Q_Pesagem->post();
        });
        // 6 head in pen 5 after the edit and 2 in pen 6.
        EXPECT_EQ(w.MainTable->value(QStringLiteral("Quantidade")).toInt(), 8);
    });
    const qint64 item = itemOf(receipt);
    // Still the scale's 600: neither the refused 650 nor the later change of head touched the
    // stored weight.
    EXPECT_EQ(scalar(QStringLiteral("SELECT PESO FROM VORNA_PEC.LOTE_ABATE_PESAGEM WHERE NUMERO_CURRAL = '5' "
                                    "AND ID_ITEM_RECEBIMENTO_GADO = %1")
                         .arg(item))
                  .toDouble(),
              600.0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT PESO FROM VORNA_PEC.LOTE_ABATE_PESAGEM WHERE NUMERO_CURRAL = '6' "
                                    "AND ID_ITEM_RECEBIMENTO_GADO = %1")
                         .arg(item))
                  .toDouble(),
              310.0);
    EXPECT_EQ(pen(item, "5"), (std::vector<qint64>{6, 0, 0, 0}));
    EXPECT_EQ(itemQuantity(item), 8);
    expectPensMatchWeighings(item);
}

TEST_F(ReceiptWeighingTest, AnUnknownSpeciesIsRefusedLikeAnInactiveOne) {
    exec(QStringLiteral("UPDATE \"vorna_rh.funcionario\" SET permite_pesomanual_recebimento = 1"));
    const qint64 receipt = storedReceipt();
    weigh(receipt, true, [&](Janela& w) {
        // A new item without its species is not stored, nor its first batch.
        set(*w.MainTable, QStringLiteral("Código Espécie"), db::Value());
        // weigh() has already given the new item species 1, so the test empties the field and
        // leaves it again to get an item without one.
        w.DBEdit1Exit();
        w.CheckBoxManual->click();
        w.NumEditPeso->setText(QStringLiteral("350"));
        dialogs->clear();
        batch(w, "2", 1);
        EXPECT_EQ(lastMessage(), QStringLiteral("Espécie não informada!"));
        // The item is still being inserted and the table has no row for it. The first batch would
        // have stored the item, so a refusal must hold back both.
        EXPECT_EQ(w.MainTable->state(), db::DataSet::State::Insert);
        EXPECT_EQ(itemOf(receipt), 0);
        dialogs->clear();
        set(*w.MainTable, QStringLiteral("Código Espécie"), 987);
        // 987 stands for a species that cannot be found, and it gets the message of an inactive
        // one. The text is compared whole, including its two spaces in a row.
        vorna::runGuarded(&w, [&] { w.DBEdit1Exit(); });
        EXPECT_EQ(lastMessage(), QStringLiteral("Atenção! Esta espécie  está inativado no sistema!"));
        EXPECT_TRUE(w.MainTable->value(QStringLiteral("Espécie")).isNull());
        set(*w.MainTable, QStringLiteral("Código Espécie"), 1);
        // A valid code after the refusal fills in the name again, so the clerk can go on in the
        // same window.
        w.DBEdit1Exit();
        EXPECT_FALSE(w.MainTable->value(QStringLiteral("Espécie")).isNull());
    });
}

// ---- reversal ---------------------------------------------------------------------------------

TEST_F(ReceiptWeighingTest, TheLastWeighingIsReversedUnlessItsLotIsScheduledOrReleased) {
    exec(QStringLiteral("UPDATE \"vorna_rh.funcionario\" SET permite_pesomanual_recebimento = 1"));
    // A lot of order 1, the order storedReceipt() uses. The cases below tie the pen lot to it or
    // release it.
    exec(QStringLiteral("INSERT INTO \"vorna_pec.lote_abate\"(id_lote_abate, id_ordem_compra_gado, data) "
                        "VALUES (99001, 1, 46000)"));
    const qint64 receipt = storedReceipt();
    weigh(receipt, true, [&](Janela& w) {
        // The new item has its ID before it is stored, so the same value serves for the counts
        // before and after its first batch.
        const qint64 item = w.MainTable->value(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO")).toInt();
        dialogs->clear();
        // With no weighing yet, the button must answer with a message and do nothing else.
        w.SpeedButtonEstornaUltimaPesagem->click();
        EXPECT_EQ(lastMessage(), QStringLiteral("Não existe pesagem a estornar!"));
        w.CheckBoxManual->click();
        // Two pens, with 9 weighed last, so that the test can see the reversal take 9 and leave 8
        // alone.
        for (const char* curral : {"8", "9"}) {
            w.NumEditPeso->setText(QStringLiteral("400"));
            batch(w, curral, 2);
        }
        ASSERT_EQ(weighings(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO = %1").arg(item)), 2);
        // `setup` and `undo` run straight on the database while the window stays open. A refusal
        // therefore shows that the current rows are consulted, not just those the window loaded
        // earlier.
        struct Case {
            const char* what;
            const char* setup;
            const char* undo;
            QString refusal;
        };
        // The first case ties pen lot 9 itself to the lot. The second leaves the pen lot free and
        // only releases a lot of the same order, which is enough to refuse.
        const Case refused[] = {
            {"pen lot in the schedule",
             "UPDATE \"vorna_pec.lote_abate_curral\" SET id_lote_abate = 99001 WHERE numero_curral = '9'",
             "UPDATE \"vorna_pec.lote_abate_curral\" SET id_lote_abate = NULL WHERE numero_curral = '9'",
             QStringLiteral("A pesagem não pode ser estornada! Este lote já foi alocado na escala de abate")},
            {"a lot of the order released for invoicing",
             "UPDATE \"vorna_pec.lote_abate\" SET data_liberacao_fat = 46000, usuario_liberacao_fat = 'FAT' "
             "WHERE id_lote_abate = 99001",
             "UPDATE \"vorna_pec.lote_abate\" SET data_liberacao_fat = NULL, usuario_liberacao_fat = NULL "
             "WHERE id_lote_abate = 99001",
             QStringLiteral("A pesagem não pode ser estornada. Lotes já liberados para o faturamento")},
        };
        for (const Case& c : refused) {
            SCOPED_TRACE(c.what);
            exec(QString::fromLatin1(c.setup));
            dialogs->clear();
            w.SpeedButtonEstornaUltimaPesagem->click();
            EXPECT_EQ(lastMessage(), c.refusal);
            EXPECT_EQ(weighings(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO = %1").arg(item)), 2);
            // Undone before the next case, so that each refusal comes from its own cause. After
            // the last one nothing stands in the way of the real reversal below.
            exec(QString::fromLatin1(c.undo));
        }
        dialogs->clear();
        w.SpeedButtonEstornaUltimaPesagem->click();
        EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join(u'|').toStdString();
        EXPECT_EQ(
            weighings(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO = %1 AND NUMERO_CURRAL = '9'").arg(item)), 0);
        EXPECT_EQ(pen(item, "9"), std::vector<qint64>{}); // its pen lot went with it
        EXPECT_EQ(pen(item, "8"), (std::vector<qint64>{2, 0, 0, 0}));
        // The window's own allocation list has to drop the pen as well, not just the table.
        EXPECT_EQ(w.Q_LoteAbateCurral->recordCount(), 1);
        EXPECT_EQ(w.MainTable->value(QStringLiteral("Quantidade")).toInt(), 2);
        // Every weighing reversed: the item is back to one head.
        w.SpeedButtonEstornaUltimaPesagem->click();
        EXPECT_EQ(w.MainTable->value(QStringLiteral("Quantidade")).toInt(), 1);
        EXPECT_TRUE(w.DBEdit1->isEnabled()); // the species may change again
    });
    EXPECT_EQ(itemQuantity(itemOf(receipt)), 1);
}

// ---- nothing half-written ---------------------------------------------------------------------

TEST_F(ReceiptWeighingTest, AFailingStatementLeavesNoWeighingWithoutItsPenCounts) {
    // The method is to let the first write fail, then the second, and so on, until an attempt ends
    // without meeting the fault. By then each write of the operation has failed once, and after
    // each failure the database and the window must look as they did before the attempt.
    Pty& scale = plugScale();
    // The station's return-to-zero rule is recorded with the weighing, in the same transaction.
    station.id_parametro_balanca = 1;
    exec(QStringLiteral("UPDATE \"vorna_pcp.parametro_balanca\" SET exige_retorno_zero = 1"));
    exec(QStringLiteral("UPDATE \"vorna_rh.funcionario\" SET permite_pesomanual_recebimento = 1"));
    const qint64 receipt = storedReceipt();
    weigh(receipt, true, [&](Janela& w) {
        const qint64 item = w.MainTable->value(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO")).toInt();
        ASSERT_TRUE(show(w, scale, "E", "000700"));
        batch(w, "1", 3); // the item is stored with its first weighing
        ASSERT_EQ(weighings(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO = %1").arg(item)), 1);
        // The rule asks for zero between captures. Without this step the second batch would be
        // refused by the rule, and the injected faults would never be reached.
        ASSERT_TRUE(show(w, scale, "E", "000000")); // back to zero
        ASSERT_TRUE(show(w, scale, "E", "000650"));
        // 1 while a capture still waits for the scale to return to zero, else 0. NVL covers a
        // table without rows.
        const auto waiting = [&] {
            return scalar(
                       QStringLiteral("SELECT NVL(MAX(AGUARDA_ZERO), 0) FROM VORNA_PCP.BALANCA_RETORNO_ZERO"))
                .toInt();
        };
        ASSERT_EQ(waiting(), 0);
        for (int n = 1;; ++n) {
            SCOPED_TRACE(n);
            // Armed right before the batch and cleared right after it, so that only the capture's
            // writes are counted and the checks below run undisturbed. Whether it fired is read
            // before it is cleared.
            conn().injectFault(db::Connection::Fault::Write, n);
            batch(w, "2", 4);
            const bool fired = conn().faultFired();
            conn().clearFault();
            const qint64 feitas = weighings(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO = %1").arg(item));
            // Holds after a failure as well as after success: weighing and pen counts are written
            // together or not at all.
            expectPensMatchWeighings(item);
            if (!fired) {
                // The fault did not fire, so the capture went through: two weighings, the scale
                // awaited at zero again, and 3 + 4 = 7 head on the item.
                EXPECT_EQ(feitas, 2);
                EXPECT_EQ(waiting(), 1);
                EXPECT_EQ(w.MainTable->value(QStringLiteral("Quantidade")).toInt(), 7);
                break;
            }
            EXPECT_EQ(feitas, 1);
            EXPECT_EQ(waiting(), 0); // no capture recorded for a weighing not written
            // The batch is still there to be confirmed again.
            EXPECT_EQ(w.edtLocal->text(), QStringLiteral("2"));
            EXPECT_EQ(w.NumEditQuantidade->text(), QStringLiteral("4"));
            // The row of the failed batch must leave the grid as well. If it stayed, or stayed
            // pending, a later post could write it without its pen counts.
            EXPECT_EQ(w.Q_Pesagem->recordCount(), 1);
            EXPECT_FALSE(w.Q_Pesagem->updatesPending());
            // A bound on the loop: if the fault fired on every attempt, it would never end.
            ASSERT_LT(n, 20);
        }
        // The reversal of that weighing, failing at each statement in turn.
        for (int n = 1;; ++n) {
            // Starts from two stored weighings, the state the loop above ends with. Each failed
            // reversal has to keep both, so the next round finds the same state.
            SCOPED_TRACE(n);
            conn().injectFault(db::Connection::Fault::Write, n);
            w.SpeedButtonEstornaUltimaPesagem->click();
            const bool fired = conn().faultFired();
            conn().clearFault();
            expectPensMatchWeighings(item);
            const qint64 feitas = weighings(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO = %1").arg(item));
            if (!fired) {
                EXPECT_EQ(feitas, 1);
                EXPECT_EQ(pen(item, "2"), std::vector<qint64>{});
                break;
            }
            EXPECT_EQ(feitas, 2);
            EXPECT_EQ(pen(item, "2"), (std::vector<qint64>{4, 0, 0, 0}));
            // The reversal takes the row out of the window's data set too, so a failure has to
            // restore it there and not only in the table.
            EXPECT_EQ(w.Q_Pesagem->recordCount(), 2); // the row is back
            EXPECT_FALSE(w.Q_Pesagem->updatesPending());
            ASSERT_LT(n, 20);
        }
    });
}

// ---- the demo plant and the database's allocation ---------------------------------------------

TEST_F(ReceiptWeighingTest, TheDemoItemOpensWithItsWeighingsAndPens) {
    // The demo wrote one item's batches through the database's allocation; doing it again
    // changes nothing: the same pen lot, the same head.
    const auto pens = [&] {
        return rows(QStringLiteral(
                        "SELECT ID_LOTE_ABATE_CURRAL, ID_ITEM_RECEBIMENTO_GADO, QUANTIDADE, "
                        "QUANTIDADE_MORTO, ID_LOTE_ABATE FROM VORNA_PEC.LOTE_ABATE_CURRAL ORDER BY 1"))
            .rows;
    };
    // Taken before the second call, in ID order, so that the two lists can be compared row by row.
    // A pen lot deleted and created anew would show up by its ID.
    const auto antes = pens();
    const qint64 item = server::addReceiptWeighingDemo(conn());
    ASSERT_NE(item, 0);
    EXPECT_EQ(pens(), antes);
    expectPensMatchWeighings(item);
    // weigh() has to go through the order and the receipt to reach an item, so both are looked up
    // from the item's ID.
    const db::QueryResult demo = rows(
        QStringLiteral("SELECT I.ID_RECEBIMENTO_GADO, R.ID_ORDEM_COMPRA_GADO, I.QUANTIDADE FROM "
                       "VORNA_PEC.ITEM_RECEBIMENTO_GADO I JOIN VORNA_PEC.RECEBIMENTO_GADO R ON "
                       "R.ID_RECEBIMENTO_GADO = I.ID_RECEBIMENTO_GADO WHERE I.ID_ITEM_RECEBIMENTO_GADO = %1")
            .arg(item));
    ASSERT_EQ(demo.rows.size(), 1u);
    const qint64 weighed = weighings(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO = %1").arg(item));
    weigh(
        demo.rows[0][0].toInt(), false,
        [&](Janela& w) {
            // Opened with "Altera Item", so the lists must already be filled from the database
            // before anything is weighed.
            EXPECT_EQ(w.Q_Pesagem->recordCount(), weighed);
            EXPECT_EQ(w.Q_LoteAbateCurral->recordCount(), 1);
            // Equal texts mean that the demo's weighings are all of live animals, which the change
            // of kind below starts from.
            EXPECT_EQ(w.lblTotalVivos->text(), w.lblTotalQuantidade->text());
        },
        demo.rows[0][1].toInt(), item);

    // The kind of a weighing changed by hand moves its head between the pen lot's counts.
    const qint64 head =
        scalar(QStringLiteral("SELECT QUANTIDADE FROM VORNA_PEC.LOTE_ABATE_PESAGEM WHERE "
                              "ID_LOTE_ABATE_PESAGEM = (SELECT MAX(ID_LOTE_ABATE_PESAGEM) FROM "
                              "VORNA_PEC.LOTE_ABATE_PESAGEM WHERE ID_ITEM_RECEBIMENTO_GADO = %1)")
                   .arg(item))
            .toInt();
    // One row is enough, as the window has just shown that this item has a single pen lot.
    const qint64 live = scalar(QStringLiteral("SELECT QUANTIDADE FROM VORNA_PEC.LOTE_ABATE_CURRAL WHERE "
                                              "ID_ITEM_RECEBIMENTO_GADO = %1")
                                   .arg(item))
                            .toInt();
    // Changed directly in the table, with no window open, so it is the database's own allocation
    // that has to move the head.
    exec(QStringLiteral("UPDATE \"vorna_pec.lote_abate_pesagem\" SET tipo_pesagem = 'E' WHERE "
                        "id_lote_abate_pesagem = (SELECT MAX(id_lote_abate_pesagem) FROM "
                        "\"vorna_pec.lote_abate_pesagem\" WHERE id_item_recebimento_gado = %1)")
             .arg(item));
    // Both counts are joined into one text to be read in one go. If the pen held 10 live head and
    // the last weighing 4, the result has to be "6/4".
    EXPECT_EQ(scalar(QStringLiteral("SELECT QUANTIDADE || '/' || QUANTIDADE_EMERGENCIA FROM "
                                    "VORNA_PEC.LOTE_ABATE_CURRAL WHERE ID_ITEM_RECEBIMENTO_GADO = %1")
                         .arg(item))
                  .toString(),
              QStringLiteral("%1/%2").arg(live - head).arg(head));
}

// ---- the whole road ------------------------------------------------------------------------------

TEST_F(ReceiptWeighingTest, AClerkWeighsThreeBatchesIntoPensAndSeesThemAllocated) {
    // The virtual scale on a serial line: three loads, the scale empty between them, over and
    // over; the demo's station of company 1 asks for the scale back at zero between captures.
    const QString sim = QStringLiteral(VORNA_SCALE_SIM);
    ASSERT_TRUE(QFile::exists(sim)) << sim.toStdString();
    QProcess server;
    // Each of the three loads is held steady after a stretch at zero, which gives the
    // return-to-zero rule what it needs between captures. The first load swings before it settles,
    // so a capture has to wait for the stable reading.
    server.start(sim, {QStringLiteral("serve"), QStringLiteral("--serial"), QStringLiteral("--interval"),
                       QStringLiteral("40"), QStringLiteral("--script"),
                       QStringLiteral("steady:0x15,swing:2450~40x5,steady:2450x40,steady:0x15,steady:1470x40,"
                                      "steady:0x15,steady:420x40")});
    ASSERT_TRUE(server.waitForReadyRead(5000));
    // The program's first line is the device it serves on. It is mapped to COM1 below, before the
    // window opens.
    const QString port = QString::fromLocal8Bit(server.readLine()).trimmed();
    ASSERT_TRUE(port.startsWith(QStringLiteral("/dev/"))) << port.toStdString();
    plugScale();
    work.setPorts({{QStringLiteral("COM1"), port}});
    station.id_parametro_balanca = 1;
    const qint64 receipt = storedReceipt();
    QStringList grid;
    weigh(receipt, true, [&](Janela& w) {
        struct Batch {
            double peso;
            const char* curral;
            int cabecas;
            QRadioButton* tipo;
        };
        const Batch batches[] = {
            {2450, "14", 5, w.rbVivos}, {1470, "15", 3, w.rbVivos}, {420, "15", 1, w.rbMortos}};
        for (const Batch& b : batches) {
            SCOPED_TRACE(b.peso);
            // All three conditions are needed: a reading that may be captured, the load of this
            // batch, and a scale that has been at zero since the last capture. The script repeats,
            // so a load that was missed comes round again, which is why the limit is as long as 15
            // seconds.
            ASSERT_TRUE(weighing::test::waitUntil(
                [&] {
                    return w.balanca().captureAllowed() && w.balanca().lastReading().weight == b.peso &&
                           w.retornoZero().captureAllowed();
                },
                15000));
            EXPECT_TRUE(w.LedConfirma->styleSheet().contains(QStringLiteral("#00ff00")));
            dialogs->clear();
            batch(w, b.curral, b.cabecas, b.tipo);
            EXPECT_TRUE(messageTexts().isEmpty()) << messageTexts().join(u'|').toStdString();
        }
        // A second capture of the last load without the scale at zero is refused.
        ASSERT_TRUE(weighing::test::waitUntil(
            [&] { return w.balanca().captureAllowed() && w.balanca().lastReading().weight == 420; }, 15000));
        // The wait above leaves out retornoZero(), because this time the refusal has to come from
        // that rule and not from the reading, which is stable and current.
        dialogs->clear();
        batch(w, "16", 1);
        EXPECT_TRUE(lastMessage().startsWith(QStringLiteral("A balança não voltou a zero")))
            << lastMessage().toStdString();
        // The allocation grid shows the pens with their head.
        const auto cols = w.DBGridAlocacao->columns();
        ASSERT_GE(cols.size(), 5u);
        EXPECT_EQ(cols[0].Title, QStringLiteral("Curral"));
        db::DataSet& a = *w.Q_LoteAbateCurral;
        // Collected as pen:live/dead while the window exists, since its data set is gone when the
        // comparison is made after weigh().
        for (int i = 0; i < a.recordCount(); ++i) {
            grid << QStringLiteral("%1:%2/%3")
                        .arg(a.valueAt(i, a.fieldByName(QStringLiteral("NUMERO_CURRAL")).index()).toString())
                        .arg(a.valueAt(i, a.fieldByName(QStringLiteral("QUANTIDADE")).index()).toInt())
                        .arg(a.valueAt(i, a.fieldByName(QStringLiteral("QUANTIDADE_MORTO")).index()).toInt());
        }
        // Three batches but two pens: pen 15 took both the 3 live head and the dead one. The
        // refused batch must not have created pen 16.
        EXPECT_EQ(w.DBGridAlocacao->model()->rowCount(), 2);
        EXPECT_EQ(w.lblTotalVivos->text(), QStringLiteral("8"));
        EXPECT_EQ(w.lblTotalMortos->text(), QStringLiteral("1"));
        // 2450 + 1470 = 3920. The 420 of the dead animal is left out, as in the manual test.
        EXPECT_EQ(w.lblTotalPesoVivo->text(), QStringLiteral("3.920,00"));
        // The pen's mark, a check box in the grid, goes with it.
        a.first();
        // The column is found by its field, so the test does not depend on the order of the grid's
        // columns.
        const int coluna = w.DBGridAlocacao->sectionOf(QStringLiteral("SITUACAO"));
        ASSERT_GE(coluna, 0);
        // The check boxes sit on the marks, never on a count.
        for (const char* contagem : {"QUANTIDADE", "QUANTIDADE_MORTO", "QUANTIDADE_REJEITADO",
                                     "QUANTIDADE_EMERGENCIA", "OBSERVACAO"})
            EXPECT_EQ(w.DBGridAlocacao->itemDelegateForColumn(
                          w.DBGridAlocacao->sectionOf(QString::fromLatin1(contagem))),
                      nullptr)
                << contagem;
        QAbstractItemDelegate* marca = w.DBGridAlocacao->itemDelegateForColumn(coluna);
        ASSERT_NE(marca, nullptr);
        EXPECT_NE(
            w.DBGridAlocacao->itemDelegateForColumn(w.DBGridAlocacao->sectionOf(QStringLiteral("RASTREADO"))),
            nullptr);
        // The clerk's space bar on the "..." cell ('C' unticked) ticks it.
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QStyleOptionViewItem option;
        // The key is handed to the cell's delegate directly, with no need for focus or a painted
        // grid. Row 0 is pen 14, as the two pens are listed in that order, and its mark is read
        // back from the table at the end.
        marca->editorEvent(&space, w.DBGridAlocacao->model(), option,
                           w.DBGridAlocacao->model()->index(0, coluna));
        // Waits until the tick has been posted, as weigh() clicks "&Grava" as soon as the script
        // ends and the mark has to be stored by then.
        ASSERT_TRUE(weighing::test::waitUntil([&] { return !a.updatesPending() && !editingState(a); }));
    });
    server.terminate();
    server.waitForFinished(3000);
    EXPECT_EQ(grid, (QStringList{QStringLiteral("14:5/0"), QStringLiteral("15:3/1")}));
    // 5 + 3 live and 1 dead: the item counts every kind of head.
    EXPECT_EQ(itemQuantity(itemOf(receipt)), 9);
    // The tick made in the grid is stored as 'R' in the pen lot.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT SITUACAO FROM VORNA_PEC.LOTE_ABATE_CURRAL WHERE NUMERO_CURRAL = '14' "
                              "AND ID_ITEM_RECEBIMENTO_GADO = %1")
                   .arg(itemOf(receipt)))
            .toString(),
        QStringLiteral("R"));
    // The pen lots are the ones the schedule builds slaughter lots from: no lot yet, the order's.
    EXPECT_EQ(
        count(QStringLiteral("VORNA_PEC.LOTE_ABATE_CURRAL"),
              QStringLiteral("ID_ITEM_RECEBIMENTO_GADO = %1 AND ID_LOTE_ABATE IS NULL").arg(itemOf(receipt))),
        2);
}

} // namespace receiving::test
