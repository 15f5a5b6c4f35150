#pragma once

#include "framework/DBControls.h"
#include "framework/TF_DetailGrid5.h"

#include <QPointer>

namespace receiving {

// The detail of one purchase order of the receiving list. The list creates it once, hands it
// its own MainTable positioned on the chosen order and shows it modally. This first version
// shows the order's header; the tabs of weighings, receipts and invoices come with their work.
class TF_RecebimentoGadoDetalhe : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_RecebimentoGadoDetalhe(QWidget* parent = nullptr);

    framework::DBText* DBText_Numero;
    framework::DBText* DBText_Pecuarista;
    framework::DBText* DBText_Situacao;

    // The master the list hands over (its own MainTable, on the chosen order).
    void setMaster(db::DataSet* master);
    // The order of the master's current row; 0 without one (an empty list).
    qint64 numeroOrdemCompra() const;
};

// The detail window of the receiving list alive in the module (null when none).
TF_RecebimentoGadoDetalhe* F_RecebimentoGadoDetalhe();

} // namespace receiving
