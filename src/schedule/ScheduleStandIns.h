#pragma once

#include "framework/DBControls.h"
#include "framework/TFilter5.h"
#include "schedule/ScheduleEntryPoints.h"

class QLabel;
class QRadioButton;

namespace schedule {

// The lot detail the schedule uses until the full detail (pens, proposed numbers, prices) is
// registered: the lot's order, number, date, destination code, notes and marks, bound to the
// schedule window's current row and saved through the detail base (the schedule's checks run
// on post).
class StandInLotDetail : public TF_AlteraEscalaAbateDetalheBase {
    Q_OBJECT
public:
    explicit StandInLotDetail(TF_AlteraEscalaAbate* owner);

    framework::DBText* DBText_Sequencia;
    framework::DBEdit* DBEdit1; // order
    framework::DBEdit* edtNumeroLote;
    framework::DBDateEdit* edtDataAbate;
    framework::DBEdit* DBEdit2; // destination code
    framework::DBText* DBText_Destino;
    framework::DBMemo* DBMemo_Observacoes;
    framework::DBCheckBox* DBCheckBox_Rastreado;
    framework::DBCheckBox* DBCheckBox_Emergencia;

    QDate dataAbate() const override;
    QWidget* destinoEditor() const override { return DBEdit2; }
    QWidget* numeroLoteEditor() const override { return edtNumeroLote; }
    void FormShow() override;
};

// The report-kind dialog the schedule shows until the printed schedules are registered.
class StandInReportKind : public framework::TFilter5 {
    Q_OBJECT
public:
    explicit StandInReportKind(QWidget* owner);

    QLabel* Label1;
    QRadioButton* RBtn_Previsao;
    QRadioButton* RBtn_Recebimento;
};

// The message the stand-ins give for what is not there yet.
extern const QString kFuncaoIndisponivel;

} // namespace schedule
