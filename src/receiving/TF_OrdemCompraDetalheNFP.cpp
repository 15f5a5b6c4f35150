/*
 * Edits a producer's invoice for a cattle purchase order: the header, its items and its health
 * certificates, each in a dataset of its own. The constructor wires the events and FormShow()
 * loads the rows, locking everything when the order is already settled. Leaving an editor fills
 * the dependent fields, and Q_NotaFiscalBeforePost() checks the header again as a whole on each
 * post. Items and certificates carry the invoice's id, so a new header is saved before either is
 * added. Item totals flow back into the header in whole cents, and the stored sums are compared
 * when the user moves on or closes.
 */
#include "receiving/TF_OrdemCompraDetalheNFP.h"

#include "db/Connection.h"
#include "db/ConnectionRegistry.h"
#include "frame/Guard.h"
#include "frame/Routines.h"
#include "frame/Text.h"
#include "framework/SqlClauses.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "receiving/ChaveAcessoNFe.h"
#include "receiving/TF_OrdemCompraDetalheNFPCalculo.h"
#include "receiving/TF_OrdemCompraDetalheNFPItem.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QTabWidget>
#include <QToolButton>

namespace receiving {

namespace {

namespace sqls = sql::nfp;
using vorna::Dialogs;

db::Connection& conn() {
    return db::connection();
}

db::Params params(std::initializer_list<std::pair<QString, db::Value>> list) {
    db::Params p;
    for (const auto& [name, value] : list)
        p.set(name, value);
    return p;
}

// The exit handlers use this to stay out of a row that is only being browsed, where setting a
// field is not allowed. A null dataset counts as not editing.
bool editing(const db::DataSet* q) {
    return q && (q->state() == db::DataSet::State::Edit || q->state() == db::DataSet::State::Insert);
}

QString joined(const QStringList& lines) {
    return lines.join(u'\n');
}

// Null and 0 both mean that no code was given.
bool isZero(const db::Value& v) {
    return v.isNull() || v.toDouble() == 0;
}

// The colour of an editor a settled order locks: the menu's, as the plant's users know it.
void pinta(QWidget* w, bool bloqueado) {
    // Unlocking takes the colour from the application's palette, because the widget's own palette
    // may still hold the locked colour set by an earlier call.
    QPalette pal = w->palette();
    pal.setColor(QPalette::Base, bloqueado ? w->palette().color(QPalette::Button)
                                           : QApplication::palette(w).color(QPalette::Base));
    w->setPalette(pal);
}

// FocusIn of a control, for the handlers that remember a value on entering.
class EnterFilter : public QObject {
public:
    // The widget is the filter's parent, so the filter lives exactly as long as the control it
    // watches and onEnter() needs no owner for it.
    EnterFilter(QWidget* w, std::function<void()> f) : QObject(w), m_f(std::move(f)) {
        w->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::FocusIn) vorna::runGuarded(o, m_f);
        // Returning false lets the control handle the focus event as usual.
        return false;
    }

private:
    std::function<void()> m_f;
};

// Turns a missing search window into an error, so callers can use the result without a null test.
framework::TF_PesquisaGlobal5& pesquisa() {
    framework::TF_PesquisaGlobal5* w = framework::F_PesquisaGlobal5();
    if (!w) throw db::Error(QStringLiteral("A janela de pesquisa não está disponível."));
    return *w;
}

} // namespace

void onEnter(QWidget* w, std::function<void()> f) {
    new EnterFilter(w, std::move(f));
}

