// The windows the receiving detail opens that are not written yet, in a plain form: each
// registers under the class name the real window will take, answers the same calls and edits
// the same data, so that the detail and its users work end to end. A real window registered
// under the same name replaces its stand-in.
#include "db/Connection.h"
#include "db/ConnectionRegistry.h"
#include "frame/Guard.h"
#include "frame/Routines.h"
#include "framework/FormSupport.h"
#include "framework/SqlClauses.h"
#include "framework/TF_DetailGrid5.h"
#include "receiving/ReceivingChildWindows.h"
#include "receiving/TF_RecebimentoGadoDetalhe.h"

#include <QAction>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace receiving {

namespace {

using vorna::Dialogs;

TF_RecebimentoGadoDetalhe& detalhe() {
    TF_RecebimentoGadoDetalhe* d = F_RecebimentoGadoDetalhe();
    if (!d) throw db::Error(QStringLiteral("A janela de detalhe do recebimento não está aberta."));
    return *d;
}

// Builds the named parameters of a query from a braced list, so that a call can carry its bindings
// inline. Names go without the colon: `ID` binds `:ID`.
db::Params params(std::initializer_list<std::pair<QString, db::Value>> list) {
    db::Params p;
    for (const auto& [name, value] : list)
        p.set(name, value);
    return p;
}

// True while a row is open for change; a null data set counts as not editing. The exit handlers
// ask this before they write, because they also run when a window is merely shown or its editors
// are left.
bool editing(const db::DataSet* q) {
    return q && (q->state() == db::DataSet::State::Edit || q->state() == db::DataSet::State::Insert);
}

// An editor of a form layout bound to a field.
template <typename Editor>
Editor* bound(QWidget* form, QFormLayout* layout, const QString& name, const QString& caption, db::DataSet* q,
              const QString& field) {
    // The form is the editor's Qt parent and frees it. The returned pointer only serves callers
    // that later hook, focus or hide the editor.
    auto* e = new Editor(form);
    e->setObjectName(name);
    e->setDataSource(q, field);
    layout->addRow(caption, e);
    return e;
}

// ---- documentation check --------------------------------------------------------------------

// Requires the check only where the order's slaughter destination asks for it, and then takes
// the user's word for the documentation (no signature card, no supervisor, nothing stored).
class ConferenciaDocumentacao : public QWidget, public IConferenciaDocumentacao {
public:
    // Qt::Dialog makes this a window of its own; a QWidget with a parent and no such flag would be
    // drawn inside the detail.
    explicit ConferenciaDocumentacao(QWidget* owner) : QWidget(owner, Qt::Dialog) {
        setObjectName(QStringLiteral("F_RecebimentoConferenciaDocumentacao"));
        setWindowTitle(QStringLiteral("Conferência Cartão de Assinatura x Documentação Recebida"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(
            new QLabel(QStringLiteral("A documentação recebida confere com o cartão de assinatura?"), this));
        auto* buttons = new QHBoxLayout;
        auto* confirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
        confirmar->setObjectName(QStringLiteral("SpeedButton1"));
        auto* cancelar = new QPushButton(QStringLiteral("C&ancelar"), this);
        cancelar->setObjectName(QStringLiteral("SpeedButton2"));
        buttons->addStretch(1);
        buttons->addWidget(confirmar);
        buttons->addWidget(cancelar);
        layout->addLayout(buttons);
        // The flag is set before the modal loop ends, because ConferirAssinatura reads it as soon
        // as showModalWindow returns.
        connect(confirmar, &QPushButton::clicked, this, [this] {
            documentacao_aceita = true;
            framework::endModal(this, Dialogs::ModalResult::Ok);
            close();
        });
        // Only this button sets conferencia_cancelada; a window closed in another way leaves it
        // false, so it tells an explicit cancel from a mere close.
        connect(cancelar, &QPushButton::clicked, this, [this] {
            conferencia_cancelada = true;
            framework::endModal(this, Dialogs::ModalResult::Cancel);
            close();
        });
    }

    // Leaves its answer in the interface's public fields, not in a return value. An order that
    // needs no check is let through at once without showing the window; otherwise the call blocks
    // on the modal window, and inserir_recebimento becomes true only when the user confirms.
    void ConferirAssinatura(double id_ordem_compra) override {
        // Results of an earlier call are cleared first, so the same object can be asked again, and
        // an exception from the query leaves inserir_recebimento false. The check's id stays Null
        // because nothing is stored here.
        id_recebimento_gado_assinatura = db::Value();
        documentacao_aceita = conferencia_cancelada = conferencia_exigida = inserir_recebimento = false;
        const db::QueryResult r = db::connection().query(
            QStringLiteral(
                "SELECT NVL(D.EXIGE_CONFERENCIA_ASSINATURA, 0) EXIGE\n"
                "  FROM VORNA_PEC.ORDEM_COMPRA_GADO O\n"
                "  LEFT JOIN VORNA_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = O.ID_DESTINO_ABATE\n"
                " WHERE O.ID_ORDEM_COMPRA_GADO = :ID"),
            params({{QStringLiteral("ID"), id_ordem_compra}}));
        // Only an exact 1 demands the check. An unknown order gives no row, an order without a
        // destination gives a row with a null flag through the LEFT JOIN, and NVL turns that null
        // into 0; in each of these cases the receipt goes ahead unchecked.
        conferencia_exigida = !r.empty() && r.value(0, QStringLiteral("EXIGE")).toInt() == 1;
        if (!conferencia_exigida) {
            inserir_recebimento = true;
            return;
        }
        const Dialogs::ModalResult result = framework::showModalWindow(this);
        if (result == Dialogs::ModalResult::Ok) documentacao_aceita = true;
        // After the early return above conferencia_exigida is true, so the outcome here equals
        // documentacao_aceita: confirmed gives true, cancelled gives false.
        inserir_recebimento = !conferencia_exigida || documentacao_aceita;
    }
};

// ---- receipt entry --------------------------------------------------------------------------

// The supplier, the truck and its dates; the producer and property editors fill their names
// and the producer's entity as the receipt needs them; closing reloads the detail's receipts.
class RecebimentoEntrada : public framework::TF_DetailGrid5, public IRecebimentoEntrada {
public:
    explicit RecebimentoEntrada(QWidget* owner) : TF_DetailGrid5(owner) {
        setObjectName(QStringLiteral("F_RecebimentoGadoDetalheRecebimento"));
        setWindowTitle(QStringLiteral("Controle Recebimento Gado"));
        // The editors work on the detail's own data set, not on a copy, so the detail's checks see
        // the row as typed. MainTable has to be this same data set by the time the window is
        // shown, because the exit handlers write through it.
        db::DataSet* q = detalhe().Q_Recebimento;
        auto* form = new QFormLayout;
        form->setContentsMargins(8, 8, 8, 8);
        using framework::DBCheckBox;
        using framework::DBDateEdit;
        using framework::DBDateTimeEdit;
        using framework::DBEdit;
        using framework::DBMemo;
        m_emissao = bound<DBDateEdit>(this, form, QStringLiteral("DBDateEditEmissao"), QStringLiteral("Data"),
                                      q, QStringLiteral("Data Emissão"));
        m_pecuarista = bound<DBEdit>(this, form, QStringLiteral("DBEditPecuarista"),
                                     QStringLiteral("Pecuarista"), q, QStringLiteral("Código Pecuarista"));
        m_propriedade =
            bound<DBEdit>(this, form, QStringLiteral("DBEditPropriedade"),
                          QStringLiteral("Propriedade Rural"), q, QStringLiteral("Código Propriedade Rural"));
        m_diferente = new DBCheckBox(QStringLiteral("Fornecedor Diferente da Ordem de Compra"), this);
        m_diferente->setObjectName(QStringLiteral("DBCheckBox1"));
        // Ticked stores 1 and clear stores 0, so by the caption a 1 in PECUARISTA_PRINCIPAL marks
        // a supplier other than the order's.
        m_diferente->ValueChecked = db::Value(1);
        m_diferente->ValueUnchecked = db::Value(0);
        m_diferente->setDataSource(q, QStringLiteral("PECUARISTA_PRINCIPAL"));
        form->addRow(QString(), m_diferente);
        // Two fields hold a travel time. This one, TEMPO, is shown only when the trucks are
        // weighed apart (see FormShow); TEMPO_VIAGEM below stays visible in both modes. Their
        // captions differ by one word, so go by the field name.
        m_tempo = bound<DBEdit>(this, form, QStringLiteral("DBEditTempo"), QStringLiteral("Tempo Viagem"), q,
                                QStringLiteral("TEMPO"));
        bound<DBEdit>(this, form, QStringLiteral("DBEdit8"), QStringLiteral("Transportadora"), q,
                      QStringLiteral("Transportadora"));
        m_tempoViagem = bound<DBEdit>(this, form, QStringLiteral("DBEditTempoViagem"),
                                      QStringLiteral("Tempo de Viagem"), q, QStringLiteral("TEMPO_VIAGEM"));
        bound<DBEdit>(this, form, QStringLiteral("DBEditKm"), QStringLiteral("Distância Percorrida"), q,
                      QStringLiteral("KM Recebimento"));
        m_embarque = bound<DBDateTimeEdit>(this, form, QStringLiteral("AdrockDBDateTimeEdit4"),
                                           QStringLiteral("Embarque"), q, QStringLiteral("Data Embarque"));
        m_chegada = bound<DBDateTimeEdit>(this, form, QStringLiteral("AdrockDBDateTimeEdit5"),
                                          QStringLiteral("Chegada"), q, QStringLiteral("Chegada"));
        bound<DBEdit>(this, form, QStringLiteral("AdrockDBMaskEdit1"), QStringLiteral("Placa"), q,
                      QStringLiteral("Placa"));
        bound<DBEdit>(this, form, QStringLiteral("DBEdit9"), QStringLiteral("UF Placa"), q,
                      QStringLiteral("UF Placa"));
        bound<DBEdit>(this, form, QStringLiteral("edtMotorista"), QStringLiteral("Motorista"), q,
                      QStringLiteral("CODIGO_MOTORISTA"));
        // The empty caption puts the driver's name under the driver's code as if both were one
        // entry.
        bound<DBEdit>(this, form, QStringLiteral("DBEditNomeMotorista"), QString(), q,
                      QStringLiteral("Motorista"));
        bound<DBMemo>(this, form, QStringLiteral("DBMemo1"), QStringLiteral("Observação"), q,
                      QStringLiteral("Observação"));
        mainLayout()->addLayout(form);
        mainLayout()->addStretch(1);
        FirstTabField = m_pecuarista;
        // Names are looked up when the focus leaves an editor, not at each keystroke, so a
        // half-typed code costs no query.
        m_pecuarista->OnExit = [this](QObject*) { DBEditPecuaristaExit(); };
        m_propriedade->OnExit = [this](QObject*) { DBEditPropriedadeExit(); };
        OnShow = [this] { FormShow(); };
        resize(560, 560);
    }

    // Hands out the pointers kept by the constructor, one for each Editor value. The switch has no
    // default, so a compiler that warns about unhandled enumerators will point here when a value
    // is added; the null at the end serves values outside the enum.
    QWidget* editor(Editor which) const override {
        switch (which) {
        case Editor::Pecuarista:
            return m_pecuarista;
        case Editor::PropriedadeRural:
            return m_propriedade;
        case Editor::DataEmissao:
            return m_emissao;
        case Editor::DataEmbarque:
            return m_embarque;
        case Editor::Chegada:
            return m_chegada;
        case Editor::Tempo:
            return m_tempo;
        case Editor::TempoViagem:
            return m_tempoViagem;
        }
        return nullptr;
    }

    // Runs the base's part first, then settles by the company parameter whether the weighing is
    // edited together with the receipt, and last fills the looked-up names.
    void FormShow() override {
        TF_DetailGrid5::FormShow();
        TF_RecebimentoGadoDetalhe& d = detalhe();
        // With pesagem_recebimento at 0 the TEMPO editor is hidden and the weighing row is opened
        // below. With 1 the editor is shown, and Q_Pesagem is left alone for the weighing window.
        const bool pesagemApartada = d.parametro(QStringLiteral("pesagem_recebimento")) != 0;
        m_tempo->setVisible(pesagemApartada);
        if (!pesagemApartada) {
            // The truck weighing belongs to the receipt: the detail stores it with the receipt.
            db::DataSet& p = *d.Q_Pesagem;
            // Closed before the parameters change, so that the open below reads the weighing of
            // this receipt and not the rows of the one shown before.
            p.close();
            p.setParam(QStringLiteral("ID_ORDEM_COMPRA_GADO"),
                       d.Q_Recebimento->value(QStringLiteral("Número Ordem")));
            p.setParam(QStringLiteral("ID_PESAGEM_GADO"),
                       d.Q_Recebimento->value(QStringLiteral("Código Pesagem Gado")));
            p.open();
            // Q_Pesagem always leaves this block with a row open for change. A new receipt gets a
            // new weighing, and so does an existing receipt whose weighing is not found; only an
            // existing receipt with a weighing row goes to edit.
            if (d.Q_Recebimento->state() == db::DataSet::State::Insert || p.isEmpty())
                p.insert();
            else
                p.edit();
        }
        // Codes placed in the row before the window opened have not passed through an editor's
        // exit, so both handlers run once here. They do nothing when the receipt is only being
        // viewed.
        DBEditPecuaristaExit();
        DBEditPropriedadeExit();
    }

    // Turns the typed producer code into the two values the receipt also needs: the name to show
    // and the entity's internal id. Both come from one row of a single query, so they cannot
    // belong to different entities.
    void DBEditPecuaristaExit() {
        db::DataSet& q = *MainTable;
        if (!editing(&q)) return;
        const db::QueryResult r = db::connection().query(
            QStringLiteral("SELECT e.nome, e.id_entidade\n"
                           "  FROM VORNA_VEN.ENTIDADE e\n"
                           " WHERE e.codigo_entidade = :CODIGO"),
            params({{QStringLiteral("CODIGO"), q.value(QStringLiteral("Código Pecuarista"))}}));
        if (r.empty()) return;
        // The indexes follow the column order of the SELECT above, nome and then id_entidade;
        // reordering one means reordering the other.
        q.fieldByName(QStringLiteral("Pecuarista")).setValue(r.rows[0][0]);
        q.fieldByName(QStringLiteral("ID_ENTIDADE_PROPRIETARIO")).setValue(r.rows[0][1]);
    }

    // Simpler than the producer's handler: the typed value is itself the key id_propriedade_rural,
    // so only the name has to be fetched. A Null answer leaves the name field untouched.
    void DBEditPropriedadeExit() {
        db::DataSet& q = *MainTable;
        if (!editing(&q)) return;
        const db::Value nome =
            vorna::LookupValue(QStringLiteral("VORNA_PEC.PROPRIEDADE_RURAL"), QStringLiteral("descricao"),
                               QStringLiteral("id_propriedade_rural"), QString(),
                               q.value(QStringLiteral("Código Propriedade Rural")));
        if (!nome.isNull()) q.fieldByName(QStringLiteral("Propriedade Rural")).setValue(nome);
    }

protected:
    // The base decides first whether the window may close. If it refuses, the row and its edits
    // stay as they are; only an accepted close goes on to clean up the data set.
    void closeEvent(QCloseEvent* event) override {
        TF_DetailGrid5::closeEvent(event);
        if (!event->isAccepted()) return;
        // An exception must not escape from a Qt event handler, and both detalhe() and the refresh
        // can raise one, so all of this work runs inside the guard.
        vorna::runGuarded(this, [] {
            db::DataSet& q = *detalhe().Q_Recebimento;
            // The row still being edited is cancelled first, then the changes held back in the
            // data set are dropped, and only then are the receipts read again. Refreshing earlier
            // would meet a row in the middle of an edit.
            if (editing(&q)) q.cancel();
            q.cancelUpdates();
            q.refresh();
        });
    }

private:
    // Qt owns these editors through their parent. The pointers are kept for editor(), which the
    // detail uses to judge fields and move the focus, and for the handlers.
    framework::DBEdit* m_pecuarista;
    framework::DBEdit* m_propriedade;
    framework::DBCheckBox* m_diferente;
    framework::DBDateEdit* m_emissao;
    framework::DBDateTimeEdit* m_embarque;
    framework::DBDateTimeEdit* m_chegada;
    framework::DBEdit* m_tempo;
    framework::DBEdit* m_tempoViagem;
};

// ---- truck weighing -------------------------------------------------------------------------

// The weights and transport data typed in; the net weight follows the two weights.
class Pesagem : public framework::TF_DetailGrid5 {
public:
    explicit Pesagem(QWidget* owner) : TF_DetailGrid5(owner) {
        setObjectName(QStringLiteral("F_RecebimentoGadoDetalhePesagem"));
        setWindowTitle(QStringLiteral("Recebimento Gado Detalhe Pesagem"));
        // Shares the detail's weighing data set. The receipt window may also open it when the
        // weighing belongs to the receipt, so the row edited here is the one the detail sees.
        db::DataSet* q = detalhe().Q_Pesagem;
        auto* form = new QFormLayout;
        form->setContentsMargins(8, 8, 8, 8);
        using framework::DBDateTimeEdit;
        using framework::DBEdit;
        using framework::DBNumberEdit;
        auto* bruto = bound<DBNumberEdit>(this, form, QStringLiteral("DBNumEdit1"),
                                          QStringLiteral("Peso Bruto"), q, QStringLiteral("Peso Bruto"));
        bound<DBDateTimeEdit>(this, form, QStringLiteral("DBDateEditBruto"),
                              QStringLiteral("Data Peso Bruto"), q, QStringLiteral("Data Peso Bruto"));
        auto* tara = bound<DBNumberEdit>(this, form, QStringLiteral("DBNumEdit2"), QStringLiteral("Tara"), q,
                                         QStringLiteral("Tara"));
        bound<DBDateTimeEdit>(this, form, QStringLiteral("DBDateEditTara"), QStringLiteral("Data Tara"), q,
                              QStringLiteral("Data Tara"));
        // Read-only because the value is computed by the exit handler below; anything typed here
        // would be overwritten at the next exit from a weight.
        bound<DBNumberEdit>(this, form, QStringLiteral("DBNumEdit3"), QStringLiteral("Peso Líquido"), q,
                            QStringLiteral("Peso Líquido"))
            ->setReadOnly(true);
        bound<DBEdit>(this, form, QStringLiteral("DBEditPlaca"), QStringLiteral("Placa"), q,
                      QStringLiteral("Placa"));
        bound<DBEdit>(this, form, QStringLiteral("DBEditMotorista"), QStringLiteral("Motorista"), q,
                      QStringLiteral("Motorista"));
        bound<DBNumberEdit>(this, form, QStringLiteral("DBEditQuantidade"),
                            QStringLiteral("Quantidade Bovino"), q, QStringLiteral("Quantidade Bovino"));
        bound<DBDateTimeEdit>(this, form, QStringLiteral("DBDateEditEmbarque"),
                              QStringLiteral("Data Embarque"), q, QStringLiteral("Data Embarque"));
        bound<DBDateTimeEdit>(this, form, QStringLiteral("DBDateEditChegada"), QStringLiteral("Data Chegada"),
                              q, QStringLiteral("Data Chegada"));
        bound<framework::DBMemo>(this, form, QStringLiteral("DBMemo1"), QStringLiteral("Observação"), q,
                                 QStringLiteral("Observação"));
        mainLayout()->addLayout(form);
        mainLayout()->addStretch(1);
        FirstTabField = bruto;
        // Recomputes the net weight from both fields each time, so it does not matter which weight
        // is typed first. With gross 24000 and tare 9000 it stores 15000; while the tare is still
        // null it counts as 0 and the net shows the full 24000. Outside edit or insert nothing is
        // written.
        const auto liquido = [this](QObject*) {
            db::DataSet& p = *MainTable;
            if (!editing(&p)) return;
            const auto n = [&p](const char16_t* f) {
                const db::Value v = p.value(QString::fromUtf16(f));
                return v.isNull() ? 0.0 : v.toDouble();
            };
            p.fieldByName(QStringLiteral("Peso Líquido")).setValue(n(u"Peso Bruto") - n(u"Tara"));
        };
        bruto->OnExit = liquido;
        tara->OnExit = liquido;
        // Reads the company's parameters again at each showing. Q_Parametro belongs to the detail,
        // so the detail also works with the fresh values afterwards.
        OnShow = [this] {
            TF_DetailGrid5::FormShow();
            TF_RecebimentoGadoDetalhe& d = detalhe();
            d.Q_Parametro->close();
            d.Q_Parametro->setParam(QStringLiteral("CODIGO_EMPRESA"), d.codigoEmpresa());
            d.Q_Parametro->open();
        };
        resize(480, 480);
    }
};

// ---- producer invoice -----------------------------------------------------------------------

// The invoice's header as typed; items and certificates go with the invoice when it is
// deleted.
class NotaFiscalProdutor : public framework::TF_DetailGrid5, public INotaFiscalProdutor {
public:
    explicit NotaFiscalProdutor(QWidget* owner) : TF_DetailGrid5(owner) {
        setObjectName(QStringLiteral("F_OrdemCompraDetalheNFP"));
        setWindowTitle(QStringLiteral("Notas Fiscais dos Produtores"));
        // Created here and published through the interface's pointer, since the detail starts the
        // insert, change or delete on it directly. Its Qt parent is this window, so it must not be
        // used once the window is gone.
        Q_NotaFiscal = new db::DataSet(&db::connection(), this);
        Q_NotaFiscal->setObjectName(QStringLiteral("Q_NotaFiscal"));
        // The quoted aliases become the field names, and the editors, the statements below and
        // Q_NotaFiscalAfterInsert refer to them by exactly this text. Note that "Serie Nota
        // Fiscal" has no accent although its editor's caption does.
        Q_NotaFiscal->setSql(QStringList{
            QStringLiteral(
                "SELECT N.ID_NOTA_FISCAL_PRODUTOR, N.ID_ORDEM_COMPRA_GADO, N.ID_RECEBIMENTO_GADO,"),
            QStringLiteral("       N.CODIGO_EMPRESA, N.ID_ENTIDADE, N.ID_PROPRIEDADE_RURAL,"),
            QStringLiteral("       N.CODIGO_NATUREZA_OPERACAO \"Código Natureza Operação\","),
            QStringLiteral("       N.NUMERO_NOTA_FISCAL_PRODUTOR \"Número Nota Fiscal\", N.SERIE \"Serie "
                           "Nota Fiscal\","),
            QStringLiteral("       N.ESPECIE, N.MODELO_DOCUMENTO_FISCAL, N.DATA_EMISSAO \"Data Emissão\","),
            QStringLiteral("       N.DATA_ENTRADA \"Data Entrada\", N.VALOR_TOTAL \"Valor Total\""),
            QStringLiteral("  FROM VORNA_PEC.NOTA_FISCAL_PRODUTOR N"),
            QStringLiteral(" WHERE N.ID_NOTA_FISCAL_PRODUTOR = :ID_NOTA_FISCAL_PRODUTOR"),
        });
        Q_NotaFiscal->paramByName(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR")).setType(db::FieldType::Float);
        // The parameters carry the field names of the SELECT, aliases included, so a column to be
        // stored has to be added to the query as well as here.
        m_update.setInsertSql(
            {QStringLiteral("INSERT INTO VORNA_PEC.NOTA_FISCAL_PRODUTOR (ID_NOTA_FISCAL_PRODUTOR, "
                            "ID_ORDEM_COMPRA_GADO,"),
             QStringLiteral("  ID_RECEBIMENTO_GADO, CODIGO_EMPRESA, ID_ENTIDADE, ID_PROPRIEDADE_RURAL,"),
             QStringLiteral("  CODIGO_NATUREZA_OPERACAO, NUMERO_NOTA_FISCAL_PRODUTOR, SERIE, ESPECIE,"),
             QStringLiteral("  MODELO_DOCUMENTO_FISCAL, DATA_EMISSAO, DATA_ENTRADA, VALOR_TOTAL)"),
             QStringLiteral("VALUES (:ID_NOTA_FISCAL_PRODUTOR, :ID_ORDEM_COMPRA_GADO, :ID_RECEBIMENTO_GADO,"),
             QStringLiteral(
                 "  :CODIGO_EMPRESA, :ID_ENTIDADE, :ID_PROPRIEDADE_RURAL, :\"Código Natureza Operação\","),
             QStringLiteral(
                 "  :\"Número Nota Fiscal\", :\"Serie Nota Fiscal\", :ESPECIE, :MODELO_DOCUMENTO_FISCAL,"),
             QStringLiteral("  :\"Data Emissão\", :\"Data Entrada\", :\"Valor Total\")")});
        // Updates exactly the fields that have an editor. Order, receipt, company, entity,
        // property and operation nature are written by the insert alone, so a change to them in
        // the row would not reach the table through this statement.
        m_update.setModifySql(
            {QStringLiteral("UPDATE VORNA_PEC.NOTA_FISCAL_PRODUTOR"),
             QStringLiteral("   SET NUMERO_NOTA_FISCAL_PRODUTOR = :\"Número Nota Fiscal\", SERIE = :\"Serie "
                            "Nota Fiscal\","),
             QStringLiteral("       DATA_EMISSAO = :\"Data Emissão\", DATA_ENTRADA = :\"Data Entrada\","),
             QStringLiteral("       VALOR_TOTAL = :\"Valor Total\""),
             QStringLiteral(" WHERE ID_NOTA_FISCAL_PRODUTOR = :OLD_ID_NOTA_FISCAL_PRODUTOR")});
        m_update.setDeleteSql(
            {QStringLiteral("DELETE FROM VORNA_PEC.NOTA_FISCAL_PRODUTOR"),
             QStringLiteral(" WHERE ID_NOTA_FISCAL_PRODUTOR = :OLD_ID_NOTA_FISCAL_PRODUTOR")});
        Q_NotaFiscal->setUpdateObject(&m_update);
        // The new row is filled when the insert begins, so the detail's setters have to be called
        // before it.
        Q_NotaFiscal->events().afterInsert = [this](db::DataSet&) { Q_NotaFiscalAfterInsert(); };
        // Items and certificates belong to the invoice; the delete's transaction takes them along.
        Q_NotaFiscal->events().beforeDelete = [](db::DataSet& q) {
            // The key is read while the invoice is still the current row, and serves both deletes.
            // Deleting an invoice without items or certificates simply matches no rows.
            const db::Params key =
                params({{QStringLiteral("ID"), q.value(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"))}});
            db::Connection& c = db::connection();
            c.execute(QStringLiteral(
                          "DELETE FROM VORNA_PEC.ATESTADO_SANITARIO WHERE ID_NOTA_FISCAL_PRODUTOR = :ID"),
                      key);
            c.execute(
                QStringLiteral(
                    "DELETE FROM VORNA_PEC.ITEM_NOTA_FISCAL_PRODUTOR WHERE ID_NOTA_FISCAL_PRODUTOR = :ID"),
                key);
        };

        auto* form = new QFormLayout;
        form->setContentsMargins(8, 8, 8, 8);
        using framework::DBDateEdit;
        using framework::DBEdit;
        using framework::DBNumberEdit;
        auto* numero = bound<DBEdit>(this, form, QStringLiteral("DBEdit1"), QStringLiteral("Número"),
                                     Q_NotaFiscal, QStringLiteral("Número Nota Fiscal"));
        bound<DBEdit>(this, form, QStringLiteral("DBEdit5"), QStringLiteral("Série"), Q_NotaFiscal,
                      QStringLiteral("Serie Nota Fiscal"));
        bound<DBDateEdit>(this, form, QStringLiteral("DBDateEdit1"), QStringLiteral("Data Emissão"),
                          Q_NotaFiscal, QStringLiteral("Data Emissão"));
        bound<DBDateEdit>(this, form, QStringLiteral("DBDateEdit2"), QStringLiteral("Data Entrada"),
                          Q_NotaFiscal, QStringLiteral("Data Entrada"));
        bound<DBNumberEdit>(this, form, QStringLiteral("DBEdit6"), QStringLiteral("Valor Total"),
                            Q_NotaFiscal, QStringLiteral("Valor Total"));
        mainLayout()->addLayout(form);
        mainLayout()->addStretch(1);
        FirstTabField = numero;
        // Loads the invoice to change. With an id of 812 and no insert under way, the query is
        // reopened for 812 and put in edit. A row being inserted is left alone, because closing
        // the query would throw it away. If the id no longer exists the query stays open and
        // empty.
        OnShow = [this] {
            TF_DetailGrid5::FormShow();
            if (m_idNota != 0 && Q_NotaFiscal->state() != db::DataSet::State::Insert) {
                Q_NotaFiscal->close();
                Q_NotaFiscal->setParam(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"), m_idNota);
                Q_NotaFiscal->open();
                if (!Q_NotaFiscal->isEmpty()) Q_NotaFiscal->edit();
            }
        };
        resize(440, 300);
        // Opened empty: the base's insert call starts from a row of its own.
        Q_NotaFiscal->setParam(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"), 0.0);
        Q_NotaFiscal->open();
    }

    // The setters only store their values. This id is used when the window is shown; the others
    // are read by Q_NotaFiscalAfterInsert, so setting them after the insert has begun changes
    // nothing in the row.
    void SetId_Nota_Fiscal_Produtor(double value) override { m_idNota = value; }
    void SetCodigo_Empresa(double value) override { m_empresa = value; }
    void SetId_Ordem_Compra_Gado(double value) override { m_ordem = value; }
    void SetCodigo_Pecuarista(double value) override { m_pecuarista = value; }
    void SetId_Propriedade_Rural(double value) override { m_propriedade = value; }
    void SetData_Emissao(const db::Value& value) override { m_emissao = value; }
    void SetUf_Propriedade(const QString& value) override { m_uf = value; }
    void SetId_Recebimento_Gado(double value) override { m_recebimento = value; }

private:
    // Completes a new invoice from the values the detail handed over: a key from the sequence, the
    // order's links, the entity found by the producer's code, and fixed document values. Both
    // dates start as the given issue date, and the user may change them. A receipt id of 0 means
    // no receipt and is stored as Null, not as 0.
    void Q_NotaFiscalAfterInsert() {
        db::DataSet& q = *Q_NotaFiscal;
        // The names are converted as UTF-8 because some of them, such as "Data Emissão", contain
        // accented letters.
        const auto set = [&q](const char* f, const db::Value& v) {
            q.fieldByName(QString::fromUtf8(f)).setValue(v);
        };
        set("ID_NOTA_FISCAL_PRODUTOR",
            vorna::NextSequenceValue(QStringLiteral("vorna_pec.sq_nota_fiscal_produtor")));
        set("ID_ORDEM_COMPRA_GADO", m_ordem);
        set("ID_RECEBIMENTO_GADO", m_recebimento != 0 ? db::Value(m_recebimento) : db::Value());
        set("CODIGO_EMPRESA", m_empresa);
        set("ID_ENTIDADE",
            vorna::LookupValue(QStringLiteral("VORNA_VEN.ENTIDADE"), QStringLiteral("id_entidade"),
                               QStringLiteral("codigo_entidade"), QString(),
                               db::Value(qint64(m_pecuarista))));
        set("ID_PROPRIEDADE_RURAL", m_propriedade);
        set("ESPECIE", QStringLiteral("NFP"));
        set("MODELO_DOCUMENTO_FISCAL", 4);
        set("Data Emissão", m_emissao);
        set("Data Entrada", m_emissao);
        // The company's state decides the operation nature. A company in SP with a property in SP
        // takes natureza_dentro_estado, and with a property in MG takes natureza_fora_estado. The
        // comparison is exact, so case and blanks count.
        const db::Value ufEmpresa =
            vorna::LookupValue(QStringLiteral("VORNA_FIS.EMPRESA"), QStringLiteral("uf"),
                               QStringLiteral("codigo_empresa"), QString(), db::Value(qint64(m_empresa)));
        const QString coluna = ufEmpresa.toString() == m_uf ? QStringLiteral("natureza_dentro_estado")
                                                            : QStringLiteral("natureza_fora_estado");
        set("Código Natureza Operação",
            vorna::LookupValue(QStringLiteral("VORNA_PEC.PARAMETROS"), coluna,
                               QStringLiteral("codigo_empresa"), QString(), db::Value(qint64(m_empresa))));
    }

    db::UpdateSql m_update;
    // Zero stands for "not given": m_idNota at 0 skips the loading on show, and m_recebimento at 0
    // becomes Null in the row.
    double m_idNota = 0, m_empresa = 0, m_ordem = 0, m_pecuarista = 0, m_propriedade = 0, m_recebimento = 0;
    db::Value m_emissao;
    QString m_uf;
};

// ---- closing --------------------------------------------------------------------------------

// Closes or reopens the order's receipts through the server, in one transaction. The outside
// parties (outside ERP, the maker's service, the webhook) are told by the real closing.
class Fechamento : public QObject, public IFechamentoRecebimento {
public:
    // This action has no window of its own; it is a plain QObject because the factories return
    // one, with the detail as its parent.
    explicit Fechamento(QWidget* owner) : QObject(owner) {}

    // Asks for confirmation, runs the closing or reopening on the detail inside a transaction, and
    // reads the receipts again after the commit. Errors are passed on to the caller, so reaching
    // the end means the change was committed.
    void B_FecharRecebimentoClick(TF_RecebimentoGadoDetalhe& d) override {
        // The method can be called directly and not just by a click, so the button's state is
        // checked here too.
        if (!d.B_FecharRecebimento->isEnabled()) return;
        // The caption is what tells the two actions apart, and it must match with its ampersand:
        // any other text means reopening. The choice is kept in a local so that later steps do not
        // depend on the caption.
        const bool fechar = d.B_FecharRecebimento->text() == u"&Fechar";
        const QString pergunta = fechar ? QStringLiteral("Confirma o Fechamento do Recebimento Gado?")
                                        : QStringLiteral("Confirma a Reabertura do Recebimento Gado?");
        // Anything but an explicit Yes, including closing the dialog, counts as No: the receipts
        // are only refreshed and no transaction begins.
        if (vorna::dialogs().message(pergunta, Dialogs::Icon::Confirmation, Dialogs::Yes | Dialogs::No) !=
            Dialogs::Yes) {
            d.Q_Recebimento->refresh();
            return;
        }
        d.Q_Transacao->close();
        d.Q_Transacao->open();
        db::Connection& c = db::connection();
        // Declared outside the try block, so it is still alive while the handlers run and ends
        // only after them. An exception skips the commit.
        db::Transaction tx(c);
        const double ordem = double(d.numeroOrdemCompra());
        try {
            // Only a reopening has to pass this check first. If it raises, the receipts are not
            // touched.
            if (!fechar) d.ValidaRecebimentoIntegracao(ordem);
            d.FecharReabrirRecebimento(ordem, fechar ? QStringLiteral("F") : QStringLiteral("R"));
            tx.commit();
        } catch (const db::Abort&) {
            // This handler must stay ahead of the catch-all: an Abort travels on unchanged,
            // without the reset of the detail done for other errors.
            throw;
        } catch (...) {
            // Passes the state from before the attempt: true when a closing failed, since the
            // receipts were open, and false when a reopening failed.
            d.HabilitaRecebimentoAberto(fechar);
            throw;
        }
        d.Q_Recebimento->refresh();
    }
};

} // namespace

void registerStandInChildWindows() {
    registerStandInChildWindow(child::kConferenciaDocumentacao,
                               [](QWidget* owner) { return new ConferenciaDocumentacao(owner); });
    registerStandInChildWindow(child::kRecebimento,
                               [](QWidget* owner) { return new RecebimentoEntrada(owner); });
    registerStandInChildWindow(child::kPesagem, [](QWidget* owner) { return new Pesagem(owner); });
    registerStandInChildWindow(child::kNotaFiscalProdutor,
                               [](QWidget* owner) { return new NotaFiscalProdutor(owner); });
    registerStandInChildWindow(child::kFechamento, [](QWidget* owner) { return new Fechamento(owner); });
}

} // namespace receiving
