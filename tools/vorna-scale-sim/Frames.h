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

// One frame of the weight. Weights that do not fit the six digits are clamped.
QByteArray makeFrame(const FrameOptions& options, double weight, bool stable);

// The station parameters that read the layout back (positions, characters, routine).
weighing::TParametrizacaoPeriferico readerParameters(const FrameOptions& options);

} // namespace scalesim
