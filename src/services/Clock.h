#pragma once

#include <QDateTime>
#include <memory>

namespace vorna {

// The local clock and the waits of the module (the scale's settle time, the 250 ms and
// 300 ms pauses of the weighing windows). Tests install one that advances time without
// sleeping (tests/support/ManualClock.h).
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    // Waits `ms` milliseconds while letting the event loop deliver serial and socket data.
    virtual void wait(int ms) = 0;
};

Clock& clock();
std::unique_ptr<Clock> installClock(std::unique_ptr<Clock> clock);

} // namespace vorna
