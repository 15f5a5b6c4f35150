#pragma once

#include "db/Value.h"
#include "receiving/ReceivingChildWindows.h"
#include "receiving/TCF_RecebimentoGadoDetalheRecebimento.h"

#include <QPointer>
#include <QTimer>
#include <memory>

namespace reports {
class TextReport;
}
namespace weighing {
class ScaleReader;
struct ScaleReading;
} // namespace weighing

namespace receiving {

class TF_RecebimentoGadoDetalheRecebimentoDetalhe;

// The receipt entry: one receipt of the receiving detail's Q_Recebimento (this window's
// MainTable) with its supplier, truck, driver, truck weighing and items. The defaults of a new
// receipt and the checks before it is stored are the detail's; this window adds the look-ups,
// the weighing from the station's scale, a scale file or the plant's weighing register, the
// items with their pens, and the weighing ticket.
//
// The window the items are entered in is made once with this window; when the production line
// weighs the animals per item, the receipt weighing window (registered under
// "TF_RecebimentoGadoDetalheRecebimentoPesagem") is made for each action instead and finds
// this window through F_RecebimentoGadoDetalheRecebimento().
class TF_RecebimentoGadoDetalheRecebimento : public TCF_RecebimentoGadoDetalheRecebimento,
                                             public IRecebimentoEntrada {
    Q_OBJECT
public:
    TF_RecebimentoGadoDetalheRecebimento(TF_RecebimentoGadoDetalhe& detalhe, QWidget* parent = nullptr);
    ~TF_RecebimentoGadoDetalheRecebimento() override;

    QWidget* editor(Editor which) const override;

    // Last stable weight read from the station's scale (0 at each showing).
    double Numero = 0;
    // Server date and time at the showing.
    double Data = 0;
    // The system parameter arquivo_balancao: the file a truck-scale program writes (null: none).
    db::Value arquivo_balancao;

    weighing::ScaleReader& balanca() const { return *m_balanca; }
    TF_RecebimentoGadoDetalheRecebimentoDetalhe& itemWindow() const { return *m_item; }

    void FormShow() override;
    void B_NovoClick();

    void DBEditPecuaristaExit();
    void DBEditPropriedadeExit();
    void DBCheckBox1Click();
    void b_PecuaristaClick();
    void b_PropriedadeClick();
    void SpeedButton1Click();
    void DBEdit3Exit();
    void SpeedButton2Click();
    void DBEdit8Exit();
    void b_frotaClick();
    void DBNumEdit4Exit();
    void b_motoristaClick();
    void edtMotoristaExit();
    void AdrockDBDateTimeEdit5Exit(QObject* sender);
    void CalculaPesoLiquido();

    void b_PesoBrutoClick();
    void b_TaraClick();
    void b_PesagemClick();
    void b_ConfiguracaoClick();

    void SpeedButton4Click();
    void SpeedButton17Click();
    void SpeedButton21Click();
    void PageControl1Change();
    void Q_ItemAfterInsert();
    void Q_ItemBeforePost();
    void Q_ItemAfterOpen();

    // The weighing ticket of the receipt (layout by LAYOUT_TICKET_BALANCAO_RECEB).
    std::unique_ptr<reports::TextReport> ticket();
    void SpeedButton8Click();
    void VisualizarTicket();

    void HabilitaFornecedorDiferente(bool marcado);
    void LocalizaVeiculo();
    void HabilitaEdicao(bool aberto);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Takes the gross weight or the tare ("Peso Bruto" / "Tara" with their date and time).
    void pesar(bool bruto);
    // The weight of the scale file's first line; raises a Portuguese error when it is unreadable.
    double pesoDoArquivo(const QString& path) const;
    void TratarLeitura(const weighing::ScaleReading& reading);
    void atualizaStatusBalanca();
    void ConfigurarBalanca();
    bool editandoRecebimento() const;
    bool editandoPesagem() const;
    // A receipt in insert or edit is saved and put back in edit (items need it stored).
    void gravaRecebimento();
    void abrirItens();
    // Runs the item action in the item window, or the receipt weighing window per item.
    void acaoItem(bool inserir);
    db::Value pesquisa(const QStringList& sql, int resultField, int defaultField, int defaultOperator);
    bool escalaFechada() const;
    bool pesagemNoRecebimento() const;

    std::unique_ptr<weighing::ScaleReader> m_balanca;
    TF_RecebimentoGadoDetalheRecebimentoDetalhe* m_item = nullptr;
    QTimer m_idade;
    QPointer<QWidget> m_focoTempo;
};

// The receipt entry window alive in the module (null when none).
TF_RecebimentoGadoDetalheRecebimento* F_RecebimentoGadoDetalheRecebimento();

// Registers the receipt entry with the receiving detail (replaces its stand-in).
void registerReceiptEntryWindow();

} // namespace receiving
