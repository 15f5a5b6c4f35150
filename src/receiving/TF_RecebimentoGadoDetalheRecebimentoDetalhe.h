#pragma once

#include "db/DataSet.h"
#include "db/UpdateSql.h"
#include "framework/DBControls.h"
#include "framework/DBGrid.h"
#include "framework/TF_DetailGrid5.h"

#include <QLineEdit>

class QGroupBox;
class QToolButton;

namespace receiving {

class TF_RecebimentoGadoDetalheRecebimento;

// The layout of the receipt item: species, head and breed of the entry window's Q_Item, the
// lot number, and the grid of pen allocations over Q_Curral with its buttons.
class TCF_OrdemCompraRecebimentoItem : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    TCF_OrdemCompraRecebimentoItem(db::DataSet* item, QWidget* parent);

    QGroupBox* PanelItem;
    framework::DBEdit* DBEdit1; // "Código Espécie"
    QToolButton* SpeedButton12;
    framework::DBText* DBTextEspecie;
    framework::DBNumberEdit* DBEdit2; // "Quantidade"
    framework::DBEdit* DBEdit5;       // CODIGO_RACA
    QToolButton* b_raca;
    framework::DBText* DBTextRaca;
    QLineEdit* edtNumeroLote;
    QGroupBox* GroupBoxAlocacao;
    framework::DBGrid* DBGrid1;
    QAction* SpeedButton4;     // "Inclui Alocação Curral"
    QAction* SpeedButton7;     // "Exclui Alocação Curral"
    QAction* b_alteraAlocacao; // change the current allocation

    db::DataSet* Q_Curral;
    db::UpdateSql Upd_Curral;
};

// One item of a receipt and its pens: the entry window makes it once and runs the base's
// insert, change and delete calls on its Q_Item. Allocations are written one by one as they
// are posted or deleted (with the state they give their slaughter lot, in one transaction);
// closing refuses more head in the pens than the item has, and renumbers the order's lots when
// the lot number changed.
class TF_RecebimentoGadoDetalheRecebimentoDetalhe : public TCF_OrdemCompraRecebimentoItem {
    Q_OBJECT
public:
    explicit TF_RecebimentoGadoDetalheRecebimentoDetalhe(TF_RecebimentoGadoDetalheRecebimento& entrada,
                                                         QWidget* parent = nullptr);

    // The lot number shown at the showing or at the last save.
    double lote_old = 0;

    void FormShow() override;
    void B_GravaClick();
    void B_NovoClick();
    void DBEdit1Exit();
    void SpeedButton12Click();
    void DBEdit5Exit();
    void b_racaClick();
    void SpeedButton4Click();
    void SpeedButton7Click();
    void b_alteraAlocacaoClick();
    void Q_CurralAfterInsert();
    void Q_CurralAfterPost();
    void Q_CurralAfterDelete();
    void Q_CurralAfterScroll();
    // Writes the typed lot number to every slaughter lot of the order (manual numbering only).
    void atualizarNumeroLote();

    double numeroLote() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool receiptOpen() const;
    bool loteManual() const;
    void carregaNumeroLote();
    // Posts the item when it is new and puts it back in edit (allocations need it stored).
    bool gravaItemNovo();
    // Writes the pending change of Q_Curral and the lot's state in one transaction.
    void gravaAlocacao();

    TF_RecebimentoGadoDetalheRecebimento* m_entrada;
    bool m_gravandoAlocacao = false;
};

} // namespace receiving
