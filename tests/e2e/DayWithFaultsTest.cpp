// The same day with what goes wrong at a plant: the maker's service down while a receipt is
// closed, EcoTrace down while the schedule is closed, the scale's cable pulled in the middle of
// a weighing. Nothing is lost, nothing is half-written, and what waits for a service is sent
// once when it is back.
#include "Clerk.h"

#include <QDir>
#include <QProcess>
#include <cstdio>

namespace e2e {

class DayWithFaults : public Clerk {
protected:
    const std::vector<ItemPlan> items = order4Items();

    void setServiceUrl(const char* nome, const QString& url) {
        db::Statement s = server::integrationWriter(*m_conn).prepareNative(
            QStringLiteral("UPDATE \"vorna_mat.integracao_api\" SET url = :U WHERE nome = :N"));
        s.bind(db::Params{{QStringLiteral("U"), url}, {QStringLiteral("N"), QString::fromLatin1(nome)}});
        s.execute();
    }
    void lineOffline(bool offline) {
        m_conn->executeNative(
            QStringLiteral("UPDATE \"vorna_pcp.linha_producao\" SET modo_operacao_integracao = %1 WHERE "
                           "id_linha_producao = 1")
                .arg(offline ? 1 : 0));
    }
    // The log of the order's receipt calls to the maker's service: "situation|pending" each.
    QStringList receiptLog() {
        QStringList out;
        db::Statement s = server::integrationWriter(*m_conn).prepareNative(
            QStringLiteral("SELECT l.situacao || '|' || coalesce(l.resolve_integracao, 0) FROM "
                           "\"vorna_mat.integracao_log\" l WHERE l.identificador = 'enviarRecebimento (Ordem "
                           "Compra Gado)' AND coalesce(l.chave_caracter, l.chave) = '%1' ORDER BY "
                           "l.id_integracao_log")
                .arg(kOrdem));
        while (s.next())
            out << s.value(0).toString();
        return out;
    }
    qint64 closedReceipts() {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM \"vorna_pec.recebimento_gado\" WHERE "
                                     "id_ordem_compra_gado = %1 AND data_fechamento IS NOT NULL")
                          .arg(kOrdem))
            .toInt();
    }
};

