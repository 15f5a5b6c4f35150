#pragma once

#include "db/Connection.h"

#include <QString>

namespace integrations {

// Pushes the producer invoices of a purchase order to the maker's ERP webhook, one message
// per invoice, when a cattle receipt is closed (operation "I") or reopened ("D").
class TRecebimentoAnimais {
public:
    explicit TRecebimentoAnimais(db::Connection& dataBase) : m_dataBase(dataBase) {}

    // AId_Recebimento_Gado holds the purchase order number as text. Returns "OK" or the text
    // of what went wrong; never raises.
    QString Post_RecebimentoAnimais(const QString& AId_Recebimento_Gado, const QString& AOperacao,
                                    const QString& AJsonRetorno);

private:
    db::Connection& m_dataBase;
};

} // namespace integrations
