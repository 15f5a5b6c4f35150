#pragma once

#include "db/DataSet.h"
#include "db/UpdateSql.h"
#include "framework/DBControls.h"
#include "framework/DBGrid.h"
#include "framework/TF_DetailGrid5.h"

class QAction;
class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace receiving {

class TF_RecebimentoGadoDetalhe;

// The layout of the receipt entry: the header (issue date, the order's own producer and
// property, the supplier with its look-ups and the "different supplier" box, the weighing
// code, checker and travel time), the tabs "Pesagem" (the truck weighing of the receiving
// detail's Q_Pesagem with the scale display), "Transporte" and "Itens" (the receipt's items),
// and the window's own data sets. Editors of the receipt and of its weighing are bound to the
// receiving detail's data sets. Behaviour lives in TF_RecebimentoGadoDetalheRecebimento.
class TCF_RecebimentoGadoDetalheRecebimento : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    // `detalhe` owns the data sets the editors are bound to.
    TCF_RecebimentoGadoDetalheRecebimento(TF_RecebimentoGadoDetalhe& detalhe, QWidget* parent = nullptr);

    TF_RecebimentoGadoDetalhe& detalhe() const { return *m_detalhe; }

    QAction* b_Configuracao;

    // Header.
    framework::DBDateEdit* DBDateEditEmissao;
    QGroupBox* GroupBoxFornecedorOC;
    framework::DBEdit* DBEditPecuaristaOC;
    framework::DBText* DBTextPecuaristaOC;
    framework::DBEdit* DBEditPropriedadeOC;
    framework::DBText* DBTextPropriedadeOC;
    QGroupBox* GroupBoxFornecedor;
    framework::DBEdit* DBEditPecuarista;
    QToolButton* b_Pecuarista;
    framework::DBText* DBTextPecuarista;
    framework::DBEdit* DBEditPropriedade;
    QToolButton* b_Propriedade;
    framework::DBText* DBTextPropriedade;
    framework::DBCheckBox* DBCheckBox1;
    QWidget* PanelPesagemCodigo;
    framework::DBEdit* DBEdit3;
    QToolButton* SpeedButton1;
    framework::DBText* DBTextPlacaPesagem;
    framework::DBText* DBTextConferente;
    QWidget* PanelTempo;
    framework::DBEdit* DBEditTempo;

    QTabWidget* PageControl1;
    QWidget* TabPesagem;
    QWidget* TabTransporte;
    QWidget* TabItens;

    // "Pesagem".
    framework::DBMemo* DBMemo1;
    framework::DBText* DBTextLiquido;
    framework::DBText* DBTextBalanceiro;
    framework::DBNumberEdit* DBNumEdit1;              // gross weight
    framework::DBNumberEdit* DBNumEdit2;              // tare
    framework::DBDateTimeEdit* AdrockDBDateTimeEdit1; // "Data Peso Bruto"
    framework::DBDateTimeEdit* AdrockDBDateTimeEdit2; // "Data Tara"
    QPushButton* b_PesoBruto;
    QPushButton* b_Tara;
    QPushButton* b_Pesagem;
    QPushButton* SpeedButton8; // ticket
    QFrame* pnlVisorPesagem;
    QLabel* lblPesoBruto;
    // The scale's status beside the weight: connected, live or silent, age of the reading.
    QLabel* lblBalanca;

    // "Transporte".
    QWidget* PanelTransportadora;
    framework::DBEdit* DBEdit8;
    QToolButton* SpeedButton2;
    framework::DBText* DBTextRazaoSocial;
    QWidget* PanelRestoTransporte;
    framework::DBNumberEdit* DBNumEdit4; // fleet type
    QToolButton* b_frota;
    framework::DBText* DBTextFrota;
    framework::DBComboBox* DBComboBoxMeio;
    framework::DBEdit* DBEditTempoViagem;
    framework::DBText* DBTextKm;
    framework::DBDateTimeEdit* AdrockDBDateTimeEdit4; // "Embarque"
    framework::DBDateTimeEdit* AdrockDBDateTimeEdit5; // "Chegada"
    framework::DBEdit* AdrockDBMaskEdit1;             // plate
    framework::DBEdit* DBEdit9;                       // plate state
    framework::DBEdit* DBEditMinuta;
    framework::DBEdit* edtMotorista;
    QToolButton* b_motorista;
    framework::DBEdit* DBEditNomeMotorista;
    QLabel* PanelCarimbo;

    // "Itens".
    framework::DBGrid* DBGrid3;
    QAction* SpeedButton4;  // add
    QAction* SpeedButton17; // change
    QAction* SpeedButton21; // delete

    db::DataSet* Q_Item;
    db::UpdateSql Upd_Item;
    db::DataSet* Q_Funcionario;
    db::DataSet* Q_Ticket;
    db::DataSet* Q_Pesagem; // pen weighings of the receipt (ticket)

private:
    TF_RecebimentoGadoDetalhe* m_detalhe;
};

} // namespace receiving
