#pragma once

#include "framework/DBControls.h"
#include "framework/DBGrid.h"
#include "framework/TF_EntryGrid5.h"

#include <QColor>

class QGroupBox;
class QFrame;
class QLabel;
class QToolButton;

namespace schedule {

// The layout of the slaughter schedule: company, line and date above the grid of lots, the
// closing group, the two move arrows at the right edge, the head totals and the colour legend
// below, and the window's own tool-bar buttons. Behaviour lives in TF_AlteraEscalaAbate.
class TCF_AlteraEscalaAbate : public framework::TF_EntryGrid5 {
    Q_OBJECT
public:
    explicit TCF_AlteraEscalaAbate(QWidget* parent = nullptr);

    // The grid's columns: the pen column's title (empty: "Local") and whether the monitoring
    // band shows.
    void buildColumns(const QString& localTitle, bool monitoring);

    QFrame* Panel_Filtro;
    QLabel* Label1;
    framework::DBLookupComboBox* DBLookupComboBox1; // company
    QLabel* Label2;
    framework::DBLookupComboBox* DBLookupComboBoxLinha;
    QLabel* Label3;
    framework::DateEdit* AdrockDateTimeEdit1;
    QGroupBox* GroupBox_Fechamento;
    QLabel* Label_UsuarioFechamento;
    framework::DBText* DBText_UsuarioFechamento;
    QLabel* Label_DataFechamento;
    framework::DBText* DBText_DataFechamento;

    framework::DBBandedTableView* grdEscala;
    int BandMonitoramento = 1;
    QToolButton* SpeedButton3; // earlier ("Adianta")
    QToolButton* SpeedButton1; // later ("Retarda")

    QFrame* Panel_Totais;
    QLabel* Label_Machos;
    framework::DBText* DBText_Machos;
    QLabel* Label_Femeas;
    framework::DBText* DBText_Femeas;
    QLabel* Label_Total;
    framework::DBText* DBText_Total;
    QLabel* Label_Inicio;
    QLabel* Label_Liberado;
    QLabel* Label_NaoLiberado;

    QAction* B_Exportar;
    QAction* SpeedButton4; // closing: "Fec&har" / "&Desfazer Fechar"
    QAction* B_SolicitarMonitoramento;

    db::DataSet* q_empresa;
    db::DataSet* Q_FormaEscala;
    db::DataSet* Q_Linha;
    db::DataSet* Q_Parametros;
    db::DataSet* Q_ParametroOrdemCompra;
    db::DataSet* Q_Sequencia;
    db::DataSet* Q_CarcacaPesagem;
    db::DataSet* Q_Lotes;
    db::DataSet* Q_ValidaQuantidade;
    db::DataSet* Q_TestaMetodo;
    db::DataSet* Q_Usuario;
    db::DataSet* Q_INAC;
};

// Row colours: a lot that may not start at its forecast (rest time after arrival not over).
inline const QColor kNaoLiberadoColour = QColor(255, 0, 0);
inline const QColor kNaoLiberadoLegendColour = QColor(128, 0, 0);
inline const QColor kSelectedBackground = QColor(10, 36, 106);

inline const QString kCaptionFechar = QStringLiteral("Fec&har");
inline const QString kCaptionDesfazerFechar = QStringLiteral("&Desfazer Fechar");

} // namespace schedule
