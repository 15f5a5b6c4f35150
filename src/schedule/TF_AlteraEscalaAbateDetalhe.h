#pragma once

#include "schedule/TCF_AlteraEscalaAbateDetalhe.h"

namespace schedule {

// The slaughter lot detail: one lot of the schedule window's current row, its order, number,
// date, actual slaughter period, destination code, notes and marks, and the pens of received
// animals that make it up. The lot's fields are the schedule's row (saved through Grava, whose
// post runs the schedule's checks); a pen joins or leaves the lot at once, in one transaction
// with the lot's pending changes and its prices computed again.
class TF_AlteraEscalaAbateDetalhe : public TCF_AlteraEscalaAbateDetalhe {
    Q_OBJECT
public:
    explicit TF_AlteraEscalaAbateDetalhe(TF_AlteraEscalaAbate* owner);

    TF_AlteraEscalaAbate* escala() const { return m_owner; }

    QDate dataAbate() const override;
    QWidget* destinoEditor() const override { return DBEdit2; }
    QWidget* numeroLoteEditor() const override { return edtNumeroLote; }

    // Reopens the pen lists and the head for the current lot; the pen buttons follow them.
    void AtivaQuery();
    // The current available pen into the lot (the allocation's last step, with the prices).
    void Atualiza_LoteAbateCurral();

    // ---- handlers
    void FormShow() override;
    void DBEdit1Exit();
    void b_OrdemCompraClick();
    void DBEdit2Exit();
    void b_destino_abateClick();
    void edtDataAbateExit();
    void SpeedButton1Click(); // the available pen into the lot
    void SpeedButton3Click(); // the allocated pen out of the lot
    // Text colour of a pen row: red for the state "R", white on the focused grid's selection.
    QVariant penRowColour(const db::DataSet* pens, const framework::DBGrid* grid, int row, int role) const;

private:
    // True (after its warning) when the lot was released for invoicing with prices: its pens
    // may no longer change.
    bool LoteLiberadoFaturamento(const db::Value& idLoteAbate);
    QString ObservacoesCurrais(const db::Value& idOrdemCompraGado);
    void PreencheObservacoes();
    // The number the server proposes for the lot from the current available pen (0: none).
    db::Value numeroProposto();
    // The lot a pen is in now, as stored (Null: free).
    db::Value penHolder(const db::Value& idLoteAbateCurral);
    // The lot's prices computed again and committed.
    void atualizaPreco();
    void applyShowState();
    bool editing() const;
    bool inserting() const;
    db::Value lot(const char* field) const;
    void setLot(const char* field, const db::Value& value);
    db::Value parametro(const char* column) const;
    db::Connection& conn() const;
    void refuse(const QString& text, vorna::Dialogs::Icon icon, const QString& caption = {});

    TF_AlteraEscalaAbate* m_owner;
    // Controls switched by the closed settlement of the order (the window is read-only then).
    bool m_readOnly = false;
};

} // namespace schedule
