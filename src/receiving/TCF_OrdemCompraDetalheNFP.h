#pragma once

#include "db/DataSet.h"
#include "db/UpdateSql.h"
#include "framework/DBControls.h"
#include "framework/DBGrid.h"
#include "framework/TF_DetailGrid5.h"
#include "receiving/ReceivingChildWindows.h"

class QAction;
class QGroupBox;
class QMenu;
class QTabWidget;
class QToolButton;

namespace receiving {

// The statements of the producer invoice windows (the window and the tests run the same text).
namespace sql::nfp {
QStringList Q_NotaFiscal();
QStringList UpdNotaFiscalInsert();
QStringList UpdNotaFiscalModify();
QStringList UpdNotaFiscalDelete();
QStringList Q_modeloDocumentoFiscal();
QStringList Q_Consulta_Acerto();
QStringList Q_Parametro();
QStringList Q_NotaEntradaParametros();
QStringList Q_UfEmpresa();
QStringList Pecuarista();
QStringList PrimeiraPropriedade();
QStringList DescricaoPropriedade();
QStringList DescricaoNatureza();
QStringList PesquisaPecuarista();
// The producer's properties; the entity id is appended as a number.
QString PesquisaPropriedade(qint64 idEntidade);
QStringList PesquisaNatureza();
QStringList Timbrado();
QStringList VerificaTributacao();
QStringList PropriedadePecuarista();
QStringList GrupoIcms();
QStringList ChaveAcesso();
QStringList ItensDaNota();
QStringList Q_ItemNotaFiscal();
QStringList Upd_ItemNotaFiscalInsert();
QStringList Upd_ItemNotaFiscalModify();
QStringList Upd_ItemNotaFiscalDelete();
QStringList Q_AtestadoSanitario();
QStringList Upd_AtestadoSanitarioInsert();
QStringList Upd_AtestadoSanitarioModify();
QStringList Upd_AtestadoSanitarioDelete();
QStringList GerarItens();
QStringList ValorTotalNota();
QStringList PesquisaEspecie();
QStringList Especie();
} // namespace sql::nfp

// The layout of the producer invoice window: the header (model, kind, number, series,
// producer, property, operation nature, dates, totals, ICMS, access key), the Paraguayan stamp
// panel, the tabs of items and sanitary certificates with their buttons and popup menus, and
// the window's data sets with their statements and update objects. Behaviour lives in
// TF_OrdemCompraDetalheNFP. The receiving detail reaches it through INotaFiscalProdutor.
class TCF_OrdemCompraNFP : public framework::TF_DetailGrid5, public INotaFiscalProdutor {
    Q_OBJECT
public:
    explicit TCF_OrdemCompraNFP(QWidget* parent = nullptr);

    // Header.
    QGroupBox* Panel_Cabecalho;
    framework::DBLookupComboBox* DBLookupComboBox1; // model
    framework::DBText* DBText_Especie;
    framework::DBEdit* DBEdit1; // "Número Nota Fiscal"
    framework::DBEdit* DBEdit5; // "Serie Nota Fiscal"
    framework::DBEdit* DBEdit2; // "Código Pecuarista"
    QToolButton* SpeedButton3;  // producer search
    framework::DBText* DBText_Pecuarista;
    framework::DBEdit* DBEdit3; // ID_PROPRIEDADE_RURAL
    QToolButton* SpeedButton12; // property search
    framework::DBText* DBText_Propriedade;
    framework::DBEdit* DBEdit7; // "Código Natureza Operação"
    QToolButton* SpeedButton1;  // nature search
    framework::DBText* DBText_Natureza;
    framework::DBDateEdit* DBDateEdit1;       // "Data Emissão"
    framework::DBDateEdit* DBDateEdit2;       // "Data Entrada"
    framework::DBNumberEdit* DBEdit6;         // "Valor Total"
    framework::DBNumberEdit* DBEdit_Frete;    // VALOR_ICMS_FRETE_REC_ORIGEM
    framework::DBNumberEdit* DBEdit_Base;     // BASE_CALCULO_ICMS (read-only)
    framework::DBNumberEdit* DBEdit_Aliquota; // "Alíquota ICMS" (read-only)
    framework::DBNumberEdit* DBEdit_Icms;     // "Valor Icms" (read-only)
    framework::DBEdit* DBEdit_Chave;          // CHAVE_ACESSO

    // The Paraguayan stamp ("Nº Timbrado", "Validade", "Forma Pagamento").
    QGroupBox* Panel_Timbrado;
    framework::DBEdit* DBETimbrado;
    framework::DBDateEdit* DBEdit_Validade;
    framework::DBComboBox* DBComboBox_FormaPagamento;

    QTabWidget* PageControl1;
    QWidget* TabSheet_Itens;     // "Itens"
    QWidget* TabSheet_Atestados; // "Atestados Sanitários"

    // Items: three buttons and the popup entries of PopupMenu2 (Adiciona1, Modifica1,
    // Exclui1), all handled by SpeedButton14Click with the sender.
    framework::DBGrid* DBGrid1;
    QAction* SpeedButton14; // "Inclui Itens na NFP"
    QAction* SpeedButton15; // "Altera Itens na NFP"
    QAction* SpeedButton16; // "Exclui Itens na NFP"
    QAction* SpeedButton7;  // "&Gerar Itens "

    // Certificates.
    framework::DBGrid* DBGrid2;
    QAction* SpeedButton2; // add
    QAction* SpeedButton4; // modify
    QAction* SpeedButton5; // save
    QAction* SpeedButton6; // delete
    QMenu* PopupMenu3;
    QAction* Adiciona2;
    QAction* Modifica2;
    QAction* Grava2;
    QAction* Exclui2;

    // Data sets (alias Data_Base); Q_NotaFiscal, the header, is the interface's.
    db::UpdateSql UpdNotaFiscal;
    db::DataSet* Q_modeloDocumentoFiscal;
    db::DataSet* Q_Consulta_Acerto;
    db::DataSet* Q_Parametro;
    db::DataSet* Q_ItemNotaFiscal;
    db::UpdateSql Upd_ItemNotaFiscal;
    db::DataSet* Q_AtestadoSanitario;
    db::UpdateSql Upd_AtestadoSanitario;

    std::vector<db::DataSet*> dataSets() const;

protected:
    // The editors a settled order turns read-only and paints in the menu colour.
    std::vector<QWidget*> editoresBloqueaveis() const;
};

} // namespace receiving
