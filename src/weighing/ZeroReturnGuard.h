#pragma once

#include "weighing/PeripheralParameters.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>

namespace db {
class Connection;
}

namespace weighing {

class ScaleReader;
struct ScaleReading;

// The return-to-zero rule of a weighing station: once a weight was captured on the station,
// the next capture waits until the scale has shown a weight near zero (the load went off the
// scale), so that one load is never weighed twice as two. Stations turn it on in their row of
// VORNA_PCP.PARAMETRO_BALANCA (EXIGE_RETORNO_ZERO, with LIMITE_RETORNO_ZERO the largest
// weight that still counts as an empty scale); a station without it captures freely.
//
// The state lives in VORNA_PCP.BALANCA_RETORNO_ZERO, one row per station, so that closing the
// window, opening another weighing window or starting the program again changes nothing. A
// zero is seen only while a weighing window of the station reads its scale.
//
// A user with the manual weighing right (VORNA_RH.FUNCIONARIO.PERMITE_PESOMANUAL_RECEBIMENTO)
// may let a refused capture through; each such release is stored in
// VORNA_PCP.BALANCA_RETORNO_ZERO_LIB with the user, the server's time, the weight and the
// window.
class ZeroReturnGuard : public QObject {
    Q_OBJECT
public:
    explicit ZeroReturnGuard(db::Connection& connection, QObject* parent = nullptr);

    // Reads the station's setting (its parameter row) and its stored state. A station without
    // parameters has the rule off. Database errors reach the caller.
    void load(const TParametrizacaoPeriferico& parameters);
    // Every reading of `reader` near zero counts as the scale back at zero.
    void watch(ScaleReader& reader);

    bool enabled() const { return m_enabled; }
    double zeroLimit() const { return m_limit; }
    const QString& station() const { return m_station; }

    // A reading of the station's scale (what watch() connects).
    void observe(const ScaleReading& reading);

    // Whether a capture may go ahead now: the rule is off, or the scale showed zero since the
    // last capture on the station. `refusal` says why not, in the weigher's words.
    bool captureAllowed(QString* refusal = nullptr);
    // The connected user holds the manual weighing right.
    bool userMayOverride();

    // Records a capture of `weight` by `window`: from now on the scale must return to zero.
    // `overridden`: a refused capture that the user released (stored with user and time). One
    // transaction; nothing when the rule is off and nothing is overridden.
    void recordCapture(double weight, const QString& window, bool overridden = false);

    // The whole decision of a capture button: allowed captures are recorded; a refused one is
    // explained (warning box, or the release question for a user with the manual right, whose
    // yes is recorded). True when the window may take the weight.
    bool confirmCapture(double weight, const QString& window);

    // Texts shown by the guard.
    static QString refusalText(double weight, const QDateTime& at);
    static QString overrideQuestion(const QString& refusal);

private:
    struct State {
        bool waiting = false;
        double weight = 0;
        QDateTime at;
    };
    State readState();

    db::Connection& m_conn;
    QPointer<ScaleReader> m_reader;
    bool m_enabled = false;
    double m_limit = 20;
    QString m_station;
    double m_company = 0;
    // Known to be waiting for a zero (the stored state, as last read or written).
    bool m_waiting = false;
};

} // namespace weighing
