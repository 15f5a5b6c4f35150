// The same day with what goes wrong at a plant: the maker's service down while a receipt is
// closed, EcoTrace down while the schedule is closed, the scale's cable pulled in the middle of
// a weighing. Nothing is lost, nothing is half-written, and what waits for a service is sent
// once when it is back.
#include "Clerk.h"

#include <QDir>

namespace e2e {

class DayWithFaults : public Clerk {
protected:
    const std::vector<ItemPlan> items = {{1, 18, {{"C01", 10}, {"C02", 8}}}, {4, 2, {{"C03", 2}}}};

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
    ASSERT_TRUE(scale->plug(QStringLiteral("steady:45000x60,steady:0x25,steady:17500x100000")));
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

} // namespace e2e
