#pragma once

#include "receiving/TCF_OrdemCompraDetalheNFPItem.h"

namespace receiving {

class TF_OrdemCompraDetalheNFP;

// "Itens das Notas Fiscais dos Produtores": one item of the invoice window's items. Its save
// writes the item and the invoice's totals (header checks included) in one transaction: when
// anything fails, neither is written and the item stays in edit.
class TF_OrdemCompraDetalheNFPItem : public TCF_OrdemCompraNFPItem {
    Q_OBJECT
public:
    explicit TF_OrdemCompraDetalheNFPItem(TF_OrdemCompraDetalheNFP& nota);

    void FormShow() override;
    void DBEdit1Exit();
    void SpeedButton12Click();
    void DBEdit3Enter();
    void DBEdit3Exit();
    void DBEdit5Exit();
    void DBEdit9Enter();
    void DBEdit9Exit();
    // "&Grava": the item and the invoice's totals.
    void GravaItem();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool tributado() const { return m_tributado; }
    void zeraIcms();

    TF_OrdemCompraDetalheNFP& m_nota;
    double v_ValorTotalNew = 0;
    double v_ValorTotalOld = 0;
    double v_BaseICMSNew = 0;
    double v_BaseICMSOld = 0;
    bool m_tributado = false;
};

} // namespace receiving