// The maker's service does not answer while the clerk closes the receipt: the closing is
// refused and nothing waits. The line goes to its offline contingency and the receipt closes,
// its call logged pending; once the service is back, the plant's IT staff repeat it with
// vorna-db, and it goes exactly once.
TEST_F(DayWithFaults, MakersServiceDownWhileTheReceiptClosesThenTheReplaySendsItOnce) {
    ASSERT_TRUE(scale->plug(truckOnTheScale()));
    const int down = testing_support::closedPort();
    setServiceUrl("QUORVANEAPI", QStringLiteral("http://127.0.0.1:%1").arg(down));

    TF_RecebimentoGado& list = receivingList();
    inDetail(list, [&](TF_RecebimentoGadoDetalhe& d) {
        ASSERT_NE(enterReceipt(d, 45000, 17500, items), 0) << shownSoFar().toStdString();
        ASSERT_FALSE(producerInvoice(d, 880102, {{1, 18, 56700.0}, {4, 2, 6300.0}}).isEmpty());
        dialogs->answer(Dialogs::Yes);
        d.B_FecharRecebimento->trigger();
        EXPECT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Fechar"));
    });
    scale->unplug();
    EXPECT_EQ(closedReceipts(), 0);
    EXPECT_TRUE(shownSoFar().contains(QString::number(down))) << shownSoFar().toStdString();
    EXPECT_EQ(receiptLog(), QStringList{QStringLiteral("Falha na Execução|0")});
    EXPECT_TRUE(services->to(PlantServices::kWebhook).empty()) << "the webhook hears of no closing";

    // The offline contingency: the receipt closes, its call waits.
    lineOffline(true);
    list.B_LocalizaClick();
    ASSERT_TRUE(list.MainTable->locate(QStringLiteral("Número Ordem Compra"), db::Value(kOrdem)));
    inDetail(list, [&](TF_RecebimentoGadoDetalhe& d) {
        dialogs->answer(Dialogs::Yes);
        d.B_FecharRecebimento->trigger();
        EXPECT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Reabrir")) << shownSoFar().toStdString();
    });
    EXPECT_EQ(closedReceipts(), 1);
    EXPECT_EQ(receiptLog(),
              (QStringList{QStringLiteral("Falha na Execução|0"), QStringLiteral("Offline|1")}));
    EXPECT_TRUE(services->to(PlantServices::kMakerReceipt).empty());

    // The service back, the line online: the IT staff list what waits and repeat it.
    services->pointRegistryAt(*m_conn);
    lineOffline(false);
    QString out;
    ASSERT_EQ(
        dbTool({QStringLiteral("log"), QStringLiteral("list"), m_path, QStringLiteral("--pending")}, &out), 0)
        << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("enviarRecebimento (Ordem Compra Gado)"))) << out.toStdString();
    const QString id =
        scalar(QStringLiteral("SELECT MAX(id_integracao_log) FROM \"vorna_mat.integracao_log\" WHERE "
                              "resolve_integracao = 1"))
            .toString();
    ASSERT_FALSE(id.isEmpty());
    ASSERT_EQ(dbTool({QStringLiteral("log"), QStringLiteral("replay"), m_path, id}, &out), 0)
        << out.toStdString();
    EXPECT_EQ(services->to(PlantServices::kMakerReceipt).size(), 1u);
    // Once: a second repetition is refused and sends nothing.
    EXPECT_NE(dbTool({QStringLiteral("log"), QStringLiteral("replay"), m_path, id}, &out), 0)
        << out.toStdString();
    EXPECT_EQ(services->to(PlantServices::kMakerReceipt).size(), 1u);
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT COUNT(*) FROM \"vorna_mat.integracao_log\" WHERE resolve_integracao = 1"))
                  .toInt(),
              0);
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// EcoTrace does not answer while the planner closes tomorrow's schedule: the closing is taken
// back (no stamp, the button as it was), the maker's service is told the opposite, and the
// renumbering of the day stays. The next closing, with EcoTrace back, goes through.
TEST_F(DayWithFaults, EcoTraceDownWhileTheScheduleClosesTakesTheClosingBack) {
    const QDate tomorrow = db::fromDayNumber(slaughterDate()).date();
    auto& w = as<TF_AlteraEscalaAbate>(openFromHostMenu(QStringLiteral("escala")));
    w.AdrockDateTimeEdit1->setDate(tomorrow);
    w.B_Localiza->trigger();
    ASSERT_GT(w.MainTable->recordCount(), 1);
    const auto day = [&] {
        QStringList out;
        for (const auto& row :
             rows(QStringLiteral("SELECT l.sequencia || ':' || coalesce(l.usuario_fechamento, '-') FROM "
                                 "\"vorna_pec.lote_abate\" l JOIN \"vorna_pec.ordem_compra_gado\" o ON "
                                 "o.id_ordem_compra_gado = l.id_ordem_compra_gado WHERE l.data = %1 AND "
                                 "o.id_linha_producao = 1 ORDER BY l.sequencia, l.id_lote_abate")
                      .arg(slaughterDate()))
                 .rows)
            out << row[0].toString();
        return out;
    };
    // A gap in the day's order (a lot moved to another day), which a closing renumbers.
    m_conn->executeNative(
        QStringLiteral("UPDATE \"vorna_pec.lote_abate\" SET sequencia = sequencia + 10 WHERE data = %1 AND "
                       "sequencia = (SELECT MAX(l.sequencia) FROM \"vorna_pec.lote_abate\" l JOIN "
                       "\"vorna_pec.ordem_compra_gado\" o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado "
                       "WHERE l.data = %1 AND o.id_linha_producao = 1)")
            .arg(slaughterDate()));
    w.B_Localiza->trigger();
    const QStringList before = day();
    const int lots = int(before.size());

    setServiceUrl("ECOTRACE", QStringLiteral("http://127.0.0.1:%1").arg(testing_support::closedPort()));
    pressClosing(w);
    EXPECT_EQ(w.SpeedButton4->text(), QStringLiteral("Fec&har"));
    EXPECT_TRUE(messageTexts().contains(QStringLiteral(
        "Não foi possível fechar a Escala de Abate porque houve falha na comunicação! Por favor, "
        "contacte o Setor de TI!")))
        << shownSoFar().toStdString();
    QStringList renumbered;
    for (int i = 1; i <= lots; ++i)
        renumbered << QStringLiteral("%1:-").arg(i);
    EXPECT_EQ(day(), renumbered) << before.join(u' ').toStdString();
    // The maker's service got the closing and then its withdrawal.
    ASSERT_EQ(services->to(PlantServices::kMakerSchedule).size(), 2u);
    EXPECT_EQ(services->to(PlantServices::kMakerSchedule)[0].method, "PUT");
    EXPECT_EQ(services->to(PlantServices::kMakerSchedule)[1].method, "POST");

    // EcoTrace back: the closing goes through.
    services->pointRegistryAt(*m_conn);
    pressClosing(w);
    EXPECT_EQ(w.SpeedButton4->text(), QStringLiteral("&Desfazer Fechar")) << shownSoFar().toStdString();
    EXPECT_EQ(services->to(PlantServices::kEcoSchedule).size(), 1u);
    QStringList closed;
    for (int i = 1; i <= lots; ++i)
        closed << QStringLiteral("%1:%2").arg(i).arg(m_demo.moduleUser);
    EXPECT_EQ(day(), closed);
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
}

