#pragma once

#include "receiving/ReceivingChildWindows.h"
#include "receiving/TCF_RecebimentoGadoDetalhe.h"

#include <QPointer>
#include <memory>

namespace integrations {
class tQuorvaneApi;
}
namespace reports {
class TextReport;
} // namespace reports

namespace receiving {

// The detail of one purchase order of the receiving list: its truck weighings, its receipts
// and its producers' invoices. The list creates it once, hands it its own MainTable
// positioned on the chosen order (setMaster) and shows it modally for every order.
//
// The receipt rules live here: the receipt entry window edits this window's Q_Recebimento, so
// the defaults of a new receipt (Q_RecebimentoAfterInsert) and the checks before one is stored
// (Q_RecebimentoBeforePost) run whichever window saves it. The child windows read
// Q_Parametro, Q_Pesagem, Q_Recebimento and MainTable from F_RecebimentoGadoDetalhe().
class TF_RecebimentoGadoDetalhe : public TCF_RecebimentoGadoDetalhe {
    Q_OBJECT
public:
    explicit TF_RecebimentoGadoDetalhe(QWidget* parent = nullptr);
    ~TF_RecebimentoGadoDetalhe() override;

    // The maker's integration client of the closing, made with the module's database.
    std::unique_ptr<integrations::tQuorvaneApi> quorvaneAPI;

    // The master the list hands over (its own MainTable, on the chosen order).
    void setMaster(db::DataSet* master);
    // The order of the master's current row; 0 without one (an empty list).
    qint64 numeroOrdemCompra() const;
    // The company of the list's current production line (0 without one).
    double codigoEmpresa() const;
    // The company's cattle parameter, 0 when it is not there.
    int parametro(const QString& column) const;
    // The receipt entry window while it is open for this window (null otherwise).
    QWidget* janelaRecebimento() const { return m_entrada; }

    void FormCreate();
    void FormDestroy();
    void FormShow() override;
    void PageControl1Change(int index);

    void b_IncluiPesagemClick(QObject* Sender);
    void Q_PesagemAfterInsert();
    void Q_PesagemAfterOpen();
    void Q_PesagemAfterScroll();

    void SpeedButton5Click();
    void SpeedButton6Click();
    void SpeedButton7Click();
    void DBGrid3DblClick();
    void Q_RecebimentoAfterInsert();
    void Q_RecebimentoBeforePost();
    void Q_RecebimentoAfterOpen();

    void Q_Total_RecebimentoAfterOpen();
    void Q_TotalNotaAfterOpen();
    void Q_NotaFiscalAfterOpen();
    void SpeedButton11Click(QObject* Sender);

    void b_ImprimeTicketClick();
    // The ticket of the current weighing in the preview window, from which it is printed on
    // a page printer or saved as PDF.
    void VisualizarTicket();
    void B_FecharRecebimentoClick();

    // Closing ('F') or reopening ('R') of the order's receipts by the server, then the window's
    // state follows. Errors of the server reach the caller.
    void FecharReabrirRecebimento(double idOrdemCompraGado, const QString& operacao);
    // Refuses (message and silent abort) to reopen receipts that came from the integration API.
    void ValidaRecebimentoIntegracao(double idOrdemCompraGado);
    // True when a slaughter lot of the order is closed.
    bool VerificaExisteEscalaAbate();
    // Open receipt: "&Fechar" and the maintenance buttons on; closed: "&Reabrir", buttons off.
    void HabilitaRecebimentoAberto(bool aberto);

    // The weighing ticket of the current weighing as the text printer prints it.
    std::unique_ptr<reports::TextReport> ticket();
    // The station's text printer of the tickets ("LPT1" as the station maps it).
    QString tabelaPortas() const;

private:
    void HabilitaImprimeTicket();
    // Vehicle check of the receipt being stored; true when it may be saved.
    bool ValidaVeiculo();
    void ImprimeCabecalhoTicket(reports::TextReport& report);
    void RDprint1NewPage(reports::TextReport& report, int pagina);

    void abrirPesagem(qint64 idPesagem);
    void reabrir(db::DataSet* q);
    void reabrirTotais();
    // After a receipt action: the weighing as stored, the totals.
    void depoisDoRecebimento();
    void focarEditor(IRecebimentoEntrada::Editor which);
    bool editorVazio(IRecebimentoEntrada::Editor which, const QString& field) const;
    // A refusal of the receipt checks: the message, then the silent abort.
    [[noreturn]] void recusa(const QString& text, int kind);

    QPointer<QWidget> m_entrada;
    // A settled order made the window read-only; the next showing gives everything back.
    bool m_somenteLeitura = false;
};

// The detail window of the receiving list alive in the module (null when none).
TF_RecebimentoGadoDetalhe* F_RecebimentoGadoDetalhe();

} // namespace receiving
