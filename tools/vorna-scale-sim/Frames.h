#pragma once

#include "weighing/PeripheralParameters.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace scalesim {

// The frame layouts the virtual indicator sends.
enum class Layout { Generic, Toledo, Lider };

std::optional<Layout> layoutFromName(const QString& name);

struct FrameOptions {
    Layout layout = Layout::Generic;
    int decimals = 0;
    char stableMark = 'E';
    char unstableMark = 'I';
    int start = 2; // generic only: start and end character codes (0 = none)
    int end = 13;
};

// The six characters of a weight field: digits, or a minus sign and five digits for a weight
// below zero; nothing when the weight does not fit them.
std::optional<QByteArray> weightField(double weight, int decimals);
// What an indicator sends instead of a weight: over range, or a field it cannot fill.
inline const QByteArray kOverloadField = " OL   ";
inline const QByteArray kUnreadableField = "^^^^^^";

// One frame of the weight. Weights that do not fit the six characters are clamped.
QByteArray makeFrame(const FrameOptions& options, double weight, bool stable);
// One frame around a six-character field of the caller's.
QByteArray makeFrameWithField(const FrameOptions& options, const QByteArray& field, bool stable);

// The station parameters that read the layout back (positions, characters, routine).
weighing::TParametrizacaoPeriferico readerParameters(const FrameOptions& options);

} // namespace scalesim
