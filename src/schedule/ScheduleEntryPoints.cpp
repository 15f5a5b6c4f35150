#include "schedule/ScheduleEntryPoints.h"

#include "frame/Module.h"
#include "schedule/AlteraEscalaAbateSql.h"
#include "schedule/FechamentoEscala.h"
#include "schedule/ScheduleStandIns.h"
#include "schedule/TF_AlteraEscalaAbate.h"
#include "schedule/TF_AlteraEscalaAbateDetalhe.h"
#include "schedule/TF_SelTipoEscalaAbate.h"

namespace schedule {

namespace {

struct Registry {
    LotDetailFactory lotDetail;
    ReportKindFactory reportKind;
    ClosingHandlers closing;
    DocumentacaoAceitaRule documentacao;
};

Registry& registry() {
    static Registry r;
    return r;
}

void notAvailable(TF_AlteraEscalaAbate&) {
    vorna::dialogs().message(kFuncaoIndisponivel, vorna::Dialogs::Icon::Information, vorna::Dialogs::Ok);
}

} // namespace

void setLotDetailFactory(LotDetailFactory factory) {
    registry().lotDetail = std::move(factory);
}

TF_AlteraEscalaAbateDetalheBase* createLotDetail(TF_AlteraEscalaAbate* owner) {
    if (registry().lotDetail) return registry().lotDetail(owner);
    return new StandInLotDetail(owner);
}

void setReportKindFactory(ReportKindFactory factory) {
    registry().reportKind = std::move(factory);
}

QWidget* createReportKindWindow(TF_AlteraEscalaAbate* owner) {
    if (registry().reportKind) return registry().reportKind(owner);
    return new StandInReportKind(owner);
}

void setClosingHandlers(ClosingHandlers handlers) {
    registry().closing = std::move(handlers);
}

const ClosingHandlers& closingHandlers() {
    ClosingHandlers& h = registry().closing;
    if (!h.fechar) h.fechar = notAvailable;
    if (!h.exportar) h.exportar = notAvailable;
    if (!h.solicitarMonitoramento) h.solicitarMonitoramento = notAvailable;
    return h;
}

void setDocumentacaoAceitaRule(DocumentacaoAceitaRule rule) {
    registry().documentacao = std::move(rule);
}

db::Value documentacaoAceita(db::Connection& conn, const db::Value& idOrdemCompraGado) {
    if (registry().documentacao) return registry().documentacao(conn, idOrdemCompraGado);
    // Until the documentation check registers its rule: the receipts' recorded acceptance.
    const db::QueryResult r =
        conn.query(sql::Q_ConferenciaAssinatura().join(u'\n'),
                   db::Params{{QStringLiteral("id_ordem_compra_gado"), idOrdemCompraGado}});
    return r.empty() ? db::Value() : r.rows.front().front();
}

void registerWindows() {
    vorna::registerModuleWindow(QStringLiteral("TF_AlteraEscalaAbate"),
                                [](QWidget* owner) { return new TF_AlteraEscalaAbate(owner); });
    if (!registry().lotDetail)
        setLotDetailFactory(
            [](TF_AlteraEscalaAbate* owner) { return new TF_AlteraEscalaAbateDetalhe(owner); });
    setClosingHandlers({FechamentoEscalaClick, ExportarEscala, SolicitarMonitoramento});
    setReportKindFactory([](TF_AlteraEscalaAbate* owner) { return new TF_SelTipoEscalaAbate(owner); });
}

} // namespace schedule
