/*
 * Drives the receiving window of one cattle purchase order: its truck weighings, its receipts, its
 * producer invoices, the closing of the receipt and the printed weighing ticket. The order comes
 * from the master data set handed to setMaster and the company from the receiving list, and
 * FormShow re-reads the data sets for them and sets which buttons may be used. Button handlers
 * open child windows that insert, change or delete rows in the data sets, and the data set events
 * wired in FormCreate fill new rows and check a receipt before it is posted. Local structs named
 * After re-read what a child window may have changed, however the handler ends. Checks refuse by
 * showing a message and throwing db::Abort, which stops the post.
 */
#include "receiving/TF_RecebimentoGadoDetalhe.h"

#include "db/Connection.h"
#include "db/ConnectionRegistry.h"
#include "db/DisplayFormat.h"
#include "frame/Guard.h"
#include "frame/Routines.h"
#include "framework/SqlClauses.h"
#include "framework/TF_Preview.h"
#include "integrations/QuorvaneApi.h"
#include "receiving/RecebimentoGadoDetalheSql.h"
#include "receiving/TF_RecebimentoGado.h"
#include "receiving/WindowFields.h"
#include "reports/TextPrinter.h"
#include "reports/TextReport.h"
#include "weighing/PortNames.h"

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <cmath>

