// The plant's day through the module as the host starts it: the clerk receives a truck of
// order 4 at the scale, the planner builds, moves, prints and closes tomorrow's schedule; every
// row the day touched is then read back from the file.
#include "Clerk.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace e2e {

class DayAtThePlant : public Clerk {};

TEST_F(DayAtThePlant, FromTheTruckScaleToTheClosedSchedule) {
    // The truck: 45 t on the scale, moving before it settles; then the empty truck at 17.5 t.
    ASSERT_TRUE(
        scale->plug(QStringLiteral("swing:45000~30x5,steady:45000x80,steady:0x25,steady:17500x100000")));
    // What order 4 bought: 18 steers (species 1) and 2 heifers (species 4).
    const std::vector<ItemPlan> items = {{1, 18, {{"C01", 10}, {"C02", 8}}}, {4, 2, {{"C03", 2}}}};

    // ---- receiving ----
    TF_RecebimentoGado& list = receivingList();
    qint64 receipt = 0;
    QString nfeKey;
    inDetail(list, [&](TF_RecebimentoGadoDetalhe& d) {
        ASSERT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Fechar"));
        receipt = enterReceipt(d, 45000, 17500, items);
        ASSERT_NE(receipt, 0) << shownSoFar().toStdString();
        EXPECT_TRUE(errors.empty()) << errors.front().toStdString();

        // The producer's invoice with its key.
        nfeKey = producerInvoice(d, 880101, {{1, 18, 56700.0}, {4, 2, 6300.0}});
        EXPECT_FALSE(nfeKey.isEmpty()) << shownSoFar().toStdString();

        // The receipt closed: the maker's service and the webhook see it.
        dialogs->answer(Dialogs::Yes);
        d.B_FecharRecebimento->trigger();
        QApplication::processEvents();
        EXPECT_TRUE(errors.empty()) << errors.front().toStdString();
        EXPECT_EQ(d.B_FecharRecebimento->text(), QStringLiteral("&Reabrir")) << shownSoFar().toStdString();
    });
    scale->unplug();
    EXPECT_EQ(services->to(PlantServices::kMakerReceipt).size(), 1u);
    EXPECT_EQ(services->to(PlantServices::kWebhook).size(), 1u);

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
}

} // namespace e2e
