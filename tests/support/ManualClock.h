#pragma once

#include "services/Clock.h"

#include <QCoreApplication>
#include <QDateTime>

namespace vorna::test {

// A clock for tests: starts at a given time; wait() advances it and lets the event loop
// deliver what is pending once, without sleeping.
class ManualClock : public Clock {
public:
    explicit ManualClock(QDateTime start) : m_now(std::move(start)) {}
    QDateTime now() const override { return m_now; }
    void wait(int ms) override {
        m_now = m_now.addMSecs(ms);
        if (QCoreApplication::instance()) QCoreApplication::processEvents();
    }
    void advance(int ms) { m_now = m_now.addMSecs(ms); }

private:
    QDateTime m_now;
};

} // namespace vorna::test
