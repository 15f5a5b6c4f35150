#include "weighing/ScaleLog.h"

#include <QMutex>
#include <QSet>

Q_LOGGING_CATEGORY(lcScale, "vorna.scale")

namespace weighing {

bool LogLimiter::allow(const QString& kind, int* held) {
    Entry& e = m_entries[kind];
    if (e.since.isValid() && e.since.elapsed() < m_intervalMs) {
        ++e.held;
        return false;
    }
    if (held) *held = e.held;
    e.held = 0;
    e.since.start();
    return true;
}

void warnOnce(const QString& kind, const QString& value, const QString& text) {
    static QMutex mutex;
    static QSet<QString> warned;
    {
        QMutexLocker lock(&mutex);
        const QString key = kind + QLatin1Char('\x1f') + value;
        if (warned.contains(key)) return;
        warned.insert(key);
    }
    qCWarning(lcScale).noquote() << text;
}

} // namespace weighing