namespace receiving {

namespace {

using fields::editing;
using fields::number;
using fields::params;
using fields::valueOf;

namespace sqls = sql::detalhe;
using vorna::Dialogs;

// Registers the window without owning it. As a QPointer it turns null by itself when the window is
// destroyed, so F_RecebimentoGadoDetalhe never returns a dangling pointer.
QPointer<TF_RecebimentoGadoDetalhe> g_detail;

// The kinds of refusal messages of the receipt checks.
enum Kind { Box, Warning, Error };

// A field that may be missing from a data set that is closed or empty reads as null.
// Null counts as 0, as the windows always read these keys.
bool hasText(const db::Value& v) {
    // Null, an empty string and a string of blanks alone all count as no text, so a plate typed as
    // three spaces is treated like one left out.
    return !v.isNull() && !v.toString().trimmed().isEmpty();
}

// Two moments more than `days` apart, measured to the millisecond so that exactly `days`
// apart is never taken for more.
bool fartherThanDays(const db::Value& a, const db::Value& b, int days) {
    // Day numbers are fractions in binary, so the difference is rounded to whole milliseconds
    // before the comparison. With 30 days the limit is 2,592,000,000 ms: a difference of exactly
    // that passes and one millisecond more is too far. The absolute value makes the limit hold in
    // both directions.
    const qint64 ms = std::llround((a.toDayNumber() - b.toDayNumber()) * 86400000.0);
    // The day count is widened before the multiplication because 30 * 86400000 is already beyond
    // the range of a 32-bit int.
    return std::llabs(ms) > qint64(days) * 86400000;
}

// Gives fields their display format. Editors show a field with the format it had when they
// last read it, so those of the data set read it again when a format changed; a data set
// keeps its formats from one opening to the next, so that happens on the first only.
void setFormats(QWidget* window, db::DataSet& q, std::initializer_list<const char16_t*> fields,
                const QString& format) {
    bool changed = false;
    for (const char16_t* name : fields) {
        db::Field& f = q.fieldByName(QString::fromUtf16(name));
        // A field that already has the format leaves the flag alone, so re-opening a data set with
        // unchanged formats ends without touching the editors.
        if (f.displayFormat() == format) continue;
        f.setDisplayFormat(format);
        changed = true;
    }
    if (!changed) return;
    // Controls of the window bound to other data sets are skipped. Those of this one are refreshed
    // whichever field changed, since the loop compares data sets and not field names.
    for (framework::DBControl* control : framework::DBControl::controlsOf(window))
        if (control->dataSet() == &q) control->refresh();
}

} // namespace

// Null before the first window is created and again after the registered one is gone, so callers
// have to test the result.
TF_RecebimentoGadoDetalhe* F_RecebimentoGadoDetalhe() {
    return g_detail;
}

// The base class constructor has finished when FormCreate runs, which matters because FormCreate
// uses the inherited actions, grids and data sets straight away.
TF_RecebimentoGadoDetalhe::TF_RecebimentoGadoDetalhe(QWidget* parent) : TCF_RecebimentoGadoDetalhe(parent) {
    FormCreate();
}

// FormDestroy runs while the base class part still exists; the base destructor follows it.
TF_RecebimentoGadoDetalhe::~TF_RecebimentoGadoDetalhe() {
    FormDestroy();
}

// Runs once, from the constructor. Connections, parameter types and computed columns are set
// before the event handlers, and nothing is opened here: the order is not known until setMaster,
// and the data is read in FormShow.
void TF_RecebimentoGadoDetalhe::FormCreate() {
    g_detail = this;
    for (db::DataSet* q : dataSets())
        db::useConnection(*q);
    quorvaneAPI = std::make_unique<integrations::tQuorvaneApi>(db::connection());

    // Parameter and computed-column types: the engine knows only what tables declare.
    const auto setTypes = [](db::DataSet* q, std::initializer_list<const char*> names, db::FieldType type) {
        // Keys are sent as Float throughout, which is why the callers convert the integer order
        // and weighing numbers to double before setting them.
        for (const char* n : names)
            q->paramByName(QString::fromLatin1(n)).setType(type);
    };
    setTypes(Q_Pesagem, {"ID_ORDEM_COMPRA_GADO", "ID_PESAGEM_GADO"}, db::FieldType::Float);
    setTypes(Q_Recebimento, {"ID_ORDEM_COMPRA"}, db::FieldType::Float);
    for (db::DataSet* q : {Q_Total_Recebimento, Q_NotaFiscal, Q_TotalNota, Q_Consulta_Acerto})
        setTypes(q, {"ID_ORDEM_COMPRA_GADO"}, db::FieldType::Float);
    setTypes(Q_Parametro, {"CODIGO_EMPRESA"}, db::FieldType::Float);
    setTypes(Q_VerificaSituacao, {"ID_PROPRIEDADE_RURAL"}, db::FieldType::Float);
    Q_Pesagem->defineField(QStringLiteral("Horário Peso Bruto"), db::FieldType::Text);
    Q_Pesagem->defineField(QStringLiteral("Horário Tara"), db::FieldType::Text);
    Q_Pesagem->defineField(QStringLiteral("OBSERVACAO_MOSTRA"), db::FieldType::Text);
    Q_Recebimento->defineField(QStringLiteral("OBSERVACAO_MOSTRA"), db::FieldType::Text);
    Q_Recebimento->defineField(QStringLiteral("Cabeças"), db::FieldType::Float);
    Q_Recebimento->defineField(QStringLiteral("ID_RECEBIMENTO_PRINCIPAL"), db::FieldType::Float);
    for (const char* f : {"TOTAL_BOI", "TOTAL_VACA", "TOTAL_GERAL", "PESO_TOTAL", "MEDIA"})
        Q_Total_Recebimento->defineField(QString::fromLatin1(f), db::FieldType::Float);
    // These names go through fromUtf8 and the ones above through fromLatin1. Both give the same
    // result for plain ASCII, but a name with an accent needs the UTF-8 form or it would not match
    // the column.
    for (const char* f : {"Total Nota", "Total Vaca", "Total Boi", "Valor Total Geral"})
        Q_TotalNota->defineField(QString::fromUtf8(f), db::FieldType::Float);
    Q_NotaFiscal->defineField(QStringLiteral("Descricao_documento_fiscal"), db::FieldType::Text);

    // From here on, opening, scrolling, inserting or posting runs the matching method by itself.
    // Code that merely re-opens a data set therefore also resets formats and buttons, and FormShow
    // relies on that.
    Q_Pesagem->events().afterInsert = [this](db::DataSet&) { Q_PesagemAfterInsert(); };
    Q_Pesagem->events().afterOpen = [this](db::DataSet&) { Q_PesagemAfterOpen(); };
    Q_Pesagem->events().afterScroll = [this](db::DataSet&) { Q_PesagemAfterScroll(); };
    Q_Recebimento->events().afterInsert = [this](db::DataSet&) { Q_RecebimentoAfterInsert(); };
    Q_Recebimento->events().beforePost = [this](db::DataSet&) { Q_RecebimentoBeforePost(); };
    Q_Recebimento->events().afterOpen = [this](db::DataSet&) { Q_RecebimentoAfterOpen(); };
    Q_Total_Recebimento->events().afterOpen = [this](db::DataSet&) { Q_Total_RecebimentoAfterOpen(); };
    Q_TotalNota->events().afterOpen = [this](db::DataSet&) { Q_TotalNotaAfterOpen(); };
    Q_NotaFiscal->events().afterOpen = [this](db::DataSet&) { Q_NotaFiscalAfterOpen(); };

    // Handlers in this class throw db::Error and db::Abort, so they are wrapped in vorna::guarded
    // and not connected bare to a Qt signal. With the window as context object, Qt drops the
    // connection when the window is destroyed.
    const auto bind = [this](QAction* action, std::function<void()> handler) {
        connect(action, &QAction::triggered, this, vorna::guarded(this, std::move(handler)));
    };
    // Three buttons share one handler. The action is captured by value and passed on as Sender,
    // which is how the handler tells insert, change and delete apart.
    for (QAction* a : {b_IncluiPesagem, b_AlteraPesagem, b_ExcluiPesagem})
        bind(a, [this, a] { b_IncluiPesagemClick(a); });
    bind(b_ImprimeTicket, [this] { b_ImprimeTicketClick(); });
    // The preview command follows the state of the print button, so it does nothing for a row
    // without a net weight.
    bind(VisualizarTicket1, [this] {
        if (b_ImprimeTicket->isEnabled()) VisualizarTicket();
    });
    bind(SpeedButton5, [this] { SpeedButton5Click(); });
    bind(SpeedButton6, [this] { SpeedButton6Click(); });
    bind(SpeedButton7, [this] { SpeedButton7Click(); });
    for (QAction* a : {SpeedButton11, SpeedButton1, SpeedButton13})
        bind(a, [this, a] { SpeedButton11Click(a); });
    bind(B_FecharRecebimento, [this] { B_FecharRecebimentoClick(); });
    // Grids report double clicks through a callback member and not a signal, hence runGuarded at
    // the moment of the call. The grid passes itself as Sender, and the handlers treat that as a
    // request to change the current row.
    DBGrid1->OnDblClick = [this] { vorna::runGuarded(this, [this] { b_IncluiPesagemClick(DBGrid1); }); };
    DBGrid3->OnDblClick = [this] { vorna::runGuarded(this, [this] { DBGrid3DblClick(); }); };
    DBGrid2->OnDblClick = [this] { vorna::runGuarded(this, [this] { SpeedButton11Click(DBGrid2); }); };
    for (framework::DBGrid* g : {DBGrid2, DBGrid3})
        g->OnTitleClick = [this, g](const framework::DBGrid::Column& c) {
            vorna::runGuarded(this, [&] { CliqueTitulo(g, c); });
        };
    connect(PageControl1, &QTabWidget::currentChanged, this,
            vorna::guarded(this, [this](int index) { PageControl1Change(index); }));
}

// The registration is cleared only when it still points to this window. If a second window has
// been created since, destroying the older one must not unregister the newer.
void TF_RecebimentoGadoDetalhe::FormDestroy() {
    quorvaneAPI.reset();
    if (g_detail == this) g_detail = nullptr;
}

// ---- the order and the company -------------------------------------------------------------

void TF_RecebimentoGadoDetalhe::setMaster(db::DataSet* master) {
    // The master is the list's data set and is kept as a plain pointer; this class does not delete
    // it. It has to be set before FormShow, because the order number that fills the query
    // parameters, and many defaults of new receipts and weighings, are read through it.
    MainTable = master;
    const std::pair<framework::DBText*, const char16_t*> header[] = {
        {DBText_Numero, u"Número Ordem Compra"},
        {DBText_Assessor, u"Assessor Pecuário"},
        {DBText_Pecuarista, u"Pecuarista"},
        {DBText_Propriedade, u"Propriedade Rural"},
        {DBText_Cidade, u"Cidade"},
        {DBText_KmAsfalto, u"Distância Asfalto"},
        {DBText_KmTerra, u"Distância Terra"},
        {DBText_UF, u"UF"},
        {DBText_KmTotal, u"Distância Total"},
        {DBText_Abertura, u"Data"},
        {DBText_Fechamento, u"Data Fechamento"},
        {DBText_Situacao, u"Descrição Situação"},
        {DBText_Aprovacao, u"Data Aprovação"},
        {DBText_Comprador, u"Comprador"},
        {DBText_UsuarioFechamento, u"Usuário Fechamento"},
        {DBText_UsuarioAprovacao, u"Usuário Aprovação"},
    };
    // Binding by field name lets the labels show the master's current order. The names are data
    // set columns, accents included, and have to match them.
    for (const auto& [text, field] : header)
        text->setDataSource(MainTable, QString::fromUtf16(field));
}

qint64 TF_RecebimentoGadoDetalhe::numeroOrdemCompra() const {
    // Read from the master at each call and not cached, so the result follows the master's current
    // row.
    return qint64(number(valueOf(MainTable, QStringLiteral("Número Ordem Compra"))));
}

double TF_RecebimentoGadoDetalhe::codigoEmpresa() const {
    const TF_RecebimentoGado* list = F_RecebimentoGado();
    // The company belongs to the list window, not to the order. Without a living list the result
    // is 0, which then goes into the queries as the company code.
    return list ? number(valueOf(list->Q_Empresa, QStringLiteral("CODIGO_EMPRESA"))) : 0.0;
}

int TF_RecebimentoGadoDetalhe::parametro(const QString& column) const {
    // Q_Parametro is opened near the end of FormShow's series of re-opens, so a value read earlier
    // in that method would not be that of the current company. The cast drops decimals, and the
    // callers here just compare the result with 0.
    return int(number(valueOf(Q_Parametro, column)));
}

void TF_RecebimentoGadoDetalhe::reabrir(db::DataSet* q) {
    q->close();
    // Parameters are filled by name, so one routine serves data sets with different keys. The
    // prefix test matches both ID_ORDEM_COMPRA, used by Q_Recebimento, and ID_ORDEM_COMPRA_GADO,
    // used by the others. A parameter with another name keeps the value it had.
    for (db::Param& p : q->params()) {
        if (p.name().compare(QStringLiteral("CODIGO_EMPRESA"), Qt::CaseInsensitive) == 0)
            p.setValue(codigoEmpresa());
        else if (p.name().startsWith(QStringLiteral("ID_ORDEM_COMPRA"), Qt::CaseInsensitive))
            p.setValue(double(numeroOrdemCompra()));
    }
    // Opening after the close runs the query with the new values and fires the data set's
    // AfterOpen handler, if it has one.
    q->open();
}

void TF_RecebimentoGadoDetalhe::abrirPesagem(qint64 idPesagem) {
    // The weighings have a second key, ID_PESAGEM_GADO, which reabrir would leave at its previous
    // value, so both are set here. The calls in this class pass 0 for it. Opening also brings
    // AfterOpen with it, which sets the weight formats.
    Q_Pesagem->close();
    Q_Pesagem->setParam(QStringLiteral("ID_ORDEM_COMPRA_GADO"), double(numeroOrdemCompra()));
    Q_Pesagem->setParam(QStringLiteral("ID_PESAGEM_GADO"), double(idPesagem));
    Q_Pesagem->open();
}

void TF_RecebimentoGadoDetalhe::reabrirTotais() {
    reabrir(Q_Total_Recebimento);
}

void TF_RecebimentoGadoDetalhe::depoisDoRecebimento() {
    // Called from the After structs of the receipt handlers, so it runs after a save, a cancel or
    // an exception alike. The pointer is cleared first because the entry window is about to be
    // destroyed.
    m_entrada = nullptr;
    // The receipt's own weighing went with the receipt, or not at all: what the entry left of
    // it in memory is read again from the database.
    if (Q_Pesagem->active() && (editing(Q_Pesagem) || Q_Pesagem->updatesPending())) {
        // A row still being edited is dropped first; cancelUpdates then discards rows that were
        // posted in memory but not yet written. Without this the leftovers would count as pending
        // at the next receipt, and Q_RecebimentoBeforePost would store them with it.
        if (editing(Q_Pesagem)) Q_Pesagem->cancel();
        Q_Pesagem->cancelUpdates();
        abrirPesagem(0);
    }
    // Read again even when the user cancelled, since this method does not know how the entry
    // ended.
    reabrirTotais();
}

// ---- showing -------------------------------------------------------------------------------

void TF_RecebimentoGadoDetalhe::FormShow() {
    TF_DetailGrid5::FormShow();
    // The window is shown again for every order: what a settled order took away comes back.
    if (m_somenteLeitura) {
        // Undoes the settled-order branch further down. The flag is set only there, so a window
        // that was never locked skips this.
        vorna::SetControlsEditable(this, true);
        // Locking and unlocking both pass over actions without an object name, so the two loops
        // cover the same set.
        for (QAction* a : findChildren<QAction*>())
            if (!a->objectName().isEmpty()) a->setEnabled(true);
        m_somenteLeitura = false;
    }
    // All ten start enabled and are narrowed afterwards: the print button by
    // HabilitaImprimeTicket, most others when Q_Recebimento opens, and the rest by the
    // settled-order rules. Moving this below the re-opens would undo what their handlers decided.
    for (QAction* a : {b_IncluiPesagem, b_AlteraPesagem, b_ExcluiPesagem, b_ImprimeTicket, SpeedButton5,
                       SpeedButton6, SpeedButton7, SpeedButton11, SpeedButton1, SpeedButton13})
        a->setEnabled(true);

    abrirPesagem(0);
    HabilitaImprimeTicket();
    // Opening the receipts runs Q_RecebimentoAfterOpen, which sets the caption of
    // B_FecharRecebimento. The end of this method reads that caption, so the re-open has to come
    // first.
    reabrir(Q_Recebimento);
    reabrir(Q_NotaFiscal);
    reabrir(Q_TotalNota);
    reabrir(Q_Total_Recebimento);
    reabrir(Q_Consulta_Acerto);
    reabrir(Q_Parametro);

    // Nonzero means that trucks are weighed on their own page, so the page is shown and selected.
    // Zero means that the weighing belongs to the receipt: the page is hidden and the receipts
    // page comes up. The same parameter decides where a weighing gets its id.
    if (parametro(QStringLiteral("pesagem_recebimento")) != 0) {
        PageControl1->setTabVisible(0, true);
        PageControl1->setCurrentIndex(0);
    } else {
        PageControl1->setTabVisible(0, false);
        PageControl1->setCurrentIndex(1);
    }

    // A settled order is only looked at.
    const bool acertado = !Q_Consulta_Acerto->isEmpty();
    // Locking comes after the re-opens because their handlers enable buttons. The exit action is
    // given back at once, together with its toolbar button, or the user could not leave through
    // it; widgetForAction returns null when the action is not on that toolbar.
    if (acertado) {
        m_somenteLeitura = true;
        vorna::SetControlsEditable(this, false);
        for (QAction* a : findChildren<QAction*>())
            if (!a->objectName().isEmpty()) a->setEnabled(false);
        B_Sair->setEnabled(true);
        if (QWidget* w = ToolBar1->widgetForAction(B_Sair)) w->setEnabled(true);
    }
    // The caption doubles as the state of the receipt: "&Fechar" means it is open. With "&Reabrir"
    // this block is skipped and the buttons stay as HabilitaRecebimentoAberto, or the lock above,
    // left them.
    if (B_FecharRecebimento->text() == u"&Fechar") {
        if (acertado) {
            for (QAction* a : {b_IncluiPesagem, b_AlteraPesagem, b_ExcluiPesagem, SpeedButton5, SpeedButton6,
                               SpeedButton7, SpeedButton11, SpeedButton13})
                a->setEnabled(false);
        } else {
            for (QAction* a : {b_IncluiPesagem, b_AlteraPesagem, b_ExcluiPesagem})
                a->setEnabled(true);
            // With a slaughter schedule found for the order, receipts can no longer be added or
            // deleted from here, while the button for changing one stays enabled.
            const bool semLoteFechado = !VerificaExisteEscalaAbate();
            SpeedButton5->setEnabled(semLoteFechado);
            SpeedButton7->setEnabled(semLoteFechado);
            for (QAction* a : {SpeedButton6, SpeedButton11, SpeedButton1, SpeedButton13})
                a->setEnabled(true);
        }
        // Also reached for a settled order. SpeedButton1 is then enabled while SpeedButton11 is
        // not, and that combination sends SpeedButton11Click into its second branch, where the
        // invoice can still be opened.
        SpeedButton1->setEnabled(true);
    }
}

void TF_RecebimentoGadoDetalhe::PageControl1Change(int index) {
    // Compares the page widget and not the index. Returning to the weighings page re-reads them
    // from the database; other pages need nothing. Qt also emits this signal when FormShow changes
    // the current page, not just on a user's click.
    if (PageControl1->widget(index) == TabSheet1) abrirPesagem(0);
}

void TF_RecebimentoGadoDetalhe::HabilitaRecebimentoAberto(bool aberto) {
    // The caption is read back by FormShow to learn whether the receipt is open, so changing this
    // text means changing the comparison there too.
    B_FecharRecebimento->setText(aberto ? QStringLiteral("&Fechar") : QStringLiteral("&Reabrir"));
    const QString hint =
        aberto ? QStringLiteral("Fechar Recebimento Gado") : QStringLiteral("Reabrir Recebimento Gado");
    B_FecharRecebimento->setToolTip(hint);
    B_FecharRecebimento->setStatusTip(hint);
    for (QAction* a :
         {b_IncluiPesagem, b_AlteraPesagem, b_ExcluiPesagem, SpeedButton11, SpeedButton1, SpeedButton13})
        a->setEnabled(aberto);
    // The schedule is queried only for an open receipt, thanks to the short-circuit. SpeedButton6
    // is not handled here and keeps the state it had.
    const bool semLoteFechado = aberto && !VerificaExisteEscalaAbate();
    SpeedButton5->setEnabled(semLoteFechado);
    SpeedButton7->setEnabled(semLoteFechado);
}

bool TF_RecebimentoGadoDetalhe::VerificaExisteEscalaAbate() {
    const db::QueryResult r = db::connection().query(
        sqls::VerificaExisteEscalaAbate().join(u'\n'),
        params({{QStringLiteral("ID_ORDEM_COMPRA_GADO"), double(numeroOrdemCompra())}}));
    // A query without rows counts as no schedule, and so does an EXISTE other than 1.
    return !r.empty() && r.value(0, QStringLiteral("EXISTE")).toInt() == 1;
}

// ---- truck weighings ------------------------------------------------------------------------

void TF_RecebimentoGadoDetalhe::b_IncluiPesagemClick(QObject* Sender) {
    // A double click on the grid arrives here without passing through an action, so the state has
    // to be tested by hand. The insert button stands for all three, which the code enables and
    // disables together.
    if (!b_IncluiPesagem->isEnabled()) return;
    const std::unique_ptr<QObject> child = createChildWindow(child::kPesagem, this);
    // The cast gives null both for a window of another class and for no window at all, so the two
    // cases end in the same error before any row is touched.
    auto* window = qobject_cast<framework::TF_DetailGrid5*>(child.get());
    if (!window)
        throw db::Error(QStringLiteral("A janela %1 não é uma janela de detalhe.").arg(child::kPesagem));
    // The destructor runs on a normal return and on an exception. It swallows its own errors
    // because an exception that leaves a destructor ends the program. Declared after the child
    // window, it runs before that window is destroyed.
    struct After {
        TF_RecebimentoGadoDetalhe* self;
        ~After() {
            // Whatever happened, the ticket button and the weight total follow the rows.
            try {
                self->HabilitaImprimeTicket();
                if (self->Q_Total_Recebimento->active()) self->reabrirTotais();
            } catch (...) {
            }
        }
    } after{this};
    // A double click on the grid counts as a change. Starting a new row fires
    // Q_PesagemAfterInsert, which fills in the id and the defaults.
    if (Sender == b_IncluiPesagem)
        window->NovoRegistro(Q_Pesagem);
    else if (Sender == b_AlteraPesagem || Sender == DBGrid1)
        window->AlteraRegistro(Q_Pesagem);
    else if (Sender == b_ExcluiPesagem)
        window->ExcluiRegistro(Q_Pesagem, true, 0);
}

void TF_RecebimentoGadoDetalhe::Q_PesagemAfterInsert() {
    db::DataSet& q = *Q_Pesagem;
    // With separate weighings the row draws its own id from the sequence. Otherwise it takes the
    // id that Q_RecebimentoAfterInsert reserved in the receipt, which ties the two rows together;
    // the receipt must therefore have been started first.
    if (parametro(QStringLiteral("pesagem_recebimento")) != 0)
        q.fieldByName(QStringLiteral("ID_PESAGEM_GADO"))
            .setValue(vorna::NextSequenceValue(QStringLiteral("VORNA_PEC.SQ_PESAGEM_GADO")));
    else
        q.fieldByName(QStringLiteral("ID_PESAGEM_GADO"))
            .setValue(valueOf(Q_Recebimento, QStringLiteral("Código Pesagem Gado")));
    q.fieldByName(QStringLiteral("ID_ORDEM_COMPRA_GADO")).setValue(double(numeroOrdemCompra()));
    q.fieldByName(QStringLiteral("Balanceiro")).setValue(vorna::GetDatabaseUser());
    // The weights start at zero and not null. As the ticket button needs a net weight above zero,
    // a new row cannot be printed until it has been weighed.
    for (const char16_t* f : {u"Peso Líquido", u"Peso Bruto", u"Tara"})
        q.fieldByName(QString::fromUtf16(f)).setValue(0.0);
    // Arrival is stamped with the server's clock, so stations with different clocks record
    // comparable times.
    q.fieldByName(QStringLiteral("Data Chegada")).setValue(db::Value::dateTime(vorna::GetServerDateTime()));
    q.fieldByName(QStringLiteral("Km Rodado"))
        .setValue(valueOf(MainTable, QStringLiteral("Distância Total")));
}

void TF_RecebimentoGadoDetalhe::Q_PesagemAfterOpen() {
    // Set at each opening and directly, without the refresh of bound editors that setFormats does
    // for the receipts and totals.
    for (const char16_t* f : {u"Peso Bruto", u"Peso Líquido", u"Tara"})
        Q_Pesagem->fieldByName(QString::fromUtf16(f)).setDisplayFormat(QStringLiteral("#,0"));
    Q_Pesagem->fieldByName(QStringLiteral("Placa")).setEditMask(QStringLiteral("LLL 0A00"));
}

void TF_RecebimentoGadoDetalhe::Q_PesagemAfterScroll() {
    HabilitaImprimeTicket();
}

void TF_RecebimentoGadoDetalhe::HabilitaImprimeTicket() {
    // A closed or empty data set reads as null and counts as 0, so the button goes off when there
    // is no weighing. It is evaluated on each scroll, on showing the window and after a weighing
    // window closes.
    b_ImprimeTicket->setEnabled(number(valueOf(Q_Pesagem, QStringLiteral("Peso Líquido"))) > 0);
}

// ---- receipts ------------------------------------------------------------------------------

void TF_RecebimentoGadoDetalhe::SpeedButton5Click() {
    if (!SpeedButton5->isEnabled()) return;
    // Both windows are declared ahead of After. Locals are destroyed in reverse order, so
    // depoisDoRecebimento runs while they still exist, and only then are they freed.
    std::unique_ptr<QObject> conferencia;
    std::unique_ptr<QObject> entrada;
    struct After {
        TF_RecebimentoGadoDetalhe* self;
        ~After() {
            try {
                self->depoisDoRecebimento();
            } catch (...) {
            }
        }
    } after{this};
    conferencia = createChildWindow(child::kConferenciaDocumentacao, this);
    auto* check = dynamic_cast<IConferenciaDocumentacao*>(conferencia.get());
    if (!check)
        throw db::Error(QStringLiteral("A janela %1 não faz a conferência de documentação.")
                            .arg(child::kConferenciaDocumentacao));
    // The documentation check comes before the entry window is even created. It reports its
    // outcome in inserir_recebimento; when that is false the method leaves without starting a
    // receipt.
    check->ConferirAssinatura(double(numeroOrdemCompra()));
    if (!check->inserir_recebimento) return;
    entrada = createChildWindow(child::kRecebimento, this);
    auto* window = qobject_cast<framework::TF_DetailGrid5*>(entrada.get());
    if (!window)
        throw db::Error(QStringLiteral("A janela %1 não é uma janela de detalhe.").arg(child::kRecebimento));
    // Has to be set before NovoRegistro: while the receipt is being posted,
    // Q_RecebimentoBeforePost reaches the date, producer and property editors through this
    // pointer.
    m_entrada = window;
    window->NovoRegistro(Q_Recebimento);
}

void TF_RecebimentoGadoDetalhe::SpeedButton6Click() {
    // The test here is on the data and not on the button. It avoids opening the entry window when
    // there is no current receipt to change.
    if (!Q_Recebimento->active() || Q_Recebimento->isEmpty()) return;
    const std::unique_ptr<QObject> entrada = createChildWindow(child::kRecebimento, this);
    auto* window = qobject_cast<framework::TF_DetailGrid5*>(entrada.get());
    if (!window)
        throw db::Error(QStringLiteral("A janela %1 não é uma janela de detalhe.").arg(child::kRecebimento));
    struct After {
        TF_RecebimentoGadoDetalhe* self;
        ~After() {
            try {
                self->depoisDoRecebimento();
            } catch (...) {
            }
        }
    } after{this};
    // Set before the change starts, for the same reason as with a new receipt: the checks at
    // posting look up the entry's editors through it.
    m_entrada = window;
    window->AlteraRegistro(Q_Recebimento);
}

void TF_RecebimentoGadoDetalhe::SpeedButton7Click() {
    if (!SpeedButton7->isEnabled()) return;
    const std::unique_ptr<QObject> entrada = createChildWindow(child::kRecebimento, this);
    auto* window = qobject_cast<framework::TF_DetailGrid5*>(entrada.get());
    if (!window)
        throw db::Error(QStringLiteral("A janela %1 não é uma janela de detalhe.").arg(child::kRecebimento));
    struct After {
        TF_RecebimentoGadoDetalhe* self;
        ~After() {
            try {
                self->depoisDoRecebimento();
            } catch (...) {
            }
        }
    } after{this};
    // m_entrada is not set for a deletion, because the editor lookups serve the posting of a
    // receipt. The totals are still re-read afterwards by After.
    window->ExcluiRegistro(Q_Recebimento, true, 0);
}

void TF_RecebimentoGadoDetalhe::DBGrid3DblClick() {
    // The double click depends on SpeedButton5, the button for new receipts, so it opens nothing
    // once the receipt is closed, the order is settled or a slaughter schedule exists.
    if (SpeedButton5->isEnabled()) SpeedButton6Click();
}

void TF_RecebimentoGadoDetalhe::Q_RecebimentoAfterInsert() {
    // Several defaults feed the checks made at posting. The issue date starts as the slaughter
    // date and is the base of the 30-day limit. The received distance comes from the order's total
    // distance, so an order with 0 there is refused unless the user enters one.
    // PECUARISTA_PRINCIPAL is 1 when the order already receives from another property, and that
    // switches on the supplier checks.
    db::DataSet& q = *Q_Recebimento;
    const auto set = [&q](const QString& field, const db::Value& value) {
        q.fieldByName(field).setValue(value);
    };
    // Values are copied from the order as it stands in the master now; a later change to the order
    // does not reach a receipt already started.
    const auto ordem = [this](const QString& field) { return valueOf(MainTable, field); };

    // 1. The receipt reserves the id of its own weighing when trucks are weighed with it.
    if (parametro(QStringLiteral("pesagem_recebimento")) == 0)
        set(QStringLiteral("Código Pesagem Gado"),
            vorna::NextSequenceValue(QStringLiteral("VORNA_PEC.SQ_PESAGEM_GADO")));
    // 2.
    set(QStringLiteral("Número Recebimento"),
        vorna::NextSequenceValue(QStringLiteral("vorna_pec.sq_recebimento_gado")));
    // 3.
    set(QStringLiteral("Número Ordem"), double(numeroOrdemCompra()));
    set(QStringLiteral("Conferente"), vorna::GetDatabaseUser());
    set(QStringLiteral("Data Emissão"), ordem(QStringLiteral("Data Abate")));
    // 4. The order's own producer and property.
    set(QStringLiteral("CODIGO_PECUARISTA_OC"), ordem(QStringLiteral("Codigo Pecuarista")));
    set(QStringLiteral("nome_pecuraista_oc"), ordem(QStringLiteral("Pecuarista")));
    set(QStringLiteral("ID_PROPRIEDADE_RURAL_OC"), ordem(QStringLiteral("ID_PROPRIEDADE_RURAL")));
    set(QStringLiteral("descricao_propriedade_oc"), ordem(QStringLiteral("Propriedade Rural")));
    // 5.
    set(QStringLiteral("MEIO_TRANSPORTE"), QStringLiteral("CA"));
    // 6. The supplier: the property and producer the order receives from, else its own.
    if (number(ordem(QStringLiteral("ID_PROPRIEDADE_RURAL_RECEB"))) != 0) {
        set(QStringLiteral("Código Propriedade Rural"), ordem(QStringLiteral("ID_PROPRIEDADE_RURAL_RECEB")));
        set(QStringLiteral("Propriedade Rural"), ordem(QStringLiteral("DESCRICAO_PROPRIEDADE_RECEB")));
        set(QStringLiteral("Código Pecuarista"), ordem(QStringLiteral("CODIGO_ENTIDADE_RECEB")));
        set(QStringLiteral("Pecuarista"), ordem(QStringLiteral("NOME_PECUARISTA_RECEB")));
        set(QStringLiteral("PECUARISTA_PRINCIPAL"), 1);
    } else {
        set(QStringLiteral("Código Propriedade Rural"), ordem(QStringLiteral("ID_PROPRIEDADE_RURAL")));
        set(QStringLiteral("Propriedade Rural"), ordem(QStringLiteral("Propriedade Rural")));
        set(QStringLiteral("Código Pecuarista"), ordem(QStringLiteral("Codigo Pecuarista")));
        set(QStringLiteral("Pecuarista"), ordem(QStringLiteral("Pecuarista")));
        set(QStringLiteral("PECUARISTA_PRINCIPAL"), 0);
    }
    // 7.
    set(QStringLiteral("KM Negociado"), 0);
    set(QStringLiteral("Chegada"), db::Value::dateTime(vorna::GetServerDateTime()));
    // 8.
    set(QStringLiteral("Transportadora"), ordem(QStringLiteral("Transportadora")));
    // 9.
    set(QStringLiteral("KM Recebimento"), ordem(QStringLiteral("Distância Total")));
    // 10. The documentation check the receipt was entered under.
    set(QStringLiteral("ID_RECEBIMENTO_GADO_ASSINATURA"),
        UltimaConferenciaAssinatura(double(numeroOrdemCompra())));
}

void TF_RecebimentoGadoDetalhe::recusa(const QString& text, int kind) {
    // The kinds differ in icon and title: Box gives the warning a title of its own, Warning leaves
    // the title to the dialog, and any other value shows an error.
    switch (kind) {
    case Box:
        vorna::dialogs().message(text, Dialogs::Icon::Warning, Dialogs::Ok, QStringLiteral("Atenção"));
        break;
    case Warning:
        vorna::dialogs().message(text, Dialogs::Icon::Warning, Dialogs::Ok);
        break;
    default:
        vorna::dialogs().message(text, Dialogs::Icon::Error, Dialogs::Ok);
        break;
    }
    // Control never returns to the caller. The checks depend on this: they call recusa without a
    // return after it, and the code below them assumes that the condition has been met.
    throw db::Abort();
}

void TF_RecebimentoGadoDetalhe::focarEditor(IRecebimentoEntrada::Editor which) {
    // The interface is looked up with dynamic_cast because m_entrada is held as a window. A null
    // pointer, or an entry without the interface, leaves nothing to focus, and the method then
    // does nothing.
    const auto* entrada = dynamic_cast<const IRecebimentoEntrada*>(m_entrada.data());
    QWidget* editor = entrada ? entrada->editor(which) : nullptr;
    if (editor && editor->isEnabled()) editor->setFocus(Qt::OtherFocusReason);
}

bool TF_RecebimentoGadoDetalhe::editorVazio(IRecebimentoEntrada::Editor which, const QString& field) const {
    const auto* entrada = dynamic_cast<const IRecebimentoEntrada*>(m_entrada.data());
    // The text on screen decides when the editor is a line edit, because the field may not yet
    // show what the user has cleared. Without one, the field's own null test is used.
    if (auto* edit = qobject_cast<QLineEdit*>(entrada ? entrada->editor(which) : nullptr)) {
        // A date editor under its mask shows separators and blanks when empty.
        const QString shown = edit->displayText();
        // A single digit is enough to count as filled: "  /  /    " is empty, while "1 /  /    "
        // is not.
        return std::none_of(shown.begin(), shown.end(), [](QChar c) { return c.isDigit(); });
    }
    return Q_Recebimento->fieldByName(field).isNull();
}

// Runs before a receipt is posted, for new and changed ones alike. The numbered steps either
// correct the row, refuse it by throwing, or pass it on. Their order matters: the weighing is
// written before the travel time is read from it, and the driver is checked before ValidaVeiculo
// asks for one.
void TF_RecebimentoGadoDetalhe::Q_RecebimentoBeforePost() {
    db::DataSet& q = *Q_Recebimento;
    db::Connection& c = db::connection();
    // Reads the field at the moment of the call, so a later step sees what an earlier one has set
    // or cleared.
    const auto value = [&q](const QString& field) { return q.fieldByName(field).value(); };
    const auto set = [&q](const QString& field, const db::Value& v) { q.fieldByName(field).setValue(v); };
    using E = IRecebimentoEntrada::Editor;

    // 1. The property must be the producer's.
    if (c.query(sqls::PropriedadeDoPecuarista().join(u'\n'),
                params({{QStringLiteral("CODIGO_PECUARISTA"), value(QStringLiteral("Código Pecuarista"))},
                        {QStringLiteral("ID_PROPRIEDADE_RURAL"),
                         value(QStringLiteral("Código Propriedade Rural"))}}))
            .empty())
        recusa(QStringLiteral("A Propriedade Rural não é do Pecuarista Informado!"), Box);

    // 2.
    if (number(value(QStringLiteral("KM Recebimento"))) == 0)
        recusa(QStringLiteral(
                   "Atenção! Distância \"KM\" não informada no Cadastro de Propriedade Rural! Por favor, "
                   "verifique."),
               Warning);

    // 3. The receipt's own weighing is stored with it, in the save's transaction. A save that
    // failed after writing it left it posted in memory and rolled back on disk: it is written
    // again; one that a former save did store becomes the row's original data.
    const bool pesagemDoRecebimento = parametro(QStringLiteral("pesagem_recebimento")) == 0;
    // Applies only when weighings belong to receipts and one was really touched. A change to the
    // receipt alone leaves the stored weighing as it is.
    if (pesagemDoRecebimento && Q_Pesagem->active() && (editing(Q_Pesagem) || Q_Pesagem->updatesPending())) {
        // Concerns a row that is posted in memory as new although the table already holds its id.
        // Marking it as original makes the next write an update; otherwise the same id would be
        // inserted a second time.
        if (!editing(Q_Pesagem) && Q_Pesagem->updateStatus() == db::DataSet::UpdateStatus::Inserted &&
            !c.query(QStringLiteral("SELECT 1 FROM VORNA_PEC.PESAGEM_GADO WHERE ID_PESAGEM_GADO = :ID"),
                     params({{QStringLiteral("ID"),
                              Q_Pesagem->fieldByName(QStringLiteral("ID_PESAGEM_GADO")).value()}}))
                 .empty())
            Q_Pesagem->commitUpdates();
        // A row posted by an earlier attempt is no longer in edit mode, and its fields cannot be
        // set until it is.
        if (!editing(Q_Pesagem)) Q_Pesagem->edit();
        db::DataSet& p = *Q_Pesagem;
        // The receipt is the source for vehicle, driver, distance and note. They are copied at
        // every save, so corrections typed in the receipt reach the weighing too.
        p.fieldByName(QStringLiteral("Placa")).setValue(value(QStringLiteral("Placa")));
        p.fieldByName(QStringLiteral("UF Placa")).setValue(value(QStringLiteral("UF Placa")));
        p.fieldByName(QStringLiteral("Km Rodado")).setValue(value(QStringLiteral("KM Recebimento")));
        p.fieldByName(QStringLiteral("Motorista")).setValue(value(QStringLiteral("Motorista")));
        p.fieldByName(QStringLiteral("Observação")).setValue(value(QStringLiteral("Observação")));
        // Posting ends the edit in memory, and applyUpdates sends the row to the database. Both
        // must happen before step 5, whose query finds the weighing there by its id.
        p.post();
        p.applyUpdates();
    }

    // 4.
    {
        // The city always follows the property: when the query finds none, the field is set to
        // null and does not keep the city of a property chosen before.
        const db::QueryResult r = c.query(sqls::CidadePropriedade().join(u'\n'),
                                          params({{QStringLiteral("ID_PROPRIEDADE_RURAL"),
                                                   value(QStringLiteral("Código Propriedade Rural"))}}));
        set(QStringLiteral("Cidade"), r.empty() ? db::Value() : r.rows[0][0]);
    }

    // 5. Travel time from loading to arrival of the receipt's weighing.
    {
        const db::QueryResult r = c.query(
            sqls::TempoViagem().join(u'\n'),
            params({{QStringLiteral("ID_PESAGEM_GADO"), value(QStringLiteral("Código Pesagem Gado"))}}));
        const auto* entrada = dynamic_cast<const IRecebimentoEntrada*>(m_entrada.data());
        QWidget* tempo = entrada ? entrada->editor(E::Tempo) : nullptr;
        // The travel time is filled only when the entry shows an editor for it. isVisibleTo asks
        // whether the editor would appear within its window, regardless of whether the window
        // itself is on screen at the moment.
        if (!r.empty() && tempo && tempo->isVisibleTo(tempo->window())) {
            const db::Value t = r.value(0, QStringLiteral("TEMPO"));
            set(QStringLiteral("TEMPO_VIAGEM"), t);
            set(QStringLiteral("TEMPO"), t);
        }
    }

    // 6.
    if (!value(QStringLiteral("ID_ENTIDADE_PROPRIETARIO")).isNull() &&
        vorna::GetEntityActive(value(QStringLiteral("ID_ENTIDADE_PROPRIETARIO")).toDouble()) == 0)
        recusa(QStringLiteral(
                   "Atenção! Esse Pecuarista encontra-se inativado no Sistema. Verificar o Cadastro de "
                   "Entidades! "),
               Error);

    // 7.
    if (hasText(value(QStringLiteral("Razão Social"))) && !value(QStringLiteral("Transportadora")).isNull()) {
        // The carrier is stored by its sequence number, while the active flag belongs to the
        // entity, so the entity id is looked up first. A carrier without an entity is cleared from
        // the receipt and the save goes on; an inactive one stops it.
        const db::Value entidade = vorna::LookupValue(
            QStringLiteral("VORNA_VEN.TRANSPORTADORA"), QStringLiteral("id_entidade"),
            QStringLiteral("sequencial_transportadora"), QString(), value(QStringLiteral("Transportadora")));
        if (entidade.isNull())
            set(QStringLiteral("Transportadora"), db::Value());
        else if (vorna::GetEntityActive(entidade.toDouble()) == 0)
            recusa(
                QStringLiteral("Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o "
                               "Cadastro de Entidades! "),
                Error);
    }

    // 8.
    if (!value(QStringLiteral("CODIGO_MOTORISTA")).isNull()) {
        // The driver follows the same pattern as the carrier, through the employee table. A driver
        // cleared here for want of an entity can still stop the save in ValidaVeiculo, which
        // demands one when the vehicle parameter is on.
        const db::Value entidade = vorna::LookupValue(
            QStringLiteral("VORNA_RH.FUNCIONARIO"), QStringLiteral("id_entidade"),
            QStringLiteral("codigo_funcionario"), QString(), value(QStringLiteral("CODIGO_MOTORISTA")));
        if (entidade.isNull())
            set(QStringLiteral("CODIGO_MOTORISTA"), db::Value());
        else if (vorna::GetEntityActive(entidade.toDouble()) == 0)
            recusa(QStringLiteral(
                       "Atenção! Esse Motorista encontra-se inativado no Sistema. Verificar o Cadastro de "
                       "Entidades! "),
                   Error);
    }

    // 9. A supplier other than the order's producer.
    if (number(value(QStringLiteral("PECUARISTA_PRINCIPAL"))) == 1) {
        // The flag says that the supplier differs from the order's producer, so equal codes
        // contradict it. The producer and property fields are emptied, which makes the user choose
        // again.
        if (number(value(QStringLiteral("Código Pecuarista"))) ==
            number(value(QStringLiteral("CODIGO_PECUARISTA_OC")))) {
            for (const char16_t* f :
                 {u"Código Pecuarista", u"Pecuarista", u"Código Propriedade Rural", u"Propriedade Rural"})
                set(QString::fromUtf16(f), db::Value());
            vorna::dialogs().message(
                QStringLiteral("Flag de Fornecedor diferente da OC foi marcada! O Pecuarista não "
                               "pode ser o mesmo informado na OC!"),
                Dialogs::Icon::Warning, Dialogs::Ok, QStringLiteral("Atenção"));
            // The focus is moved after the message is closed and before the throw. That is why
            // recusa is not used here: it would throw straight after its message.
            focarEditor(E::Pecuarista);
            throw db::Abort();
        }
        Q_VerificaSituacao->close();
        Q_VerificaSituacao->setParam(QStringLiteral("ID_PROPRIEDADE_RURAL"),
                                     number(value(QStringLiteral("Código Propriedade Rural"))));
        Q_VerificaSituacao->open();
        // A type of "B" marks the property as blocked. No row, or another type, lets the receipt
        // go on.
        if (!Q_VerificaSituacao->isEmpty() &&
            Q_VerificaSituacao->fieldByName(QStringLiteral("TIPO")).asString() == u"B") {
            const QString motivo = Q_VerificaSituacao->fieldByName(QStringLiteral("MOTIVO")).asString();
            set(QStringLiteral("Propriedade Rural"), db::Value());
            vorna::dialogs().message(QStringLiteral("Atenção! Propriedade Rural Bloqueada!\nMotivo: ") +
                                         motivo,
                                     Dialogs::Icon::Warning, Dialogs::Ok, QStringLiteral("Atenção"));
            // Puts the user back on the property editor, whose description was cleared above.
            focarEditor(E::PropriedadeRural);
            throw db::Abort();
        }
        // What the order receives from is read from the database: an earlier receipt of this
        // same showing may have fixed it after the list read the order.
        const db::QueryResult receb = c.query(
            QStringLiteral(
                "SELECT NVL(O.ID_PROPRIEDADE_RURAL_RECEB, 0) ID_PROPRIEDADE_RURAL_RECEB,\n"
                "       NVL(P.CODIGO_ENTIDADE, 0) CODIGO_ENTIDADE_RECEB\n"
                "  FROM VORNA_PEC.ORDEM_COMPRA_GADO O\n"
                "  LEFT JOIN VORNA_VEN.ENTIDADE P ON P.ID_ENTIDADE = O.ID_ENTIDADE_PROPRIETARIO_RECEB\n"
                " WHERE O.ID_ORDEM_COMPRA_GADO = :ID_ORDEM_COMPRA_GADO"),
            params({{QStringLiteral("ID_ORDEM_COMPRA_GADO"), value(QStringLiteral("Número Ordem"))}}));
        // Zero stands for "not fixed yet", both for a null column and for an order that was not
        // found, and the comparisons below are skipped for it.
        const double propriedadeReceb =
            receb.empty() ? 0 : number(receb.value(0, QStringLiteral("ID_PROPRIEDADE_RURAL_RECEB")));
        const double pecuaristaReceb =
            receb.empty() ? 0 : number(receb.value(0, QStringLiteral("CODIGO_ENTIDADE_RECEB")));
        // Once the order has a receiving property, further receipts of this kind must use the same
        // one. If the first fixes property 57, a later one for property 58 is refused here.
        if (propriedadeReceb != 0 &&
            number(value(QStringLiteral("Código Propriedade Rural"))) != propriedadeReceb)
            recusa(QStringLiteral(
                       "Operação não permitida! A propriedade rural informada é diferente do cadastro da "
                       "ordem de compra!"),
                   Box);
        // The order keeps the owner's entity id, while the receipt shows the entity code. The join
        // in the query above supplies the code, so that like is compared with like.
        if (pecuaristaReceb != 0 && number(value(QStringLiteral("Código Pecuarista"))) != pecuaristaReceb)
            recusa(QStringLiteral(
                       "Operação não permitida! O pecuarista informado é diferente do cadastro da ordem de "
                       "compra!"),
                   Box);
        // The first receipt from another supplier records its property and owner in the order.
        // This runs after the comparisons, so a refused receipt does not reach it.
        if (propriedadeReceb == 0)
            c.execute(
                sqls::AtualizaOrdemRecebimento().join(u'\n'),
                params({{QStringLiteral("ID_PROPRIEDADE_RURAL"),
                         value(QStringLiteral("Código Propriedade Rural"))},
                        {QStringLiteral("ID_ENTIDADE_PROPRIETARIO"),
                         value(QStringLiteral("ID_ENTIDADE_PROPRIETARIO"))},
                        {QStringLiteral("ID_ORDEM_COMPRA_GADO"), value(QStringLiteral("Número Ordem"))}}));
    }

    // 10.
    if (!ValidaVeiculo()) throw db::Abort();

    // 11. Dates: present, and within 30 days of the issue date.
    if (editorVazio(E::DataEmissao, QStringLiteral("Data Emissão"))) {
        // The issue date is the one date that must be present, since the limits below are measured
        // from it.
        vorna::dialogs().message(
            QStringLiteral("Operação não permitida! Data de Emissão Inválida, Verifique!"),
            Dialogs::Icon::Warning, Dialogs::Ok, QStringLiteral("Atenção"));
        focarEditor(E::DataEmissao);
        throw db::Abort();
    }
    const db::Value emissao = value(QStringLiteral("Data Emissão"));
    const struct {
        E editor;
        const char16_t* field;
        const char16_t* message;
    } datas[] = {
        {E::DataEmbarque, u"Data Embarque", u"Operação não permitida! Data de Embarque Inválida, Verifique!"},
        {E::Chegada, u"Chegada", u"Operação não permitida! Data de Chegada Inválida, Verifique!"},
    };
    for (const auto& d : datas) {
        const db::Value data = value(QString::fromUtf16(d.field));
        // An empty loading or arrival date is accepted and simply not measured; the check is on
        // dates that were given.
        if (editorVazio(d.editor, QString::fromUtf16(d.field)) || data.isNull() || emissao.isNull()) continue;
        // Time of day counts. With an issue date of 1 March 00:00, 31 March 00:00 is exactly 30
        // days away and passes, while 31 March 08:00 is refused. Dates before the issue date have
        // the same limit.
        if (fartherThanDays(data, emissao, 30)) {
            vorna::dialogs().message(QString::fromUtf16(d.message), Dialogs::Icon::Warning, Dialogs::Ok,
                                     QStringLiteral("Atenção"));
            focarEditor(d.editor);
            throw db::Abort();
        }
    }
}

// Does two jobs: it completes the receipt with data of the vehicle found by plate and state, then
// checks that data if the company asks for it. On false the user has already been told why, so the
// caller aborts without a further message.
bool TF_RecebimentoGadoDetalhe::ValidaVeiculo() {
    db::DataSet& q = *Q_Recebimento;
    const db::Value placa = q.fieldByName(QStringLiteral("Placa")).value();
    const db::Value uf = q.fieldByName(QStringLiteral("UF Placa")).value();
    bool ativo = false;
    // Either plate or state is enough to try the lookup. The data set must be in edit or insert
    // mode, because the result is written into its fields.
    if ((hasText(placa) || hasText(uf)) && editing(&q)) {
        const db::QueryResult r = db::connection().query(
            sqls::Veiculo().join(u'\n'),
            params({{QStringLiteral("PLACA"), placa}, {QStringLiteral("UF_PLACA"), uf}}));
        if (!r.empty()) {
            q.fieldByName(QStringLiteral("CARIMBO_RECEPCAO"))
                .setValue(r.value(0, QStringLiteral("carimbo_recepcao")));
            q.fieldByName(QStringLiteral("EQUIPAMENTO_CODIGO"))
                .setValue(r.value(0, QStringLiteral("codigo_equipamento")));
            ativo = r.value(0, QStringLiteral("ativo_inativo")).toString() == u"A";
        }
    }
    // Placed after the lookup on purpose: a company that does not require the vehicle still gets
    // the stamp and equipment code filled in when the vehicle is known.
    if (parametro(QStringLiteral("informar_veiculo_ponto1")) == 0) return true;
    // Returns false after showing the message, so that each check can report and leave in one
    // statement. The first one that fails is the only one shown.
    const auto box = [](const QString& text) {
        vorna::dialogs().message(text, Dialogs::Icon::Warning, Dialogs::Ok, QStringLiteral("Atenção"));
        return false;
    };
    if (!hasText(placa) || !hasText(uf))
        return box(QStringLiteral("Atenção! Placa ou UF Placa do Veículo não informados"));
    const QString veiculo = placa.toString() + QStringLiteral(" - ") + uf.toString();
    // Goes from the general to the particular: a vehicle must have been found before its stamp is
    // asked for, then the driver, and last whether the vehicle is active.
    if (q.fieldByName(QStringLiteral("EQUIPAMENTO_CODIGO")).isNull())
        return box(QStringLiteral("Atenção! Veículo não Localizado com a Placa Informada: ") + veiculo);
    if (!hasText(q.fieldByName(QStringLiteral("CARIMBO_RECEPCAO")).value()))
        return box(
            QStringLiteral("Atenção! Veículo não Possui Carimbo Recepção Informado! Verifique o Veículo: ") +
            veiculo);
    if (q.fieldByName(QStringLiteral("CODIGO_MOTORISTA")).isNull())
        return box(QStringLiteral("Atenção! Motorista não Informado!"));
    if (!ativo) return box(QStringLiteral("Atenção! Veículo encontra-se Inativo no sistema. Verifique!"));
    return true;
}

void TF_RecebimentoGadoDetalhe::Q_RecebimentoAfterOpen() {
    // Besides the format, each opening decides from DATA_FECHAMENTO whether the receipt is open,
    // and sets the caption and buttons to match. A re-open of the data set is therefore enough to
    // bring them up to date.
    setFormats(this, *Q_Recebimento, {u"KM Recebimento"}, QStringLiteral("#,0"));
    // An order without receipts is open.
    HabilitaRecebimentoAberto(valueOf(Q_Recebimento, QStringLiteral("DATA_FECHAMENTO")).isNull());
}

void TF_RecebimentoGadoDetalhe::Q_Total_RecebimentoAfterOpen() {
    setFormats(this, *Q_Total_Recebimento,
               {u"TOTAL_BOI", u"TOTAL_VACA", u"TOTAL_GERAL", u"PESO_TOTAL", u"MEDIA"},
               QStringLiteral("###,##0"));
}

void TF_RecebimentoGadoDetalhe::Q_TotalNotaAfterOpen() {
    setFormats(this, *Q_TotalNota, {u"Total Nota", u"Total Vaca", u"Total Boi"}, QStringLiteral("###,##0"));
    setFormats(this, *Q_TotalNota, {u"Valor Total Geral"}, QStringLiteral("###,###,##0.00"));
}

void TF_RecebimentoGadoDetalhe::Q_NotaFiscalAfterOpen() {
    const db::QueryResult mascara =
        db::connection().query(sqls::MascaraNumeroDocumento().join(u'\n'),
                               params({{QStringLiteral("CODIGO_EMPRESA"), codigoEmpresa()}}));
    const db::Value pais = vorna::GetSystemParameter(QStringLiteral("CODIGO_PAIS_EMPRESA"));
    // The company's mask is applied only under this parameter value and when the query returned
    // one. In other cases the invoice number keeps the format it has.
    if (!pais.isNull() && pais.toDouble() == 5860 && !mascara.empty()) {
        const QString mask = mascara.rows[0][0].toString();
        db::Field& numero = Q_NotaFiscal->fieldByName(QStringLiteral("Número Nota Fiscal"));
        // One text serves for both display and editing, so the number looks the same while it is
        // typed as in the grid.
        numero.setDisplayFormat(mask);
        numero.setEditMask(mask);
    }
    for (const char16_t* f :
         {u"Valor Total", u"Valor Icms", u"BASE_CALCULO_ICMS", u"VALOR_ICMS_FRETE_REC_ORIGEM"})
        Q_NotaFiscal->fieldByName(QString::fromUtf16(f)).setDisplayFormat(QStringLiteral("###,###,##0.00"));
    // The groups hold 2 + 4 + 14 + 2 + 3 + 9 + 9 + 1 = 44 digits, the length of the access key of
    // a Brazilian electronic invoice.
    Q_NotaFiscal->fieldByName(QStringLiteral("CHAVE_ACESSO"))
        .setEditMask(QStringLiteral("99-9999-99.999.999/9999-99-99-999-999999999-999999999-9;0;_"));
}

// ---- producer invoices ---------------------------------------------------------------------

void TF_RecebimentoGadoDetalhe::SpeedButton11Click(QObject* Sender) {
    // Taken at the start, from the row the user stands on, before any window opens or the list is
    // read again.
    const double notaAtual = number(valueOf(Q_NotaFiscal, QStringLiteral("ID_NOTA_FISCAL_PRODUTOR")));
    // The holder lives in the caller and owns the window. The two returned pointers are views of
    // that same object, one for its invoice setters and one for its record handling, and are valid
    // only as long as the holder is.
    const auto criar = [this](std::unique_ptr<QObject>& holder) {
        holder = createChildWindow(child::kNotaFiscalProdutor, this);
        auto* nfp = dynamic_cast<INotaFiscalProdutor*>(holder.get());
        auto* window = qobject_cast<framework::TF_DetailGrid5*>(holder.get());
        if (!nfp || !window || !nfp->Q_NotaFiscal)
            throw db::Error(QStringLiteral("A janela %1 não é uma janela de nota fiscal de produtor.")
                                .arg(child::kNotaFiscalProdutor));
        return std::pair{nfp, window};
    };
    // SpeedButton11 enabled means that invoices may be added, changed and deleted; Sender then
    // tells which was asked for.
    if (SpeedButton11->isEnabled()) {
        std::unique_ptr<QObject> holder;
        // The invoice list and its totals are read again together so that they agree. The holder
        // is declared first, so this happens before the invoice window is freed.
        struct After {
            TF_RecebimentoGadoDetalhe* self;
            ~After() {
                try {
                    self->reabrir(self->Q_NotaFiscal);
                    self->reabrir(self->Q_TotalNota);
                } catch (...) {
                }
            }
        } after{this};
        auto [nfp, window] = criar(holder);
        nfp->SetCodigo_Empresa(codigoEmpresa());
        // A new invoice takes its producer, property and state from the order and its date from
        // the current receipt. The values are handed over before NovoRegistro, so that they are in
        // place when the record starts.
        if (Sender == SpeedButton11) {
            nfp->SetId_Ordem_Compra_Gado(double(numeroOrdemCompra()));
            nfp->SetCodigo_Pecuarista(number(valueOf(MainTable, QStringLiteral("Codigo Pecuarista"))));
            nfp->SetData_Emissao(valueOf(Q_Recebimento, QStringLiteral("Data Emissão")));
            nfp->SetId_Recebimento_Gado(0);
            nfp->SetUf_Propriedade(valueOf(MainTable, QStringLiteral("UF")).toString());
            nfp->SetId_Propriedade_Rural(number(valueOf(MainTable, QStringLiteral("ID_PROPRIEDADE_RURAL"))));
            window->NovoRegistro(nfp->Q_NotaFiscal);
        } else if (Sender == SpeedButton1 || Sender == DBGrid2) {
            nfp->SetId_Nota_Fiscal_Produtor(notaAtual);
            window->AlteraRegistro(nfp->Q_NotaFiscal);
        } else if (Sender == SpeedButton13) {
            // The deletion works on the window's own data set, which is opened here with the
            // current invoice so that there is a row to test and delete.
            db::DataSet& nota = *nfp->Q_NotaFiscal;
            db::useConnection(nota);
            nota.close();
            nota.setParam(QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"), notaAtual);
            nota.open();
            // Nothing was selected, or the invoice no longer exists; the method ends without a
            // message.
            if (nota.isEmpty()) return;
            const db::QueryResult ref =
                db::connection().query(sqls::NotaEntradaDaNotaProdutor().join(u'\n'),
                                       params({{QStringLiteral("ID_NOTA_FISCAL_PRODUTOR"), notaAtual}}));
            // An invoice referred to by a purchase entry is not deleted. The message names the
            // first such entry, so the user knows which link has to be removed before trying
            // again.
            if (!ref.empty()) {
                const auto texto = [&ref](const char* column) {
                    return db::defaultDisplayText(ref.value(0, QString::fromLatin1(column)));
                };
                vorna::dialogs().message(
                    QStringLiteral("Atenção! Operação não Permitida, esta nota de produtor esta referenciada "
                                   "em uma nota "
                                   "de suprimentos. Nota Entrada: ") +
                        texto("nota_entrada") + QStringLiteral(" | Série: ") + texto("serie") +
                        QStringLiteral(" | Empresa: ") + texto("codigo_empresa") +
                        QStringLiteral(" | Data Entrada: ") + texto("data_entrada") +
                        QStringLiteral(
                            ". Para continuar com a operação, exclua o vinculo pelo programa de Notas de "
                            "Entrada. "),
                    Dialogs::Icon::Error, Dialogs::Ok);
                return;
            }
            window->ExcluiRegistro(&nota, true, 0);
        }
    } else if (SpeedButton1->isEnabled()) {
        // A closed receipt: the invoice is only looked at and changed, the list stays.
        std::unique_ptr<QObject> holder;
        // Sender is not looked at in this branch, so whatever called opens the current invoice.
        // There is no After struct here, and the list and totals are not read again.
        auto [nfp, window] = criar(holder);
        nfp->SetCodigo_Empresa(codigoEmpresa());
        nfp->SetId_Ordem_Compra_Gado(double(numeroOrdemCompra()));
        nfp->SetId_Nota_Fiscal_Produtor(notaAtual);
        window->AlteraRegistro(nfp->Q_NotaFiscal);
    }
}

// ---- closing -------------------------------------------------------------------------------

void TF_RecebimentoGadoDetalhe::B_FecharRecebimentoClick() {
    // Closing and reopening are carried out by another window, which receives this one by
    // reference. A window without the closing interface raises an error before anything is done.
    if (!B_FecharRecebimento->isEnabled()) return;
    const std::unique_ptr<QObject> child = createChildWindow(child::kFechamento, this);
    auto* fechamento = dynamic_cast<IFechamentoRecebimento*>(child.get());
    if (!fechamento) throw db::Error(QStringLiteral("%1 não fecha recebimentos.").arg(child::kFechamento));
    fechamento->B_FecharRecebimentoClick(*this);
}

void TF_RecebimentoGadoDetalhe::FecharReabrirRecebimento(double idOrdemCompraGado, const QString& operacao) {
    // The operation code goes to the statement as given. Afterwards "F" puts the window in its
    // closed state and any other code in its open state, so the buttons change once the statement
    // has returned.
    db::connection().execute(sqls::FecharReabrirRecebimento().join(u'\n'),
                             params({{QStringLiteral("ID_ORDEM_COMPRA_GADO"), idOrdemCompraGado},
                                     {QStringLiteral("OPERACAO"), operacao}}));
    HabilitaRecebimentoAberto(operacao != u"F");
}

void TF_RecebimentoGadoDetalhe::ValidaRecebimentoIntegracao(double idOrdemCompraGado) {
    const db::QueryResult r =
        db::connection().query(sqls::RecebimentoIntegracao().join(u'\n'),
                               params({{QStringLiteral("ID_ORDEM_COMPRA_GADO"), idOrdemCompraGado}}));
    // A value in the first column means that the receipt came from the integration, and recusa
    // then throws. A normal return is the caller's permission to go on; no row or a null gives it.
    if (!r.empty() && !r.rows[0][0].isNull())
        recusa(QStringLiteral(
                   "Atenção! Não é possível reabrir o Recebimento pois o mesmo foi originado da API de "
                   "Integração."),
               Error);
}

// ---- weighing ticket -----------------------------------------------------------------------

namespace {

// A weight on the ticket: "##,###,##0.00" right-aligned in 10 characters; one that does not
// fit is shown as a row of '#', never running into the unit beside it.
QString pesoTicket(const db::Value& v) {
    // A weight of 12345.5 takes nine characters and gets one blank in front. One million takes
    // twelve with its separators and decimals, so ten '#' are printed in its place.
    const QString text = db::formatNumber(number(v), QStringLiteral("##,###,##0.00"));
    return text.size() > 10 ? QString(10, u'#') : text.rightJustified(10, u' ');
}

} // namespace

// Builds the ticket of the current weighing for both preview and printing, so the two cannot
// differ in content. The caller gets a closed report that is complete in memory and owns it.
std::unique_ptr<reports::TextReport> TF_RecebimentoGadoDetalhe::ticket() {
    using reports::TextReport;
    TextReport::Settings settings;
    settings.columns = 80;
    settings.linesPerInch = 6;
    settings.defaultCpi = 17;
    settings.port = QStringLiteral("LPT1");
    auto report = std::make_unique<TextReport>(settings);
    // At 6 lines per inch, 36 lines make a form 6 inches long. The last line used is 31, so the
    // ticket stays on one page.
    report->setPageLength(36);
    // Installed before the report is opened, so that the headings can be printed from the first
    // page on.
    report->setNewPageHandler([this](TextReport& r, int pagina) { RDprint1NewPage(r, pagina); });

    const db::Value metodo = vorna::GetSystemParameter(QStringLiteral("CALCULO_FATURAMENTO"));
    const bool comprimido = !metodo.isNull() && metodo.toString() == u"METODO_C";
    const unsigned estilo = comprimido ? TextReport::Compressed : TextReport::Normal;
    // Bold for the net weight is added only in the compressed layout; in the normal one it looks
    // like the other weights.
    const unsigned liquido = comprimido ? (TextReport::Compressed | TextReport::Bold) : TextReport::Normal;
    const auto texto = [this](const char16_t* field) {
        return db::defaultDisplayText(valueOf(Q_Pesagem, QString::fromUtf16(field)));
    };

    report->open();
    // Closes the report on every way out. It refers to the report object itself and not to the
    // unique_ptr, so it still works on return, when the pointer has already been moved to the
    // caller.
    struct Close {
        TextReport& r;
        ~Close() { r.close(); }
    } close{*report};
    // Rows and columns are matched by hand with ImprimeCabecalhoTicket, which prints the labels.
    // On row 12 the label ends in column 9 and the value starts in column 11; moving one means
    // moving the other.
    report->print(12, 11, texto(u"ID_PESAGEM_GADO"), estilo);
    report->print(12, 31, texto(u"Data"), estilo);
    report->print(13, 11, QStringLiteral(" "), estilo);
    report->print(14, 11, texto(u"Placa"), estilo);
    report->print(18, 13, texto(u"Data Peso Bruto"), estilo);
    // Ten characters from column 34 end in column 43, which leaves a blank before the "Kg" printed
    // at column 45.
    report->print(18, 34, pesoTicket(valueOf(Q_Pesagem, QStringLiteral("Peso Bruto"))), estilo);
    report->print(20, 13, texto(u"Data Tara"), estilo);
    report->print(20, 34, pesoTicket(valueOf(Q_Pesagem, QStringLiteral("Tara"))), estilo);
    report->print(22, 34, pesoTicket(valueOf(Q_Pesagem, QStringLiteral("Peso Líquido"))), liquido);
    // The observation in three lines of 52; a line break typed in it would break the page.
    QString observacao = texto(u"Observação");
    // The pair "\r\n" is replaced first so that it becomes a single blank; replaced one by one, it
    // would leave two.
    observacao.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\n', u' ').replace(u'\r', u' ');
    // The lines take characters 0 to 51, 52 to 103 and 104 to 155, and anything beyond 156 is left
    // out. A short text gives empty pieces for the remaining lines.
    for (int i = 0; i < 3; ++i)
        report->print(26 + i, 1, observacao.mid(i * 52, 52), estilo);
    report->print(31, 12, texto(u"Balanceiro"), estilo);
    return report;
}

void TF_RecebimentoGadoDetalhe::ImprimeCabecalhoTicket(reports::TextReport& report) {
    using reports::TextReport;
    // Fixed labels on rows 12 to 22, with the rows above left free. The values are printed into
    // the gaps by ticket(), so the two methods share one layout.
    const unsigned b = TextReport::Bold;
    const QString linha(54, u'_');
    report.print(12, 1, QStringLiteral("  Pesagem"), b);
    report.print(12, 25, QStringLiteral("Data"), b);
    report.print(13, 1, QStringLiteral("Categoria"), b);
    report.print(14, 1, QStringLiteral("    Placa"), b);
    report.print(15, 1, linha, b);
    report.print(16, 20, QStringLiteral("Data"), b);
    report.print(16, 28, QStringLiteral("Hora"), b);
    report.print(16, 38, QStringLiteral("Peso"), b);
    report.print(17, 1, linha, b);
    report.print(18, 1, QStringLiteral("Peso Bruto"), b);
    report.print(18, 45, QStringLiteral("Kg"), b);
    report.print(20, 1, QStringLiteral("      Tara"), b);
    report.print(20, 45, QStringLiteral("Kg"), b);
    report.print(21, 1, linha, b);
    report.print(22, 1, QStringLiteral("Liquido"), b);
    report.print(22, 45, QStringLiteral("Kg"), b);
}

void TF_RecebimentoGadoDetalhe::RDprint1NewPage(reports::TextReport& report, int) {
    // The page number is not used: whichever page it is gets the same headings.
    ImprimeCabecalhoTicket(report);
}

QString TF_RecebimentoGadoDetalhe::tabelaPortas() const {
    // Path of the port name table in the station's work folder. It goes to the text printer
    // together with the port name of the ticket.
    return QDir(weighing::workFolder()).filePath(QString::fromLatin1(weighing::kPortNamesFile));
}

void TF_RecebimentoGadoDetalhe::VisualizarTicket() {
    const std::unique_ptr<reports::TextReport> report = ticket();
    framework::TF_Preview preview(this);
    preview.setWindowTitle(QStringLiteral("Ticket de Pesagem"));
    // The document is taken from the report once and copied into the callback, so the preview can
    // ask for it repeatedly without building the ticket again.
    const reports::Document doc = report->toDocument();
    preview.Execute([doc] { return doc; });
}

void TF_RecebimentoGadoDetalhe::b_ImprimeTicketClick() {
    // The ticket is built before the printer dialog opens, so it holds the weighing that was
    // current at the click. Cancelling the dialog simply discards it.
    const std::unique_ptr<reports::TextReport> report = ticket();
    // The job goes to the station's text printer once the user confirms the set-up.
    if (!vorna::dialogs().printerSetup()) return;
    // Sends the printer codes of the same report that the preview shows as a document. The job
    // title carries the weighing's id, so the ticket can be recognised among other jobs.
    reports::TextPrinter::send(
        report->toPrinterCodes(), QStringLiteral("LPT1"), tabelaPortas(),
        QStringLiteral("Ticket de pesagem %1")
            .arg(db::defaultDisplayText(valueOf(Q_Pesagem, QStringLiteral("ID_PESAGEM_GADO")))));
}

} // namespace receiving
