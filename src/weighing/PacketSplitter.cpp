#include "weighing/PacketSplitter.h"

#include <algorithm>

namespace weighing {

PacketSplitter::PacketSplitter(QString start, QString stop, int limit)
    : m_start(std::move(start)), m_stop(std::move(stop)), m_limit(std::max(1, limit)) {}

void PacketSplitter::setStartString(const QString& start) {
    m_start = start;
    m_buffer.clear();
}

void PacketSplitter::setStopString(const QString& stop) {
    m_stop = stop;
    m_buffer.clear();
}

void PacketSplitter::setLimit(int limit) {
    m_limit = std::max(1, limit);
    m_buffer.clear();
}

QStringList PacketSplitter::feed(const QString& text) {
    QStringList packets;
    if (m_start.isEmpty() && m_stop.isEmpty()) {
        for (qsizetype i = 0; i < text.size(); i += m_limit)
            packets << text.mid(i, m_limit);
        return packets;
    }
    m_buffer += text;

    for (;;) {
        if (!m_start.isEmpty()) {
            // Drop what precedes the start; keep a tail that may be the beginning of one.
            const qsizetype s = m_buffer.indexOf(m_start);
            if (s < 0) {
                const qsizetype keep = std::min<qsizetype>(m_buffer.size(), m_start.size() - 1);
                m_buffer = m_buffer.right(keep);
                break;
            }
            if (s > 0) m_buffer.remove(0, s);
        }
        const qsizetype from = m_start.size(); // searches begin after the start string

        if (m_stop.isEmpty()) {
            // Start only: the next start closes the packet.
            const qsizetype next = m_buffer.indexOf(m_start, from);
            if (next >= 0 && next <= m_limit) {
                packets << m_buffer.left(next);
                m_buffer.remove(0, next);
                continue;
            }
            if (m_buffer.size() >= m_limit) {
                packets << m_buffer.left(m_limit);
                m_buffer.remove(0, m_limit);
                continue;
            }
            break;
        }

        const qsizetype e = m_buffer.indexOf(m_stop, from);
        if (!m_start.isEmpty()) {
            const qsizetype restart = m_buffer.indexOf(m_start, from);
            if (restart >= 0 && (e < 0 || restart < e)) {
                m_buffer.remove(0, restart);
                continue;
            }
        }
        if (e >= 0) {
            const qsizetype end = e + m_stop.size();
            if (end <= m_limit) packets << m_buffer.left(end);
            m_buffer.remove(0, end);
            continue;
        }
        if (m_buffer.size() > m_limit) {
            // No frame is this long: drop it and wait for the next start.
            if (m_start.isEmpty()) {
                m_buffer = m_buffer.right(std::min<qsizetype>(m_buffer.size(), m_stop.size() - 1));
            } else {
                m_buffer.remove(0, m_start.size());
            }
            continue;
        }
        break;
    }
    return packets;
}

} // namespace weighing
