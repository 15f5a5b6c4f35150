/*
 * Edits one cattle receipt item and the pens its animals are put in. The item's fields live in the
 * entry window's Q_Item, used here as MainTable, while the pens live in Q_Curral, reopened for the
 * current item at each showing. A new item must be saved before a pen row can point to it, so the
 * allocation buttons save it first and then return it to edit. Posting or deleting a pen row fires
 * a dataset event that writes the row at once. The lot number belongs to the whole order, so it is
 * kept outside both datasets and compared with lote_old to detect a change.
 */
#include "receiving/TF_RecebimentoGadoDetalheRecebimentoDetalhe.h"

#include "db/Connection.h"
#include "db/ConnectionRegistry.h"
#include "frame/Guard.h"
#include "frame/Routines.h"
#include "framework/SqlClauses.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "receiving/TF_RecebimentoGadoDetalhe.h"
#include "receiving/TF_RecebimentoGadoDetalheRecebimento.h"
#include "receiving/TF_RecebimentoGadoDetalheRecebimentoSql.h"
#include "receiving/WindowFields.h"

#include <QAction>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

namespace receiving {

namespace {

using fields::base;
using fields::editing;
using fields::number;
using fields::params;
using fields::set;
using fields::valueOf;

namespace sqls = sql::entrada;
using vorna::Dialogs;

QToolButton* searchButton(QWidget* parent, const QString& name) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(parent->style()->standardIcon(QStyle::SP_FileDialogContentsView));
    // Without focus of its own, the button leaves the focus in the code editor when clicked, so
    // the editor's exit check does not run before the search opens.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Builds an action and a tool button that follows it. The action is what callers get back, so
// enabling, disabling and connecting are done on the action and the button takes over its state
// through setDefaultAction.
QAction* gridButton(QWidget* form, QWidget* panel, QBoxLayout* layout, const QString& name,
                    const QString& hint, QStyle::StandardPixmap icon) {
    auto* action = new QAction(form->style()->standardIcon(icon), hint, form);
    action->setObjectName(name);
    action->setToolTip(hint);
    auto* button = new QToolButton(panel);
    button->setObjectName(name);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    layout->addWidget(button);
    return action;
}

// Changes only the background: white for an editable field, the palette's button colour for a
// locked one. It does not lock anything, so the caller has to enable or disable the field as well.
void cor(QLineEdit* e, bool editavel) {
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, editavel ? QColor(Qt::white) : e->palette().color(QPalette::Button));
    e->setPalette(pal);
}

} // namespace

