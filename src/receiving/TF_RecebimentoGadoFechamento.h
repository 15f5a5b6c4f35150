#pragma once

#include "receiving/ReceivingChildWindows.h"

#include <QObject>
#include <QString>

namespace db {
class Connection;
}

namespace receiving {

// Closing ("&Fechar") and reopening ("&Reabrir") of the receipts of the order the detail
// shows. The server procedure changes the receipts inside one transaction; around it the
// plant's outside ERP (through its configured procedure), the maker's integration service and
// the receipt webhook are told, in that order, 'I' on closing and 'D' on reopening. Any of
// them failing takes the whole action back: the receipts stay as they were and the calls the
// services logged for it are no longer pending, so that no repetition announces a closing or
// a reopening that did not happen.
class TF_RecebimentoGadoFechamento : public QObject, public IFechamentoRecebimento {
    Q_OBJECT
public:
    explicit TF_RecebimentoGadoFechamento(QWidget* owner);

    void B_FecharRecebimentoClick(TF_RecebimentoGadoDetalhe& detalhe) override;

    // The webhook of the order's producer invoices, when its resource is configured. The
    // answer must be "OK"; anything else, and any error on the way, is raised as "Erro ao
    // comunicar com o WebHooks ", a carriage return and the cause.
    static void NotificaWebhookRecebimento(db::Connection& dataBase, const QString& idOrdemCompraGado,
                                           const QString& operacao);

private:
    void fechar(TF_RecebimentoGadoDetalhe& d, db::Connection& c);
    void reabrir(TF_RecebimentoGadoDetalhe& d, db::Connection& c);
};

} // namespace receiving
