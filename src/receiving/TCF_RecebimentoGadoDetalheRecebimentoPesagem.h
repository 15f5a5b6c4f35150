#pragma once

#include "db/DataSet.h"
#include "db/UpdateSql.h"
#include "framework/DBControls.h"
#include "framework/DBGrid.h"
#include "framework/TF_DetailGrid5.h"

#include <QLineEdit>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace receiving {

// The layout of the receipt weighing: the item (species, breed, head) of the receipt entry's
// Q_Item, the weight display with the scale's status beside it, the batch being weighed
// (pen, head, weight, tare, manual, kind of head) with its buttons, the batches weighed
// ("Pesagens", Q_Pesagem) and the pen lots they were allocated to ("Alocação",
// Q_LoteAbateCurral), each grid with its totals under it. Behaviour lives in
// TF_RecebimentoGadoDetalheRecebimentoPesagem.
class TCF_RecebimentoGadoDetalheRecebimentoPesagem : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    TCF_RecebimentoGadoDetalheRecebimentoPesagem(QWidget* parent, db::DataSet* item);

    // The item.
    QGroupBox* PanelItem;
    framework::DBEdit* DBEdit1; // "Código Espécie"
    QToolButton* SpeedButton12;
    framework::DBText* DBTextEspecie;
    framework::DBEdit* DBEdit5; // CODIGO_RACA
    QToolButton* b_raca;
    framework::DBText* DBTextRaca;
    framework::DBNumberEdit* DBEditQuantidade; // the item's head (follows the weighings)

    // The weight display: gross, tare and net, green while the scale is stable, yellow while it
    // moves; the lamp; the scale's status line; the notice of a station that cannot weigh.
    QFrame* Panel_Peso;
    QLabel* lblPesoBruto;
    QLabel* lblTara;
    QLabel* lblPesoLiquido;
    QLabel* LedConfirma;
    QLabel* lbStatusBalanca;
    QLabel* lbPesagemDesativada;

    // The batch.
    QGroupBox* GroupBoxPesagem;
    QLabel* lblLocal; // "Local (F9)", or the company's own word for the pen
    QLineEdit* edtLocal;
    QLineEdit* NumEditQuantidade;
    QLineEdit* NumEditPeso;
    QLineEdit* NumEditTara;
    QCheckBox* CheckBoxManual;
    QRadioButton* rbVivos;
    QRadioButton* rbMortos;
    QRadioButton* rbRejeitados;
    QRadioButton* rbEmergencia;
    QPushButton* B_Confirma;
    QToolButton* SpeedButtonEstornaUltimaPesagem;
    QPushButton* btnAlterar;
    QPushButton* b_Configuracao;

    // The batches weighed, newest first.
    framework::DBGrid* DBGridPesagens;
    QLabel* lblTotalQuantidade;
    QLabel* lblTotalPesoVivo;
    db::DataSet* Q_Pesagem;
    db::UpdateSql UpdateSQLPesagem;

    // The pen lots of the item.
    framework::DBGrid* DBGridAlocacao;
    QLabel* lblTotalVivos;
    QLabel* lblTotalMortos;
    QLabel* lblTotalRejeitados;
    QLabel* lblTotalEmergencia;
    db::DataSet* Q_LoteAbateCurral;
    db::UpdateSql Upd_Curral;

    // Shows the weights of the display in the colour of the scale's state.
    void mostraPesos(const QString& bruto, const QString& tara, const QString& liquido, bool estavel);
    static const QColor& corPesoEstavel();
    static const QColor& corPesoInstavel();
    // The caption of the pen in both grids and over its editor.
    void tituloLocal(const QString& titulo);
    // The totals under both grids, from the rows they show.
    void atualizaRodapes();

    // The statements of the window.
    static QStringList sqlPesagem();
    static QStringList sqlLoteAbateCurral();
};

} // namespace receiving
