// The server routines behind the receiving detail's statements: the travel time of a truck
// (whole hours and minutes, exact for moments whole seconds apart, across midnights, month
// and year ends) and the closing and reopening of an order's receipts.
#include "receiving/RecebimentoGadoDetalheSql.h"
#include "support/TempPlant.h"

namespace receiving::test {

class ReceivingPackagesTest : public vorna::test::TempPlant {
protected:
    ReceivingPackagesTest() : TempPlant({.demo = true, .windows = true, .company = 1}) {}

    // The travel time the receipt check reads for a weighing loaded and arrived at the times.
    db::QueryResult travel(const QDateTime& embarque, const QDateTime& chegada) {
        ++m_id;
        db::Params p{{QStringLiteral("ID"), db::Value(m_id)},
                     {QStringLiteral("E"), embarque.isValid() ? db::Value(embarque) : db::Value()},
                     {QStringLiteral("C"), chegada.isValid() ? db::Value(chegada) : db::Value()}};
        conn().execute(
            QStringLiteral("INSERT INTO VORNA_PEC.PESAGEM_GADO (ID_PESAGEM_GADO, ID_ORDEM_COMPRA_GADO, "
                           "DATA_EMBARQUE, DATA_CHEGADA) VALUES (:ID, 1, :E, :C)"),
            p);
        return conn().query(sql::detalhe::TempoViagem().join(u'\n'),
                            db::Params{{QStringLiteral("ID_PESAGEM_GADO"), db::Value(m_id)}});
    }
    qint64 m_id = 5000;
};

TEST_F(ReceivingPackagesTest, TravelTimeAcrossMidnightsAndMonthEnds) {
    struct Case {
        QDateTime embarque, chegada;
        qint64 horas, minutos;
        const char* tempo;
    };
    const auto at = [](int y, int mo, int d, int h, int mi, int s = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
    };
    const Case cases[] = {
        {at(2026, 1, 31, 23, 10), at(2026, 2, 1, 4, 40), 5, 30, "05:30"},
        {at(2025, 12, 31, 23, 0), at(2026, 1, 1, 0, 0), 1, 0, "01:00"},
        {at(2023, 2, 28, 20, 0), at(2023, 3, 1, 6, 45), 10, 45, "10:45"},
        {at(2024, 2, 28, 22, 0), at(2024, 3, 1, 1, 15), 27, 15, "27:15"},
        {at(2026, 4, 30, 22, 15), at(2026, 5, 2, 3, 15), 29, 0, "29:00"},
        // Seconds short of a minute are not a minute.
        {at(2024, 2, 29, 23, 59, 30), at(2024, 3, 1, 0, 0, 29), 0, 0, "00:00"},
        {at(2026, 3, 31, 17, 0, 1), at(2026, 4, 1, 0, 59, 59), 7, 59, "07:59"},
        {at(2026, 6, 30, 8, 0), at(2026, 6, 30, 8, 0), 0, 0, "00:00"},
        // Arrival typed before loading: the time is negative, not wrapped around.
        {at(2026, 7, 31, 10, 0), at(2026, 7, 31, 8, 30), -1, -30, "-01:30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.embarque.toString(Qt::ISODate).toStdString() + " -> " +
                     c.chegada.toString(Qt::ISODate).toStdString());
        const db::QueryResult r = travel(c.embarque, c.chegada);
        ASSERT_EQ(r.rows.size(), 1u);
        EXPECT_EQ(r.value(0, QStringLiteral("HORAS")).toInt(), c.horas);
        EXPECT_EQ(r.value(0, QStringLiteral("MINUTOS")).toInt(), c.minutos);
        EXPECT_EQ(r.value(0, QStringLiteral("TEMPO")).toString(), QString::fromLatin1(c.tempo));
    }
    // A weighing without both moments has no travel time.
    const db::QueryResult none = travel(at(2026, 1, 1, 8, 0), QDateTime());
    EXPECT_TRUE(none.value(0, QStringLiteral("TEMPO")).isNull());
}

TEST_F(ReceivingPackagesTest, TravelTimeIsExactForEveryMinuteOfTwoDays) {
    // Day numbers are binary fractions: the hour and minute parts of a time such as 0.2291666…
    // days must still come out whole. Every 7th minute over two days, from an odd second.
    const QDateTime start(QDate(2026, 1, 31), QTime(23, 10, 17));
    for (int m = 0; m <= 48 * 60; m += 7) {
        const QDateTime end = start.addSecs(qint64(m) * 60);
        const db::QueryResult r = travel(start, end);
        const QString expected =
            QStringLiteral("%1:%2").arg(m / 60, 2, 10, QLatin1Char('0')).arg(m % 60, 2, 10, QLatin1Char('0'));
        ASSERT_EQ(r.value(0, QStringLiteral("TEMPO")).toString(), expected) << m;
        ASSERT_EQ(r.value(0, QStringLiteral("HORAS")).toInt(), m / 60) << m;
        ASSERT_EQ(r.value(0, QStringLiteral("MINUTOS")).toInt(), m % 60) << m;
    }
}

TEST_F(ReceivingPackagesTest, ClosingAndReopeningAnOrdersReceipts) {
    const QString block = sql::detalhe::FecharReabrirRecebimento().join(u'\n');
    const auto run = [&](qint64 order, const char* op) {
        conn().execute(block, db::Params{{QStringLiteral("ID_ORDEM_COMPRA_GADO"), db::Value(double(order))},
                                         {QStringLiteral("OPERACAO"), QString::fromLatin1(op)}});
    };
    const auto state = [&](qint64 order) {
        return conn()
            .scalar(QStringLiteral(
                        "SELECT SITUACAO FROM VORNA_PEC.ORDEM_COMPRA_GADO WHERE ID_ORDEM_COMPRA_GADO = :ID"),
                    db::Params{{QStringLiteral("ID"), db::Value(order)}})
            .toString();
    };
    const auto closed = [&](qint64 order) {
        return conn()
            .scalar(QStringLiteral(
                        "SELECT COUNT(*) FROM VORNA_PEC.RECEBIMENTO_GADO WHERE ID_ORDEM_COMPRA_GADO = :ID "
                        "AND DATA_FECHAMENTO IS NOT NULL AND USUARIO_FECHAMENTO = USER"),
                    db::Params{{QStringLiteral("ID"), db::Value(order)}})
            .toInt();
    };
    // Order 2 (company 1 approves its orders) and order 10 (company 2 does not).
    run(2, "F");
    EXPECT_EQ(closed(2), 2);
    EXPECT_EQ(state(2), QStringLiteral("RE"));
    run(2, "R");
    EXPECT_EQ(closed(2), 0);
    EXPECT_EQ(state(2), QStringLiteral("AP"));
    run(10, "F");
    run(10, "R");
    EXPECT_EQ(state(10), QStringLiteral("FE"));
    // Refused: no receipts to close, an unknown order, another operation.
    EXPECT_THROW(run(1, "F"), db::DatabaseError);
    EXPECT_THROW(run(999, "F"), db::DatabaseError);
    EXPECT_THROW(run(2, "X"), db::DatabaseError);
    EXPECT_EQ(state(1), QStringLiteral("AP"));
}

} // namespace receiving::test
