#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcScale)

namespace weighing {

// Lets one line of each kind through per interval and counts the ones held back, so that a
// port failing thousands of times a second leaves one line in the log, not thousands.
class LogLimiter {
public:
    static constexpr int kDefaultIntervalMs = 60000;

    explicit LogLimiter(int intervalMs = kDefaultIntervalMs) : m_intervalMs(intervalMs) {}

    // True when a line of this kind may be written now; `held` then gets how many lines of
    // the kind were held back since the last one written.
    bool allow(const QString& kind, int* held = nullptr);
    void setInterval(int ms) { m_intervalMs = ms; }

private:
    struct Entry {
        QElapsedTimer since;
        int held = 0;
    };
    QHash<QString, Entry> m_entries;
    int m_intervalMs;
};

// Writes a warning once per process for each value of a kind: a setting the station keeps
// would otherwise repeat it at every port opened.
void warnOnce(const QString& kind, const QString& value, const QString& text);

} // namespace weighing
