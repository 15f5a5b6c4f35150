#pragma once

#include <QDateTime>
#include <memory>

namespace vorna {

// The local clock and the waits of the module (the scale's settle time, the 250 ms and
// 300 ms pauses of the weighing windows). Tests install a fake that advances time without
// sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Waits `ms` milliseconds while letting the event loop deliver serial and socket data.
    virtual void wait(int ms) = 0;
};

Clock& clock();
std::unique_ptr<Clock> installClock(std::unique_ptr<Clock> clock);

// A clock for tests: starts at a given time, wait() advances it and processes pending
// events once without sleeping.
class ManualClock : public Clock {
public:
    explicit ManualClock(QDateTime start) : m_now(std::move(start)) {}
    QDateTime now() const override { return m_now; }
    void wait(int ms) override;
    void advance(int ms) { m_now = m_now.addMSecs(ms); }

private:
    QDateTime m_now;
};

} // namespace vorna
