// ExtractLastFrame and the packet splitter on any text: results are always pieces of the
// input that start and end as asked.
#include "weighing/PacketSplitter.h"
#include "weighing/Pesagem.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const QString start = data[0] ? QString(QChar(char16_t(data[0]))) : QString();
    const QString stop = data[1] ? QString(QChar(char16_t(data[1]))) : QString();
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data + 3), qsizetype(size - 3));
    const QString frame = weighing::ExtractLastFrame(start, stop, text);
    if (!frame.isEmpty() && (!frame.startsWith(start) || !frame.endsWith(stop) || !text.contains(frame)))
        __builtin_trap();

    weighing::PacketSplitter splitter(start, stop, 1 + data[2] * 4);
    for (const QString& piece : text.split(QLatin1Char('|'))) {
        for (const QString& packet : splitter.feed(piece)) {
            if (packet.size() > splitter.limit()) __builtin_trap();
            if (!start.isEmpty() && !packet.startsWith(start)) __builtin_trap();
            if (!stop.isEmpty() && !packet.endsWith(stop)) __builtin_trap();
        }
        if (splitter.pending().size() > splitter.limit() + start.size() + stop.size()) __builtin_trap();
    }
    return 0;
}
