#pragma once

#include "framework/DBControls.h"
#include "framework/TF_DetailGrid5.h"

class QToolButton;

namespace receiving {

// The layout of the item window of a producer's invoice: species, quantity, value, unit value,
// the item's ICMS base, rate and value, and a note, all bound to the invoice window's items.
// Behaviour lives in TF_OrdemCompraDetalheNFPItem.
class TCF_OrdemCompraNFPItem : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    TCF_OrdemCompraNFPItem(db::DataSet* itens, QWidget* parent);

    framework::DBEdit* DBEdit1; // "Código" (species)
    QToolButton* SpeedButton12; // "Pesquisa Código dos Produtos"
    framework::DBText* DBText_Especie;
    framework::DBNumberEdit* DBEdit2; // "Quantidade"
    framework::DBNumberEdit* DBEdit3; // "Valor Total"
    framework::DBText* DBText_Unitario;
    framework::DBNumberEdit* DBEdit9; // BASE_CALCULO_ICMS
    framework::DBNumberEdit* DBEdit5; // ALIQUOTA_ICMS
    framework::DBNumberEdit* DBEdit4; // VALOR_ICMS
    framework::DBMemo* DBMemo1;       // OBSERVACAO
};

} // namespace receiving
