#pragma once
// The large synthetic plant the schedule benchmarks run on: VORNA_BENCH_PLANT when set;
// otherwise a plant of VORNA_BENCH_YEARS years (5 unless set) generated once beside the
// program and kept for later runs. A plant without a planned 400-lot day gets one added.

#include "db/Connection.h"
#include "frame/DatabaseComponent.h"
#include "server/Native.h"
#include "server/Server.h"
#include "server/SyntheticPlant.h"
#include "services/Clock.h"

#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <functional>
#include <memory>

namespace vorna::bench {

inline int plantYears() {
    return qEnvironmentVariableIsSet("VORNA_BENCH_YEARS") ? qEnvironmentVariableIntValue("VORNA_BENCH_YEARS")
                                                          : 5;
}

inline QString schedulePlantPath() {
    const QString given = qEnvironmentVariable("VORNA_BENCH_PLANT");
    if (!given.isEmpty()) return given;
    return QDir(QStringLiteral(VORNA_BENCH_DIR))
        .filePath(QStringLiteral("planta-sintetica-%1anos-escala.db").arg(plantYears()));
}

// The first planned day with at least 400 lots on line 1.
inline double bigScheduleDay(db::Connection& c) {
    const db::Value d = server::nativeScalar(
        c,
        QStringLiteral(
            "SELECT l.data FROM \"vorna_pec.lote_abate\" l JOIN \"vorna_pec.ordem_compra_gado\" o "
            "ON o.id_ordem_compra_gado = l.id_ordem_compra_gado WHERE o.id_linha_producao = 1 "
            "AND l.data_fechamento IS NULL GROUP BY l.data HAVING COUNT(*) >= 400 ORDER BY l.data LIMIT 1"));
    return d.isNull() ? 0.0 : d.toDouble();
}

// The local clock standing on the planned day, so that the window opens on it.
class FixedClock : public vorna::Clock {
public:
    explicit FixedClock(QDateTime now) : m_now(std::move(now)) {}
    QDateTime now() const override { return m_now; }
    void wait(int ms) override { m_now = m_now.addMSecs(ms); }

private:
    QDateTime m_now;
};

struct SchedulePlant {
    std::unique_ptr<vorna::DatabaseComponent> component;
    double day = 0;
    db::Connection& conn() { return component->connection(); }
};

// Opens the plant (generated or completed first, then `prepare` run on it) through the
// module's database component, company 1, with the clock at 05:00 of the big day.
inline SchedulePlant openSchedulePlant(const std::function<void(db::Connection&)>& prepare = {}) {
    SchedulePlant made;
    const QString path = schedulePlantPath();
    {
        const bool exists = QFileInfo::exists(path);
        auto c = db::Connection::open(path);
        server::install(*c);
        if (!exists) {
            std::fprintf(stderr, "generating a %d-year synthetic plant in %s ...\n", plantYears(),
                         qPrintable(path));
            server::SyntheticOptions o;
            o.days = plantYears() * 365;
            o.scheduleDays = 1;
            const auto report = server::generateSyntheticPlant(*c, o);
            std::fprintf(stderr, "%lld rows in %.1f s\n", static_cast<long long>(report.rows),
                         report.seconds);
        } else if (bigScheduleDay(*c) == 0) {
            server::SyntheticOptions o;
            o.scheduleDays = 1;
            server::generateScheduleDays(*c, o);
        }
        if (prepare) prepare(*c);
    }
    made.component = std::make_unique<vorna::DatabaseComponent>();
    made.component->setParams({QStringLiteral("SERVER NAME=") + path});
    made.component->open();
    server::InstallOptions options;
    options.createOrUpgrade = false;
    server::install(made.conn(), options);
    made.conn().setSessionValue(QStringLiteral("EMPRESA"), db::Value(1));
    made.day = bigScheduleDay(made.conn());
    vorna::installClock(
        std::make_unique<FixedClock>(QDateTime(db::fromDayNumber(made.day).date(), QTime(5, 0))));
    return made;
}

} // namespace vorna::bench
