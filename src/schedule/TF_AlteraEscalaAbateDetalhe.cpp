/*
 * Drives one slaughter lot's detail window, working directly on the schedule's current row
 * (MainTable) through lot() and setLot(), with pen lists read by separate queries. AtivaQuery
 * reopens those lists for the current order and lot, so it runs after anything that changes
 * either. Leaving an editor or picking from a search ends in the same exit handler, which fills
 * the dependent fields or throws db::Abort. Moving a pen in rides on the lot's own save through a
 * temporary OnCommit handler, while moving one out runs its own statements in a transaction. Both
 * recheck in the database who holds the pen and recompute the lot's prices before finishing.
 */
#include "schedule/TF_AlteraEscalaAbateDetalhe.h"

#include "db/ConnectionRegistry.h"
#include "frame/Guard.h"
#include "frame/Routines.h"
#include "framework/SqlClauses.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "schedule/TF_AlteraEscalaAbate.h"

#include <QAction>
#include <QGroupBox>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <cmath>
#include <memory>

namespace schedule {

namespace {

const QString kAtencao = QStringLiteral("Atenção");

const QString kSemCurralDisponivel = QStringLiteral(
    "Não é possível incluir um novo Lote.\nTodos os Currais Disponíveis para esta Ordem Compra "
    "já foram alocados ou esta Ordem de Compra ainda não foi recebida.");
const QString kRecebimentoAberto =
    QStringLiteral("ATENÇÃO!\n\nO Recebimento Gado deste Lote ainda não foi fechado. Por favor feche-o antes "
                   "de alocá-lo para o abate.");
// Used when tracked and untracked animals may share a lot, so tracking cannot be the cause of the
// mismatch. The longer text below names tracking as a possible cause too.
const QString kOutroProprietario =
    QStringLiteral("Operação não permitida! Verifique se o proprietário e Propriedade Rural são os mesmos!");
const QString kOutroProprietarioOuRastreio = QStringLiteral(
    "Operação não permitida! Verifique se o proprietário e Propriedade Rural são os mesmos, ou "
    "se está tentando alocar Gado Rastreado e não Rastreado no mesmo lote!");
const QString kProcedenciaObrigatoria = QStringLiteral(
    "Atenção! Operação não permitida, para lotes rastreados é obrigatório informar a procedência.");
const QString kSiglaInativa = QStringLiteral("Sigla não cadastrada ou inativa!");
const QString kLoteLiberado = QStringLiteral(
    "ATENÇÃO!\n\nEste lote já foi liberado para o Faturamento.\nPara alterar a Alocação de "
    "Currais, desfaça a Liberação no programa de Ordem de Compra\nDetalhes da Ordem de Compra, "
    "Aba Lote Abate, Grupo Preços do Lote");

const QString kCurralJaAlocado =
    QStringLiteral("Este curral já foi alocado em outro lote.\nA lista de currais foi atualizada.");
const QString kCurralForaDoLote =
    QStringLiteral("Este curral não está mais neste lote.\nA lista de currais foi atualizada.");

// Null counts as "not set", so a missing setting or column reads as off.
bool isOne(const db::Value& v) {
    return !v.isNull() && v.toDouble() == 1.0;
}

// Two values of a pen compared as the database holds them (null equals null).
bool same(const db::Value& a, const db::Value& b) {
    // A null matches only another null, not 0 or an empty text. Values that both parse as numbers
    // are compared as numbers, so "12" equals "12.0"; otherwise the trimmed texts must agree, so
    // "R " equals "R".
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    bool okA = false, okB = false;
    const double da = a.toString().toDouble(&okA), dbl = b.toString().toDouble(&okB);
    if (okA && okB) return da == dbl;
    return a.toString().trimmed() == b.toString().trimmed();
}

// A proposed or typed number as the lot stores it: "12", never "12.0".
db::Value numberText(const db::Value& v) {
    if (v.isNull()) return {};
    bool ok = false;
    const double d = v.toString().toDouble(&ok);
    // A whole number is rewritten through an integer: 12.0 becomes "12" and "007" becomes "7".
    // Text that is no number, or has a fraction such as "12.5", is passed on unchanged.
    if (ok && d == std::floor(d)) return db::Value(QString::number(int64_t(d)));
    return db::Value(v.toString());
}

// Tells whether a lot number or setting is to be treated as absent: null, blank, "0" and "0.0" all
// are. Text that does not parse, such as "A7", counts as a real value.
bool isZeroOrNull(const db::Value& v) {
    if (v.isNull()) return true;
    const QString t = v.toString().trimmed();
    if (t.isEmpty()) return true;
    bool ok = false;
    const double d = t.toDouble(&ok);
    return ok && d == 0.0;
}

// Closes the query before setting its parameters, so the rows read afterwards belong to the new
// values and not to the previous order or lot.
void reopen(db::DataSet& q, std::initializer_list<std::pair<const char*, db::Value>> params) {
    db::useConnection(q);
    q.close();
    for (const auto& [name, value] : params)
        q.setParam(QString::fromLatin1(name), value);
    q.open();
}

// Null stands for four cases here: a closed query, no rows, an unknown column and a stored null.
// Callers cannot tell them apart, so a misspelt column name gives no error.
db::Value current(const db::DataSet& q, const char* field) {
    if (!q.active() || q.isEmpty()) return {};
    const db::Field* f = q.findField(QString::fromLatin1(field));
    return f ? f->value() : db::Value();
}

// The editor is made read-only instead of disabled; the click handlers test isReadOnly() for that
// reason. The button may be null.
void setEditable(QLineEdit* editor, QToolButton* button, bool editable) {
    editor->setReadOnly(!editable);
    if (button) button->setEnabled(editable);
}

} // namespace

TF_AlteraEscalaAbateDetalhe::TF_AlteraEscalaAbateDetalhe(TF_AlteraEscalaAbate* owner)
    : TCF_AlteraEscalaAbateDetalhe(owner), m_owner(owner) {
    // Keys and numbers are bound as numbers, dates as dates.
    for (db::DataSet* q : {Q_CurralDisponivel, Q_CurralAlocado, Q_Total, Q_Consulta_Acerto})
        for (db::Param& p : q->params())
            p.setType(db::FieldType::Float);
    // The date is bound as a date and the other keys as numbers, but the pen state and the lot
    // number keep their own type because they are passed as text.
    for (db::Param& p : Q_NumeroLote->params()) {
        const QString name = p.name().toLower();
        if (name == u"data_abate")
            p.setType(db::FieldType::DateTime);
        else if (name != u"situacao_lote" && name != u"numero_lote")
            p.setType(db::FieldType::Float);
    }
    for (const char* f : {"TOTAL_BOI", "TOTAL_VACA", "TOTAL_GERAL"})
        Q_Total->defineField(QString::fromLatin1(f), db::FieldType::Float);

    DBEdit1->OnExit = [this](QObject*) { DBEdit1Exit(); };
    // The number editor shares the order's exit handler. A number typed there survives, because
    // DBEdit1Exit proposes one only while the lot's number is null, blank or zero.
    edtNumeroLote->OnExit = [this](QObject*) { DBEdit1Exit(); };
    DBEdit1->OnLookup = [this](QObject*) { b_OrdemCompraClick(); };
    edtNumeroLote->OnLookup = [this](QObject*) { b_OrdemCompraClick(); };
    DBEdit2->OnExit = [this](QObject*) { DBEdit2Exit(); };
    DBEdit2->OnLookup = [this](QObject*) { b_destino_abateClick(); };
    edtDataAbate->OnExit = [this](QObject*) { edtDataAbateExit(); };
    connect(b_OrdemCompra, &QToolButton::clicked, this,
            vorna::guarded(this, [this] { b_OrdemCompraClick(); }));
    connect(b_destino_abate, &QToolButton::clicked, this,
            vorna::guarded(this, [this] { b_destino_abateClick(); }));
    connect(SpeedButton1, &QToolButton::clicked, this, vorna::guarded(this, [this] { SpeedButton1Click(); }));
    connect(SpeedButton3, &QToolButton::clicked, this, vorna::guarded(this, [this] { SpeedButton3Click(); }));
    grdCurralDisponivel->setRowStyle([this](int row, int role) {
        return penRowColour(Q_CurralDisponivel, grdCurralDisponivel, row, role);
    });
    grdCurralAlocado->setRowStyle(
        [this](int row, int role) { return penRowColour(Q_CurralAlocado, grdCurralAlocado, row, role); });
    // The grid pointer is captured by value, so each handler keeps its own grid once the loop has
    // moved on.
    for (framework::DBGrid* grid : {grdCurralDisponivel, grdCurralAlocado})
        grid->OnTitleClick = [this, grid](const framework::DBGrid::Column& c) { CliqueTitulo(grid, c); };
    // Both pen buttons start disabled; AtivaQuery enables each one when its list has rows and the
    // window is not read-only.
    SpeedButton1->setEnabled(false);
    SpeedButton3->setEnabled(false);
}

// The lot table's own connection is preferred, so statements run here share the transaction in
// which the lot itself is saved. The default connection is the fallback when there is no table or
// it has no connection.
db::Connection& TF_AlteraEscalaAbateDetalhe::conn() const {
    return MainTable && MainTable->connection() ? *MainTable->connection() : db::connection();
}

// True for a new lot as well as a stored one being changed. Code meant for stored lots alone has
// to test editing() && !inserting().
bool TF_AlteraEscalaAbateDetalhe::editing() const {
    return MainTable && (MainTable->state() == db::DataSet::State::Edit ||
                         MainTable->state() == db::DataSet::State::Insert);
}

// A new lot, also one whose first save failed after its post (it comes back in edit).
bool TF_AlteraEscalaAbateDetalhe::inserting() const {
    return MainTable && (MainTable->state() == db::DataSet::State::Insert ||
                         (MainTable->state() == db::DataSet::State::Edit &&
                          MainTable->updateStatus() == db::DataSet::UpdateStatus::Inserted));
}

db::Value TF_AlteraEscalaAbateDetalhe::lot(const char* field) const {
    if (!MainTable || !MainTable->active()) return {};
    // An insert into an empty table is let through, so the fields of a first lot can be read
    // before it is saved.
    if (MainTable->isEmpty() && MainTable->state() != db::DataSet::State::Insert) return {};
    const db::Field* f = MainTable->findField(QString::fromLatin1(field));
    return f ? f->value() : db::Value();
}

void TF_AlteraEscalaAbateDetalhe::setLot(const char* field, const db::Value& value) {
    // Writing a field puts the row into edit by itself, so callers need not do so first. Unlike
    // lot(), this needs MainTable to exist.
    if (!editing()) MainTable->edit();
    db::Field& f = MainTable->fieldByName(QString::fromLatin1(field));
    if (value.isNull())
        f.clear();
    else
        f.setValue(value);
}

db::Value TF_AlteraEscalaAbateDetalhe::parametro(const char* column) const {
    // Without an owner every setting reads as null, which isOne and isZeroOrNull both take as
    // switched off.
    return m_owner ? current(*m_owner->Q_Parametros, column) : db::Value();
}

// Does not return: the message is shown and db::Abort is thrown. Callers rely on this and have no
// else branch, and inside the OnCommit handler the exception is what makes the save fail.
void TF_AlteraEscalaAbateDetalhe::refuse(const QString& text, vorna::Dialogs::Icon icon,
                                         const QString& caption) {
    vorna::dialogs().message(text, icon, vorna::Dialogs::Ok, caption);
    throw db::Abort();
}

QDate TF_AlteraEscalaAbateDetalhe::dataAbate() const {
    const db::Value v = lot("DATA");
    return v.isNull() ? QDate() : v.toDate();
}

// ---------------------------------------------------------------- showing the window

void TF_AlteraEscalaAbateDetalhe::FormShow() {
    TCF_AlteraEscalaAbateDetalhe::FormShow();
    applyShowState();
}

void TF_AlteraEscalaAbateDetalhe::applyShowState() {
    // Cleared before AtivaQuery, which reads it to set the pen buttons; a value left from a
    // settled order shown earlier would keep them disabled.
    m_readOnly = false;
    // The order of an existing lot stays; a new one (also after "&Novo") takes one.
    const bool novo = inserting();
    setEditable(DBEdit1, b_OrdemCompra, novo);
    DBMemo_Observacoes->setEnabled(true);
    if (novo) edtDataAbate->setEnabled(true);
    AtivaQuery();
    PreencheObservacoes();

    // A new lot is not asked about. For a stored one the call also shows the warning, so the user
    // learns on opening why the tracking mark and destination are locked.
    if (!novo && LoteLiberadoFaturamento(lot("ID_LOTE_ABATE"))) {
        setEditable(DBEdit1, b_OrdemCompra, false);
        DBCheckBox_Rastreado->setEnabled(false);
        setEditable(DBEdit2, b_destino_abate, false);
    } else {
        DBCheckBox_Rastreado->setEnabled(true);
        setEditable(DBEdit2, b_destino_abate, true);
    }

    // The search is by order, not by lot, so one settlement locks every lot made from that order.
    reopen(*Q_Consulta_Acerto, {{"ID_ORDEM_COMPRA_GADO", lot("ID_ORDEM_COMPRA_GADO")}});
    if (!Q_Consulta_Acerto->isEmpty()) {
        // The order was settled: the lot is only looked at.
        m_readOnly = true;
        vorna::SetControlsEditable(this, false);
        // Saving and leaving are enabled again after the blanket lock. The toolbar's widget is
        // handled as well as the action, since the lock works on controls and may have disabled it
        // separately.
        for (QAction* a : {B_Grava, B_Sair}) {
            a->setEnabled(true);
            if (QWidget* b = ToolBar1->widgetForAction(a)) b->setEnabled(true);
        }
        for (QAction* a : {Novo1, Adiciona1, Modifica1, Exclui1})
            a->setEnabled(false);
    } else {
        // Once a carcass of the lot is weighed its day and number are history; the actual
        // slaughter period is what is recorded from then on.
        const bool abatido = !conn()
                                  .query(detalhe_sql::Q_CarcacaLote().join(u'\n'),
                                         db::Params{{QStringLiteral("id_lote_abate"), lot("ID_LOTE_ABATE")}})
                                  .empty();
        // The two groups are opposites: a lot with a weighed carcass accepts only the actual
        // period, one without accepts only the planned day and number.
        edtDataInicio->setEnabled(abatido);
        edtDataFim->setEnabled(abatido);
        edtDataAbate->setEnabled(!abatido);
        edtNumeroLote->setEnabled(!abatido);
        edtNumeroLote->setBackgroundRole(abatido ? QPalette::Button : QPalette::Base);
        edtNumeroLote->setAutoFillBackground(abatido);
    }

    // Baseline for edtDataAbateExit, which treats any other text as a move to another day. It is
    // taken last, once the row shown is settled.
    old_data = edtDataAbate->text();
    const db::Value local = parametro("LOCAL_RECEBIMENTO_ANIMAIS");
    setLocalTitle(local.isNull() ? QString() : local.toString());
}

// ---------------------------------------------------------------- the pen lists

void TF_AlteraEscalaAbateDetalhe::AtivaQuery() {
    // The available pens depend on the order and company, the allocated pens and totals on the
    // lot. All three are reopened together so that a pen just moved shows in the right list and
    // the totals match.
    const db::Value company{double(m_owner ? m_owner->companyCode() : 0)};
    const db::Value lote = lot("ID_LOTE_ABATE");
    reopen(*Q_CurralDisponivel,
           {{"ID_ORDEM_COMPRA_GADO", lot("ID_ORDEM_COMPRA_GADO")}, {"CODIGO_EMPRESA", company}});
    reopen(*Q_CurralAlocado, {{"LOTE_ABATE", lote}});
    reopen(*Q_Total, {{"LOTE_ABATE", lote}});
    SpeedButton1->setEnabled(!m_readOnly && !Q_CurralDisponivel->isEmpty());
    SpeedButton3->setEnabled(!m_readOnly && !Q_CurralAlocado->isEmpty());
}

QVariant TF_AlteraEscalaAbateDetalhe::penRowColour(const db::DataSet* pens, const framework::DBGrid* grid,
                                                   int row, int role) const {
    // An invalid variant leaves the grid's own colour, so only the text colour is ever changed
    // here.
    if (role != Qt::ForegroundRole || !pens->active()) return {};
    // recNo() counts from 1 and grid rows from 0, so record 3 is row 2. This test comes before the
    // state test, so the selected row of a focused grid is white even when its state is "R".
    if (grid->hasFocus() && row == pens->recNo() - 1) return QColor(Qt::white);
    const db::Field* situacao = pens->findField(QStringLiteral("SITUACAO"));
    if (situacao && pens->valueAt(row, situacao->index()).toString().trimmed() == u"R")
        return kCurralSituacaoR;
    return {};
}

// ---------------------------------------------------------------- the order

void TF_AlteraEscalaAbateDetalhe::b_OrdemCompraClick() {
    // The same conditions are tested again because the editor's lookup also leads here, without
    // passing through the button.
    if (!b_OrdemCompra->isEnabled() || !DBEdit1->isEnabled() || DBEdit1->isReadOnly()) return;
    DBEdit1->setFocus();
    framework::TF_PesquisaGlobal5* search = framework::F_PesquisaGlobal5();
    std::unique_ptr<framework::TF_PesquisaGlobal5> own;
    // The application's shared search window is used when there is one. Otherwise a private one is
    // made, and own destroys it when this method ends.
    if (!search) {
        own = std::make_unique<framework::TF_PesquisaGlobal5>(this);
        search = own.get();
    }
    const db::Value chosen =
        search->Open(detalhe_sql::PesquisaOrdemCompra(m_owner ? m_owner->companyCode() : 0,
                                                      m_owner ? m_owner->lineCode() : 0)
                         .join(u'\n'),
                     1, 2, 4, framework::pgWordSearch);
    if (chosen.isNull()) return;
    setLot("ID_ORDEM_COMPRA_GADO", db::Value(chosen.toDouble()));
    DBEdit1->refresh();
    // The exit step is called directly, so a picked order goes through the same pen check,
    // destination and number steps as a typed one.
    DBEdit1Exit();
}

void TF_AlteraEscalaAbateDetalhe::DBEdit1Exit() {
    const db::Value order = lot("ID_ORDEM_COMPRA_GADO");
    if (order.isNull()) return;
    AtivaQuery();
    // For a stored lot the exit only refreshes the pen lists. Destination, tracking mark and
    // number are filled in for a new lot alone.
    if (!inserting()) return;

    if (Q_CurralDisponivel->isEmpty()) {
        vorna::dialogs().message(kSemCurralDisponivel, vorna::Dialogs::Icon::Warning, vorna::Dialogs::Ok,
                                 kAtencao);
        // No lot is made of an order without free pens; the window goes back to the
        // schedule's current lot.
        MainTable->cancel();
        // After the cancel, lot() reads whichever row is now current, so the lists must be
        // reopened or they would still show the refused order. If the schedule has no lot at all,
        // nothing is put into edit.
        AtivaQuery();
        if (MainTable->active() && !MainTable->isEmpty()) {
            MainTable->edit();
            setEditable(DBEdit1, b_OrdemCompra, false);
        }
        throw db::Abort();
    }

    const db::QueryResult destino = conn().query(detalhe_sql::Q_DestinoOrdemCompra().join(u'\n'),
                                                 db::Params{{QStringLiteral("ID_ORDEM_COMPRA_GADO"), order}});
    // The order's destination is copied as code, description and id together, so the three always
    // agree. A null tracking mark is stored as 0. An order without a destination row leaves the
    // fields as they are.
    if (!destino.empty()) {
        setLot("SIGLA", destino.value(0, QStringLiteral("SIGLA")));
        setLot("DESCRICAO_DESTINO_ABATE", destino.value(0, QStringLiteral("DESCRICAO")));
        setLot("ID_DESTINO_ABATE", destino.value(0, QStringLiteral("ID_DESTINO_ABATE")));
        const db::Value rastreado = destino.value(0, QStringLiteral("RASTREADO"));
        setLot("RASTREADO", rastreado.isNull() ? db::Value(0) : db::Value(rastreado.toInt()));
    }

    const db::Value tipo = parametro("TIPO_LOTE_ABATE");
    // A number is proposed here only under setting "M" and only when the lot has none. A proposal
    // of 12.0 is stored as "12"; a proposal of 0 is stored as null, so no lot gets the number
    // zero.
    if (!tipo.isNull() && tipo.toString().trimmed() == u"M" && isZeroOrNull(lot("NUMERO_LOTE"))) {
        const db::Value n = numeroProposto();
        setLot("NUMERO_LOTE", isZeroOrNull(n) ? db::Value() : numberText(n));
    }
}

db::Value TF_AlteraEscalaAbateDetalhe::numeroProposto() {
    // With tracked and untracked animals allowed together, tracking does not split numbers.
    const bool misturaRastreado = !isZeroOrNull(parametro("incluir_rastreado_mesmo_lote"));
    const db::Value rastreado = misturaRastreado ? db::Value() : current(*Q_CurralDisponivel, "RASTREADO");
    const db::Value numero = lot("NUMERO_LOTE");
    // Owner, farm, pen state and tracking come from the available pen the user points at, so the
    // proposal can change with the selected row. AtivaQuery must have run for the current order
    // first.
    reopen(*Q_NumeroLote, {{"id_ordem_compra", lot("ID_ORDEM_COMPRA_GADO")},
                           {"pecuarista", current(*Q_CurralDisponivel, "PECUARISTA_RECEBIMENTO")},
                           {"id_propriedade_rural", current(*Q_CurralDisponivel, "ID_PROPRIEDADE_RURAL")},
                           {"situacao_lote", current(*Q_CurralDisponivel, "SITUACAO")},
                           {"numero_lote", numero.isNull() ? db::Value() : db::Value(numero.toString())},
                           {"rastreado", rastreado},
                           {"id_lote_abate", lot("ID_LOTE_ABATE")},
                           {"data_abate", lot("DATA")}});
    // Read before the query is closed, because current() gives null for a closed one. The result
    // is never null: no proposal comes back as 0.
    const db::Value n = current(*Q_NumeroLote, "numero_lote");
    Q_NumeroLote->close();
    return n.isNull() ? db::Value(0) : n;
}

// ---------------------------------------------------------------- the destination code

void TF_AlteraEscalaAbateDetalhe::b_destino_abateClick() {
    if (!b_destino_abate->isEnabled() || DBEdit2->isReadOnly()) return;
    DBEdit2->setFocus();
    framework::TF_PesquisaGlobal5* search = framework::F_PesquisaGlobal5();
    std::unique_ptr<framework::TF_PesquisaGlobal5> own;
    if (!search) {
        own = std::make_unique<framework::TF_PesquisaGlobal5>(this);
        search = own.get();
    }
    const db::Value chosen =
        search->Open(detalhe_sql::PesquisaProcedencia().join(u'\n'), 1, 1, 1, framework::pgWordSearch);
    if (chosen.isNull()) return;
    // Only the code is stored here; DBEdit2Exit looks up its id and description, as it does for a
    // typed code.
    setLot("SIGLA", db::Value(chosen.toString()));
    DBEdit2->refresh();
    DBEdit2Exit();
}

void TF_AlteraEscalaAbateDetalhe::DBEdit2Exit() {
    if (!editing()) return;
    const db::Value sigla = lot("SIGLA");
    // A blank code is a valid choice and clears all three destination fields, so no id remains
    // behind an empty code. SpeedButton1Click later decides whether the lot may do without one.
    if (sigla.isNull() || sigla.toString().trimmed().isEmpty()) {
        setLot("ID_DESTINO_ABATE", db::Value());
        setLot("SIGLA", db::Value());
        setLot("DESCRICAO_DESTINO_ABATE", db::Value());
        return;
    }
    const db::QueryResult found =
        conn().query(detalhe_sql::Q_Procedencia().join(u'\n'), db::Params{{QStringLiteral("sigla"), sigla}});
    if (!found.empty()) {
        setLot("DESCRICAO_DESTINO_ABATE", found.value(0, QStringLiteral("DESCRICAO")));
        setLot("ID_DESTINO_ABATE", found.value(0, QStringLiteral("ID_DESTINO_ABATE")));
        return;
    }
    // An emptied code must not leave the lot with the destination it had before.
    setLot("DESCRICAO_DESTINO_ABATE", db::Value());
    setLot("ID_DESTINO_ABATE", db::Value());
    // The id and description are already cleared at this point, but the code stays in the row
    // until the warning is closed. Afterwards it is removed, the focus goes back to the editor,
    // and the Abort stops whatever step led here.
    vorna::dialogs().message(kSiglaInativa, vorna::Dialogs::Icon::Warning, vorna::Dialogs::Ok);
    setLot("SIGLA", db::Value());
    DBEdit2->refresh();
    if (DBEdit2->isVisible() && DBEdit2->isEnabled()) DBEdit2->setFocus();
    throw db::Abort();
}

// ---------------------------------------------------------------- the date

void TF_AlteraEscalaAbateDetalhe::edtDataAbateExit() {
    const QString text = edtDataAbate->text();
    // Limited to a stored lot in edit whose date text differs from the baseline.
    if (MainTable && MainTable->state() == db::DataSet::State::Edit && !inserting() && text != old_data &&
        m_owner) {
        // A lot moved to another day goes to the end of that day.
        m_owner->PegaSequencia(QStringLiteral("1"));
        // PegaSequencia has to run first, since its result is read from the owner's Q_Sequencia.
        // With a last position of 7 the lot gets 8; with none it gets 1.
        const db::Value last = current(*m_owner->Q_Sequencia, "sequencia");
        setLot("SEQUENCIA", db::Value((last.isNull() ? 0 : last.toInt()) + 1));
    }
    // Remembering the new text keeps a second exit with the same date from moving the lot again.
    old_data = text;
}

// ---------------------------------------------------------------- notes

QString TF_AlteraEscalaAbateDetalhe::ObservacoesCurrais(const db::Value& idOrdemCompraGado) {
    if (idOrdemCompraGado.isNull()) return {};
    const db::QueryResult r =
        conn().query(detalhe_sql::ObservacoesCurrais().join(u'\n'),
                     db::Params{{QStringLiteral("id_ordem_compra_gado"), idOrdemCompraGado}});
    QStringList notes;
    // Blank notes are dropped before joining, so no stray commas appear: "lame", "" and "late"
    // give "lame, late".
    for (const auto& row : r.rows)
        if (!row.front().isNull() && !row.front().toString().trimmed().isEmpty())
            notes << row.front().toString();
    return notes.join(QStringLiteral(", "));
}

void TF_AlteraEscalaAbateDetalhe::PreencheObservacoes() {
    // Only a null note is filled, so text already stored or typed is not overwritten, and nothing
    // is written when the row is not in edit.
    if (!editing() || !lot("OBSERVACOES").isNull()) return;
    const QString notes = ObservacoesCurrais(lot("ID_ORDEM_COMPRA_GADO")).trimmed();
    if (notes.isEmpty()) return;
    setLot("OBSERVACOES", db::Value(notes));
    DBMemo_Observacoes->refresh();
}

// ---------------------------------------------------------------- released for invoicing

bool TF_AlteraEscalaAbateDetalhe::LoteLiberadoFaturamento(const db::Value& idLoteAbate) {
    // A lot without an id is not stored yet and cannot have been released. When the answer is true
    // the warning has already been shown, so callers only need to stop.
    if (idLoteAbate.isNull()) return false;
    const db::Value liberado = conn().scalar(detalhe_sql::LoteLiberadoFaturamento().join(u'\n'),
                                             db::Params{{QStringLiteral("ID_LOTE_ABATE"), idLoteAbate}});
    if (liberado.isNull() || liberado.toDouble() == 0.0) return false;
    vorna::dialogs().message(kLoteLiberado, vorna::Dialogs::Icon::Warning, vorna::Dialogs::Ok, kAtencao);
    return true;
}

// ---------------------------------------------------------------- pens in and out

void TF_AlteraEscalaAbateDetalhe::SpeedButton1Click() {
    if (!SpeedButton1->isEnabled() || !Q_CurralDisponivel->active() || Q_CurralDisponivel->isEmpty()) return;
    ExecutaOnExit();
    if (LoteLiberadoFaturamento(lot("ID_LOTE_ABATE"))) throw db::Abort();

    // Changes the user made to a stored lot are saved first (the schedule's checks run). A
    // new lot is stored together with its first pen below: never a lot half made.
    if (editing() && !inserting()) {
        Grava();
        Altera();
    }

    // Only when the setting is 1 does a pen without a closing date for its receiving get refused.
    if (isOne(parametro("OBRIGATORIO_FECHAR_REC_GADO")) &&
        current(*Q_CurralDisponivel, "DATA_FECHAMENTO").isNull())
        refuse(kRecebimentoAberto, vorna::Dialogs::Icon::Warning, kAtencao);

    // An existing number is kept; null, blank or zero asks for a proposal. "15" stays "15", "0"
    // with a proposal of 12.0 becomes "12", and with no proposal the number ends up null.
    const db::Value numero = lot("NUMERO_LOTE");
    const db::Value n = isZeroOrNull(numero) ? numeroProposto() : numero;
    const db::Value novoNumero = isZeroOrNull(n) ? db::Value() : numberText(n);

    const bool misturaRastreado = !isZeroOrNull(parametro("incluir_rastreado_mesmo_lote"));
    if (Q_CurralAlocado->active() && !Q_CurralAlocado->isEmpty()) {
        // The lot's animals share one owner, farm and pen state (and tracking, unless mixing
        // is allowed): the pen is compared with the allocated pen the user points at.
        bool match = true;
        for (const char* f : {"PECUARISTA_RECEBIMENTO", "ID_PROPRIEDADE_RURAL", "SITUACAO"})
            match = match && same(current(*Q_CurralDisponivel, f), current(*Q_CurralAlocado, f));
        if (!misturaRastreado)
            match = match &&
                    same(current(*Q_CurralDisponivel, "RASTREADO"), current(*Q_CurralAlocado, "RASTREADO"));
        if (!match)
            refuse(misturaRastreado ? kOutroProprietario : kOutroProprietarioOuRastreio,
                   vorna::Dialogs::Icon::Information);
        setLot("NUMERO_LOTE", novoNumero);
    } else {
        // The first pen decides whether the lot is tracked.
        setLot("RASTREADO", db::Value(isOne(current(*Q_CurralDisponivel, "RASTREADO")) ? 1 : 0));
        setLot("NUMERO_LOTE", novoNumero);
    }
    setEditable(DBEdit1, b_OrdemCompra, false);
    edtNumeroLote->refresh();
    DBCheckBox_Rastreado->refresh();

    const db::Value sigla = lot("SIGLA");
    // Tested after the first pen has set the tracking mark, since that pen may just have made the
    // lot tracked. With the system parameter at 1, untracked lots need a code too. Nothing has
    // been posted for this pen yet, so a refusal leaves only unsaved values in the row.
    if ((isOne(lot("RASTREADO")) ||
         isOne(vorna::GetSystemParameter(QStringLiteral("UTILIZA_RASTREABILIDADE")))) &&
        (sigla.isNull() || sigla.toString().trimmed().isEmpty()))
        refuse(kProcedenciaObrigatoria, vorna::Dialogs::Icon::Warning);

    // The lot's state follows its first pen.
    const db::Value situacao =
        Q_CurralAlocado->isEmpty()
            ? current(*Q_CurralDisponivel, "SITUACAO")
            : Q_CurralAlocado->valueAt(0, Q_CurralAlocado->fieldByName(QStringLiteral("SITUACAO")).index());
    // With pens already allocated, the state comes from row 0 of the list, whichever row the user
    // points at; otherwise from the pen being added. A blank state leaves the lot's own state
    // untouched.
    if (!situacao.isNull() && !situacao.toString().trimmed().isEmpty()) setLot("SITUACAO_LOTE", situacao);

    Atualiza_LoteAbateCurral();
}

void TF_AlteraEscalaAbateDetalhe::Atualiza_LoteAbateCurral() {
    // The id is taken before the save and copied into the handler, so the pen written does not
    // depend on where the list's cursor stands later.
    const db::Value curral = current(*Q_CurralDisponivel, "ID_LOTE_ABATE_CURRAL");
    if (curral.isNull()) return;
    // The lot, the pen and the lot's prices are written in one transaction: a failed check or
    // statement leaves all three as they were, the lot back in edit with what was typed.
    auto previous = OnCommit;
    // Puts the earlier OnCommit back on every way out, exceptions included. Left in place, the
    // handler would try to allocate this same pen again at the next save.
    struct Restore {
        TF_AlteraEscalaAbateDetalhe* w;
        std::function<void(bool)> previous;
        ~Restore() { w->OnCommit = std::move(previous); }
    } restore{this, previous};
    OnCommit = [this, curral, previous](bool deleting) {
        // The earlier handler runs first, so its work is still done and its failure stops the pen
        // from being written.
        if (previous) previous(deleting);
        // Another station may have taken the pen since the list was read: it stays where it is.
        if (!penHolder(curral).isNull()) refuse(kCurralJaAlocado, vorna::Dialogs::Icon::Warning, kAtencao);
        // The lot's id is read here, during the save, and not captured beforehand, because a new
        // lot may have none until it has been posted.
        db::Params pen{{QStringLiteral("lote_abate"), lot("ID_LOTE_ABATE")},
                       {QStringLiteral("lote_abate_curral"), curral}};
        conn().execute(detalhe_sql::Atualiza_LoteAbateCurral().join(u'\n'), pen);
        atualizaPreco();
    };
    try {
        // The lot is put into edit even when nothing was typed, because the pen is written only as
        // part of a save.
        if (!editing()) MainTable->edit();
        Grava();
        Altera();
    } catch (...) {
        // The lists are refreshed after a failure too, so a pen taken elsewhere disappears. An
        // error from this refresh is swallowed so that the original one reaches the caller.
        try {
            AtivaQuery();
        } catch (...) {
        }
        throw;
    }
    AtivaQuery();
}

db::Value TF_AlteraEscalaAbateDetalhe::penHolder(const db::Value& idLoteAbateCurral) {
    // Asks the table itself instead of the open lists, which may be older than another station's
    // change.
    return conn().scalar(
        QStringLiteral("SELECT /*PRG#3282*/ ID_LOTE_ABATE FROM VORNA_PEC.LOTE_ABATE_CURRAL WHERE "
                       "ID_LOTE_ABATE_CURRAL = :ID_LOTE_ABATE_CURRAL"),
        db::Params{{QStringLiteral("ID_LOTE_ABATE_CURRAL"), idLoteAbateCurral}});
}

void TF_AlteraEscalaAbateDetalhe::atualizaPreco() {
    // Runs in the caller's transaction and does not commit, so new prices stand or fall with the
    // pen change. It must come after the pen update to work from the new set of pens.
    db::Value pesoMorto = lot("PESO_MORTO");
    db::Value linha = lot("ID_LINHA_PRODUCAO");
    if (linha.isNull()) {
        // A lot made in this window has not read its order's columns yet.
        const db::QueryResult o = conn().query(
            QStringLiteral(
                "SELECT /*PRG#3282*/ PESO_MORTO, ID_LINHA_PRODUCAO FROM VORNA_PEC.ORDEM_COMPRA_GADO "
                "WHERE ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
            db::Params{{QStringLiteral("ID_ORDEM_COMPRA_GADO"), lot("ID_ORDEM_COMPRA_GADO")}});
        // A missing production line is the sign that the order's columns are not loaded; both
        // values are then replaced together from the order. If no order row is found, they are
        // passed on as they were.
        if (!o.empty()) {
            pesoMorto = o.value(0, QStringLiteral("PESO_MORTO"));
            linha = o.value(0, QStringLiteral("ID_LINHA_PRODUCAO"));
        }
    }
    db::Params p{{QStringLiteral("p_id_lote_abate"), lot("ID_LOTE_ABATE")},
                 {QStringLiteral("peso_morto"), pesoMorto},
                 {QStringLiteral("id_linha_producao"), linha}};
    conn().execute(detalhe_sql::AtualizaLoteAbatePreco().join(u'\n'), p);
}

void TF_AlteraEscalaAbateDetalhe::SpeedButton3Click() {
    if (!SpeedButton3->isEnabled() || !Q_CurralAlocado->active() || Q_CurralAlocado->isEmpty()) return;
    if (LoteLiberadoFaturamento(lot("ID_LOTE_ABATE"))) throw db::Abort();
    const db::Value curral = current(*Q_CurralAlocado, "ID_LOTE_ABATE_CURRAL");
    // The pen and the lot's prices together; the lot's number, mark and state stay.
    db::Connection& c = conn();
    // A transaction is opened only if none is running, and only then is it committed or rolled
    // back here. Inside someone else's transaction the exception is passed on and the outcome is
    // left to its owner.
    const bool own = !c.inTransaction();
    if (own) c.startTransaction();
    try {
        // A pen another station moved meanwhile is not taken out of its new lot.
        const db::Value holder = penHolder(curral);
        // A null holder means the pen was already freed; a different one means it was moved. If
        // the window shows lot 7 and the pen is now held by lot 8, it is refused and stays in lot
        // 8.
        if (holder.isNull() || holder.toDouble() != lot("ID_LOTE_ABATE").toDouble())
            refuse(kCurralForaDoLote, vorna::Dialogs::Icon::Warning, kAtencao);
        db::Params pen{{QStringLiteral("lote_abate_curral"), curral}};
        c.execute(detalhe_sql::LiberaCurral().join(u'\n'), pen);
        atualizaPreco();
        if (own && c.inTransaction()) c.commit();
    } catch (...) {
        // The rollback comes before the lists are read again, so they show the stored state.
        // Errors from either step are swallowed to keep the first exception, which tells why the
        // pen was not released.
        if (own && c.inTransaction()) {
            try {
                c.rollback();
            } catch (...) {
            }
        }
        try {
            AtivaQuery();
        } catch (...) {
        }
        throw;
    }
    AtivaQuery();
}

} // namespace schedule
