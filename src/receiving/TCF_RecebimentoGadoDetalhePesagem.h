#pragma once

#include "framework/DBControls.h"
#include "framework/TF_DetailGrid5.h"

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;

namespace receiving {

// A weight editor of the truck weighing: whole numbers, no thousands separator, whatever the
// display format of the field (the grid of the detail groups thousands).
class TDBWholeWeightEdit : public framework::DBNumberEdit {
    Q_OBJECT
public:
    explicit TDBWholeWeightEdit(QWidget* parent = nullptr) : DBNumberEdit(parent) {}

protected:
    void showField(const db::Field* field) override;
};

// The truck's plate: kept in upper case whatever was typed.
class TDBPlateEdit : public framework::DBEdit {
    Q_OBJECT
public:
    explicit TDBPlateEdit(QWidget* parent = nullptr) : DBEdit(parent) {}

protected:
    QString storedText(const db::Field& field) const override;
};

// The layout of the truck weighing window: the weight display with the scale's status beside
// it, the gross weight and the tare with their dates, hours and capture buttons, the net
// weight and the weigher, the transport data and the observation. Every editor is bound to the
// weighing data set given (the receiving detail's Q_Pesagem). Behaviour lives in
// TF_RecebimentoGadoDetalhePesagem.
class TCF_RecebimentoGadoDetalhePesagem : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    TCF_RecebimentoGadoDetalhePesagem(QWidget* parent, db::DataSet* pesagem);

    // The weight display: the weight as the scale sends it, green when stable, yellow while
    // it moves; the status line under it (connected, live or silent, age of the reading).
    QFrame* Panel_Peso;
    QLabel* lbPeso;
    QLabel* lbStatusBalanca;

    QGroupBox* GroupBox_Pesagem;
    TDBWholeWeightEdit* DBNumEdit1;         // "Peso Bruto"
    framework::DBDateTimeEdit* DBDateEdit1; // "Data Peso Bruto"
    framework::DBText* DBText_HorarioBruto; // "Horário Peso Bruto"
    QPushButton* b_PesoBruto;
    TDBWholeWeightEdit* DBNumEdit2;         // "Tara"
    framework::DBDateTimeEdit* DBDateEdit2; // "Data Tara"
    framework::DBText* DBText_HorarioTara;  // "Horário Tara"
    QPushButton* b_Tara;
    TDBWholeWeightEdit* DBNumEdit3; // "Peso Líquido" (follows the two weights)
    framework::DBEdit* DBEdit_Balanceiro;
    QPushButton* b_Pesagem;
    QPushButton* b_Configuracao;

    QGroupBox* GroupBox_Transporte;
    TDBPlateEdit* DBEdit_Placa;
    framework::DBEdit* DBEdit_Motorista;
    framework::DBNumberEdit* DBEdit_KmRodado;
    framework::DBNumberEdit* DBEdit_QuantidadeBovino;
    framework::DBDateTimeEdit* DBDateEdit_Embarque;
    framework::DBDateTimeEdit* DBDateEdit_Chegada;
    framework::DBMemo* DBMemo_Observacao;

    // The weight display's colours.
    static const QColor& corPesoEstavel();
    static const QColor& corPesoInstavel();
    void mostraPeso(const QString& texto, bool estavel);
};

} // namespace receiving