// The scale's cable is pulled while the truck is on it: no weight is taken while it is away,
// the clerk is told why, and when it is plugged in again the weighing goes on.
TEST_F(DayWithFaults, TheScaleUnpluggedMidWeighingAndBack) {
    ASSERT_TRUE(scale->plug(QStringLiteral("steady:45000x100000")));
    TF_RecebimentoGado& list = receivingList();
    inDetail(list, [&](TF_RecebimentoGadoDetalhe& d) {
        documentationCheck();
        onModal([&](QWidget* window) {
            auto& w = as<Entrada>(window);
            truck(w);
            weighingDates(w);
            ASSERT_TRUE(capturable(w, 45000));
            scale->unplug();
            ASSERT_TRUE(weighing::test::waitUntil([&] { return !w.balanca().captureAllowed(); }, 8000))
                << w.lblBalanca->text().toStdString();
            dialogs->clear();
            w.b_PesoBruto->click();
            EXPECT_EQ(messageTexts().size(), 1) << shownSoFar().toStdString();
            EXPECT_TRUE(w.detalhe().Q_Pesagem->value(QStringLiteral("Peso Bruto")).isNull() ||
                        w.detalhe().Q_Pesagem->value(QStringLiteral("Peso Bruto")).toDouble() == 0.0);
            // Plugged in again (the same port name): the weight comes back and is taken.
            ASSERT_TRUE(scale->plug(QStringLiteral("steady:45020x100000")));
            ASSERT_TRUE(capturable(w, 45020, 15000)) << w.lblBalanca->text().toStdString();
            w.b_PesoBruto->click();
            EXPECT_EQ(w.detalhe().Q_Pesagem->value(QStringLiteral("Peso Bruto")).toDouble(), 45020.0);
            dialogs->answer(Dialogs::No); // the clerk drops this receipt
        });
        d.SpeedButton5->trigger();
    });
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"vorna_pec.recebimento_gado\" WHERE "
                                    "id_ordem_compra_gado = %1")
                         .arg(kOrdem))
                  .toInt(),
              0);
}

