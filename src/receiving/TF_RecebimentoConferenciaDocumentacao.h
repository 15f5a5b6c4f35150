#pragma once

#include "db/Value.h"
#include "receiving/ReceivingChildWindows.h"
#include "receiving/TCF_RecebimentoConferenciaDocumentacao.h"

namespace receiving {

// The check of the producer's documentation against his signature card in force, made before
// a new receipt of an order whose slaughter destination requires it. The receiving detail
// calls ConferirAssinatura and reads the public fields afterwards.
//
// A confirmed check (with the supervisor's login) is stored in one transaction together with
// the removal of the order's older checks that no receipt refers to; a refusal on a
// destination that allows it first moves the order's lots to the next lower destination that
// asks for no check (a move that stays, whatever happens to the storing).
//
// The public fields come from IConferenciaDocumentacao: documentacao_aceita says the stored
// check accepted the documentation, or the lots went to a destination that does not require it.
class TF_RecebimentoConferenciaDocumentacao : public TCF_RecebimentoConferenciaDocumentacao,
                                              public IConferenciaDocumentacao {
    Q_OBJECT
public:
    explicit TF_RecebimentoConferenciaDocumentacao(QWidget* parent = nullptr);

    // The whole check for an order; shows the window only when a check is to be made.
    void ConferirAssinatura(double id_ordem_compra) override;

    void SpeedButton1Click(); // "&Confirmar"
    void SpeedButton2Click(); // "C&ancelar"
    void SpeedButton3Click(); // "&Visualizar Cartão de Assinatura"
    void ExibeCartaoAssinatura();
    void DBCheckBox_RecusarClick();

    // Where the card is written before it is opened: the module's work folder ("QUORVANE" in
    // the user's temporary folder), created when missing.
    static QString pastaCartaoAssinatura();
    // The card's name as the file system may take it: the name as it is stored, stripped of any
    // folder, device or character that could take the file elsewhere.
    static QString nomeArquivoSeguro(const QString& nome);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ValidaCPF();
    void atualizaInserirRecebimento();
    void gravaConferencia();

    double m_idOrdemCompra = 0;
    db::Value m_idPecuarista;
    bool m_rebaixaProcedencia = false;
    double m_prioridade = 0;
};

} // namespace receiving
