#pragma once

#include "receiving/TCF_RecebimentoGado.h"
#include "weighing/PeripheralParameters.h"

#include <QDate>

namespace receiving {

class TF_RecebimentoGadoDetalhe;

// The cattle receiving list: the purchase orders of one production line for one slaughter
// date, the animals still to receive, and the way into the detail of an order. Read-only.
//
// The one instance is also the shared context of the receiving windows opened from it: they
// read the current order (MainTable), the current line and its company (Q_Empresa), the
// slaughter date (AdrockDateTimeEdit1) and the station's peripheral parameters
// (parametroPeriferico) from it.
class TF_RecebimentoGado : public TCF_RecebimentoGado {
    Q_OBJECT
public:
    explicit TF_RecebimentoGado(QWidget* parent = nullptr);
    ~TF_RecebimentoGado() override;

    // True skips the two start-up checks of FormShow. Nothing in the module sets it.
    bool vTelaRecebimentoNova = false;
    weighing::TParametrizacaoPeriferico parametroPeriferico;

    // The slaughter date of the list (invalid while the editor does not hold a whole date).
    QDate dataAbate() const { return AdrockDateTimeEdit1->Date(); }
    TF_RecebimentoGadoDetalhe* detalhe() const;

    void FormCreate();
    void FormShow() override;
    void FormDestroy();
    void B_LocalizaClick() override;
    void B_AlteraClick() override;
    void DBLookupComboBox1Click();
    void AdrockDateTimeEdit1Change();
    // The row colours: received orders in blue. The selected cell keeps the highlight colours.
    QVariant DBGrid1DrawColumnCell(int row, int role) const;
    void DBGrid1TitleClick(const framework::DBGrid::Column& column);
    void MainTableAfterOpen();

private:
    void searchKeepingFocus(QWidget* control);
    // The station's scale, reader and printer parameters for the current line's company; an
    // unconfigured station takes the company's default scale model.
    void loadPeripheralParameters();
};

// The receiving list alive in the module (the last one created; null when none).
TF_RecebimentoGado* F_RecebimentoGado();

// The plain number-to-text conversion of the differences: no grouping, decimal comma, sign
// kept ("-3", "12", "2,5").
QString FloatToStr(double value);

} // namespace receiving
