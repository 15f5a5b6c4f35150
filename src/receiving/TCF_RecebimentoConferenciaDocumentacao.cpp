/*
 * Builds the dialog in which the documents received with a cattle order are compared with the
 * supplier's signature card, and supplies the SQL that goes with it. One record of
 * RECEBIMENTO_GADO_ASSINATURA feeds all the bound controls, and its insert goes through a separate
 * update object. The other data sets look up what the check needs: Q_Pecuarista yields the
 * producer id that Q_CartaoAssinatura takes as parameter, and Q_Procedencia the priority that
 * Q_ProximaProcedencia takes. The constructor only sets statements and opens nothing, so
 * parameters have to be filled before a set is opened.
 */
#include "receiving/TCF_RecebimentoConferenciaDocumentacao.h"

#include "frame/TCheckCPF.h"
#include "framework/FormSupport.h"

#include <QAction>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace receiving {

namespace {

// Creates a named data set owned by the given object, with one list entry per line of SQL.
// Parameters in the text stay unset here.
db::DataSet* query(QObject* owner, const QString& name, const QStringList& sql) {
    auto* q = new db::DataSet(nullptr, owner);
    q->setObjectName(name);
    q->setSql(sql);
    return q;
}

// Creates an editor, names it and binds it to one field. The field name must match the column name
// or alias in the data set's SELECT, including quoted aliases with spaces.
template <typename Editor>
Editor* editor(QWidget* parent, const QString& name, db::DataSet* q, const QString& field) {
    auto* e = new Editor(parent);
    e->setObjectName(name);
    e->setDataSource(q, field);
    return e;
}

// Variant of editor() for fields that are displayed but not entered. It needs an editor type with
// setReadOnly. Removing the focus as well makes Tab go straight to the fields that can be filled
// in.
template <typename Editor>
Editor* shown(QWidget* parent, const QString& name, db::DataSet* q, const QString& field) {
    Editor* e = editor<Editor>(parent, name, q, field);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

// Makes an action and a button that presents it, and returns the action, so callers connect to and
// enable the action. The button follows the action's text, icon and enabled state, but Qt does not
// carry over its visibility: hiding the action leaves the button on screen. Both have the same
// object name, so a findChild lookup must ask for the right type.
QAction* bottomButton(QWidget* form, QBoxLayout* layout, const QString& name, const QString& text,
                      QStyle::StandardPixmap icon) {
    auto* action = new QAction(form->style()->standardIcon(icon), text, form);
    action->setObjectName(name);
    auto* button = new QToolButton(form);
    button->setObjectName(name);
    button->setDefaultAction(action);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setMinimumWidth(110);
    layout->addWidget(button);
    return action;
}

} // namespace

// The order matters: the data sets are created first because the controls further down bind to
// them by pointer, and the layouts are filled from top to bottom.
TCF_RecebimentoConferenciaDocumentacao::TCF_RecebimentoConferenciaDocumentacao(QWidget* parent)
    : TF_Consult_Form5(parent) {
    setObjectName(QStringLiteral("F_RecebimentoConferenciaDocumentacao"));
    setWindowTitle(QStringLiteral("Conferência Cartão de Assinatura x Documentação Recebida"));
    // A dialog with its system menu only: no sizing, no minimizing.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);

    // The inherited actions are hidden and not deleted, so the base class pointers to them stay
    // valid.
    for (QAction* a : {B_Sair, B_Localiza, b_detalhe, b_imprime, b_grafico})
        a->setVisible(false);
    SpeedButton3 = framework::addButton(this, ToolBar1, nullptr, QStringLiteral("SpeedButton3"),
                                        QStringLiteral("&Visualizar Cartão de Assinatura"),
                                        QStringLiteral("Visualizar o cartão de assinatura do fornecedor"),
                                        QStyle::SP_FileDialogContentsView);

    // ---- data sets
    Q_Procedencia =
        query(this, QStringLiteral("Q_Procedencia"),
              {QStringLiteral("SELECT D.EXIGE_CONFERENCIA_ASSINATURA,"),
               QStringLiteral("       D.REBAIXA_PROCEDENCIA_LOTE_AUT,"),
               QStringLiteral("       NVL(D.PRIORIDADE, 0) PRIORIDADE"),
               QStringLiteral("  FROM VORNA_PEC.ORDEM_COMPRA_GADO O"),
               QStringLiteral("  JOIN VORNA_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = O.ID_DESTINO_ABATE"),
               QStringLiteral(" WHERE O.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA")});
    // Fills the list of refusal reasons. It takes no parameter and is sorted by text, which is the
    // order the user sees in the combo box.
    Q_MotivoRecusa = query(
        this, QStringLiteral("Q_MotivoRecusa"),
        {QStringLiteral("SELECT ID_MOTIVO_RECUSA_DOCUMENTACAO,"), QStringLiteral("       MOTIVO"),
         QStringLiteral("  FROM VORNA_PEC.MOTIVO_RECUSA_DOCUMENTACAO"), QStringLiteral(" ORDER BY MOTIVO")});
    // Finds the owner of the order. Code and name come from the supplier record and fall back to
    // the entity when there is none. The left joins keep the row even if the owner is not
    // registered as a producer. ID_PECUARISTA is then null, and Q_CartaoAssinatura finds no card
    // for a null id, because a comparison with null matches no row.
    Q_Pecuarista = query(
        this, QStringLiteral("Q_Pecuarista"),
        {QStringLiteral("SELECT NVL(F.CODIGO_FORNECEDOR, E.CODIGO_ENTIDADE) CODIGO_FORNECEDOR,"),
         QStringLiteral("       NVL(F.RAZAO_SOCIAL, E.NOME) NOME_FORNECEDOR,"),
         QStringLiteral("       P.ID_PECUARISTA"), QStringLiteral("  FROM VORNA_PEC.ORDEM_COMPRA_GADO O"),
         QStringLiteral("  JOIN VORNA_VEN.ENTIDADE E ON E.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO"),
         QStringLiteral("  LEFT JOIN VORNA_PEC.PECUARISTA P ON P.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO"),
         QStringLiteral("  LEFT JOIN VORNA_MAT.FORNECEDOR F ON F.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO"),
         QStringLiteral(" WHERE O.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA")});
    // Cards with a DATA_VIGENCIA are left out. The highest id comes first, so with cards 12 and 15
    // the first row is 15. Filter and order are the same as in cartaoAssinaturaArquivoSql();
    // change both together, or the card named here and the file read there may differ.
    Q_CartaoAssinatura = query(this, QStringLiteral("Q_CartaoAssinatura"),
                               {QStringLiteral("SELECT ID_PECUARISTA_ASSINATURA,"),
                                QStringLiteral("       CARTAO_ASSINATURA_NOME"),
                                QStringLiteral("  FROM VORNA_PEC.PECUARISTA_ASSINATURA"),
                                QStringLiteral(" WHERE ID_PECUARISTA = :ID_PECUARISTA"),
                                QStringLiteral("   AND DATA_VIGENCIA IS NULL"),
                                QStringLiteral(" ORDER BY ID_PECUARISTA_ASSINATURA DESC")});
    // Lists the active destinations of type P that need no signature check and rank after the
    // given priority, nearest first. With priority 2 and candidates 2, 3 and 5, the rows are 3 and
    // 5, and the first is the next one down. The comparison is strict, so an equal priority is not
    // offered, and a destination with a null priority is left out. Q_Procedencia turns a null
    // priority into 0, which keeps this parameter from being null.
    Q_ProximaProcedencia =
        query(this, QStringLiteral("Q_ProximaProcedencia"),
              {QStringLiteral("SELECT ID_DESTINO_ABATE,"), QStringLiteral("       SIGLA,"),
               QStringLiteral("       PRIORIDADE"), QStringLiteral("  FROM VORNA_PEC.DESTINO_ABATE"),
               QStringLiteral(" WHERE EXIGE_CONFERENCIA_ASSINATURA = 0"),
               QStringLiteral("   AND TIPO_DESTINO = 'P'"), QStringLiteral("   AND ATIVO = 1"),
               QStringLiteral("   AND PRIORIDADE > :PRIORIDADE"), QStringLiteral(" ORDER BY PRIORIDADE")});
    // Reads one check by its own id, together with the names to display. The refusal reason is
    // left-joined because an accepted document may have none, whereas the card is inner-joined, so
    // a check without a card returns no row. The alias "ID Ordem Compra" is used again in the
    // insert statement and in DBEdit_OrdemCompra and must be the same in all three.
    Q_RECEBIMENTO_GADO_ASSINATURA = query(
        this, QStringLiteral("Q_RECEBIMENTO_GADO_ASSINATURA"),
        {QStringLiteral("SELECT RGA.ID_RECEBIMENTO_GADO_ASSINATURA ID_RECEBIMENTO_GADO_ASSINATURA,"),
         QStringLiteral("       RGA.ID_PECUARISTA_ASSINATURA ID_PECUARISTA_ASSINATURA,"),
         QStringLiteral("       RGA.ID_ORDEM_COMPRA_GADO \"ID Ordem Compra\","),
         QStringLiteral(
             "       NVL(F.CODIGO_FORNECEDOR, E.CODIGO_ENTIDADE) || '-' || NVL(F.RAZAO_SOCIAL, E.NOME) "
             "PECUARISTA,"),
         QStringLiteral("       PA.CARTAO_ASSINATURA_NOME CARTAO_ASSINATURA_NOME,"),
         QStringLiteral("       RGA.USUARIO_CONFERENCIA USUARIO_CONFERENCIA,"),
         QStringLiteral("       RGA.DATA_CONFERENCIA DATA_CONFERENCIA,"),
         QStringLiteral("       RGA.RESPONSAVEL_PROPRIEDADE_NOME RESPONSAVEL_PROPRIEDADE_NOME,"),
         QStringLiteral("       RGA.RESPONSAVEL_PROPRIEDADE_CPF RESPONSAVEL_PROPRIEDADE_CPF,"),
         QStringLiteral("       RGA.ID_MOTIVO_RECUSA_DOCUMENTACAO ID_MOTIVO_RECUSA_DOCUMENTACAO,"),
         QStringLiteral("       M.MOTIVO MOTIVO,"),
         QStringLiteral("       RGA.DOCUMENTACAO_ACEITA DOCUMENTACAO_ACEITA"),
         QStringLiteral("  FROM VORNA_PEC.RECEBIMENTO_GADO_ASSINATURA RGA"),
         QStringLiteral("  JOIN VORNA_PEC.PECUARISTA_ASSINATURA PA"),
         QStringLiteral("    ON PA.ID_PECUARISTA_ASSINATURA = RGA.ID_PECUARISTA_ASSINATURA"),
         QStringLiteral(
             "  JOIN VORNA_PEC.ORDEM_COMPRA_GADO O ON O.ID_ORDEM_COMPRA_GADO = RGA.ID_ORDEM_COMPRA_GADO"),
         QStringLiteral("  JOIN VORNA_VEN.ENTIDADE E ON E.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO"),
         QStringLiteral("  LEFT JOIN VORNA_MAT.FORNECEDOR F ON F.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO"),
         QStringLiteral("  LEFT JOIN VORNA_PEC.MOTIVO_RECUSA_DOCUMENTACAO M"),
         QStringLiteral("    ON M.ID_MOTIVO_RECUSA_DOCUMENTACAO = RGA.ID_MOTIVO_RECUSA_DOCUMENTACAO"),
         QStringLiteral(" WHERE RGA.ID_RECEBIMENTO_GADO_ASSINATURA = :ID_RECEBIMENTO_GADO_ASSINATURA")});
    // PECUARISTA is joined together in the SELECT from code and name and is no table column, so
    // its type is stated explicitly.
    Q_RECEBIMENTO_GADO_ASSINATURA->defineField(QStringLiteral("PECUARISTA"), db::FieldType::Text);
    // The parameters bear the field names of the query above, hence the quoted one for the order
    // id. PECUARISTA, MOTIVO and CARTAO_ASSINATURA_NOME come from joined tables and are not
    // written. The statement passes the record's own id, so that field has to be filled before the
    // insert runs.
    UPD_RECEBIMENTO_GADO_ASSINATURA.setInsertSql(
        {QStringLiteral("INSERT INTO VORNA_PEC.RECEBIMENTO_GADO_ASSINATURA"),
         QStringLiteral("  (ID_RECEBIMENTO_GADO_ASSINATURA, ID_PECUARISTA_ASSINATURA, ID_ORDEM_COMPRA_GADO,"),
         QStringLiteral("   DATA_CONFERENCIA, USUARIO_CONFERENCIA, RESPONSAVEL_PROPRIEDADE_NOME,"),
         QStringLiteral(
             "   RESPONSAVEL_PROPRIEDADE_CPF, ID_MOTIVO_RECUSA_DOCUMENTACAO, DOCUMENTACAO_ACEITA)"),
         QStringLiteral("VALUES"),
         QStringLiteral(
             "  (:ID_RECEBIMENTO_GADO_ASSINATURA, :ID_PECUARISTA_ASSINATURA, :\"ID Ordem Compra\","),
         QStringLiteral("   :DATA_CONFERENCIA, :USUARIO_CONFERENCIA, :RESPONSAVEL_PROPRIEDADE_NOME,"),
         QStringLiteral(
             "   :RESPONSAVEL_PROPRIEDADE_CPF, :ID_MOTIVO_RECUSA_DOCUMENTACAO, :DOCUMENTACAO_ACEITA)")});
    Q_RECEBIMENTO_GADO_ASSINATURA->setUpdateObject(&UPD_RECEBIMENTO_GADO_ASSINATURA);
    // With cached updates a posted record stays in memory until the updates are applied, so giving
    // up the dialog before that leaves the table unchanged.
    Q_RECEBIMENTO_GADO_ASSINATURA->setCachedUpdates(true);

    // ---- controls
    auto* body = new QWidget(this);
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(8);
    mainLayout()->addWidget(body, 1);
    db::DataSet* q = Q_RECEBIMENTO_GADO_ASSINATURA;

    GroupBox_Conferencia = new QGroupBox(body);
    GroupBox_Conferencia->setObjectName(QStringLiteral("GroupBox_Conferencia"));
    auto* conferencia = new QFormLayout(GroupBox_Conferencia);
    DBEdit_OrdemCompra = shown<framework::DBEdit>(GroupBox_Conferencia, QStringLiteral("DBEdit_OrdemCompra"),
                                                  q, QStringLiteral("ID Ordem Compra"));
    DBEdit_OrdemCompra->setMaximumWidth(120);
    conferencia->addRow(QStringLiteral("ID Ordem Compra"), DBEdit_OrdemCompra);
    DBEdit_Fornecedor = shown<framework::DBEdit>(GroupBox_Conferencia, QStringLiteral("DBEdit_Fornecedor"), q,
                                                 QStringLiteral("PECUARISTA"));
    conferencia->addRow(QStringLiteral("Fornecedor"), DBEdit_Fornecedor);
    DBEdit_CartaoAssinatura =
        shown<framework::DBEdit>(GroupBox_Conferencia, QStringLiteral("DBEdit_CartaoAssinatura"), q,
                                 QStringLiteral("CARTAO_ASSINATURA_NOME"));
    conferencia->addRow(QStringLiteral("Cartão de Assinatura"), DBEdit_CartaoAssinatura);
    DBEdit_UsuarioConferencia =
        shown<framework::DBEdit>(GroupBox_Conferencia, QStringLiteral("DBEdit_UsuarioConferencia"), q,
                                 QStringLiteral("USUARIO_CONFERENCIA"));
    DBEdit_UsuarioConferencia->setMaximumWidth(200);
    conferencia->addRow(QStringLiteral("Conferido por"), DBEdit_UsuarioConferencia);
    DBEdit_DataConferencia =
        shown<framework::DBDateTimeEdit>(GroupBox_Conferencia, QStringLiteral("DBEdit_DataConferencia"), q,
                                         QStringLiteral("DATA_CONFERENCIA"));
    DBEdit_DataConferencia->setMaximumWidth(160);
    conferencia->addRow(QStringLiteral("Data Conferência"), DBEdit_DataConferencia);
    layout->addWidget(GroupBox_Conferencia);

    GroupBox_Responsavel = new QGroupBox(QStringLiteral("Responsável Legal"), body);
    GroupBox_Responsavel->setObjectName(QStringLiteral("GroupBox_Responsavel"));
    auto* responsavel = new QFormLayout(GroupBox_Responsavel);
    DBEdit_Nome = editor<framework::DBEdit>(GroupBox_Responsavel, QStringLiteral("DBEdit_Nome"), q,
                                            QStringLiteral("RESPONSAVEL_PROPRIEDADE_NOME"));
    // Limits what can be typed to 150 characters.
    DBEdit_Nome->setMaxLength(150);
    responsavel->addRow(QStringLiteral("Nome"), DBEdit_Nome);
    DBEdit_CPF = editor<framework::DBEdit>(GroupBox_Responsavel, QStringLiteral("DBEdit_CPF"), q,
                                           QStringLiteral("RESPONSAVEL_PROPRIEDADE_CPF"));
    DBEdit_CPF->setMaximumWidth(160);
    responsavel->addRow(QStringLiteral("CPF"), DBEdit_CPF);
    layout->addWidget(GroupBox_Responsavel);

    DBCheckBox_Recusar = new framework::DBCheckBox(QStringLiteral("Recusar Documentação"), body);
    DBCheckBox_Recusar->setObjectName(QStringLiteral("DBCheckBox_Recusar"));
    // Ticked means refused: the column holds whether the documentation was accepted.
    DBCheckBox_Recusar->ValueChecked = db::Value(0);
    // Both values are set before the data source, so the first display already uses the reversed
    // mapping. A record with DOCUMENTACAO_ACEITA = 1 shows an empty box, and ticking it stores 0.
    DBCheckBox_Recusar->ValueUnchecked = db::Value(1);
    DBCheckBox_Recusar->setDataSource(q, QStringLiteral("DOCUMENTACAO_ACEITA"));
    layout->addWidget(DBCheckBox_Recusar);

    // Caption and combo box sit in a frame of their own, so hiding or disabling the frame acts on
    // both at once.
    Panel_Motivo = new QFrame(body);
    Panel_Motivo->setObjectName(QStringLiteral("Panel_Motivo"));
    Panel_Motivo->setFrameShape(QFrame::StyledPanel);
    auto* motivo = new QFormLayout(Panel_Motivo);
    DBLookupComboBox_Motivo = new framework::DBLookupComboBox(Panel_Motivo);
    DBLookupComboBox_Motivo->setObjectName(QStringLiteral("DBLookupComboBox_Motivo"));
    // The combo box works with two data sets: this one supplies the choices, showing MOTIVO and
    // yielding the id, while the data source below is the record that receives the id.
    DBLookupComboBox_Motivo->setListSource(Q_MotivoRecusa, QStringLiteral("ID_MOTIVO_RECUSA_DOCUMENTACAO"),
                                           QStringLiteral("MOTIVO"));
    DBLookupComboBox_Motivo->setDataSource(q, QStringLiteral("ID_MOTIVO_RECUSA_DOCUMENTACAO"));
    motivo->addRow(QStringLiteral("Motivo"), DBLookupComboBox_Motivo);
    layout->addWidget(Panel_Motivo);
    // Takes up the spare height, so the buttons stay at the bottom edge even when the reason panel
    // is hidden.
    layout->addStretch(1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // Both captions begin with C, so the shortcut letters differ: Alt+C confirms and Alt+A
    // cancels.
    SpeedButton1 = bottomButton(this, buttons, QStringLiteral("SpeedButton1"), QStringLiteral("&Confirmar"),
                                QStyle::SP_DialogApplyButton);
    SpeedButton2 = bottomButton(this, buttons, QStringLiteral("SpeedButton2"), QStringLiteral("C&ancelar"),
                                QStyle::SP_DialogCancelButton);
    layout->addLayout(buttons);

    CheckCPF1 = new vorna::TCheckCPF(this);

    // The size is fixed to match the window flags, which offer no sizing. A new row must fit into
    // these 470 pixels, or the height has to grow with it.
    setFixedSize(600, 470);
}

// Moves every lot of the order to another destination, whatever destination each lot had before.
// The order itself is not changed, so Q_Procedencia, which reads the destination from the order,
// still returns the old one afterwards.
QStringList TCF_RecebimentoConferenciaDocumentacao::rebaixaProcedenciaSql() {
    return {QStringLiteral("UPDATE VORNA_PEC.LOTE_ABATE"),
            QStringLiteral("   SET ID_DESTINO_ABATE = :ID_DESTINO_ABATE"),
            QStringLiteral(" WHERE ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO")};
}

// Deletes the checks of an order that no receipt refers to. If the order has checks 7 and 8 and a
// receipt points to 7, only 8 goes. A check that was just inserted and is not yet linked to a
// receipt would be deleted too, so this has to run before the new one is stored. NOT EXISTS also
// copes with receipts whose check id is null; with NOT IN, one such null would prevent every
// deletion.
QStringList TCF_RecebimentoConferenciaDocumentacao::excluiConferenciasAnterioresSql() {
    return {QStringLiteral("DELETE FROM VORNA_PEC.RECEBIMENTO_GADO_ASSINATURA RGA"),
            QStringLiteral(" WHERE RGA.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
            QStringLiteral("   AND NOT EXISTS (SELECT 1"),
            QStringLiteral("                     FROM VORNA_PEC.RECEBIMENTO_GADO R"),
            QStringLiteral("                    WHERE R.ID_RECEBIMENTO_GADO_ASSINATURA = "
                           "RGA.ID_RECEBIMENTO_GADO_ASSINATURA)")};
}

// Reads the card's file along with its name, a column Q_CartaoAssinatura does not fetch. A
// producer can have several cards without a DATA_VIGENCIA, so the result may hold more than one
// row; the first is the one with the highest id.
QStringList TCF_RecebimentoConferenciaDocumentacao::cartaoAssinaturaArquivoSql() {
    return {QStringLiteral("SELECT CARTAO_ASSINATURA_NOME,"),
            QStringLiteral("       CARTAO_ASSINATURA_ARQUIVO"),
            QStringLiteral("  FROM VORNA_PEC.PECUARISTA_ASSINATURA"),
            QStringLiteral(" WHERE ID_PECUARISTA = :ID_PECUARISTA"),
            QStringLiteral("   AND DATA_VIGENCIA IS NULL"),
            QStringLiteral(" ORDER BY ID_PECUARISTA_ASSINATURA DESC")};
}

} // namespace receiving
