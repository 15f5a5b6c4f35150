#pragma once

#include <QDate>
#include <QString>

namespace schedule {

class TF_AlteraEscalaAbate;

// The handlers that end a day's planning in the schedule window and exchange it with the
// outside: closing the schedule and undoing it (the closing button, by its caption), the
// farms' monitoring requests and the export to INAC. schedule::registerWindows() plugs them
// into the window (setClosingHandlers).

// "Fec&har" or "&Desfazer Fechar", whichever the closing button says.
void FechamentoEscalaClick(TF_AlteraEscalaAbate& w);

// Closes the window's schedule: the contiguity check of repeated lot numbers, the renumbering
// (committed by itself, skipped once carcasses are weighed), the closing stamp and the monthly
// forecast in one transaction, the maker's integration service and, when registered, the
// traceability service. Any failure after the renumbering takes the closing back; a schedule
// the maker's service had already taken is withdrawn from it again (or the withdrawal stays
// pending in the integration log when the service cannot be reached).
void FecharEscala(TF_AlteraEscalaAbate& w);

// Reopens a closed schedule, refused for a day whose lots came from the integration API.
void DesfazFechamentoEscala(TF_AlteraEscalaAbate& w);

// Sends the closed schedule to the traceability service. A service that does not take it
// shows the "Ecotrace" message and ends with db::Abort; a registry address whose port is not a
// number raises before anything is sent.
void EnviaEscalaEcoTrace(TF_AlteraEscalaAbate& w);

// One monitoring request per run of consecutive lots of an order (and one more for the
// receiving property when it is another farm), the requests' state stored; the client is
// freed and the list read again whatever happens.
void SolicitarMonitoramento(TF_AlteraEscalaAbate& w);

// Exports the day's schedule of the company to the INAC schema; the edit set is locked once
// the export went through.
void ExportarEscala(TF_AlteraEscalaAbate& w);

} // namespace schedule
