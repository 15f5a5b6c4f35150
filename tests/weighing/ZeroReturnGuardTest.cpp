// The return-to-zero rule of a weighing station on a real plant file: which readings count as
// the scale back at zero, the state shared by the station's windows and sessions, the rule off,
// and the release of a refused capture, written whole or not at all.
#include "weighing/ZeroReturnGuard.h"

#include "../schedule/FailingStatement.h"
#include "support/TempPlant.h"
#include "weighing/PeripheralParameters.h"
#include "weighing/ScaleReader.h"

namespace {

using weighing::ScaleReading;
using weighing::ZeroReturnGuard;

class GuardTest : public vorna::test::TempPlant {
protected:
    GuardTest() : TempPlant({.demo = true}) {}

    void SetUp() override {
        TempPlant::SetUp();
        station = weighing::LoadPeripheralParameters(*m_conn, 1, server::stationName());
        ASSERT_EQ(station.id_parametro_balanca, 1);
    }

    static ScaleReading reading(double weight, bool stable = true) {
        ScaleReading r;
        r.weight = weight;
        r.stable = stable;
        return r;
    }
    db::Value scalar(const QString& sql) { return m_conn->scalar(sql); }
    int releases() {
        return int(scalar(QStringLiteral("SELECT COUNT(*) FROM VORNA_PCP.BALANCA_RETORNO_ZERO_LIB")).toInt());
    }

    weighing::TParametrizacaoPeriferico station;
};

TEST_F(GuardTest, OnlyAWeightWithinTheStationsLimitCountsAsZero) {
    struct Case {
        double weight;
        bool stable;
        bool zero;
    };
    const Case cases[] = {
        {20.5, true, false}, {-20.5, true, false}, {45000, true, false}, // beyond the limit (20)
        {20, true, true},    {-20, true, true},    {0, true, true},      // within it
        {15, false, true},                                               // moving, but empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.weight);
        ZeroReturnGuard guard(*m_conn);
        guard.load(station);
        ASSERT_TRUE(guard.enabled()); // the demo's station of company 1
        ASSERT_TRUE(guard.captureAllowed());
        guard.recordCapture(30000, QStringLiteral("teste"));
        EXPECT_FALSE(guard.captureAllowed());
        guard.observe(reading(c.weight, c.stable));
        EXPECT_EQ(guard.captureAllowed(), c.zero);
        // Leave the station free for the next case.
        guard.observe(reading(0));
    }
}

TEST_F(GuardTest, TheStateIsTheStationsNotTheWindows) {
    ZeroReturnGuard first(*m_conn);
    first.load(station);
    first.recordCapture(45000, QStringLiteral("F_Um"));
    // Another window, on another session of the station: refused, with the capture named.
    auto other = openSecond();
    ZeroReturnGuard second(*other);
    second.load(station);
    QString why;
    EXPECT_FALSE(second.captureAllowed(&why));
    EXPECT_TRUE(why.startsWith(
        QStringLiteral("A balança não voltou a zero desde a última captura nesta estação (45.000 às ")))
        << why.toStdString();
    // Its scale shows the zero: the first window may capture again.
    second.observe(reading(0));
    EXPECT_TRUE(first.captureAllowed());
    EXPECT_FALSE(scalar(QStringLiteral("SELECT DATA_ZERO FROM VORNA_PCP.BALANCA_RETORNO_ZERO")).isNull());
}

TEST_F(GuardTest, AStationWithTheRuleOffCapturesFreelyAndWritesNothing) {
    m_conn->executeNative(
        QStringLiteral("UPDATE \"vorna_pcp.parametro_balanca\" SET exige_retorno_zero = 0"));
    ZeroReturnGuard guard(*m_conn);
    guard.load(station);
    EXPECT_FALSE(guard.enabled());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(guard.confirmCapture(45000, QStringLiteral("teste")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM VORNA_PCP.BALANCA_RETORNO_ZERO")).toInt(), 0);
    EXPECT_EQ(releases(), 0);
    // A station without parameters has no rule either.
    ZeroReturnGuard none(*m_conn);
    none.load(weighing::TParametrizacaoPeriferico());
    EXPECT_FALSE(none.enabled());
    EXPECT_TRUE(none.captureAllowed());
}

TEST_F(GuardTest, AZeroSeenDuringASaveIsWrittenOutsideIt) {
    ZeroReturnGuard guard(*m_conn);
    guard.load(station);
    guard.recordCapture(45000, QStringLiteral("teste"));
    m_conn->startTransaction();
    guard.observe(reading(0));
    m_conn->rollback(); // the window's save failed
    EXPECT_FALSE(guard.captureAllowed());
    guard.observe(reading(0));
    EXPECT_TRUE(guard.captureAllowed());
}

TEST_F(GuardTest, AReleaseAndTheNewStateAreWrittenTogether) {
    ZeroReturnGuard guard(*m_conn);
    guard.load(station);
    guard.recordCapture(45000, QStringLiteral("teste"));
    const auto stored = [&] {
        return scalar(QStringLiteral("SELECT PESO_CAPTURA FROM VORNA_PCP.BALANCA_RETORNO_ZERO")).toDouble();
    };
    // Every statement of the release may fail: then nothing of it is written and the station
    // still waits for its zero; the run where no fault fires writes both.
    for (int n = 1;; ++n) {
        SCOPED_TRACE(n);
        bool failed = false;
        bool fired = false;
        {
            schedule::test::FailingStatement fault(*m_conn, n);
            try {
                guard.recordCapture(46000, QStringLiteral("teste"), true);
            } catch (const std::exception&) {
                failed = true;
            }
            fired = fault.fired();
        }
        EXPECT_EQ(failed, fired);
        if (!fired) break;
        EXPECT_EQ(releases(), 0);
        EXPECT_EQ(stored(), 45000.0);
        EXPECT_FALSE(guard.captureAllowed());
        ASSERT_LT(n, 20);
    }
    EXPECT_EQ(releases(), 1);
    EXPECT_EQ(stored(), 46000.0);
}

} // namespace