TCF_OrdemCompraRecebimentoItem::TCF_OrdemCompraRecebimentoItem(db::DataSet* item, QWidget* parent)
    : TF_DetailGrid5(parent) {
    setObjectName(QStringLiteral("F_RecebimentoGadoDetalheRecebimentoDetalhe"));
    setWindowTitle(QStringLiteral("Itens do Recebimento de Gado"));
    using namespace framework;
    auto* body = new QWidget(this);
    auto* v = new QVBoxLayout(body);
    mainLayout()->addWidget(body, 1);

    PanelItem = new QGroupBox(body);
    auto* g = new QGridLayout(PanelItem);
    DBEdit1 = new DBEdit(PanelItem);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setDataSource(item, QStringLiteral("Código Espécie"));
    DBEdit1->setMaximumWidth(80);
    SpeedButton12 = searchButton(PanelItem, QStringLiteral("SpeedButton12"));
    DBTextEspecie = new DBText(PanelItem);
    DBTextEspecie->setObjectName(QStringLiteral("DBTextEspecie"));
    // This text shows the species name held in the item's row. Nothing looks it up while painting:
    // DBEdit1Exit writes or clears it whenever the code changes.
    DBTextEspecie->setDataSource(item, QStringLiteral("Espécie"));
    DBEdit2 = new DBNumberEdit(PanelItem);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit2->setDataSource(item, QStringLiteral("Quantidade"));
    DBEdit2->setMaximumWidth(100);
    DBEdit5 = new DBEdit(PanelItem);
    DBEdit5->setObjectName(QStringLiteral("DBEdit5"));
    DBEdit5->setDataSource(item, QStringLiteral("CODIGO_RACA"));
    DBEdit5->setMaximumWidth(80);
    b_raca = searchButton(PanelItem, QStringLiteral("b_raca"));
    DBTextRaca = new DBText(PanelItem);
    DBTextRaca->setObjectName(QStringLiteral("DBTextRaca"));
    DBTextRaca->setDataSource(item, QStringLiteral("DESCRICAO_RACA"));
    // A plain line edit without a data source, because the number is read from and written to the
    // order's lots, not to a field of the item. carregaNumeroLote fills it and numeroLote reads it
    // back.
    edtNumeroLote = new QLineEdit(PanelItem);
    edtNumeroLote->setObjectName(QStringLiteral("edtNumeroLote"));
    edtNumeroLote->setAlignment(Qt::AlignRight);
    edtNumeroLote->setMaximumWidth(100);
    // The upper limit of nine digits stays below the largest 32-bit int that QIntValidator can
    // hold (2147483647), and such whole numbers are exact in the double used for the comparison
    // with lote_old.
    edtNumeroLote->setValidator(new QIntValidator(0, 999999999, edtNumeroLote));
    const auto caption = [this](const QString& t) {
        auto* l = new QLabel(t, PanelItem);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    g->addWidget(caption(QStringLiteral("Espécie")), 0, 0);
    g->addWidget(DBEdit1, 0, 1);
    g->addWidget(SpeedButton12, 0, 2);
    g->addWidget(DBTextEspecie, 0, 3);
    g->addWidget(caption(QStringLiteral("Quantidade")), 1, 0);
    g->addWidget(DBEdit2, 1, 1);
    g->addWidget(caption(QStringLiteral("Raça")), 2, 0);
    g->addWidget(DBEdit5, 2, 1);
    g->addWidget(b_raca, 2, 2);
    g->addWidget(DBTextRaca, 2, 3);
    g->addWidget(caption(QStringLiteral("Lote")), 3, 0);
    g->addWidget(edtNumeroLote, 3, 1);
    g->setColumnStretch(3, 1);
    v->addWidget(PanelItem);

    // Created without a connection: FormShow and SpeedButton4Click assign one before they open it.
    Q_Curral = new db::DataSet(nullptr, this);
    Q_Curral->setObjectName(QStringLiteral("Q_Curral"));
    Q_Curral->setSql(sqls::Q_Curral());
    Upd_Curral.setInsertSql(sqls::Upd_CurralInsert());
    Upd_Curral.setModifySql(sqls::Upd_CurralModify());
    Upd_Curral.setDeleteSql(sqls::Upd_CurralDelete());
    Q_Curral->setUpdateObject(&Upd_Curral);
    // With cached updates a post or delete changes only the rows in memory. The statements of
    // Upd_Curral run when gravaAlocacao calls applyUpdates, which is what lets the pen row and its
    // lot's state share one transaction.
    Q_Curral->setCachedUpdates(true);

    GroupBoxAlocacao = new QGroupBox(QStringLiteral("Alocação"), body);
    auto* h = new QHBoxLayout(GroupBoxAlocacao);
    DBGrid1 = new DBGrid(GroupBoxAlocacao);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataSet(Q_Curral);
    // These columns stand until the first showing. FormShow clears them and adds the same list
    // again with the company's title on the first one, so a column added or changed here must be
    // changed there too.
    DBGrid1->addColumn(QStringLiteral("Número Curral"), QStringLiteral("Local"), 70);
    DBGrid1->addColumn(QStringLiteral("Quantidade"), QStringLiteral("Vivos"), 50);
    DBGrid1->addColumn(QStringLiteral("QUANTIDADE_MORTO"), QStringLiteral("Mortos"), 50);
    DBGrid1->addColumn(QStringLiteral("QUANTIDADE_REJEITADO"), QStringLiteral("Rejeitados"), 60);
    DBGrid1->addColumn(QStringLiteral("QUANTIDADE_EMERGENCIA"), QStringLiteral("Emergência"), 60);
    DBGrid1->addColumn(QStringLiteral("Observação"), QStringLiteral("Observação"), 160);
    DBGrid1->addColumn(QStringLiteral("RASTREADO"), QStringLiteral("Rastreado"), 60);
    DBGrid1->addColumn(QStringLiteral("DATA"), QStringLiteral("Data Abate"), 80);
    DBGrid1->addColumn(QStringLiteral("SEQUENCIA"), QStringLiteral("Sequência"), 60);
    DBGrid1->addColumn(QStringLiteral("NUMERO_LOTE"), QStringLiteral("Lote"), 60);
    h->addWidget(DBGrid1, 1);
    auto* buttons = new QWidget(GroupBoxAlocacao);
    auto* bl = new QVBoxLayout(buttons);
    bl->setContentsMargins(0, 0, 0, 0);
    SpeedButton4 = gridButton(this, buttons, bl, QStringLiteral("SpeedButton4"),
                              QStringLiteral("Inclui Alocação Curral"), QStyle::SP_FileIcon);
    SpeedButton7 = gridButton(this, buttons, bl, QStringLiteral("SpeedButton7"),
                              QStringLiteral("Exclui Alocação Curral"), QStyle::SP_TrashIcon);
    b_alteraAlocacao =
        gridButton(this, buttons, bl, QStringLiteral("b_alteraAlocacao"),
                   QStringLiteral("Altera Alocação Curral"), QStyle::SP_FileDialogDetailedView);
    bl->addStretch(1);
    h->addWidget(buttons);
    v->addWidget(GroupBoxAlocacao, 1);
    resize(820, 520);
}

TF_RecebimentoGadoDetalheRecebimentoDetalhe::TF_RecebimentoGadoDetalheRecebimentoDetalhe(
    TF_RecebimentoGadoDetalheRecebimento& entrada, QWidget* parent)
    : TCF_OrdemCompraRecebimentoItem(entrada.Q_Item, parent), m_entrada(&entrada) {
    setWindowTitle(QStringLiteral("Itens do Recebimento Gado"));
    // MainTable and the entry window's Q_Item are one dataset, so an edit or a save made here is
    // at once the entry window's current row as well.
    MainTable = entrada.Q_Item;
    FirstTabField = DBEdit1;
    DBEdit1->OnExit = [this](QObject*) { DBEdit1Exit(); };
    DBEdit1->OnLookup = [this](QObject*) { SpeedButton12Click(); };
    DBEdit5->OnExit = [this](QObject*) { DBEdit5Exit(); };
    DBEdit5->OnLookup = [this](QObject*) {
        if (b_raca->isEnabled()) b_racaClick();
    };
    // The handlers stop by throwing db::Abort, and Qt does not support exceptions that leave a
    // slot. Each one is therefore connected through guarded, and a new button needs the same
    // wrapping.
    connect(SpeedButton12, &QToolButton::clicked, this,
            vorna::guarded(this, [this] { SpeedButton12Click(); }));
    connect(b_raca, &QToolButton::clicked, this, vorna::guarded(this, [this] { b_racaClick(); }));
    connect(SpeedButton4, &QAction::triggered, this, vorna::guarded(this, [this] { SpeedButton4Click(); }));
    connect(SpeedButton7, &QAction::triggered, this, vorna::guarded(this, [this] { SpeedButton7Click(); }));
    connect(b_alteraAlocacao, &QAction::triggered, this,
            vorna::guarded(this, [this] { b_alteraAlocacaoClick(); }));
    // The base's own connections are removed first. The handlers below call the base's
    // B_GravaClick and B_NovoClick themselves, so keeping the old connections would run each save
    // or insert twice per click.
    disconnect(B_Grava, &QAction::triggered, this, nullptr);
    disconnect(B_Novo, &QAction::triggered, this, nullptr);
    connect(B_Grava, &QAction::triggered, this, vorna::guarded(this, [this] { B_GravaClick(); }));
    connect(B_Novo, &QAction::triggered, this, vorna::guarded(this, [this] { B_NovoClick(); }));
    Q_Curral->events().afterInsert = [this](db::DataSet&) { Q_CurralAfterInsert(); };
    Q_Curral->events().afterPost = [this](db::DataSet&) { Q_CurralAfterPost(); };
    Q_Curral->events().afterDelete = [this](db::DataSet&) { Q_CurralAfterDelete(); };
    Q_Curral->events().afterScroll = [this](db::DataSet&) { Q_CurralAfterScroll(); };
    // Opening shares the scroll handler, so the delete button is right for the first row shown and
    // also for an item without pens.
    Q_Curral->events().afterOpen = [this](db::DataSet&) { Q_CurralAfterScroll(); };
}

bool TF_RecebimentoGadoDetalheRecebimentoDetalhe::receiptOpen() const {
    // A receipt counts as open as long as its closing date is null. FormShow, the delete button
    // and the change button all depend on this one test.
    return valueOf(m_entrada->detalhe().Q_Recebimento, QStringLiteral("DATA_FECHAMENTO")).isNull();
}

bool TF_RecebimentoGadoDetalheRecebimentoDetalhe::loteManual() const {
    // Only the parameter value "M" means that the user numbers the lots. With another value or
    // none, the lot field stays locked and atualizarNumeroLote does nothing.
    return valueOf(m_entrada->detalhe().Q_Parametro, QStringLiteral("tipo_lote_abate")).toString() == u"M";
}

double TF_RecebimentoGadoDetalheRecebimentoDetalhe::numeroLote() const {
    // Group separators are taken out before the conversion, because carregaNumeroLote writes them.
    // Where the point separates groups, "12.345" becomes "12345" and gives 12345. Empty or
    // unreadable text gives 0.
    return QLocale().toDouble(edtNumeroLote->text().remove(QLocale().groupSeparator()));
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::carregaNumeroLote() {
    // Reads the number from the order's first lot, which stands for the order as a whole.
    const db::QueryResult r =
        base().query(sqls::PrimeiroLoteOrdem().join(u'\n'),
                     params({{QStringLiteral("ID_ORDEM_COMPRA_GADO"),
                              valueOf(m_entrada->detalhe().Q_Recebimento, QStringLiteral("Número Ordem"))}}));
    // An order without lots shows 0. The box and lote_old receive the same number, so the two
    // differ only after the user types another one; a stored 12345 typed over with 12400 is what
    // later triggers the renumbering.
    const double lote = r.empty() ? 0 : QString(r.rows[0][0].toString()).toDouble();
    edtNumeroLote->setText(QLocale().toString(qint64(lote)));
    lote_old = lote;
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::FormShow() {
    TF_DetailGrid5::FormShow();
    TF_RecebimentoGadoDetalhe& d = m_entrada->detalhe();
    const db::Value ordem = valueOf(d.Q_Recebimento, QStringLiteral("Número Ordem"));
    // 2.
    const bool aberto = receiptOpen();
    // A closed receipt locks both panels and the grid. The later steps adjust single controls on
    // top of this, so they have to come after it.
    vorna::SetControlsEditable(PanelItem, aberto);
    vorna::SetControlsEditable(GroupBoxAlocacao, aberto);
    DBGrid1->setReadOnly(!aberto);
    // 3. A pending allocation is stored first (a "No" at the last closing left it there).
    if (editing(Q_Curral)) Q_Curral->post();
    // The dataset is closed before its item parameter changes, and opening it again loads the pens
    // of the item now current in MainTable. Posting the pending row has to come earlier, or this
    // close would lose it.
    Q_Curral->close();
    db::useConnection(*Q_Curral);
    Q_Curral->setParam(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO"),
                       valueOf(MainTable, QStringLiteral("ID_ITEM_RECEBIMENTO_GADO")));
    Q_Curral->open();
    // 4.
    const bool pesada = base()
                            .scalar(sqls::CarcacaPesadaOrdem().join(u'\n'),
                                    params({{QStringLiteral("ID_ORDEM_COMPRA_GADO"), ordem}}))
                            .toInt() > 0;
    // The lot number can be typed only under manual numbering and while no carcass of the order
    // has been weighed. One weighed carcass is enough to lock it.
    const bool lote = !pesada && loteManual();
    edtNumeroLote->setEnabled(lote);
    cor(edtNumeroLote, lote);
    // 5.
    const db::Value local = base().scalar(
        QStringLiteral(
            "SELECT local_recebimento_animais FROM VORNA_PEC.PARAMETROS WHERE codigo_empresa = :E"),
        params({{QStringLiteral("E"), d.codigoEmpresa()}}));
    // Each company can have its own word for the place where animals are received. A null or blank
    // parameter falls back to "Local".
    const QString titulo =
        local.isNull() || local.toString().trimmed().isEmpty() ? QStringLiteral("Local") : local.toString();
    DBGrid1->clearColumns();
    DBGrid1->addColumn(QStringLiteral("Número Curral"), titulo, 70);
    DBGrid1->addColumn(QStringLiteral("Quantidade"), QStringLiteral("Vivos"), 50);
    DBGrid1->addColumn(QStringLiteral("QUANTIDADE_MORTO"), QStringLiteral("Mortos"), 50);
    DBGrid1->addColumn(QStringLiteral("QUANTIDADE_REJEITADO"), QStringLiteral("Rejeitados"), 60);
    DBGrid1->addColumn(QStringLiteral("QUANTIDADE_EMERGENCIA"), QStringLiteral("Emergência"), 60);
    DBGrid1->addColumn(QStringLiteral("Observação"), QStringLiteral("Observação"), 160);
    DBGrid1->addColumn(QStringLiteral("RASTREADO"), QStringLiteral("Rastreado"), 60);
    DBGrid1->addColumn(QStringLiteral("DATA"), QStringLiteral("Data Abate"), 80);
    DBGrid1->addColumn(QStringLiteral("SEQUENCIA"), QStringLiteral("Sequência"), 60);
    DBGrid1->addColumn(QStringLiteral("NUMERO_LOTE"), QStringLiteral("Lote"), 60);
    // 6.
    carregaNumeroLote();
    // 7. A closed slaughter lot of the order freezes the item and its pens.
    if (d.VerificaExisteEscalaAbate()) {
        // The lot number is locked here too, whatever the numbering mode decided above.
        // SpeedButton7 needs no line, since Q_CurralAfterScroll makes the same slaughter check for
        // it.
        for (QWidget* w :
             std::initializer_list<QWidget*>{DBEdit5, DBEdit1, DBEdit2, edtNumeroLote, SpeedButton12, b_raca})
            w->setEnabled(false);
        DBGrid1->setReadOnly(true);
        B_Novo->setEnabled(false);
        SpeedButton4->setEnabled(false);
    } else {
        // edtNumeroLote is left out of this list on purpose: its state was settled by the
        // weighed-carcass and numbering test, and enabling it here would undo that.
        for (QWidget* w : std::initializer_list<QWidget*>{DBEdit5, DBEdit1, DBEdit2, SpeedButton12, b_raca})
            w->setEnabled(true);
        B_Novo->setEnabled(true);
        SpeedButton4->setEnabled(aberto);
    }
    // Called once more at the end because the event fired by the open ran before these controls
    // were set. It leaves SpeedButton7 in the state that fits the current pen row.
    Q_CurralAfterScroll();
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::B_GravaClick() {
    // The breed's exit fills its description before the save.
    if (DBEdit5->isEnabled()) DBEdit5->setFocus(Qt::OtherFocusReason);
    // Called directly as well, since moving the focus does nothing when the field is disabled or
    // already has it.
    DBEdit5Exit();
    TF_DetailGrid5::B_GravaClick();
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::B_NovoClick() {
    TF_DetailGrid5::B_NovoClick();
    // A changed lot number must reach the order's lots before carregaNumeroLote runs, because that
    // call overwrites the box with the stored number and the typed one would be lost.
    if (numeroLote() != lote_old) atualizarNumeroLote();
    carregaNumeroLote();
}

// ---- species and breed ----------------------------------------------------------------------

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::SpeedButton12Click() {
    // The search needs the item in insert or edit, because the chosen code is written straight
    // into its row. b_racaClick differs: it opens the item for editing itself.
    if (!SpeedButton12->isEnabled() || !editing(MainTable)) return;
    framework::TF_PesquisaGlobal5* p = framework::F_PesquisaGlobal5();
    std::unique_ptr<framework::TF_PesquisaGlobal5> own;
    // The shared search window is used when there is one. Otherwise a temporary one is made, owned
    // by this handler and destroyed when it ends.
    if (!p) p = (own = std::make_unique<framework::TF_PesquisaGlobal5>(this)).get();
    const db::Value v = p->Open(sqls::PesquisaEspecie().join(u'\n'), 2, 1, 3, framework::pgWordSearch);
    // A null result means nothing was chosen, and the item keeps its present code.
    if (v.isNull()) return;
    set(MainTable, QStringLiteral("Código Espécie"), v);
    // The code went into the dataset, not into the editor, so the editor is refreshed first.
    // DBEdit1Exit then checks the code and fills the name just as it does for a typed one.
    DBEdit1->refresh();
    DBEdit1Exit();
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::DBEdit1Exit() {
    if (!editing(MainTable)) return;
    const db::Value codigo = MainTable->value(QStringLiteral("Código Espécie"));
    // No code, or code 0, is accepted here and only clears the name, so the user can leave the
    // field empty without a message.
    if (number(codigo) == 0) {
        set(MainTable, QStringLiteral("Espécie"), db::Value());
        return;
    }
    const db::QueryResult r =
        base().query(sqls::Especie().join(u'\n'), params({{QStringLiteral("ID_ESPECIE_GADO"), codigo}}));
    const db::Value descricao = r.empty() ? db::Value() : r.value(0, QStringLiteral("DESCRICAO"));
    // A code without a row is refused in the same way as an inactive species, only with no name in
    // the message. The name in the item is cleared, but the refused code stays for the user to
    // correct.
    if (r.empty() || r.value(0, QStringLiteral("ATIVO")).toInt() == 0) {
        vorna::dialogs().message(QStringLiteral("Atenção! Esta espécie ") + descricao.toString() +
                                     QStringLiteral(" está inativado no sistema!"),
                                 Dialogs::Icon::Information, Dialogs::Ok);
        set(MainTable, QStringLiteral("Espécie"), db::Value());
        if (DBEdit1->isEnabled()) DBEdit1->setFocus(Qt::OtherFocusReason);
        // The abort stops the caller too, so steps that follow this check in the same handler do
        // not run with a refused species.
        throw db::Abort();
    }
    set(MainTable, QStringLiteral("Espécie"), descricao);
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::b_racaClick() {
    if (!b_raca->isEnabled()) return;
    framework::TF_PesquisaGlobal5* p = framework::F_PesquisaGlobal5();
    std::unique_ptr<framework::TF_PesquisaGlobal5> own;
    if (!p) p = (own = std::make_unique<framework::TF_PesquisaGlobal5>(this)).get();
    const db::Value v = p->Open(sqls::PesquisaRaca().join(u'\n'), 1, 2, 3, framework::pgWordSearch);
    if (v.isNull()) return;
    // The breed can be chosen while the item is only being shown, so the item goes into edit
    // before the code is written.
    if (!editing(MainTable)) MainTable->edit();
    set(MainTable, QStringLiteral("CODIGO_RACA"), v);
    DBEdit5->refresh();
    DBEdit5Exit();
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::DBEdit5Exit() {
    if (!MainTable || !MainTable->active()) return;
    // The description is written below, which needs an editable row. An empty dataset has no row
    // to open, so the method leaves without doing anything.
    if (!editing(MainTable)) {
        if (MainTable->isEmpty()) return;
        MainTable->edit();
    }
    // Typed text still waiting in the editor is moved into the row first. Otherwise the
    // description would be looked up for the previous code.
    if (DBEdit5->dirty()) DBEdit5->updateRecord();
    const db::Value codigo = MainTable->value(QStringLiteral("CODIGO_RACA"));
    set(MainTable, QStringLiteral("DESCRICAO_RACA"),
        codigo.isNull() || codigo.toString().trimmed().isEmpty()
            ? db::Value()
            : vorna::LookupValue(QStringLiteral("VORNA_PEC.RACA"), QStringLiteral("DESCRICAO"),
                                 QStringLiteral("CODIGO_RACA"), QString(), codigo));
}

// ---- allocations ----------------------------------------------------------------------------

bool TF_RecebimentoGadoDetalheRecebimentoDetalhe::gravaItemNovo() {
    // Only an item in insert lacks a stored row for the pens to refer to. One in edit or browse
    // passes without being saved.
    if (MainTable->state() != db::DataSet::State::Insert) return true;
    try {
        ExecutaOnExit();
        Grava();
    } catch (...) {
        // A failed save cancels the action quietly; the item stays as it was typed.
        if (MainTable->state() == db::DataSet::State::Browse) {
            // Altera makes the item editable again if the failed save left it in browse. A second
            // failure is swallowed, because the caller only needs to know that it must stop.
            try {
                Altera();
            } catch (...) {
            }
        }
        return false;
    }
    Altera();
    return true;
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::SpeedButton4Click() {
    if (!SpeedButton4->isEnabled()) return;
    // Saves an item that is in edit as well as a new one, unlike gravaItemNovo, which saves only
    // new ones. Altera then reopens it, so the user can go on with both the item and its pens.
    if (editing(MainTable)) {
        try {
            ExecutaOnExit();
            Grava();
        } catch (...) {
            // The save failed: nothing more happens (the error is not shown here).
            try {
                if (!editing(MainTable)) Altera();
            } catch (...) {
            }
            return;
        }
        Altera();
    }
    const db::Value item = valueOf(MainTable, QStringLiteral("ID_ITEM_RECEBIMENTO_GADO"));
    const db::Param* atual = Q_Curral->findParam(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO"));
    // Q_Curral may still be loaded for another item, for example when the item has only just been
    // saved. It is reopened unless its parameter already matches the current one, so the new row
    // appears among the right pens.
    if (!Q_Curral->active() || !atual || number(atual->value()) != number(item)) {
        Q_Curral->close();
        db::useConnection(*Q_Curral);
        Q_Curral->setParam(QStringLiteral("ID_ITEM_RECEBIMENTO_GADO"), item);
        Q_Curral->open();
    }
    if (editing(Q_Curral)) Q_Curral->post();
    // append fires Q_CurralAfterInsert, which fills the keys and defaults. A row that was still
    // being typed is posted just before, and so written by Q_CurralAfterPost; if that fails, no
    // new row is added.
    Q_Curral->append();
    DBGrid1->setFocusedColumn(0);
    DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::Q_CurralAfterInsert() {
    const db::Value ordem = valueOf(m_entrada->detalhe().Q_Recebimento, QStringLiteral("Número Ordem"));
    set(Q_Curral, QStringLiteral("ID_LOTE_ABATE_CURRAL"),
        vorna::NextSequenceValue(QStringLiteral("vorna_pec.sq_lote_abate_curral")));
    set(Q_Curral, QStringLiteral("ID_ITEM_RECEBIMENTO_GADO"),
        valueOf(MainTable, QStringLiteral("ID_ITEM_RECEBIMENTO_GADO")));
    set(Q_Curral, QStringLiteral("SITUACAO"), QStringLiteral("C"));
    // The three counts of lost animals start at 0 instead of null. The live count gets no default
    // and is left to the user.
    for (const char* f : {"QUANTIDADE_MORTO", "QUANTIDADE_REJEITADO", "QUANTIDADE_EMERGENCIA"})
        set(Q_Curral, QString::fromLatin1(f), 0);
    // The tracked mark is copied from the order, with 0 when the order gives none. It is only a
    // starting value in the new row.
    const db::Value rastreado = base().scalar(sqls::RastreadoOrdem().join(u'\n'),
                                              params({{QStringLiteral("ID_ORDEM_COMPRA_GADO"), ordem}}));
    set(Q_Curral, QStringLiteral("RASTREADO"), rastreado.isNull() ? db::Value(0) : rastreado);
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::gravaAlocacao() {
    // Leaves when there is nothing to write, or when an event calls it again while a write is
    // already running.
    if (!Q_Curral->updatesPending() || m_gravandoAlocacao) return;
    m_gravandoAlocacao = true;
    // The destructor clears the flag on a throw too. If it stayed set, later posts and deletes
    // would never be written.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{m_gravandoAlocacao};
    db::Connection& c = base();
    // If the connection is already in a transaction, this write joins it and leaves commit and
    // rollback to whoever started it.
    const bool propria = !c.inTransaction();
    if (propria) c.startTransaction();
    try {
        Q_Curral->applyUpdates();
        // The pen's state goes to its slaughter lot with it.
        const bool apagada =
            Q_Curral->isEmpty() || Q_Curral->updateStatus() == db::DataSet::UpdateStatus::Deleted;
        // The lot is read from the row after applyUpdates. With no row left, or a deleted one,
        // there is no lot to update; a pen not yet given a slaughter lot is skipped as well.
        const db::Value lote = apagada ? db::Value() : valueOf(Q_Curral, QStringLiteral("ID_LOTE_ABATE"));
        if (!lote.isNull())
            c.execute(sqls::SituacaoLote().join(u'\n'),
                      params({{QStringLiteral("SITUACAO"), valueOf(Q_Curral, QStringLiteral("SITUACAO"))},
                              {QStringLiteral("ID_LOTE_ABATE"), lote}}));
        if (propria) c.commit();
    } catch (...) {
        // The transaction is tested again because a failed commit may already have ended it. An
        // error in the rollback is dropped so that the first error is the one the user sees.
        if (propria && c.inTransaction()) {
            try {
                c.rollback();
            } catch (...) {
            }
        }
        throw;
    }
    // Reached only when the statements succeeded. After a throw the change is still pending, and
    // the event handlers below use that to bring the row back.
    Q_Curral->commitUpdates();
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::Q_CurralAfterPost() {
    try {
        gravaAlocacao();
    } catch (...) {
        // Nothing was written: the row goes back to edit with what the user typed.
        if (!Q_Curral->isEmpty() && !editing(Q_Curral)) Q_Curral->edit();
        throw;
    }
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::Q_CurralAfterDelete() {
    try {
        gravaAlocacao();
    } catch (...) {
        // The row comes back as it is stored.
        Q_Curral->cancelUpdates();
        throw;
    }
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::Q_CurralAfterScroll() {
    const bool vazio = !Q_Curral->active() || Q_Curral->isEmpty();
    const bool pesada = !vazio && number(valueOf(Q_Curral, QStringLiteral("CARCACA_PESAGEM"))) != 0;
    // Deleting needs a current row, an open receipt, no carcass weight on the row and no slaughter
    // schedule. The schedule check stands last so that it runs only when the others pass, as this
    // is evaluated on each scroll.
    SpeedButton7->setEnabled(!vazio && receiptOpen() && !pesada &&
                             !m_entrada->detalhe().VerificaExisteEscalaAbate());
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::b_alteraAlocacaoClick() {
    // The conditions are tested here because Q_CurralAfterScroll switches only the delete button,
    // not this one.
    if (!Q_Curral->active() || Q_Curral->isEmpty() || !receiptOpen()) return;
    if (!editing(Q_Curral)) Q_Curral->edit();
    DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::SpeedButton7Click() {
    if (!SpeedButton7->isEnabled()) return;
    // A new item is saved before the question is asked, and if that fails the deletion stops
    // there.
    if (!gravaItemNovo()) return;
    if (!vorna::dialogs().confirm(QStringLiteral("Deseja excluir registro?"))) return;
    if (editing(Q_Curral)) Q_Curral->cancel();
    if (Q_Curral->isEmpty()) return;
    // The removal fires Q_CurralAfterDelete, which writes it to the database at once. It does not
    // wait for the item to be saved.
    Q_Curral->remove();
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::atualizarNumeroLote() {
    if (!loteManual()) return;
    const double lote = numeroLote();
    base().execute(sqls::AtualizaNumeroLote().join(u'\n'),
                   params({{QStringLiteral("NUMERO_LOTE"), QString::number(qint64(lote))},
                           {QStringLiteral("ID_ORDEM_COMPRA_GADO"),
                            valueOf(m_entrada->detalhe().Q_Recebimento, QStringLiteral("Número Ordem"))}}));
    // Set only after the statement succeeded, so after an error the numbers still differ and the
    // next close tries again.
    lote_old = lote;
}

void TF_RecebimentoGadoDetalheRecebimentoDetalhe::closeEvent(QCloseEvent* event) {
    bool manter = false;
    // runGuarded returns false when something inside throws. That and manter are the two ways to
    // keep the window open.
    const bool ok = vorna::runGuarded(this, [&] {
        // 1.
        if (DBEdit5->isEnabled() && DBEdit5->isVisible()) DBEdit5->setFocus(Qt::OtherFocusReason);
        if (editing(Q_Curral) &&
            vorna::dialogs().message(
                QStringLiteral("Existem alterações pendentes na Alocação de Currais! Deseja "
                               "gravar? "),
                Dialogs::Icon::Confirmation, Dialogs::Yes | Dialogs::No) == Dialogs::Yes)
            Q_Curral->post();
        // 2. No more head in the pens than the item has.
        const db::Value item = valueOf(MainTable, QStringLiteral("ID_ITEM_RECEBIMENTO_GADO"));
        // The total comes from the database, so a pen row the user chose not to save is not
        // counted. With an item of 50 head, 55 stored in pens is refused and exactly 50 passes.
        const double alocadas =
            number(base().scalar(sqls::CabecasAlocadas().join(u'\n'),
                                 params({{QStringLiteral("ID_ITEM_RECEBIMENTO_GADO"), item}})));
        if (alocadas > number(valueOf(MainTable, QStringLiteral("Quantidade")))) {
            vorna::dialogs().message(
                QStringLiteral("A quantidade de cabeças distribuídas nos currais não pode "
                               "ultrapassar a quantidade recebida!"),
                Dialogs::Icon::Error, Dialogs::Ok);
            // Its result is not used: the window stays open either way, and a new item is stored
            // so that the pens can be corrected.
            gravaItemNovo();
            DBGrid1->setFocus(Qt::OtherFocusReason);
            manter = true;
            return;
        }
        // 3.
        if (edtNumeroLote->isEnabled() && numeroLote() != lote_old) atualizarNumeroLote();
    });
    if (!ok || manter) {
        event->ignore();
        return;
    }
    // The base runs last, once the pens and the lot number are settled, and may still have its own
    // say on the event.
    TF_DetailGrid5::closeEvent(event);
}

} // namespace receiving
