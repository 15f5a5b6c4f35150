#pragma once

#include <QString>
#include <cstdint>

namespace weighing {

// What one frame of the indicator says about the weight. Only a Weight is a reading: the
// others leave the previous weight on the display, never count toward stability and are
// never captured.
enum class FrameVerdict : std::uint8_t {
    None,       // no complete frame yet (text kept for the next call)
    Weight,     // a weight of zero or more
    Negative,   // a signed weight: the scale is below its zero
    Overload,   // the indicator's over-range text ("OL", "OVER")
    Unreadable, // a frame with no weight in it
};

// Looks at the weight field of a frame for what makes it something other than a weight:
// a minus sign next to digits (Negative), the indicator's over-range text (Overload). Any
// other field gives Weight: whether its digits make a number is each routine's own rule.
FrameVerdict signOrOverload(const QString& field);

// The verdict in the words a weigher reads ("peso negativo").
QString verdictText(FrameVerdict verdict);

} // namespace weighing
