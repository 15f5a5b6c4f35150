#pragma once

#include "db/DataSet.h"
#include "db/UpdateSql.h"
#include "framework/DBControls.h"
#include "framework/TF_Single_Form5.h"

#include <QStringList>

class QAction;
class QFrame;
class QGroupBox;
class QToolButton;

namespace vorna {
class TCheckCPF;
}

namespace receiving {

// The layout of the documentation check: the check being made (order, supplier, the signature
// card in force, who checks and when), the person legally responsible for the property with
// the CPF, the refusal with its reason, Confirm and Cancel, and "view the card" on the tool
// bar; the window's data sets with their statements and update object. Behaviour lives in
// TF_RecebimentoConferenciaDocumentacao.
class TCF_RecebimentoConferenciaDocumentacao : public framework::TF_Consult_Form5 {
    Q_OBJECT
public:
    explicit TCF_RecebimentoConferenciaDocumentacao(QWidget* parent = nullptr);

    QAction* SpeedButton3; // "&Visualizar Cartão de Assinatura"

    QGroupBox* GroupBox_Conferencia;
    framework::DBEdit* DBEdit_OrdemCompra;
    framework::DBEdit* DBEdit_Fornecedor;
    framework::DBEdit* DBEdit_CartaoAssinatura;
    framework::DBEdit* DBEdit_UsuarioConferencia;
    framework::DBDateTimeEdit* DBEdit_DataConferencia;

    QGroupBox* GroupBox_Responsavel; // "Responsável Legal"
    framework::DBEdit* DBEdit_Nome;
    framework::DBEdit* DBEdit_CPF;

    framework::DBCheckBox* DBCheckBox_Recusar; // "Recusar Documentação"
    QFrame* Panel_Motivo;
    framework::DBLookupComboBox* DBLookupComboBox_Motivo;

    QAction* SpeedButton1; // "&Confirmar"
    QAction* SpeedButton2; // "C&ancelar"

    vorna::TCheckCPF* CheckCPF1;

    // The order's destination: EXIGE_CONFERENCIA_ASSINATURA, REBAIXA_PROCEDENCIA_LOTE_AUT,
    // PRIORIDADE (0 when null). Parameter ID_ORDEM_COMPRA.
    db::DataSet* Q_Procedencia;
    // The reasons of refusal, by text.
    db::DataSet* Q_MotivoRecusa;
    // The order's supplier: CODIGO_FORNECEDOR, NOME_FORNECEDOR, ID_PECUARISTA. Parameter
    // ID_ORDEM_COMPRA.
    db::DataSet* Q_Pecuarista;
    // The producer's signature card in force. Parameter ID_PECUARISTA.
    db::DataSet* Q_CartaoAssinatura;
    // The next lower destination that asks for no check. Parameter PRIORIDADE.
    db::DataSet* Q_ProximaProcedencia;
    // The check being made (opened empty, one row inserted), cached, written by
    // UPD_RECEBIMENTO_GADO_ASSINATURA.
    db::DataSet* Q_RECEBIMENTO_GADO_ASSINATURA;
    db::UpdateSql UPD_RECEBIMENTO_GADO_ASSINATURA;

    // Statements run directly.
    // All slaughter lots of the order to a destination (:ID_DESTINO_ABATE, :ID_ORDEM_COMPRA_GADO).
    static QStringList rebaixaProcedenciaSql();
    // The order's earlier checks that no receipt refers to (:ID_ORDEM_COMPRA_GADO).
    static QStringList excluiConferenciasAnterioresSql();
    // Name and bytes of the card in force (:ID_PECUARISTA).
    static QStringList cartaoAssinaturaArquivoSql();
};

} // namespace receiving
