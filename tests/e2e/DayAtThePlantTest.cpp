// The plant's day through the module as the host starts it: the clerk receives a truck of
// order 4 at the scale, the planner builds, moves, prints and closes tomorrow's schedule; every
// row the day touched is then read back from the file.
#include "Clerk.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

namespace e2e {

class DayAtThePlant : public Clerk {};

TEST_F(DayAtThePlant, FromTheTruckScaleToTheClosedSchedule) {
    // The truck: 45 t on the scale, moving before it settles; then the empty truck at 17.5 t.
    ASSERT_TRUE(scale->plug(truckOnTheScale()));
    const std::vector<ItemPlan> items = order4Items();

    // ---- receiving ----
    TF_RecebimentoGado& list = receivingList();
    qint64 receipt = 0;
    QString nfeKey;
    const QString ticketPdf = QDir(m_dir.path()).filePath(QStringLiteral("ticket.pdf"));
    inDetail(list, [&](TF_RecebimentoGadoDetalhe& d) {
        ASSERT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Fechar"));
        receipt = enterReceipt(d, 45000, 17500, items);
        ASSERT_NE(receipt, 0) << shownSoFar().toStdString();
        EXPECT_TRUE(errors.empty()) << errors.front().toStdString();

        // The producer's invoice with its key.
        nfeKey = producerInvoice(d, 880101, {{1, 18, 56700.0}, {4, 2, 6300.0}});
        EXPECT_FALSE(nfeKey.isEmpty()) << shownSoFar().toStdString();

        // The weighing ticket: raw codes to the station's printer, the preview to PDF.
        printTicket(d, receipt, ticketPdf);

        // The receipt closed: the maker's service and the webhook see it.
        dialogs->answer(Dialogs::Yes);
        d.B_FecharRecebimento->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
        EXPECT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Reabrir")) << shownSoFar().toStdString();
    });
    scale->unplug();
    ASSERT_EQ(services->to(PlantServices::kMakerReceipt).size(), 1u);
    ASSERT_EQ(services->to(PlantServices::kWebhook).size(), 1u);
    // The maker's service knows the order as 5004; the webhook by its own number.
    const std::string sentReceipt = services->to(PlantServices::kMakerReceipt)[0].body;
    EXPECT_NE(sentReceipt.find("\"5004\""), std::string::npos) << sentReceipt;
    EXPECT_NE(sentReceipt.find("data_fechamento"), std::string::npos) << sentReceipt;
    const std::string told = services->to(PlantServices::kWebhook)[0].body;
    EXPECT_NE(told.find("\"id_ordem_compra\":4"), std::string::npos) << told;

    // The ticket went out both ways.
    QFile raw(ticketPrinter());
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray codes = raw.readAll();
    EXPECT_TRUE(codes.contains("45.000,00")) << codes.toStdString();
    EXPECT_TRUE(codes.contains("27.500,00"));
    EXPECT_TRUE(codes.contains("BOI2E45"));
    const QString ticketText = pdfText(ticketPdf);
    EXPECT_TRUE(ticketText.contains(QStringLiteral("27.500,00"))) << ticketText.toStdString();

    // ---- the schedule of tomorrow ----
    const QDate tomorrow = db::fromDayNumber(slaughterDate()).date();
    auto& w = as<TF_AlteraEscalaAbate>(openFromHostMenu(QStringLiteral("escala")));
    EXPECT_EQ(w.companyCode(), 1);
    w.AdrockDateTimeEdit1->setDate(tomorrow);
    w.B_Localiza->trigger();
    const int before = w.MainTable->recordCount();
    snap(&w, "09-altera-escala-abate");
    const int64_t first = newLot(w, 2);
    const int64_t second = newLot(w, 1);
    EXPECT_TRUE(errors.empty()) << shownSoFar().toStdString();
    ASSERT_NE(second, 0);
    EXPECT_EQ(w.MainTable->recordCount(), before + 2);
    const auto sequenceOf = [&](int64_t lot) {
        return scalar(
                   QStringLiteral("SELECT sequencia FROM \"vorna_pec.lote_abate\" WHERE id_lote_abate = %1")
                       .arg(lot))
            .toInt();
    };
    // The second lot moved one place earlier.
    const int64_t secondWas = sequenceOf(second);
    ASSERT_TRUE(w.MainTable->locate(QStringLiteral("ID_LOTE_ABATE"), db::Value(second)));
    QTest::mouseClick(w.SpeedButton3, Qt::LeftButton);
    EXPECT_EQ(sequenceOf(second), secondWas - 1);
    EXPECT_EQ(sequenceOf(first), secondWas);

    // The receipt schedule in layouts A and F, read back from the PDF.
    for (const char* layout : {"A", "F"}) {
        SCOPED_TRACE(layout);
        const QString text =
            printSchedule(w, layout, QDir(m_dir.path()).filePath(QStringLiteral("escala.pdf")));
        EXPECT_TRUE(text.contains(tomorrow.toString(QStringLiteral("dd/MM/yyyy")))) << text.toStdString();
        // The planner's lots with their pens, the moved one first.
        const qsizetype c03 = text.indexOf(QStringLiteral(" C03 ")),
                        c01 = text.indexOf(QStringLiteral(" C01/C02 "));
        EXPECT_NE(c03, -1) << text.toStdString();
        EXPECT_LT(c03, c01) << text.toStdString();
    }

    // The farms' monitoring asked of NicePlanet for the day's orders.
    w.B_SolicitarMonitoramento->trigger();
    EXPECT_TRUE(errors.empty()) << shownSoFar().toStdString();
    EXPECT_FALSE(services->to("/api/solicitacao").empty());

    // Closed: the maker's service and EcoTrace get the day; undone; closed again.
    pressClosing(w);
    EXPECT_TRUE(errors.empty()) << shownSoFar().toStdString();
    EXPECT_EQ(w.SpeedButton4->text(), QStringLiteral("&Desfazer Fechar")) << shownSoFar().toStdString();
    snap(&w, "14-escala-fechada");
    EXPECT_EQ(services->to(PlantServices::kMakerSchedule).size(), 1u);
    EXPECT_EQ(services->to(PlantServices::kEcoSchedule).size(), 1u);
    pressClosing(w);
    EXPECT_EQ(w.SpeedButton4->text(), QStringLiteral("Fec&har"));
    EXPECT_EQ(services->to(PlantServices::kMakerSchedule).size(), 2u);
    pressClosing(w);
    EXPECT_TRUE(errors.empty()) << shownSoFar().toStdString();
    EXPECT_EQ(w.SpeedButton4->text(), QStringLiteral("&Desfazer Fechar"));
    EXPECT_EQ(services->to(PlantServices::kMakerSchedule).size(), 3u);
    EXPECT_EQ(services->to(PlantServices::kEcoSchedule).size(), 2u);
    const std::string eco = services->to(PlantServices::kEcoSchedule).back().body;
    EXPECT_NE(eco.find(tomorrow.toString(Qt::ISODate).toStdString()), std::string::npos) << eco;

    // ---- what the file holds ----
    EXPECT_EQ(scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
    const db::QueryResult r =
        rows(QStringLiteral(
                 "SELECT p.peso_bruto, p.tara, p.peso_liquido, p.placa_caminhao, r.data_fechamento IS NOT "
                 "NULL FROM \"vorna_pec.recebimento_gado\" r JOIN \"vorna_pec.pesagem_gado\" p ON "
                 "p.id_pesagem_gado = r.id_pesagem_gado WHERE r.id_recebimento_gado = %1")
                 .arg(receipt));
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].toDouble(), 45000.0);
    EXPECT_EQ(r.rows[0][1].toDouble(), 17500.0);
    EXPECT_EQ(r.rows[0][2].toDouble(), 27500.0);
    EXPECT_EQ(r.rows[0][3].toString(), QStringLiteral("BOI2E45"));
    EXPECT_EQ(r.rows[0][4].toInt(), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM \"vorna_pec.recebimento_gado\" WHERE "
                                    "id_ordem_compra_gado = %1")
                         .arg(kOrdem))
                  .toInt(),
              1);
    // Items, pens and the lots they went to: "species:head", "pen:head:lot".
    const auto column = [&](const QString& sql) {
        QStringList out;
        for (const auto& row : rows(sql).rows)
            out << row[0].toString();
        return out;
    };
    EXPECT_EQ(
        column(QStringLiteral("SELECT id_especie_gado || ':' || quantidade FROM "
                              "\"vorna_pec.item_recebimento_gado\" WHERE id_recebimento_gado = %1 ORDER BY 1")
                   .arg(receipt)),
        (QStringList{QStringLiteral("1:18"), QStringLiteral("4:2")}));
    EXPECT_EQ(
        column(QStringLiteral("SELECT lc.numero_curral || ':' || lc.quantidade || ':' || "
                              "CASE lc.id_lote_abate WHEN %2 THEN 'L1' WHEN %3 THEN 'L2' ELSE '-' END FROM "
                              "\"vorna_pec.lote_abate_curral\" lc JOIN \"vorna_pec.item_recebimento_gado\" i "
                              "ON i.id_item_recebimento_gado = lc.id_item_recebimento_gado WHERE "
                              "i.id_recebimento_gado = %1 ORDER BY 1")
                   .arg(receipt)
                   .arg(first)
                   .arg(second)),
        (QStringList{QStringLiteral("C01:10:L1"), QStringLiteral("C02:8:L1"), QStringLiteral("C03:2:L2")}));
    // The batches as the scale weighed them, each in its pen lot: "species:pen:head:kg:kind:manual".
    EXPECT_EQ(
        column(QStringLiteral(
                   "SELECT i.id_especie_gado || ':' || lc.numero_curral || ':' || p.quantidade || ':' || "
                   "printf('%.2f', p.peso) || ':' || p.tipo_pesagem || ':' || p.manual FROM "
                   "\"vorna_pec.lote_abate_pesagem\" p JOIN \"vorna_pec.item_recebimento_gado\" i ON "
                   "i.id_item_recebimento_gado = p.id_item_recebimento_gado JOIN "
                   "\"vorna_pec.lote_abate_curral\" lc ON lc.id_lote_abate_curral = "
                   "p.id_lote_abate_curral AND lc.id_item_recebimento_gado = i.id_item_recebimento_gado "
                   "WHERE i.id_recebimento_gado = %1 ORDER BY p.id_lote_abate_pesagem")
                   .arg(receipt)),
        (QStringList{QStringLiteral("1:C01:6:2712.00:V:0"), QStringLiteral("1:C01:4:1796.00:V:0"),
                     QStringLiteral("1:C02:8:3620.00:V:0"), QStringLiteral("4:C03:2:1386.00:V:0")}));
    // The two lots' price rows carry the head and the live weight of their pens' batches.
    EXPECT_EQ(
        column(QStringLiteral("SELECT CASE id_lote_abate WHEN %1 THEN 'L1' ELSE 'L2' END || ':' || "
                              "id_especie_gado || ':' || quantidade || ':' || printf('%.2f', peso) FROM "
                              "\"vorna_pec.lote_abate_preco\" WHERE id_lote_abate IN (%1, %2) ORDER BY 1")
                   .arg(first)
                   .arg(second)),
        (QStringList{QStringLiteral("L1:1:18:8128.00"), QStringLiteral("L2:4:2:1386.00")}));
    // The producer's invoice with its key; the accepted documentation check.
    EXPECT_EQ(scalar(QStringLiteral("SELECT chave_acesso FROM \"vorna_pec.nota_fiscal_produtor\" WHERE "
                                    "numero_nota_fiscal_produtor = 880101 AND id_ordem_compra_gado = %1")
                         .arg(kOrdem))
                  .toString(),
              nfeKey);
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT documentacao_aceita FROM \"vorna_pec.recebimento_gado_assinatura\" "
                              "WHERE id_ordem_compra_gado = %1")
                   .arg(kOrdem))
            .toInt(),
        1);
    // The day's lots of line 1: sequences 1, 2, 3 ... without gaps, all closed by the module's
    // user, the two new ones among them in the order the planner left them.
    const db::QueryResult lots =
        rows(QStringLiteral(
                 "SELECT l.id_lote_abate, l.sequencia, l.usuario_fechamento FROM \"vorna_pec.lote_abate\" l "
                 "JOIN \"vorna_pec.ordem_compra_gado\" o ON o.id_ordem_compra_gado = l.id_ordem_compra_gado "
                 "WHERE l.data = %1 AND o.id_linha_producao = 1 ORDER BY l.sequencia")
                 .arg(slaughterDate()));
    ASSERT_EQ(int(lots.rows.size()), before + 2);
    int secondAt = -1, firstAt = -1;
    for (size_t i = 0; i < lots.rows.size(); ++i) {
        EXPECT_EQ(lots.rows[i][1].toInt(), int(i) + 1);
        EXPECT_EQ(lots.rows[i][2].toString(), m_demo.moduleUser);
        if (lots.rows[i][0].toInt() == first) firstAt = int(i);
        if (lots.rows[i][0].toInt() == second) secondAt = int(i);
    }
    EXPECT_EQ(secondAt + 1, firstAt);
    // The day's file opens in the real host with the real library loaded by dlopen, as the
    // plant's desktop opens it the next morning.
    for (const char* window : {"recebimento", "escala"}) {
        const QString picture =
            QDir(m_dir.path()).filePath(QString::fromLatin1(window) + QStringLiteral(".png"));
        QProcess host;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TMPDIR"), m_dir.path());
        host.setProcessEnvironment(env);
        host.setProcessChannelMode(QProcess::MergedChannels);
        host.start(QStringLiteral(VORNA_HOST),
                   {QStringLiteral("--db"), m_path, QStringLiteral("--open"), QString::fromLatin1(window),
                    QStringLiteral("--screenshot"), picture, QStringLiteral("--quit-after"),
                    QStringLiteral("1500")});
        ASSERT_TRUE(host.waitForFinished(60000));
        EXPECT_EQ(host.exitCode(), 0) << host.readAll().toStdString();
        EXPECT_TRUE(QFile::exists(picture)) << window;
    }

    // Every call to the services is logged as sent; nothing waits for a replay.
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT COUNT(*) FROM \"vorna_mat.integracao_log\" WHERE resolve_integracao = 1"))
                  .toInt(),
              0);
}

} // namespace e2e
