#pragma once

#include "framework/DBControls.h"
#include "framework/DBGrid.h"
#include "schedule/ScheduleEntryPoints.h"

#include <QColor>
#include <QStringList>

class QFrame;
class QGroupBox;
class QLabel;
class QToolButton;

namespace schedule {

// The statements of the lot detail, in the plant's SQL dialect (the fixed ones carry the
// program tag /*PRG#3282*/). The window and the tests run these same texts.
namespace detalhe_sql {
// The order's pens that no lot holds yet (id_ordem_compra_gado, codigo_empresa).
QStringList Q_CurralDisponivel();
// The lot's pens (LOTE_ABATE).
QStringList Q_CurralAlocado();
// The lot's head: males, females, all (LOTE_ABATE).
QStringList Q_Total();
// A closed settlement of the order that no lot settlement takes (id_ordem_compra_gado).
QStringList Q_Consulta_Acerto();
// The lot number the server proposes (0 for none).
QStringList Q_NumeroLote();
// A weighed carcass of the lot (id_lote_abate).
QStringList Q_CarcacaLote();
// The orders of a company and line (0: every line) that still have a pen without a lot,
// newest first: what the order search lists. Both codes are written into the text as numbers.
QStringList PesquisaOrdemCompra(int64_t codigoEmpresa, int64_t idLinhaProducao);
// The destination and tracking mark an order brings to a new lot (ID_ORDEM_COMPRA_GADO).
QStringList Q_DestinoOrdemCompra();
// A pen into the lot (lote_abate, lote_abate_curral) and out of it (lote_abate_curral).
QStringList Atualiza_LoteAbateCurral();
QStringList LiberaCurral();
// The origin destinations (type 'P', active) the destination search lists.
QStringList PesquisaProcedencia();
// One origin destination by its code (sigla).
QStringList Q_Procedencia();
// The notes of the order's pens (id_ordem_compra_gado).
QStringList ObservacoesCurrais();
// Whether the lot was released for invoicing with prices (ID_LOTE_ABATE).
QStringList LoteLiberadoFaturamento();
// The lot's prices computed again from its pens, committed (p_id_lote_abate, peso_morto,
// id_linha_producao).
QStringList AtualizaLoteAbatePreco();
} // namespace detalhe_sql

// The layout of the slaughter lot detail: the lot's fields bound to the schedule window's
// current row, the pens available for the lot above the pens in it, the two pen buttons
// between them and the lot's head below. Behaviour lives in TF_AlteraEscalaAbateDetalhe.
class TCF_AlteraEscalaAbateDetalhe : public TF_AlteraEscalaAbateDetalheBase {
    Q_OBJECT
public:
    explicit TCF_AlteraEscalaAbateDetalhe(TF_AlteraEscalaAbate* owner);

    // The title of the pen column of both grids (empty: "Local").
    void setLocalTitle(const QString& title);

    QGroupBox* GroupBox_Lote;
    QLabel* Label_Sequencia;
    framework::DBText* DBText_Sequencia;
    QLabel* Label_OrdemCompra;
    framework::DBEdit* DBEdit1; // order
    QToolButton* b_OrdemCompra;
    QLabel* Label_Lote;
    framework::DBEdit* edtNumeroLote;
    QLabel* Label_DataAbate;
    framework::DBDateEdit* edtDataAbate;
    QLabel* Label_Periodo;
    framework::DBDateTimeEdit* edtDataInicio;
    QLabel* Label_PeriodoA;
    framework::DBDateTimeEdit* edtDataFim;
    QLabel* Label_Procedencia;
    framework::DBEdit* DBEdit2; // destination code
    QToolButton* b_destino_abate;
    framework::DBText* DBText_Destino;
    framework::DBCheckBox* DBCheckBox_Rastreado;
    framework::DBCheckBox* DBCheckBox_Emergencia;
    QLabel* Label_Observacoes;
    framework::DBMemo* DBMemo_Observacoes;

    QGroupBox* GroupBox_Disponiveis;
    framework::DBGrid* grdCurralDisponivel;
    QToolButton* SpeedButton1; // the available pen into the lot
    QToolButton* SpeedButton3; // the allocated pen out of the lot
    QGroupBox* GroupBox_Alocados;
    framework::DBGrid* grdCurralAlocado;

    QFrame* Panel_Totais;
    QLabel* Label_Machos;
    framework::DBText* DBText_Machos;
    QLabel* Label_Femeas;
    framework::DBText* DBText_Femeas;
    QLabel* Label_Total;
    framework::DBText* DBText_Total;

    db::DataSet* Q_CurralDisponivel;
    db::DataSet* Q_CurralAlocado;
    db::DataSet* Q_Total;
    db::DataSet* Q_Consulta_Acerto;
    db::DataSet* Q_NumeroLote;

private:
    void buildPenColumns(framework::DBGrid* grid, const QString& ownerField, const QString& localTitle);
};

// A pen in the state "R" is drawn red in both grids.
inline const QColor kCurralSituacaoR = QColor(255, 0, 0);

} // namespace schedule
