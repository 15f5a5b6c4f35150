#pragma once

#include <QString>
#include <QStringList>

namespace weighing {

// Cuts the stream from a scale into packets between a start string and a stop string; a
// packet includes both. Either string may be empty:
// - start and stop: text before a start is dropped; a packet runs from a start to the first
//   stop after it; a start seen again before the stop abandons the broken frame and begins
//   anew there;
// - stop only: a packet runs up to and including each stop;
// - start only: a packet runs from a start up to the next start;
// - neither: every piece of text received is a packet.
// The text being gathered holds at most `limit` characters. With a stop string, a frame that
// outgrows it cannot be a frame and is dropped (the splitter waits for the next start); with
// no stop string, reaching the limit ends the packet.
class PacketSplitter {
public:
    static constexpr int kDefaultLimit = 1000;

    explicit PacketSplitter(QString start = {}, QString stop = {}, int limit = kDefaultLimit);

    void setStartString(const QString& start);
    void setStopString(const QString& stop);
    void setLimit(int limit);
    const QString& startString() const { return m_start; }
    const QString& stopString() const { return m_stop; }
    int limit() const { return m_limit; }

    // Adds received text; returns the packets it completed, in order.
    QStringList feed(const QString& text);
    // Forgets what was gathered.
    void clear() { m_buffer.clear(); }
    const QString& pending() const { return m_buffer; }

private:
    QString m_start;
    QString m_stop;
    int m_limit;
    QString m_buffer;
};

} // namespace weighing
