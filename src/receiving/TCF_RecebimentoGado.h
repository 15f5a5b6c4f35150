#pragma once

#include "framework/DBControls.h"
#include "framework/DBGrid.h"
#include "framework/TF_EntryGrid5.h"

class QFrame;
class QLabel;

namespace receiving {

// The layout of the receiving list: the line and date choosers above the grid of purchase
// orders, the totals panel (to receive, received, difference; males, females, all) and the
// colour legend below it. Behaviour lives in TF_RecebimentoGado.
class TCF_RecebimentoGado : public framework::TF_EntryGrid5 {
    Q_OBJECT
public:
    explicit TCF_RecebimentoGado(QWidget* parent = nullptr);

    QFrame* Panel_Filtro;
    QLabel* Label1;
    framework::DBLookupComboBox* DBLookupComboBox1;
    QLabel* Label2;
    framework::DateEdit* AdrockDateTimeEdit1;
    framework::DBGrid* DBGrid1;

    QFrame* Panel_Totais;
    QLabel* Label_AReceber;
    QLabel* Label_Recebidas;
    QLabel* Label_Diferenca;
    QLabel* Label_Machos;
    QLabel* Label_Femeas;
    QLabel* Label_TotalGeral;
    framework::DBText* DBText_BoiAReceber;
    framework::DBText* DBText_VacaAReceber;
    framework::DBText* DBText_TotalAReceber;
    framework::DBText* DBText_BoiRecebido;
    framework::DBText* DBText_VacaRecebido;
    framework::DBText* DBText_TotalRecebido;
    QLabel* Label11;
    QLabel* Label12;
    QLabel* Label13;

    QLabel* Label_Legenda;
    QLabel* Label_Recebidas_Legenda;
    QLabel* Label_NaoRecebidas_Legenda;

    db::DataSet* Q_Empresa;
    db::DataSet* Q_TotalAReceber;
    db::DataSet* Q_TotalRecebidas;
    db::DataSet* Q_BalancaPec;
};

// The colours of the list: received orders, the slaughter-sequence column.
inline const QColor kReceivedColour = QColor(0, 0, 255);
inline const QColor kSequenceColour = QColor(0xFF, 0xFF, 0xBB);

} // namespace receiving
