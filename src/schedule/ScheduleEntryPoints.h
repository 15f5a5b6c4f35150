#pragma once

#include "schedule/RegisterWindows.h"

#include "db/Connection.h"
#include "framework/TF_DetailGrid5.h"

#include <QDate>
#include <functional>

// Where the other windows and handlers of the slaughter schedule plug into the schedule window
// without changing it: the lot detail, the report-kind dialog, the closing, export and
// monitoring handlers, and the documentation rule of the destination check. Each has a plain
// default in this layer until its own work registers the real one (see docs/schedule.md).
namespace schedule {

class TF_AlteraEscalaAbate;

// What the schedule window needs of its lot detail, beyond the detail base: the detail edits
// the window's current row of MainTable and saves it through Grava, whose post runs the
// window's checks.
class TF_AlteraEscalaAbateDetalheBase : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    using framework::TF_DetailGrid5::TF_DetailGrid5;

    // The date editor's text when the window was shown or the editor last left; the schedule
    // sets it for a new lot.
    QString old_data;

    // The date the detail's date editor holds (PegaSequencia("1") reads the highest sequence
    // of that day).
    virtual QDate dataAbate() const = 0;
    // The editors a failed check puts the focus on: the destination code and the lot number
    // (null when the detail has none).
    virtual QWidget* destinoEditor() const = 0;
    virtual QWidget* numeroLoteEditor() const = 0;
};

// Makes the lot detail, owned by the schedule window; the window releases it after each use.
using LotDetailFactory = std::function<TF_AlteraEscalaAbateDetalheBase*(TF_AlteraEscalaAbate* owner)>;
void setLotDetailFactory(LotDetailFactory factory);
TF_AlteraEscalaAbateDetalheBase* createLotDetail(TF_AlteraEscalaAbate* owner);

// Makes the report-kind dialog (F_SelTipoEscalaAbate), owned by the schedule window, which
// shows it modally and releases it.
using ReportKindFactory = std::function<QWidget*(TF_AlteraEscalaAbate* owner)>;
void setReportKindFactory(ReportKindFactory factory);
QWidget* createReportKindWindow(TF_AlteraEscalaAbate* owner);

// The handlers of the closing button (SpeedButton4, both captions), of "&Exportar" and of
// "Solicitar Monitoramento". They run guarded like every handler of the window: a db::Abort
// ends them quietly, anything else reaches the error window.
struct ClosingHandlers {
    std::function<void(TF_AlteraEscalaAbate&)> fechar;
    std::function<void(TF_AlteraEscalaAbate&)> exportar;
    std::function<void(TF_AlteraEscalaAbate&)> solicitarMonitoramento;
};
void setClosingHandlers(ClosingHandlers handlers);
const ClosingHandlers& closingHandlers();

// The documentation rule of the destination check: for an order, the highest acceptance of
// the documentation over its receipts (0 refused or not checked, 1 accepted), Null when the
// order has no receipt.
using DocumentacaoAceitaRule = std::function<db::Value(db::Connection&, const db::Value& idOrdemCompraGado)>;
void setDocumentacaoAceitaRule(DocumentacaoAceitaRule rule);
db::Value documentacaoAceita(db::Connection& conn, const db::Value& idOrdemCompraGado);


} // namespace schedule
