#pragma once

#include "db/DataSet.h"
#include "db/UpdateSql.h"
#include "framework/DBControls.h"
#include "framework/DBGrid.h"
#include "framework/TF_DetailGrid5.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QTabWidget;
class QToolButton;

namespace receiving {

// The layout of the receiving detail: the order's header (bound to the list's current
// order), the tabs of truck weighings, receipts and producer invoices with their grids,
// buttons, popup menus and totals, and the window's data sets with their statements and
// update objects. Behaviour lives in TF_RecebimentoGadoDetalhe.
//
// A button and its popup-menu entry are one action: SpeedButton5 is "Adiciona" of
// PopupMenu3, SpeedButton11 is "Adiciona" of PopupMenu5, and so on.
class TCF_RecebimentoGadoDetalhe : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TCF_RecebimentoGadoDetalhe(QWidget* parent = nullptr);

    QAction* B_FecharRecebimento;

    // Header.
    QGroupBox* GroupBox_Ordem;
    framework::DBText* DBText_Numero;
    framework::DBText* DBText_Assessor;
    framework::DBText* DBText_Pecuarista;
    framework::DBText* DBText_Propriedade;
    framework::DBText* DBText_Cidade;
    framework::DBText* DBText_KmAsfalto;
    framework::DBText* DBText_KmTerra;
    framework::DBText* DBText_UF;
    framework::DBText* DBText_KmTotal;
    framework::DBText* DBText_Abertura;
    framework::DBText* DBText_Fechamento;
    framework::DBText* DBText_Situacao;
    framework::DBText* DBText_Aprovacao;
    framework::DBText* DBText_Comprador;
    framework::DBText* DBText_UsuarioFechamento;
    framework::DBText* DBText_UsuarioAprovacao;

    QTabWidget* PageControl1;
    QWidget* TabSheet1; // "Pesagem"
    QWidget* TabSheet2; // "Recebimento"
    QWidget* TabSheet3; // "Notas Fiscais"

    // "Pesagem".
    framework::DBGrid* DBGrid1;
    QAction* b_IncluiPesagem;
    QAction* b_AlteraPesagem;
    QAction* b_ExcluiPesagem;
    QAction* b_ImprimeTicket;
    // The ticket button's menu: the same ticket in the preview (printer or PDF from there).
    QMenu* PopupMenuTicket;
    QAction* VisualizarTicket1;

    // "Recebimento".
    framework::DBGrid* DBGrid3;
    QAction* SpeedButton5;
    QAction* SpeedButton6;
    QAction* SpeedButton7;
    QMenu* PopupMenu3;
    QAction* Adiciona3; // SpeedButton5
    QAction* Modifica3; // SpeedButton6
    QAction* Exclui3;   // SpeedButton7
    framework::DBText* DBText_TotalBoi;
    framework::DBText* DBText_TotalVaca;
    framework::DBText* DBText_TotalGeral;
    framework::DBText* DBText_PesoTotal;
    framework::DBText* DBText_Media;

    // "Notas Fiscais".
    framework::DBGrid* DBGrid2;
    QAction* SpeedButton11;
    QAction* SpeedButton1;
    QAction* SpeedButton13;
    QMenu* PopupMenu5;
    QAction* Adiciona4; // SpeedButton11
    QAction* Modifica4; // SpeedButton1
    QAction* Exclui4;   // SpeedButton13
    framework::DBText* DBText_TotalNota;
    framework::DBText* DBText_NotaBoi;
    framework::DBText* DBText_NotaVaca;
    framework::DBText* DBText_NotaValor;

    // Data sets (alias Data_Base). The receipt entry and truck weighing windows edit the first
    // two, which keep their changes in memory until the save writes them through their
    // update objects.
    db::DataSet* Q_Pesagem;
    db::UpdateSql UpdPesagem;
    db::DataSet* Q_Recebimento;
    db::UpdateSql Upd_Recebimento;
    db::DataSet* Q_Total_Recebimento;
    db::DataSet* Q_NotaFiscal;
    db::DataSet* Q_TotalNota;
    db::DataSet* Q_Consulta_Acerto;
    db::DataSet* Q_Parametro;
    db::DataSet* Q_VerificaSituacao;
    db::DataSet* Q_Transacao;

    // The data sets in the order the window opens them.
    std::vector<db::DataSet*> dataSets() const;
};

} // namespace receiving