// The station loses power in the middle of a receipt's entry (the process killed with SIGKILL
// at a write statement), and the clerk starts the module again on the same file: only whole
// units are in the file, nothing waits for a service that was not there before, and the same
// receipt entered again is saved whole.
TEST_F(DayWithFaults, AStationKilledInTheMiddleOfAReceiptLeavesOnlyWholeUnits) {
    if (qEnvironmentVariableIsSet("VORNA_E2E_CHILD")) {
        // The station's process: one receipt, killed at the given write (of the given table)
        // of its entry, or not.
        ASSERT_TRUE(scale->plug(truckOnTheScale()));
        const int killAt = qEnvironmentVariableIntValue("VORNA_E2E_KILL_AT");
        const QByteArray killOn = qgetenv("VORNA_E2E_KILL_ON");
        onEntry = [this, killAt, killOn] { killAtWrite(killAt, killOn); };
        TF_RecebimentoGado& list = receivingList();
        inDetail(list, [&](TF_RecebimentoGadoDetalhe& d) {
            const qint64 receipt = enterReceipt(d, 45000, 17500, items);
            const int writes = writesSeen();
            killAtWrite(0);
            std::printf("e2e: recebimento %lld gravado em %d escritas\n", receipt, writes);
            EXPECT_NE(receipt, 0) << shownSoFar().toStdString();
        });
        return;
    }

    const auto counts = [this](db::Connection& c) {
        QStringList out;
        for (const char* sql :
             {"SELECT COUNT(*) FROM \"vorna_pec.recebimento_gado\"",
              "SELECT COUNT(*) FROM \"vorna_pec.pesagem_gado\"",
              "SELECT COUNT(*) FROM \"vorna_pec.item_recebimento_gado\"",
              "SELECT COUNT(*) FROM \"vorna_pec.lote_abate_curral\"",
              "SELECT COUNT(*) FROM \"vorna_pec.lote_abate_pesagem\"",
              "SELECT COUNT(*) FROM \"vorna_pcp.balanca_retorno_zero\" WHERE aguarda_zero = 1",
              "SELECT COUNT(*) FROM \"vorna_mat.integracao_log\" WHERE resolve_integracao = 1"})
            out << server::nativeScalar(c, QString::fromLatin1(sql)).toString();
        Q_UNUSED(this);
        return out.join(u' ');
    };
    // The demo plant as every child starts from it (this test's own plant is one).
    const QString baseline = counts(*m_conn);
    const auto runStation = [this](const QString& plant, int killAt, QString* out, const char* killOn = "") {
        QProcess station;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VORNA_E2E_CHILD"), QStringLiteral("1"));
        env.insert(QStringLiteral("VORNA_E2E_PLANT"), plant);
        env.insert(QStringLiteral("VORNA_E2E_KILL_AT"), QString::number(killAt));
        env.insert(QStringLiteral("VORNA_E2E_KILL_ON"), QString::fromLatin1(killOn));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // What a killed station leaves in its temporary folder goes with this test's.
        env.insert(QStringLiteral("TMPDIR"), m_dir.path());
        station.setProcessEnvironment(env);
        station.setProcessChannelMode(QProcess::MergedChannels);
        station.start(
            QCoreApplication::applicationFilePath(),
            {QStringLiteral("--gtest_filter=%1.%2")
                 .arg(QString::fromLatin1(
                          ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()),
                      QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()))});
        EXPECT_TRUE(station.waitForFinished(60000));
        *out = QString::fromLocal8Bit(station.readAll());
        return station.exitStatus() == QProcess::CrashExit ? -1 : station.exitCode();
    };

    // The entry window writes the receipt with its truck weighing in one transaction when the
    // first item is added (its 1st and 2nd writes); the weighing window then stores the item
    // (3rd), and each batch in a transaction of its own: the weighing, the pen lot the database
    // allocates it to, the station's return-to-zero record. Killed inside the first
    // transaction: nothing is there, and the clerk enters the receipt again (after the second
    // kill).
    for (const int killAt : {1, 2}) {
        SCOPED_TRACE(killAt);
        const QString plant = QDir(m_dir.path()).filePath(QStringLiteral("estacao-%1.db").arg(killAt));
        QString out;
        ASSERT_EQ(runStation(plant, killAt, &out), -1) << "the station was not killed:\n"
                                                       << out.toStdString();
        ASSERT_TRUE(out.contains(QStringLiteral("morto na escrita %1").arg(killAt))) << out.toStdString();
        {
            // Started again: the file as the killed process left it.
            auto again = db::Connection::open(plant);
            server::install(*again);
            EXPECT_EQ(server::nativeScalar(*again, QStringLiteral("PRAGMA integrity_check")).toString(),
                      QStringLiteral("ok"));
            EXPECT_EQ(counts(*again), baseline) << "nothing of the receipt, no new pending call";
        }
        if (killAt == 1) continue; // starting again once is enough
        ASSERT_EQ(runStation(plant, 0, &out), 0) << out.toStdString();
        auto after = db::Connection::open(plant);
        server::install(*after);
        EXPECT_EQ(server::nativeScalar(*after, QStringLiteral("PRAGMA integrity_check")).toString(),
                  QStringLiteral("ok"));
        EXPECT_EQ(
            server::nativeScalar(*after, QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT "
                                                        "i.id_especie_gado || ':' || i.quantidade x FROM "
                                                        "\"vorna_pec.item_recebimento_gado\" i JOIN "
                                                        "\"vorna_pec.recebimento_gado\" r ON "
                                                        "r.id_recebimento_gado = i.id_recebimento_gado WHERE "
                                                        "r.id_ordem_compra_gado = %1 ORDER BY 1)")
                                             .arg(kOrdem))
                .toString(),
            QStringLiteral("1:18 4:2"))
            << out.toStdString();
        EXPECT_EQ(
            server::nativeScalar(
                *after, QStringLiteral("SELECT group_concat(x, ' ') FROM (SELECT lc.numero_curral || ':' "
                                       "|| lc.quantidade || ':' || (SELECT COUNT(*) FROM "
                                       "\"vorna_pec.lote_abate_pesagem\" p WHERE p.id_lote_abate_curral "
                                       "= lc.id_lote_abate_curral) x FROM \"vorna_pec.lote_abate_curral\" "
                                       "lc JOIN \"vorna_pec.item_recebimento_gado\" i ON "
                                       "i.id_item_recebimento_gado = lc.id_item_recebimento_gado JOIN "
                                       "\"vorna_pec.recebimento_gado\" r ON r.id_recebimento_gado = "
                                       "i.id_recebimento_gado WHERE r.id_ordem_compra_gado = %1 ORDER BY 1)")
                            .arg(kOrdem))
                .toString(),
            QStringLiteral("C01:10:2 C02:8:1 C03:2:1"))
            << "pens with their head and batches";
    }

    // Killed at the return-to-zero record of the first batch, when its weighing and the pen lot
    // it went to are written in the same transaction: the receipt, its truck weighing and the
    // first item are the units that were committed; of the batch nothing is there, and the
    // station does not wait for a zero after a capture it never kept.
    const QString plant = QDir(m_dir.path()).filePath(QStringLiteral("estacao-4.db"));
    QString out;
    ASSERT_EQ(runStation(plant, 1, &out, "vorna_pcp.balanca_retorno_zero"), -1) << out.toStdString();
    ASSERT_TRUE(out.contains(QStringLiteral("AGUARDA_ZERO = 1"))) << out.toStdString();
    auto again = db::Connection::open(plant);
    server::install(*again);
    EXPECT_EQ(server::nativeScalar(*again, QStringLiteral("PRAGMA integrity_check")).toString(),
              QStringLiteral("ok"));
    QStringList expected = baseline.split(u' ');
    for (int i : {0, 1, 2})
        expected[i] = QString::number(expected[i].toInt() + 1);
    EXPECT_EQ(counts(*again), expected.join(u' '));
}

} // namespace e2e
