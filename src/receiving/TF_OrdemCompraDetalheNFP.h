#pragma once

#include "receiving/TCF_OrdemCompraDetalheNFP.h"

#include <functional>

namespace receiving {

// Runs `handler` each time `control` takes the focus (the windows' Enter handlers).
void onEnter(QWidget* control, std::function<void()> handler);

// "Notas Fiscais dos Produtores": one producer's invoice of a purchase order (header, items
// per species, sanitary certificates). The receiving detail creates it through the child
// registry, gives it the order's data through the INotaFiscalProdutor setters and runs the
// base's insert, change or delete call on Q_NotaFiscal. Every save of the header runs its
// checks; an item save writes the item and the header's new totals together or not at all.
class TF_OrdemCompraDetalheNFP : public TCF_OrdemCompraNFP {
    Q_OBJECT
public:
    explicit TF_OrdemCompraDetalheNFP(QWidget* parent = nullptr);

    void SetId_Nota_Fiscal_Produtor(double value) override { Id_Nota_Fiscal_Produtor = value; }
    void SetCodigo_Empresa(double value) override { Codigo_Empresa = value; }
    void SetId_Ordem_Compra_Gado(double value) override { Id_Ordem_Compra_Gado = value; }
    void SetCodigo_Pecuarista(double value) override { Codigo_Pecuarista = value; }
    void SetId_Propriedade_Rural(double value) override { Id_Propriedade_Rural = value; }
    void SetData_Emissao(const db::Value& value) override { Data_Emissao = value; }
    void SetUf_Propriedade(const QString& value) override { Uf_Propriedade = value; }
    void SetId_Recebimento_Gado(double value) override { Id_Recebimento_Gado = value; }

    void FormShow() override;
    void Q_NotaFiscalAfterInsert();
    void Q_NotaFiscalAfterOpen();
    void Q_NotaFiscalBeforePost();
    void Q_NotaFiscalBeforeDelete();
    void DBEdit2Enter();
    void DBEdit2Exit();
    void SpeedButton3Click();
    void DBEdit3Exit();
    void SpeedButton12Click();
    void DBEdit7Exit();
    void SpeedButton1Click();
    void DBLookupComboBox1CloseUp();
    void DBETimbradoExit();
    // Items: include, change or delete by the sender (the three buttons or PopupMenu2).
    void SpeedButton14Click(QObject* Sender);
    void DBGrid1DblClick();
    void Q_ItemNotaFiscalAfterInsert();
    // "&Gerar Itens ": the items of the receipt, made by the server.
    void SpeedButton7Click();
    // Certificates: add, modify, save, delete.
    void SpeedButton2Click();
    void SpeedButton4Click();
    void SpeedButton5Click();
    void SpeedButton6Click();
    void Q_AtestadoSanitarioAfterInsert();
    void Q_AtestadoSanitarioBeforePost();
    void B_NovoClick();

    // ICMS of a value at a rate, truncated to the cent.
    db::Value Valor_ICMS(const db::Value& aliquota, const db::Value& valor_total) const;
    // True when the invoice's operation is taxed (tax situation of type 1).
    bool VerificaTributacao();
    // The items of the invoice against its stored total; false (after the message, with the
    // header back in edit) when they differ.
    bool validaValoresNota(double id_nota_fiscal_produtor);

    // The header's totals from the items, posted and applied inside the running item save
    // (the header's checks included). The item window calls it from its save, then one of the
    // two below once the save is over.
    void AtualizarTotaisNota();
    void totaisGravados();
    void totaisNaoGravados();

    // A settled order: the window only shows.
    bool somenteConsulta() const { return m_somenteConsulta; }
    bool paraguai() const { return m_paraguai; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    [[noreturn]] void para(const QString& message, int icon, QWidget* focus = nullptr);
    void abreItensECertificados(const db::Value& id);
    void trancaPorAcerto();
    void atualizaChave(bool novoModelo);
    db::Value idNota() const;

    double Id_Nota_Fiscal_Produtor = 0;
    double Codigo_Empresa = 0;
    double Id_Ordem_Compra_Gado = 0;
    double Codigo_Pecuarista = 0;
    double Id_Propriedade_Rural = 0;
    db::Value Data_Emissao;
    QString Uf_Propriedade;
    double Id_Recebimento_Gado = 0;
    double vPecuaristaOld = 0;
    bool m_somenteConsulta = false;
    bool m_paraguai = false;
};

} // namespace receiving
