#pragma once

#include "weighing/FrameVerdict.h"
#include "weighing/PeripheralParameters.h"

#include <QString>
#include <QtGlobal>

namespace weighing {

// The state of the model routine of one weighing window.
struct TPesagem {
    double Peso = 0;                  // the last weight taken
    QString PesoTela;                 // Peso formatted with the station's mask
    QString StringLida;               // received and not yet used
    bool LeuString = false;           // the last call took a weight
    qint32 LeiturasIdenticas = 0;     // consecutive readings within the tolerance
    bool EstabilizadoModulo = false;  // the indicator marked the reading stable
    bool EstabilizadoSistema = false; // enough consecutive equal readings
    // What the last call found: None while a frame is incomplete, else whether the frame
    // held a weight (LeuString) or why not.
    FrameVerdict Verdict = FrameVerdict::None;
};

// Text kept between calls while frames are gathered: an indicator that never closes a frame
// must not grow it without bound; the tail is what a frame could still complete from.
inline constexpr qsizetype kMaxStringLida = 1000;

// The model routine: takes the weight of a "TOLEDO" or "LIDER" frame from `received`
// (added to what was kept when the station gathers readings). Other models take nothing.
// A complete frame whose weight field is signed, over range or without digits is no
// reading: LeuString stays false, no stability, the count of equal readings starts again,
// Peso is 0 and PesoTela keeps the weight shown before.
void ReadScaleFrame(TPesagem& pesagem, const TParametrizacaoPeriferico& parameters, const QString& received);

// The last complete frame of `text` that starts with `start` and ends with `stop` (both
// included); empty when there is none.
QString ExtractLastFrame(const QString& start, const QString& stop, const QString& text);

// The frame character of a code of the parameters: code 0 (or out of range) is no character.
QString frameCharacter(qint32 code);

} // namespace weighing
