#pragma once

#include "receiving/TCF_RecebimentoGadoDetalheRecebimentoPesagem.h"
#include "weighing/PeripheralParameters.h"

#include <QTimer>
#include <memory>
#include <optional>

namespace weighing {
class ScaleReader;
class ZeroReturnGuard;
struct ScaleReading;
} // namespace weighing

namespace receiving {

class TF_RecebimentoGadoDetalheRecebimento;

// The animals of one receipt item weighed in batches on the station's scale, each confirmed
// batch a row of VORNA_PEC.LOTE_ABATE_PESAGEM put in a pen ("Local"); the database allocates
// the weighings to the item's pen lots, shown in the second grid, whose marks the user sets.
// Its main table is the receipt entry's Q_Item: the entry makes it for one include or change
// of an item when the production line weighs per item, and frees it afterwards.
//
// A weight from the scale is taken only as the shared scale reader allows it (connected, live,
// current, stable, not negative, not over range) and after the station's return-to-zero rule;
// "Manual" (a right of the user) lets the weight be typed instead. Each weighing is written at
// once, in one transaction with its allocation and the return-to-zero record.
class TF_RecebimentoGadoDetalheRecebimentoPesagem : public TCF_RecebimentoGadoDetalheRecebimentoPesagem {
    Q_OBJECT
public:
    explicit TF_RecebimentoGadoDetalheRecebimentoPesagem(QWidget* owner);
    ~TF_RecebimentoGadoDetalheRecebimentoPesagem() override;

    void FormCreate();
    void FormDestroy();
    void FormShow() override;
    void FormClose();
    bool FormKeyPress(QKeyEvent* event) override;

    void B_ConfirmaClick();
    void IncluirPesagem();
    void SpeedButtonEstornaUltimaPesagemClick();
    void btnAlterarClick();
    void CheckBoxManualClick();
    void NumEditTaraExit();
    void DBEdit5Exit();
    void b_racaClick();
    void DBEdit1Exit();
    void SpeedButton12Click();
    void b_ConfiguracaoClick();
    void B_GravaClick();
    void B_SairClick();

    void Q_PesagemAfterInsert();
    void Q_PesagemBeforePost();
    void Q_PesagemAfterPost();
    void Q_PesagemAfterDelete();
    void Q_PesagemAfterOpen();
    void Q_PesagemAfterScroll();
    void Q_LoteAbateCurralAfterInsert();
    void Q_LoteAbateCurralAfterPost();

    // A reading of the station's scale: shown, and taken as "Peso" while stable.
    void TratarLeitura(const weighing::ScaleReading& reading);

    weighing::ScaleReader& balanca() const { return *m_scale; }
    weighing::ZeroReturnGuard& retornoZero() const { return *m_guard; }
    const weighing::TParametrizacaoPeriferico& parametros() const { return m_parametros; }
    // "Peso", "Tara" and "Quantidade" as the editors hold them (0 when empty).
    double peso() const;
    double tara() const;
    double quantidade() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void HabilitarEspecie();
    void AtualizarQuantidadeItem();
    void ConfigurarBalanca();
    void ConectarBalanca();
    void reabrir();
    void reabrirAlocacao();
    // Writes the pending change of Q_Pesagem (with the capture's return-to-zero record) in one
    // transaction, then the item's head.
    void gravaPesagem();
    void gravaAlocacao();
    void atualizaStatus();
    void editarItem();
    QString formata(double peso) const;

    weighing::TParametrizacaoPeriferico m_parametros;
    std::unique_ptr<weighing::ScaleReader> m_scale;
    std::unique_ptr<weighing::ZeroReturnGuard> m_guard;
    QTimer m_idade;
    // The capture being confirmed: its weight and whether the user released it past the
    // return-to-zero rule (recorded with the weighing).
    struct Captura {
        double peso = 0;
        bool liberada = false;
    };
    std::optional<Captura> m_captura;
    bool m_incluindo = false;
    bool m_gravando = false;
    bool m_balancaEntradaAberta = false;
};

} // namespace receiving