TF_OrdemCompraDetalheNFP::TF_OrdemCompraDetalheNFP(QWidget* parent) : TCF_OrdemCompraNFP(parent) {
    // The connection must be set before the open() at the end of this constructor, and so must the
    // events, since the afterOpen handler has to see that first opening.
    for (db::DataSet* q : dataSets())
        db::useConnection(*q);
    Q_NotaFiscal->events().afterInsert = [this](db::DataSet&) { Q_NotaFiscalAfterInsert(); };
    Q_NotaFiscal->events().afterOpen = [this](db::DataSet&) { Q_NotaFiscalAfterOpen(); };
    Q_NotaFiscal->events().beforePost = [this](db::DataSet&) { Q_NotaFiscalBeforePost(); };
    Q_NotaFiscal->events().beforeDelete = [this](db::DataSet&) { Q_NotaFiscalBeforeDelete(); };
    Q_ItemNotaFiscal->events().afterInsert = [this](db::DataSet&) { Q_ItemNotaFiscalAfterInsert(); };
    // Runs on each opening, so the formats hold again after the items are closed and reopened for
    // another invoice.
    Q_ItemNotaFiscal->events().afterOpen = [this](db::DataSet& q) {
        for (const char16_t* f : {u"Valor Total", u"Unitário", u"BASE_CALCULO_ICMS", u"VALOR_ICMS"})
            q.fieldByName(QString::fromUtf16(f)).setDisplayFormat(QStringLiteral("###,###,##0.00"));
    };
    Q_AtestadoSanitario->events().afterInsert = [this](db::DataSet&) { Q_AtestadoSanitarioAfterInsert(); };
    Q_AtestadoSanitario->events().beforePost = [this](db::DataSet&) { Q_AtestadoSanitarioBeforePost(); };
    // After a post the grid is read-only again.
    Q_AtestadoSanitario->events().afterPost = [this](db::DataSet&) { DBGrid2->setReadOnly(true); };

    DBEdit2->OnExit = [this](QObject*) { DBEdit2Exit(); };
    DBEdit2->OnLookup = [this](QObject*) { SpeedButton3Click(); };
    onEnter(DBEdit2, [this] { DBEdit2Enter(); });
    DBEdit3->OnExit = [this](QObject*) { DBEdit3Exit(); };
    DBEdit3->OnLookup = [this](QObject*) { SpeedButton12Click(); };
    DBEdit7->OnExit = [this](QObject*) { DBEdit7Exit(); };
    DBEdit7->OnLookup = [this](QObject*) { SpeedButton1Click(); };
    DBETimbrado->OnExit = [this](QObject*) { DBETimbradoExit(); };
    // Leaving the box and picking from its list run the same handler, so the species follows the
    // model whichever way it was chosen.
    DBLookupComboBox1->OnExit = [this](QObject*) { DBLookupComboBox1CloseUp(); };
    connect(DBLookupComboBox1, &QComboBox::activated, this,
            vorna::guarded(this, [this](int) { DBLookupComboBox1CloseUp(); }));
    connect(SpeedButton3, &QToolButton::clicked, this, vorna::guarded(this, [this] { SpeedButton3Click(); }));
    connect(SpeedButton12, &QToolButton::clicked, this,
            vorna::guarded(this, [this] { SpeedButton12Click(); }));
    connect(SpeedButton1, &QToolButton::clicked, this, vorna::guarded(this, [this] { SpeedButton1Click(); }));

    // Buttons and menu entries share one handler, which tells add, change and delete apart by the
    // action passed to it.
    for (QAction* a : {SpeedButton14, SpeedButton15, SpeedButton16, Adiciona1, Modifica1, Exclui1})
        connect(a, &QAction::triggered, this, vorna::guarded(this, [this, a] { SpeedButton14Click(a); }));
    DBGrid1->OnDblClick = [this] { vorna::runGuarded(this, [this] { DBGrid1DblClick(); }); };
    connect(SpeedButton7, &QAction::triggered, this, vorna::guarded(this, [this] { SpeedButton7Click(); }));
    for (QAction* a : {SpeedButton2, Adiciona2})
        connect(a, &QAction::triggered, this, vorna::guarded(this, [this] { SpeedButton2Click(); }));
    for (QAction* a : {SpeedButton4, Modifica2})
        connect(a, &QAction::triggered, this, vorna::guarded(this, [this] { SpeedButton4Click(); }));
    for (QAction* a : {SpeedButton5, Grava2})
        connect(a, &QAction::triggered, this, vorna::guarded(this, [this] { SpeedButton5Click(); }));
    for (QAction* a : {SpeedButton6, Exclui2})
        connect(a, &QAction::triggered, this, vorna::guarded(this, [this] { SpeedButton6Click(); }));

    // "&Novo" saves, starts the next invoice and then checks the one just saved.
    disconnect(B_Novo, &QAction::triggered, this, nullptr);
    // The disconnect above removes the connection already made to this window; with both in place
    // one click would run two handlers.
    connect(B_Novo, &QAction::triggered, this, vorna::guarded(this, [this] { B_NovoClick(); }));

    // Opened empty: the base's insert call starts from a row of its own.
    Q_NotaFiscal->setParam(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"), 0.0);
    Q_NotaFiscal->open();
}

// Null when the dataset is closed or has no row. Callers take this id before a step that may
// change the current row.
db::Value TF_OrdemCompraDetalheNFP::idNota() const {
    return Q_NotaFiscal->active() && !Q_NotaFiscal->isEmpty()
               ? Q_NotaFiscal->value(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"))
               : db::Value();
}

// Shows the message and then throws, so it never returns: the checks that call it need no return
// of their own, and a post or delete in progress is broken off.
void TF_OrdemCompraDetalheNFP::para(const QString& message, int icon, QWidget* focus) {
    vorna::dialogs().message(message, Dialogs::Icon(icon), Dialogs::Ok);
    // Focus moves only to a control that can take it; a locked or hidden one is left alone.
    if (focus && focus->isEnabled() && focus->isVisible()) focus->setFocus();
    throw db::Abort();
}

// ---- opening ------------------------------------------------------------------------------

void TF_OrdemCompraDetalheNFP::FormShow() {
    TF_DetailGrid5::FormShow();
    MainTable = Q_NotaFiscal;
    const db::Value pais = vorna::GetSystemParameter(QStringLiteral("CODIGO_PAIS_EMPRESA"));
    m_paraguai = !pais.isNull() && pais.toDouble() == 5860;
    Panel_Timbrado->setVisible(m_paraguai);

    Q_modeloDocumentoFiscal->close();
    Q_modeloDocumentoFiscal->open();
    // A row being inserted is kept: closing the dataset here would throw away what the insert
    // handler has already filled in.
    if (Id_Nota_Fiscal_Produtor != 0 && Q_NotaFiscal->state() != db::DataSet::State::Insert) {
        Q_NotaFiscal->close();
        Q_NotaFiscal->setParam(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"), Id_Nota_Fiscal_Produtor);
        Q_NotaFiscal->open();
    }
    abreItensECertificados(idNota());

    // Sets m_somenteConsulta, which the enabling of the access key below depends on, so it must
    // come first.
    trancaPorAcerto();

    Q_Parametro->close();
    Q_Parametro->setParam(QStringLiteral("CODIGO_EMPRESA"), Codigo_Empresa);
    Q_Parametro->open();

    if (Q_NotaFiscal->state() == db::DataSet::State::Insert) {
        // For a new invoice the server's time replaces the issue and entry dates given by the
        // insert handler, and the species becomes NFP instead of NF. The access key stays closed
        // because model 4 is not the electronic one.
        const db::Value agora = db::Value::dateTime(vorna::GetServerDateTime());
        Q_NotaFiscal->fieldByName(QStringLiteral("Data Emissão")).setValue(agora);
        Q_NotaFiscal->fieldByName(QStringLiteral("Data Entrada")).setValue(agora);
        Q_NotaFiscal->fieldByName(QStringLiteral("MODELO_DOCUMENTO_FISCAL")).setValue(4);
        Q_NotaFiscal->fieldByName(QStringLiteral("ESPECIE")).setValue(QStringLiteral("NFP"));
        DBEdit_Chave->setEnabled(false);
    } else if (!Q_NotaFiscal->isEmpty()) {
        DBEdit_Chave->setEnabled(!m_somenteConsulta &&
                                 Q_NotaFiscal->value(QStringLiteral("ESPECIE")).toString() == u"NFe");
        // The exit handlers called below do nothing unless the row is being edited.
        if (Q_NotaFiscal->state() == db::DataSet::State::Browse) Q_NotaFiscal->edit();
    }
    // Starting from the producer the window was given keeps DBEdit2Exit() from treating that
    // producer as a change and replacing the property with the producer's first one.
    vPecuaristaOld = Codigo_Pecuarista != 0 ? Codigo_Pecuarista : 0;
    if (!Q_NotaFiscal->isEmpty()) {
        // The order matters: the producer's handler sets ID_ENTIDADE, which the property's handler
        // uses in its query.
        DBEdit2Exit();
        DBEdit3Exit();
        DBEdit7Exit();
    }
}

// Points both detail datasets at one invoice. A null id becomes 0, the same value the constructor
// uses to open the header empty. Reopening also ends certificate typing, so the grid goes back to
// read-only.
void TF_OrdemCompraDetalheNFP::abreItensECertificados(const db::Value& id) {
    for (db::DataSet* q : {Q_ItemNotaFiscal, Q_AtestadoSanitario}) {
        q->close();
        q->setParam(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"), id.isNull() ? db::Value(0.0) : id);
        q->open();
    }
    DBGrid2->setReadOnly(true);
}

void TF_OrdemCompraDetalheNFP::trancaPorAcerto() {
    Q_Consulta_Acerto->close();
    Q_Consulta_Acerto->setParam(QStringLiteral("ID_ORDEM_COMPRA_GADO"), Id_Ordem_Compra_Gado);
    Q_Consulta_Acerto->open();
    // One row for this order in the settlement query is enough to lock the window.
    m_somenteConsulta = !Q_Consulta_Acerto->isEmpty();
    const bool livre = !m_somenteConsulta;
    vorna::SetControlsEditable(Panel_Cabecalho, livre);
    if (m_paraguai) vorna::SetControlsEditable(Panel_Timbrado, livre);
    vorna::SetControlsEditable(PageControl1, livre);
    for (QAction* a :
         {SpeedButton14, SpeedButton15, SpeedButton16, SpeedButton7, SpeedButton2, SpeedButton4, SpeedButton5,
          SpeedButton6, Adiciona1, Modifica1, Exclui1, Adiciona2, Modifica2, Grava2, Exclui2})
        a->setEnabled(livre);
    // Leaving stays possible on a locked order.
    B_Sair->setEnabled(true);
    B_Novo->setEnabled(livre);
    B_Grava->setEnabled(livre);
    DBLookupComboBox1->setEnabled(livre);
    for (QWidget* w : editoresBloqueaveis())
        pinta(w, !livre);
    // The ICMS columns are the items' sums: never typed.
    for (QLineEdit* e : {static_cast<QLineEdit*>(DBEdit_Base), static_cast<QLineEdit*>(DBEdit_Aliquota),
                         static_cast<QLineEdit*>(DBEdit_Icms)})
        e->setReadOnly(true);
    // The expiry date comes from the stamp lookup. This and the loop above run after the panels
    // are unlocked, so that unlocking does not have the last word on these editors.
    DBEdit_Validade->setReadOnly(true);
}

void TF_OrdemCompraDetalheNFP::Q_NotaFiscalAfterOpen() {
    if (m_paraguai) {
        const db::QueryResult mascara =
            conn().query(joined(sqls::Q_NotaEntradaParametros()),
                         params({{QStringLiteral("CODIGO_EMPRESA"), Codigo_Empresa}}));
        // Without a mask configured for the company the number keeps its default format.
        if (!mascara.empty() && !mascara.rows[0][0].isNull()) {
            db::Field& numero = Q_NotaFiscal->fieldByName(QStringLiteral("Número Nota Fiscal"));
            numero.setDisplayFormat(mascara.rows[0][0].toString());
            numero.setEditMask(mascara.rows[0][0].toString());
        }
    }
    for (const char16_t* f :
         {u"Valor Total", u"Valor Icms", u"BASE_CALCULO_ICMS", u"VALOR_ICMS_FRETE_REC_ORIGEM"})
        Q_NotaFiscal->fieldByName(QString::fromUtf16(f)).setDisplayFormat(QStringLiteral("###,###,##0.00"));
    // The mask has room for 44 digits, in groups of 2, 4, 14, 2, 3, 9, 9 and 1.
    Q_NotaFiscal->fieldByName(QStringLiteral("CHAVE_ACESSO"))
        .setEditMask(QStringLiteral("99-9999-99.999.999/9999-99-99-999-999999999-999999999-9;0;_"));
}

// Fills a new header from the values the window was given and picks the operation nature. The id
// comes from a sequence at once, so items and certificates can refer to it before the row is
// reread.
void TF_OrdemCompraDetalheNFP::Q_NotaFiscalAfterInsert() {
    db::DataSet& q = *Q_NotaFiscal;
    const auto set = [&q](const QString& f, const db::Value& v) { q.fieldByName(f).setValue(v); };
    set(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"),
        vorna::NextSequenceValue(QStringLiteral("vorna_pec.sq_nota_fiscal_produtor")));
    set(QStringLiteral("ID_ORDEM_COMPRA_GADO"), Id_Ordem_Compra_Gado);
    set(QStringLiteral("ESPECIE"), QStringLiteral("NF"));
    set(QStringLiteral("ID_RECEBIMENTO_GADO"), Id_Recebimento_Gado);
    set(QStringLiteral("Código Pecuarista"),
        Codigo_Pecuarista != 0 ? db::Value(Codigo_Pecuarista) : db::Value());
    set(QStringLiteral("ID_PROPRIEDADE_RURAL"), Id_Propriedade_Rural);
    set(QStringLiteral("Data Emissão"), Data_Emissao);
    set(QStringLiteral("Data Entrada"), Data_Emissao);

    const db::Value ufEmpresa = conn().scalar(joined(sqls::Q_UfEmpresa()),
                                              params({{QStringLiteral("CODIGO_EMPRESA"), Codigo_Empresa}}));
    // Queried directly, because an insert can come before FormShow() opens the Q_Parametro
    // dataset.
    const db::QueryResult parametros = conn().query(
        joined(sqls::Q_Parametro()), params({{QStringLiteral("CODIGO_EMPRESA"), Codigo_Empresa}}));
    // Both states are trimmed, so padding does not count as a difference. "SP" against "SP " takes
    // NATUREZA_DENTRO_ESTADO, "SP" against "MT" takes NATUREZA_FORA_ESTADO.
    const bool foraDoEstado = ufEmpresa.toString().trimmed() != Uf_Propriedade.trimmed();
    const db::Value natureza =
        parametros.empty() ? db::Value()
                           : parametros.value(0, foraDoEstado ? QStringLiteral("NATUREZA_FORA_ESTADO")
                                                              : QStringLiteral("NATUREZA_DENTRO_ESTADO"));
    // A company without a parameter row and one with an empty nature both end here.
    if (natureza.isNull()) {
        // The new row is dropped: the window is not shown without an operation nature.
        q.cancel();
        para(foraDoEstado
                 ? QStringLiteral(
                       "Natureza Operação Fora do Estado não esta parametrizada! Verifique em parâmetros "
                       "Compra Gado Aba \"Faturamento\" - \"Natureza da Operação / Categoria\" - "
                       "\"Faturamento Entrada\" - \"Natureza Operação\".")
                 : QStringLiteral(
                       "Natureza Operação Dentro do Estado não parametrizada! Verifique em parâmetros "
                       "Compra Gado Aba \"Faturamento\" - \"Natureza da Operação / Categoria\" - "
                       "\"Faturamento Entrada\" - \"Natureza Operação\"."),
             int(Dialogs::Icon::Warning));
    }
    set(QStringLiteral("Código Natureza Operação"), natureza);
    set(QStringLiteral("BASE_CALCULO_ICMS"), 0.0);
    set(QStringLiteral("Alíquota ICMS"), 0.0);
    set(QStringLiteral("Valor Icms"), 0.0);
}

// ---- producer, property, nature, model, stamp -----------------------------------------------

void TF_OrdemCompraDetalheNFP::DBEdit2Enter() {
    // Remembers the producer on entering, with null as 0, so that DBEdit2Exit() can tell a real
    // change from merely passing through the field.
    vPecuaristaOld = Q_NotaFiscal->value(QStringLiteral("Código Pecuarista")).isNull()
                         ? 0
                         : Q_NotaFiscal->value(QStringLiteral("Código Pecuarista")).toDouble();
}

// Resolves the typed producer code into name and entity, refuses unknown or inactive producers,
// and on a new invoice proposes a property. The entity written here feeds the property and stamp
// lookups.
void TF_OrdemCompraDetalheNFP::DBEdit2Exit() {
    db::DataSet& q = *Q_NotaFiscal;
    if (!editing(&q)) return;
    const db::Value codigo = q.value(QStringLiteral("Código Pecuarista"));
    // An empty code is allowed while typing and only clears the name; the check on post deals with
    // the rest.
    if (isZero(codigo)) {
        q.fieldByName(QStringLiteral("Pecuarista")).clear();
        return;
    }
    const db::QueryResult r = conn().query(
        joined(sqls::Pecuarista()),
        params({{QStringLiteral("CODIGO_ENTIDADE"), 5}, {QStringLiteral("CODIGO_PECUARISTA"), codigo}}));
    if (r.empty()) {
        q.fieldByName(QStringLiteral("Pecuarista")).clear();
        para(QStringLiteral("O Código selecionado não é um pecuarista válido! "),
             int(Dialogs::Icon::Information), DBEdit2);
    }
    q.fieldByName(QStringLiteral("Pecuarista")).setValue(r.value(0, QStringLiteral("NOME")));
    const db::Value entidade = r.value(0, QStringLiteral("ID_ENTIDADE"));
    q.fieldByName(QStringLiteral("ID_ENTIDADE")).setValue(entidade);
    // Name and entity are already in the row at this point, so the user sees which producer the
    // refusal is about.
    if (vorna::GetEntityActive(entidade.toDouble()) == 0)
        para(QStringLiteral(
                 "Atenção! Esse Pecuarista encontra-se inativado no Sistema. Verificar o Cadastro de "
                 "Entidades! "),
             int(Dialogs::Icon::Error), DBEdit2);

    // The property is replaced only on a new invoice and only when the code changed. With 120
    // remembered, leaving the field at 120 keeps the chosen property, while 135 brings in the
    // first property of 135.
    if (q.state() == db::DataSet::State::Insert && codigo.toDouble() != vPecuaristaOld) {
        const db::QueryResult p = conn().query(
            joined(sqls::PrimeiraPropriedade()),
            params({{QStringLiteral("CODIGO_ENTIDADE"), 5}, {QStringLiteral("CODIGO_PECUARISTA"), codigo}}));
        // A producer without a property cannot be used, so the name and property shown are cleared
        // before stopping.
        if (p.empty()) {
            q.fieldByName(QStringLiteral("Pecuarista")).clear();
            q.fieldByName(QStringLiteral("Propriedade Rural")).clear();
            q.fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL")).clear();
            para(QStringLiteral("Não existe Propriedade Rural cadastrada para o Pecuarista! "),
                 int(Dialogs::Icon::Information), DBEdit2);
        }
        q.fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL"))
            .setValue(p.value(0, QStringLiteral("ID_PROPRIEDADE_RURAL")));
        q.fieldByName(QStringLiteral("Propriedade Rural")).setValue(p.value(0, QStringLiteral("DESCRICAO")));
        // Without this, leaving the field again would overwrite a property the user has picked
        // since.
        vPecuaristaOld = codigo.toDouble();
    }
}

void TF_OrdemCompraDetalheNFP::SpeedButton3Click() {
    if (!editing(Q_NotaFiscal) || m_somenteConsulta) return;
    const db::Value v = pesquisa().Open(joined(sqls::PesquisaPecuarista()), 1, 2, 0, framework::pgWordSearch);
    if (v.isNull()) return;
    Q_NotaFiscal->fieldByName(QStringLiteral("Código Pecuarista")).setValue(v);
    // Setting the field from code does not leave the editor, so the exit handler is called by hand
    // to check the code and fill the name.
    DBEdit2Exit();
}

void TF_OrdemCompraDetalheNFP::DBEdit3Exit() {
    db::DataSet& q = *Q_NotaFiscal;
    if (!editing(&q)) return;
    const db::Value id = q.value(QStringLiteral("ID_PROPRIEDADE_RURAL"));
    if (id.isNull()) return;
    // The query takes the entity as well as the property, so the description depends on the
    // producer having been resolved first.
    q.fieldByName(QStringLiteral("Propriedade Rural"))
        .setValue(
            conn().scalar(joined(sqls::DescricaoPropriedade()),
                          params({{QStringLiteral("ID_PROPRIEDADE_RURAL"), id},
                                  {QStringLiteral("ID_ENTIDADE"), q.value(QStringLiteral("ID_ENTIDADE"))}})));
}

void TF_OrdemCompraDetalheNFP::SpeedButton12Click() {
    if (!editing(Q_NotaFiscal) || m_somenteConsulta) return;
    const db::Value entidade = Q_NotaFiscal->value(QStringLiteral("ID_ENTIDADE"));
    // The property search is narrowed to the current producer's entity, with 0 standing for none.
    const db::Value v = pesquisa().Open(sqls::PesquisaPropriedade(entidade.isNull() ? 0 : entidade.toInt()),
                                        1, 2, 0, framework::pgWordSearch);
    if (v.isNull()) return;
    Q_NotaFiscal->fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL")).setValue(v);
    DBEdit3Exit();
}

// Only fills the description. Whether the nature can be used for this property is decided on post,
// by the ICMS group query.
void TF_OrdemCompraDetalheNFP::DBEdit7Exit() {
    db::DataSet& q = *Q_NotaFiscal;
    if (!editing(&q)) return;
    q.fieldByName(QStringLiteral("Descrição Natureza Operação"))
        .setValue(conn().scalar(joined(sqls::DescricaoNatureza()),
                                params({{QStringLiteral("CODIGO_NATUREZA_OPERACAO"),
                                         q.value(QStringLiteral("Código Natureza Operação"))}})));
}

void TF_OrdemCompraDetalheNFP::SpeedButton1Click() {
    if (!editing(Q_NotaFiscal) || m_somenteConsulta) return;
    const db::Value v = pesquisa().Open(joined(sqls::PesquisaNatureza()), 1, 2, 0, framework::pgWordSearch);
    if (v.isNull()) return;
    Q_NotaFiscal->fieldByName(QStringLiteral("Código Natureza Operação")).setValue(v);
    DBEdit7Exit();
}

void TF_OrdemCompraDetalheNFP::DBLookupComboBox1CloseUp() {
    db::DataSet& q = *Q_NotaFiscal;
    if (!editing(&q)) return;
    const db::Value modelo = q.value(QStringLiteral("MODELO_DOCUMENTO_FISCAL"));
    if (modelo.isNull()) return;
    // locate() moves the model list to the matching row, from which the species is then read. The
    // species matters later: it decides whether the post demands an access key.
    if (Q_modeloDocumentoFiscal->locate(QStringLiteral("MODELO_DOCUMENTO_FISCAL"), modelo))
        q.fieldByName(QStringLiteral("ESPECIE"))
            .setValue(Q_modeloDocumentoFiscal->value(QStringLiteral("ESPECIE")));
    atualizaChave(true);
}

// Opens the access key for model 5 only and keeps the field in line with the model.
void TF_OrdemCompraDetalheNFP::atualizaChave(bool novoModelo) {
    const bool eletronica = Q_NotaFiscal->value(QStringLiteral("MODELO_DOCUMENTO_FISCAL")).toInt() == 5;
    DBEdit_Chave->setEnabled(eletronica && !m_somenteConsulta);
    if (!eletronica) {
        // Another model must not carry a key left over from an electronic one. The null test
        // avoids touching a field that is already empty.
        if (editing(Q_NotaFiscal) && !Q_NotaFiscal->value(QStringLiteral("CHAVE_ACESSO")).isNull())
            Q_NotaFiscal->fieldByName(QStringLiteral("CHAVE_ACESSO")).clear();
    } else if (novoModelo) {
        DBEdit_Chave->setFocus();
    }
}

// Looks the stamp number up for the current entity and copies its id and expiry date into the
// header. An empty number clears both, so no expiry remains from a stamp that was removed.
void TF_OrdemCompraDetalheNFP::DBETimbradoExit() {
    db::DataSet& q = *Q_NotaFiscal;
    if (!editing(&q)) return;
    const QString numero = q.value(QStringLiteral("NUMERO_TIMBRADO")).toString().trimmed();
    if (numero.isEmpty()) {
        q.fieldByName(QStringLiteral("ID_CONTROLE_TIMBRADO")).clear();
        q.fieldByName(QStringLiteral("DATA_VALIDADE")).clear();
        return;
    }
    const db::QueryResult r =
        conn().query(joined(sqls::Timbrado()),
                     params({{QStringLiteral("ID_ENTIDADE"), q.value(QStringLiteral("ID_ENTIDADE"))},
                             {QStringLiteral("NUMERO_TIMBRADO"), numero}}));
    if (r.empty())
        para(QStringLiteral("Número Timbrado inválido ou não cadastrado! Por favor, verifique!"),
             int(Dialogs::Icon::Error), DBETimbrado);
    q.fieldByName(QStringLiteral("ID_CONTROLE_TIMBRADO"))
        .setValue(r.value(0, QStringLiteral("ID_CONTROLE_TIMBRADO")));
    q.fieldByName(QStringLiteral("DATA_VALIDADE")).setValue(r.value(0, QStringLiteral("DATA_VALIDADE")));
}

// ---- checks ---------------------------------------------------------------------------------

bool TF_OrdemCompraDetalheNFP::VerificaTributacao() {
    const db::QueryResult r =
        conn().query(joined(sqls::VerificaTributacao()),
                     params({{QStringLiteral("ID_PROPRIEDADE_RURAL"),
                              Q_NotaFiscal->value(QStringLiteral("ID_PROPRIEDADE_RURAL"))},
                             {QStringLiteral("CODIGO_EMPRESA"), Codigo_Empresa},
                             {QStringLiteral("CODIGO_NATUREZA_OPERACAO"),
                              Q_NotaFiscal->value(QStringLiteral("Código Natureza Operação")).toString()}}));
    // True only for a first column equal to 1; no row, null or any other number means not taxed.
    return !r.empty() && !r.rows[0][0].isNull() && r.rows[0][0].toInt() == 1;
}

db::Value TF_OrdemCompraDetalheNFP::Valor_ICMS(const db::Value& aliquota,
                                               const db::Value& valor_total) const {
    return nfp::Valor_ICMS(aliquota, valor_total);
}

// Last gate before a header is written, both for the user's save and for the totals written by
// AtualizarTotaisNota(). Each failed check stops through para(), so the later ones may rely on the
// earlier. It also rewrites some fields: ICMS values of an untaxed invoice and the stamp's id and
// expiry.
void TF_OrdemCompraDetalheNFP::Q_NotaFiscalBeforePost() {
    db::DataSet& q = *Q_NotaFiscal;
    const auto info = int(Dialogs::Icon::Information);
    const auto erro = int(Dialogs::Icon::Error);

    const db::QueryResult propriedade = conn().query(
        joined(sqls::PropriedadePecuarista()),
        params({{QStringLiteral("CODIGO_PECUARISTA"), q.value(QStringLiteral("Código Pecuarista"))},
                {QStringLiteral("ID_PROPRIEDADE_RURAL"), q.value(QStringLiteral("ID_PROPRIEDADE_RURAL"))}}));
    // Producer and property can be changed separately, so the pair is checked here. Clearing the
    // property forces a new choice instead of a retry with the same one.
    if (propriedade.empty()) {
        q.fieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL")).clear();
        para(QStringLiteral("Propriedade Rural inválida para o Pecuarista informado ! "), info, DBEdit3);
    }
    if (q.value(QStringLiteral("MODELO_DOCUMENTO_FISCAL")).isNull())
        para(QStringLiteral("O modelo do documento fiscal deve ser informado ! "), info, DBLookupComboBox1);
    if (q.value(QStringLiteral("Número Nota Fiscal")).isNull())
        para(QStringLiteral("O número do documento fiscal deve ser informado ! "), info, DBEdit1);
    if (q.value(QStringLiteral("Valor Total")).isNull())
        para(QStringLiteral("O valor do documento fiscal deve ser informado ! "), info, DBEdit6);

    const QString natureza = q.value(QStringLiteral("Código Natureza Operação")).toString();
    const db::QueryResult grupo = conn().query(
        joined(sqls::GrupoIcms()),
        params({{QStringLiteral("ID_PROPRIEDADE_RURAL"), q.value(QStringLiteral("ID_PROPRIEDADE_RURAL"))},
                {QStringLiteral("CODIGO_EMPRESA"), Codigo_Empresa},
                {QStringLiteral("CODIGO_NATUREZA_OPERACAO"), natureza}}));
    // The group depends on property, company and nature together, so changing any of the three can
    // bring this refusal.
    if (grupo.empty())
        para(QStringLiteral("Grupo de ICMS não cadastrado para Natureza Operação ") + natureza +
                 QStringLiteral(" e região da propriedade rural! Verifique o cadastro de Grupo de ICMS. "),
             info, DBEdit7);

    // During a totals update this runs after the items' sums were set, so an untaxed invoice keeps
    // zeros in the header whatever its items hold. A read-only nature editor leaves the values as
    // they are.
    if (!VerificaTributacao() && !DBEdit7->isReadOnly()) {
        q.fieldByName(QStringLiteral("BASE_CALCULO_ICMS")).setValue(0.0);
        q.fieldByName(QStringLiteral("Alíquota ICMS")).setValue(0.0);
        q.fieldByName(QStringLiteral("Valor Icms")).setValue(0.0);
    }

    // The species decides here, not the model; choosing a model in the combo box sets the species
    // from the list.
    if (q.value(QStringLiteral("ESPECIE")).toString() == u"NFe") {
        const QString chave = vorna::DigitsOnly(q.value(QStringLiteral("CHAVE_ACESSO")).toString());
        if (chave.isEmpty())
            para(QStringLiteral("A chave de acesso deve ser informada quando espécie for NFe! "),
                 int(Dialogs::Icon::Warning), DBEdit_Chave);
        const db::QueryResult doc = conn().query(
            joined(sqls::ChaveAcesso()),
            params({{QStringLiteral("PROPRIEDADE_RURAL"), q.value(QStringLiteral("ID_PROPRIEDADE_RURAL"))}}));
        // When the query finds no row the check still runs, with authority 0 and an empty
        // document. A document of 11 digits is filled on the left: "12345678901" becomes
        // "00012345678901", matching the 14 places in the key.
        const int orgao = doc.empty() ? 0 : int(doc.value(0, QStringLiteral("CODIGO_ORGAO_SEFAZ")).toInt());
        // The key carries the document's digits; a registered document may be kept with its
        // dots, slash and dash, which the padding to 14 would cut instead of dropping.
        const QString cpfCnpj = doc.empty()
                                    ? QString()
                                    : vorna::DigitsOnly(doc.value(0, QStringLiteral("DOCUMENTO")).toString())
                                          .rightJustified(14, u'0');
        const db::Value numero = q.value(QStringLiteral("Número Nota Fiscal"));
        const QString divergencia = VerificaChaveAcessoNFe(
            chave, orgao, cpfCnpj, q.value(QStringLiteral("Data Emissão")).toDateTime().date(),
            q.value(QStringLiteral("Serie Nota Fiscal")).toString(), numero.isNull() ? 0 : numero.toInt());
        // The check answers with the text of the first thing to tell the user; an empty text means
        // nothing to object to.
        if (!divergencia.isEmpty()) para(divergencia, erro, DBEdit_Chave);
    }

    if (m_paraguai) {
        const QString numero = q.value(QStringLiteral("NUMERO_TIMBRADO")).toString().trimmed();
        if (numero.isEmpty())
            para(QStringLiteral("O Número do Timbrado não foi informado! Por favor, verifique!"), erro,
                 DBETimbrado);
        // Looked up again because the number, entity or date may have changed since the stamp's
        // editor was left.
        const db::QueryResult r =
            conn().query(joined(sqls::Timbrado()),
                         params({{QStringLiteral("ID_ENTIDADE"), q.value(QStringLiteral("ID_ENTIDADE"))},
                                 {QStringLiteral("NUMERO_TIMBRADO"), numero}}));
        if (r.empty())
            para(QStringLiteral("Número Timbrado inválido ou não cadastrado! Por favor, verifique!"), erro,
                 DBETimbrado);
        const QDate emissao = q.value(QStringLiteral("Data Emissão")).toDateTime().date();
        const QDate validade = r.value(0, QStringLiteral("DATA_VALIDADE")).toDateTime().date();
        // The expiry day itself still counts: a stamp valid until 31/03 accepts an invoice issued
        // on 31/03 and refuses one from 01/04.
        if (emissao > validade)
            para(QStringLiteral("A Data de Emissão da Nota (") +
                     emissao.toString(QStringLiteral("dd/MM/yyyy")) +
                     QStringLiteral(") é Maior que a Data de Validade (") +
                     validade.toString(QStringLiteral("dd/MM/yyyy")) +
                     QStringLiteral(") do Número do Timbrado! Por favor, verifique!"),
                 erro, DBDateEdit1);
        // Taken from the row just read, so the saved id and expiry belong to the number being
        // saved.
        q.fieldByName(QStringLiteral("ID_CONTROLE_TIMBRADO"))
            .setValue(r.value(0, QStringLiteral("ID_CONTROLE_TIMBRADO")));
        q.fieldByName(QStringLiteral("DATA_VALIDADE")).setValue(r.value(0, QStringLiteral("DATA_VALIDADE")));
    }

    const db::Value entidade = q.value(QStringLiteral("ID_ENTIDADE"));
    // The producer may have been made inactive after the editor was left. A header without an
    // entity skips this test.
    if (!isZero(entidade) && vorna::GetEntityActive(entidade.toDouble()) == 0)
        para(QStringLiteral(
                 "Atenção! Esse Pecuarista encontra-se inativado no Sistema. Verificar o Cadastro de "
                 "Entidades! "),
             erro, DBEdit2);
}

void TF_OrdemCompraDetalheNFP::Q_NotaFiscalBeforeDelete() {
    const db::Value id = Q_NotaFiscal->value(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"));
    // Asks the database rather than Q_ItemNotaFiscal, which may be closed or hold another
    // invoice's items at this moment.
    if (!conn()
             .query(joined(sqls::ItensDaNota()), params({{QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"), id}}))
             .empty())
        para(QStringLiteral(
                 "Não é possível excluir esta nota pois existem itens informados na mesma! Por favor, "
                 "exclua-os e tente novamente!"),
             int(Dialogs::Icon::Error));
    // The certificates belong to the invoice and go with it, in the delete's transaction.
    conn().execute(
        QStringLiteral("DELETE FROM VORNA_PEC.ATESTADO_SANITARIO WHERE ID_NOTA_FISCAL_PRODUTOR = :ID"),
        params({{QStringLiteral("ID"), id}}));
}

// ---- items ----------------------------------------------------------------------------------

void TF_OrdemCompraDetalheNFP::SpeedButton14Click(QObject* Sender) {
    // Saves the header if it is open and then hands the current item to the item window in the
    // chosen mode. Toolbar and menu actions count as the same request.
    const bool inclui = Sender == SpeedButton14 || Sender == Adiciona1;
    const bool altera = Sender == SpeedButton15 || Sender == Modifica1;
    const bool exclui = Sender == SpeedButton16 || Sender == Exclui1;
    if (!SpeedButton14->isEnabled() && !SpeedButton15->isEnabled() && !SpeedButton16->isEnabled()) return;
    // The toolbar button's state is the measure for its menu entry too, so a request through the
    // menu is dropped when the button is off.
    if ((inclui && !SpeedButton14->isEnabled()) || (altera && !SpeedButton15->isEnabled()) ||
        (exclui && !SpeedButton16->isEnabled()))
        return;
    if (editing(Q_NotaFiscal)) {
        // Read before the save, since saving takes the row out of the insert state.
        const bool nova = Q_NotaFiscal->state() == db::DataSet::State::Insert;
        ExecutaOnExit();
        Grava();
        Altera();
        // Only a header written now has items to read; otherwise the chosen item stays current.
        if (nova) abreItensECertificados(idNota());
    }
    // Tested after the reload above, because only then does the dataset show the right invoice's
    // items.
    if ((altera || exclui) && Q_ItemNotaFiscal->isEmpty()) return;
    TF_OrdemCompraDetalheNFPItem item(*this);
    if (inclui)
        item.NovoRegistro(Q_ItemNotaFiscal);
    else if (altera)
        item.AlteraRegistro(Q_ItemNotaFiscal);
    else if (exclui)
        item.ExcluiRegistro(Q_ItemNotaFiscal, true, 0);
}

void TF_OrdemCompraDetalheNFP::DBGrid1DblClick() {
    // Going through the action keeps the double click under the same guard and checks as the
    // button.
    if (SpeedButton15->isEnabled()) SpeedButton15->trigger();
}

void TF_OrdemCompraDetalheNFP::Q_ItemNotaFiscalAfterInsert() {
    db::DataSet& i = *Q_ItemNotaFiscal;
    i.fieldByName(QStringLiteral("ID_ITEM_NOTA_FISCAL_PRODUTOR"))
        .setValue(vorna::NextSequenceValue(QStringLiteral("vorna_pec.sq_item_nota_fiscal_produtor")));
    // Ties the item to the current header, which SpeedButton14Click() has saved before the item
    // window opens.
    i.fieldByName(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR")).setValue(idNota());
    for (const char* f : {"BASE_CALCULO_ICMS", "ALIQUOTA_ICMS", "VALOR_ICMS"})
        i.fieldByName(QString::fromLatin1(f)).setValue(0.0);
}

// Sums the items into the header and writes it without committing. totaisGravados() or
// totaisNaoGravados() then settles the dataset once the outcome of the transaction is known.
void TF_OrdemCompraDetalheNFP::AtualizarTotaisNota() {
    const db::DataSet& i = *Q_ItemNotaFiscal;
    const int valor = i.fieldByName(QStringLiteral("Valor Total")).index();
    const int base = i.fieldByName(QStringLiteral("BASE_CALCULO_ICMS")).index();
    const int icms = i.fieldByName(QStringLiteral("VALOR_ICMS")).index();
    const int aliquota = i.fieldByName(QStringLiteral("ALIQUOTA_ICMS")).index();
    // Summing whole cents keeps binary fractions out of the totals: 0.10 and 0.20 add up as 10 +
    // 20 = 30 and come back as 0.30.
    qint64 total = 0, totalBase = 0, totalIcms = 0;
    db::Value ultimaAliquota(0.0);
    for (int row = 0; row < i.recordCount(); ++row) {
        total += nfp::centavos(i.valueAt(row, valor));
        totalBase += nfp::centavos(i.valueAt(row, base));
        totalIcms += nfp::centavos(i.valueAt(row, icms));
        // The header shows the rate of the last item, not an average: items at 12 and then 7 give
        // 7. Without items it stays 0.
        ultimaAliquota = i.valueAt(row, aliquota);
    }
    db::DataSet& q = *Q_NotaFiscal;
    // Fields can be set only in an editing state; a header already in edit or insert is left in
    // it.
    if (q.state() == db::DataSet::State::Browse) q.edit();
    q.fieldByName(QStringLiteral("Valor Total")).setValue(nfp::valor(total));
    q.fieldByName(QStringLiteral("BASE_CALCULO_ICMS")).setValue(nfp::valor(totalBase));
    q.fieldByName(QStringLiteral("Valor Icms")).setValue(nfp::valor(totalIcms));
    q.fieldByName(QStringLiteral("Alíquota ICMS")).setValue(ultimaAliquota);
    // Inside the item's save: the header is written by the same transaction, its checks
    // included, and becomes the original data only when that transaction commits.
    q.post();
    q.applyUpdates();
}

void TF_OrdemCompraDetalheNFP::totaisGravados() {
    // Called after the commit: only now may the posted totals become the dataset's original data.
    // The header then returns to edit so the user can go on typing.
    Q_NotaFiscal->commitUpdates();
    if (Q_NotaFiscal->state() == db::DataSet::State::Browse && !Q_NotaFiscal->isEmpty()) Q_NotaFiscal->edit();
}

// Counterpart for a save that did not go through. The updates are not committed to the dataset, so
// the totals do not pass for stored data, but the header becomes editable again.
void TF_OrdemCompraDetalheNFP::totaisNaoGravados() {
    if (Q_NotaFiscal->state() == db::DataSet::State::Browse && !Q_NotaFiscal->isEmpty()) Q_NotaFiscal->edit();
}

// Rereads the items and, where the company is set up for it, has the database create them from the
// receipt. It acts only while the items tab is in front.
void TF_OrdemCompraDetalheNFP::SpeedButton7Click() {
    if (PageControl1->currentWidget() != TabSheet_Itens || !SpeedButton7->isEnabled()) return;
    // The header is written first because the generated items refer to its id.
    if (editing(Q_NotaFiscal)) {
        ExecutaOnExit();
        Grava();
        Altera();
    }
    const db::Value automatico = Q_Parametro->active() && !Q_Parametro->isEmpty()
                                     ? Q_Parametro->value(QStringLiteral("ITENS_RECEBIDO_AUTOMATICO"))
                                     : db::Value();
    abreItensECertificados(idNota());
    // The reload just before makes this test count the items now stored. Generating only into an
    // empty invoice keeps a second click from doubling them.
    if (automatico.isNull() || automatico.toInt() != 1 || !Q_ItemNotaFiscal->isEmpty()) return;
    conn().execute(joined(sqls::GerarItens()),
                   params({{QStringLiteral("P_ID_RECEBIMENTO_GADO"), Id_Recebimento_Gado},
                           {QStringLiteral("P_ID_NOTA_FISCAL_PRODUTOR"), idNota()}}));
    // The items were created by the database statement, so the dataset must be reopened to show
    // them.
    abreItensECertificados(idNota());
}

// ---- certificates ---------------------------------------------------------------------------

void TF_OrdemCompraDetalheNFP::SpeedButton2Click() {
    if (!SpeedButton2->isEnabled()) return;
    // A certificate refers to its invoice, which must be written first.
    if (Q_NotaFiscal->state() == db::DataSet::State::Insert) {
        ExecutaOnExit();
        Grava();
        Altera();
        abreItensECertificados(idNota());
    }
    // The insert handler gives the new row its id and invoice. The grid is opened for typing only
    // afterwards and closes again when the row is posted.
    Q_AtestadoSanitario->append();
    DBGrid2->setReadOnly(false);
    DBGrid2->setFocus();
    DBGrid2->setFocusedColumn(1);
}

void TF_OrdemCompraDetalheNFP::SpeedButton4Click() {
    if (!SpeedButton4->isEnabled()) return;
    // With no certificate there is nothing to edit, so the grid stays closed to typing.
    if (Q_AtestadoSanitario->isEmpty()) {
        DBGrid2->setReadOnly(true);
        return;
    }
    Q_AtestadoSanitario->edit();
    DBGrid2->setReadOnly(false);
    DBGrid2->setFocus();
    DBGrid2->setFocusedColumn(1);
}

void TF_OrdemCompraDetalheNFP::SpeedButton5Click() {
    if (!SpeedButton5->isEnabled()) return;
    // Posting outside an editing state is avoided, so the button can be pressed with nothing
    // pending.
    if (editing(Q_AtestadoSanitario)) Q_AtestadoSanitario->post();
    DBGrid2->setReadOnly(true);
}

void TF_OrdemCompraDetalheNFP::SpeedButton6Click() {
    if (!SpeedButton6->isEnabled() || Q_AtestadoSanitario->isEmpty()) return;
    // A row still being inserted was never posted, so cancelling it is enough; a posted one has to
    // be removed.
    if (Q_AtestadoSanitario->state() == db::DataSet::State::Insert) {
        Q_AtestadoSanitario->cancel();
        return;
    }
    Q_AtestadoSanitario->remove();
}

void TF_OrdemCompraDetalheNFP::Q_AtestadoSanitarioAfterInsert() {
    Q_AtestadoSanitario->fieldByName(QStringLiteral("ID_ATESTADO_SANITARIO"))
        .setValue(vorna::NextSequenceValue(QStringLiteral("VORNA_PEC.SQ_ATESTADO_SANITARIO")));
    Q_AtestadoSanitario->fieldByName(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR")).setValue(idNota());
}

void TF_OrdemCompraDetalheNFP::Q_AtestadoSanitarioBeforePost() {
    // A blank or all-space number ends the post without a message.
    if (Q_AtestadoSanitario->value(QStringLiteral("NUMERO_ATESTADO")).toString().trimmed().isEmpty())
        throw db::Abort();
}

// ---- new invoice, closing, totals check -------------------------------------------------------

bool TF_OrdemCompraDetalheNFP::validaValoresNota(double id) {
    // Compares the stored total with the sum of the items for the given invoice, which need not be
    // the current one. It reuses Q_ItemNotaFiscal for this: on a match the dataset is left closed,
    // on a mismatch it stays open on that invoice. A caller that goes on with another invoice must
    // reopen it.
    const db::QueryResult nota = conn().query(joined(sqls::ValorTotalNota()),
                                              params({{QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"), id}}));
    const qint64 totalNota = nota.empty() ? 0 : nfp::centavos(nota.value(0, QStringLiteral("VALOR_TOTAL")));
    Q_ItemNotaFiscal->close();
    Q_ItemNotaFiscal->setParam(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"), id);
    Q_ItemNotaFiscal->open();
    qint64 totalItens = 0;
    const int valor = Q_ItemNotaFiscal->fieldByName(QStringLiteral("Valor Total")).index();
    for (int row = 0; row < Q_ItemNotaFiscal->recordCount(); ++row)
        totalItens += nfp::centavos(Q_ItemNotaFiscal->valueAt(row, valor));
    // An invoice without items passes whatever its total. Otherwise the cents must agree exactly:
    // 1000.00 against 999.99 is 100000 against 99999 and is reported.
    if (!Q_ItemNotaFiscal->isEmpty() && totalItens != totalNota) {
        vorna::dialogs().message(QStringLiteral("O Total dos Itens (R$ ") + nfp::formata(totalItens) +
                                     QStringLiteral(") não confere com o Valor Total da Nota (R$ ") +
                                     nfp::formata(totalNota) + QStringLiteral(")! "),
                                 Dialogs::Icon::Information, Dialogs::Ok);
        // Puts the header back in edit so the total can be corrected straight away.
        if (Q_NotaFiscal->state() == db::DataSet::State::Browse && !Q_NotaFiscal->isEmpty())
            Q_NotaFiscal->edit();
        return false;
    }
    Q_ItemNotaFiscal->close();
    return true;
}

void TF_OrdemCompraDetalheNFP::B_NovoClick() {
    // Taken before the base call, after which the current row is the new invoice.
    const db::Value anterior = idNota();
    TF_DetailGrid5::B_NovoClick();
    // The result is not used: a difference in the previous invoice is only reported and does not
    // stop the new one.
    if (!anterior.isNull()) validaValoresNota(anterior.toDouble());
    // The check above has closed the items or left them on the previous invoice, so both details
    // are reopened for the new one.
    abreItensECertificados(idNota());
    DBLookupComboBox1->setFocus();
}

void TF_OrdemCompraDetalheNFP::closeEvent(QCloseEvent* event) {
    // Read before the base class handles the closing, which may change the current row.
    const db::Value id = idNota();
    TF_DetailGrid5::closeEvent(event);
    // If the base already refused to close, the totals need no check yet.
    if (!event->isAccepted()) return;
    // A settled order only shows: its invoice cannot be corrected here, so it never holds the
    // window open.
    if (m_somenteConsulta || NO_Update || id.isNull()) return;
    bool confere = true;
    const bool ran = vorna::runGuarded(this, [&] { confere = validaValoresNota(id.toDouble()); });
    // A check that failed to run holds the window open just as a mismatch does.
    if (!ran || !confere) event->ignore();
}

} // namespace receiving
