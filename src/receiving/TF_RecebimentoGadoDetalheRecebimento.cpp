/*
 * Runs the entry window of one cattle receipt, editing datasets that belong to the detail window:
 * the receipt row in MainTable and the truck's weighing in Q_Pesagem, with the items in its own
 * Q_Item. Showing the window loads these, picks the pages by parameter and connects the scale.
 * From then on, leaving an editor turns a code into names and related fields. Weights arrive from
 * the scale, a file or the plant's register and are written into the weighing row. The receipt is
 * saved before items are added, because each item carries its number. The ticket is built from a
 * fresh query, either for the printer or for a preview.
 */
#include "receiving/TF_RecebimentoGadoDetalheRecebimento.h"

#include "db/Connection.h"
#include "db/ConnectionRegistry.h"
#include "frame/Guard.h"
#include "frame/Routines.h"
#include "framework/SqlClauses.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "framework/TF_Preview.h"
#include "receiving/RecebimentoGadoDetalheSql.h"
#include "receiving/TF_RecebimentoGado.h"
#include "receiving/TF_RecebimentoGadoDetalhe.h"
#include "receiving/TF_RecebimentoGadoDetalheRecebimentoDetalhe.h"
#include "receiving/TF_RecebimentoGadoDetalheRecebimentoSql.h"
#include "receiving/WindowFields.h"
#include "reports/TextPrinter.h"
#include "reports/TextReport.h"
#include "weighing/ScaleReader.h"
#include "weighing/ui/PortSetupDialog.h"

#include <QAction>
#include <QCloseEvent>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextStream>
#include <QToolButton>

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

// Set by the constructor, so the newest window replaces an earlier one. QPointer turns null by
// itself when the window is destroyed, so F_RecebimentoGadoDetalheRecebimento gives null then and
// callers must test it.
QPointer<TF_RecebimentoGadoDetalheRecebimento> g_entrada;

// Name that acaoItem passes to createChildWindow; a window must be registered under exactly this
// text for items weighed one by one.
const QString kPesagemItem = QStringLiteral("TF_RecebimentoGadoDetalheRecebimentoPesagem");

// Null, empty and blank-only values all count as no text, so a parameter holding just spaces
// behaves as one not filled in.
bool hasText(const db::Value& v) {
    return !v.isNull() && !v.toString().trimmed().isEmpty();
}

// A date editor under its mask shows separators and blanks when empty.
bool vazio(const QLineEdit* edit) {
    // displayText keeps the literals of the mask, so an empty date shows as "  /  /    " and a
    // test for an empty string would fail. One digit anywhere is enough to count as filled.
    const QString shown = edit->displayText();
    return std::none_of(shown.begin(), shown.end(), [](QChar c) { return c.isDigit(); });
}

// The query is closed before its parameters change, so that open runs it again with the new
// values. An empty list simply requeries.
void reopen(db::DataSet* q, std::initializer_list<std::pair<QString, db::Value>> values) {
    q->close();
    db::useConnection(*q);
    for (const auto& [name, value] : values)
        q->setParam(name, value);
    q->open();
}

// Shows the message and then throws, so nothing after the call runs in the caller. Field values
// the caller set beforehand stay in the row; the exception undoes none of them.
[[noreturn]] void recusa(const QString& text, Dialogs::Icon icon, const QString& caption = {}) {
    vorna::dialogs().message(text, icon, Dialogs::Ok, caption);
    throw db::Abort();
}

// Uses read-only instead of disabled, so the text can still be focused and copied. The flag also
// carries state: several search handlers test isReadOnly before they offer a choice.
void editavel(QLineEdit* edit, bool on) {
    edit->setReadOnly(!on);
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, on ? QColor(Qt::white) : edit->palette().color(QPalette::Button));
    edit->setPalette(pal);
}

// Accepts null and skips a disabled widget, so callers need not check either.
void focar(QWidget* w) {
    if (w && w->isEnabled()) w->setFocus(Qt::OtherFocusReason);
}

// "HH:NN" of a moment (day number).
QString horaMinuto(double moment) {
    // Seconds are cut off, not rounded: 14:05:59 gives "14:05".
    return db::fromDayNumber(moment).toString(QStringLiteral("HH:mm"));
}

} // namespace

TF_RecebimentoGadoDetalheRecebimento* F_RecebimentoGadoDetalheRecebimento() {
    return g_entrada.data();
}

// MainTable is borrowed from the detail, so what is typed here changes the detail's own row and
// the detail has to outlive this window. The scale reader is only created here; ConfigurarBalanca
// opens it.
TF_RecebimentoGadoDetalheRecebimento::TF_RecebimentoGadoDetalheRecebimento(TF_RecebimentoGadoDetalhe& detalhe,
                                                                           QWidget* parent)
    : TCF_RecebimentoGadoDetalheRecebimento(detalhe, parent),
      m_balanca(std::make_unique<weighing::ScaleReader>()) {
    g_entrada = this;
    MainTable = detalhe.Q_Recebimento;
    FirstTabField = DBEditPecuarista;
    // One item window serves for the whole life of this window and is reused by acaoItem and by
    // the deletion.
    m_item = new TF_RecebimentoGadoDetalheRecebimentoDetalhe(*this, this);

    // The rules sit on the dataset and not on an item window, so they hold whichever of the two
    // item windows edits Q_Item.
    Q_Item->events().afterInsert = [this](db::DataSet&) { Q_ItemAfterInsert(); };
    Q_Item->events().beforePost = [this](db::DataSet&) { Q_ItemBeforePost(); };
    Q_Item->events().afterOpen = [this](db::DataSet&) { Q_ItemAfterOpen(); };

    const auto onExit = [this](framework::DBControl* c, std::function<void()> f) {
        c->OnExit = [f = std::move(f)](QObject*) { f(); };
    };
    // The editor's lookup and its button run the same function, hence the copies of f where onExit
    // can move it. The button is optional and may be null.
    const auto onLookup = [this](framework::DBControl* c, QToolButton* b, std::function<void()> f) {
        c->OnLookup = [f](QObject*) { f(); };
        if (b) connect(b, &QToolButton::clicked, this, vorna::guarded(this, f));
    };
    onExit(DBEditPecuarista, [this] { DBEditPecuaristaExit(); });
    onExit(DBEditPropriedade, [this] { DBEditPropriedadeExit(); });
    onLookup(DBEditPecuarista, b_Pecuarista, [this] { b_PecuaristaClick(); });
    onLookup(DBEditPropriedade, b_Propriedade, [this] { b_PropriedadeClick(); });
    onExit(DBEdit3, [this] { DBEdit3Exit(); });
    onLookup(DBEdit3, SpeedButton1, [this] { SpeedButton1Click(); });
    onExit(DBEdit8, [this] { DBEdit8Exit(); });
    onLookup(DBEdit8, SpeedButton2, [this] { SpeedButton2Click(); });
    onExit(DBNumEdit4, [this] { DBNumEdit4Exit(); });
    onLookup(DBNumEdit4, b_frota, [this] { b_frotaClick(); });
    onExit(edtMotorista, [this] { edtMotoristaExit(); });
    onLookup(edtMotorista, b_motorista, [this] { b_motoristaClick(); });
    // Plate and state together form the search key of the vehicle, so leaving either editor
    // searches again.
    onExit(AdrockDBMaskEdit1, [this] { LocalizaVeiculo(); });
    onExit(DBEdit9, [this] { LocalizaVeiculo(); });
    // Both ends of the journey share one handler, because the travel time needs departure and
    // arrival together.
    AdrockDBDateTimeEdit4->OnExit = [this](QObject* s) { AdrockDBDateTimeEdit5Exit(s); };
    AdrockDBDateTimeEdit5->OnExit = [this](QObject* s) { AdrockDBDateTimeEdit5Exit(s); };
    // Weights typed by hand take this path to the net weight; pesar computes it itself for
    // captured ones.
    onExit(DBNumEdit1, [this] { CalculaPesoLiquido(); });
    onExit(DBNumEdit2, [this] { CalculaPesoLiquido(); });
    connect(DBCheckBox1, &QCheckBox::clicked, this, vorna::guarded(this, [this] { DBCheckBox1Click(); }));

    const auto bind = [this](auto* sender, auto signal, std::function<void()> f) {
        connect(sender, signal, this, vorna::guarded(this, std::move(f)));
    };
    bind(b_PesoBruto, &QPushButton::clicked, [this] { b_PesoBrutoClick(); });
    bind(b_Tara, &QPushButton::clicked, [this] { b_TaraClick(); });
    bind(b_Pesagem, &QPushButton::clicked, [this] { b_PesagemClick(); });
    bind(SpeedButton8, &QPushButton::clicked, [this] { SpeedButton8Click(); });
    bind(b_Configuracao, &QAction::triggered, [this] { b_ConfiguracaoClick(); });
    bind(SpeedButton4, &QAction::triggered, [this] { SpeedButton4Click(); });
    bind(SpeedButton17, &QAction::triggered, [this] { SpeedButton17Click(); });
    bind(SpeedButton21, &QAction::triggered, [this] { SpeedButton21Click(); });
    // These actions reuse the handlers above, and each handler tests its own SpeedButton action.
    // Disabling that action therefore blocks the matching one here too.
    bind(Adiciona1, &QAction::triggered, [this] { SpeedButton4Click(); });
    bind(Modifica1, &QAction::triggered, [this] { SpeedButton17Click(); });
    bind(Exclui1, &QAction::triggered, [this] { SpeedButton21Click(); });
    DBGrid3->OnDblClick = [this] { vorna::runGuarded(this, [this] { SpeedButton17Click(); }); };
    // Drops whatever the base classes connected from this action to this window. Without it one
    // click would run the base handler as well as the one connected next, which already calls the
    // base.
    disconnect(B_Novo, &QAction::triggered, this, nullptr);
    bind(B_Novo, &QAction::triggered, [this] { B_NovoClick(); });
    // Compares the page widget and not a fixed index, so the order of the pages may change. Only
    // arriving at the items page has an effect.
    connect(PageControl1, &QTabWidget::currentChanged, this, vorna::guarded(this, [this](int index) {
                if (PageControl1->widget(index) == TabItens) PageControl1Change();
            }));

    connect(m_balanca.get(), &weighing::ScaleReader::readingReady, this,
            [this](const weighing::ScaleReading& r) { TratarLeitura(r); });
    connect(m_balanca.get(), &weighing::ScaleReader::statusChanged, this,
            [this] { atualizaStatusBalanca(); });
    connect(m_balanca.get(), &weighing::ScaleReader::verdictChanged, this,
            [this] { atualizaStatusBalanca(); });
    // The status is redrawn each second even when the scale sends nothing, so a text that depends
    // on elapsed time does not freeze. The timer starts only in ConfigurarBalanca, once a scale is
    // set up.
    m_idade.setInterval(1000);
    connect(&m_idade, &QTimer::timeout, this, [this] { atualizaStatusBalanca(); });
}

// Timer and scale stop first, so neither calls into a window half destroyed. The item window is
// deleted by hand because it works on this object; left to the parent's clean-up, it would go only
// after this class's own members were gone.
TF_RecebimentoGadoDetalheRecebimento::~TF_RecebimentoGadoDetalheRecebimento() {
    m_idade.stop();
    if (m_balanca) m_balanca->close();
    delete m_item;
    m_item = nullptr;
}

// Gives other code an editor by its role, so it need not know the widget names. A value outside
// the enum gives null.
QWidget* TF_RecebimentoGadoDetalheRecebimento::editor(Editor which) const {
    switch (which) {
    case Editor::Pecuarista:
        return DBEditPecuarista;
    case Editor::PropriedadeRural:
        return DBEditPropriedade;
    case Editor::DataEmissao:
        return DBDateEditEmissao;
    case Editor::DataEmbarque:
        return AdrockDBDateTimeEdit4;
    case Editor::Chegada:
        return AdrockDBDateTimeEdit5;
    case Editor::Tempo:
        return DBEditTempo;
    case Editor::TempoViagem:
        return DBEditTempoViagem;
    }
    return nullptr;
}

bool TF_RecebimentoGadoDetalheRecebimento::editandoRecebimento() const {
    return editing(MainTable);
}

bool TF_RecebimentoGadoDetalheRecebimento::editandoPesagem() const {
    return editing(detalhe().Q_Pesagem);
}

// Asks the detail afresh at each call and caches nothing. While it is true, this window offers no
// new receipt, no adding or deleting of items and no change of the issue date or of the supplier
// mark.
bool TF_RecebimentoGadoDetalheRecebimento::escalaFechada() const {
    return detalhe().VerificaExisteEscalaAbate();
}

// Parameter value 0 means the receipt carries its own weighing, edited and saved with it. Any
// other value means the truck was weighed apart and the receipt only refers to that weighing by
// code.
bool TF_RecebimentoGadoDetalheRecebimento::pesagemNoRecebimento() const {
    return detalhe().parametro(QStringLiteral("pesagem_recebimento")) == 0;
}

// ---- showing ---------------------------------------------------------------------------------

void TF_RecebimentoGadoDetalheRecebimento::FormShow() {
    // The order of the steps below matters. Names are filled in only after the datasets are open,
    // and the steps that lock editors come last, so nothing reopens what they closed.
    TF_DetailGrid5::FormShow();
    TF_RecebimentoGadoDetalhe& d = detalhe();
    // Read here for Q_ItemBeforePost, which looks up in it whether the employee may accept a
    // species that was not negotiated.
    reopen(Q_Funcionario, {});
    const db::QueryResult ordem =
        base().query(sqls::OrdemCompra().join(u'\n'),
                     params({{QStringLiteral("ID_ORDEM_COMPRA_GADO"), double(d.numeroOrdemCompra())}}));

    // 2. Trucks weighed apart (lot weighing) or with the receipt.
    {
        // Hiding a page or choosing the current one would emit currentChanged and run
        // PageControl1Change, which saves the receipt while it is still being shown.
        const QSignalBlocker quiet(PageControl1);
        const int pesagem = PageControl1->indexOf(TabPesagem);
        // Weighed apart: the weighing page disappears, the code of the weighing can be entered,
        // and the window opens at the items.
        if (!pesagemNoRecebimento()) {
            PanelPesagemCodigo->setVisible(true);
            PageControl1->setTabVisible(pesagem, false);
            PanelRestoTransporte->setVisible(false);
            PanelTempo->setVisible(true);
            PageControl1->setCurrentWidget(TabItens);
        } else {
            PanelPesagemCodigo->setVisible(false);
            // An order that is not found counts as one without weighing, so the weighing page
            // stays hidden.
            const bool pesar = !ordem.empty() && ordem.value(0, QStringLiteral("PESAR_BALANCA")).toInt() == 1;
            PageControl1->setTabVisible(pesagem, pesar);
            PanelRestoTransporte->setVisible(true);
            PanelTempo->setVisible(false);
            PageControl1->setCurrentWidget(pesar ? TabPesagem : TabTransporte);
            // The receipt's own weighing: the detail completes and stores it with the receipt.
            db::DataSet& p = *d.Q_Pesagem;
            p.close();
            p.setParam(QStringLiteral("ID_ORDEM_COMPRA_GADO"), double(d.numeroOrdemCompra()));
            p.setParam(QStringLiteral("ID_PESAGEM_GADO"),
                       valueOf(MainTable, QStringLiteral("Código Pesagem Gado")));
            p.open();
            // A new receipt starts a new weighing row whatever the query returned, and a stored
            // receipt without a weighing also gets one. Either way the weight editors have a row
            // open for editing.
            if (MainTable->state() == db::DataSet::State::Insert || p.isEmpty())
                p.insert();
            else
                p.edit();
        }
    }

    // 3.
    reopen(Q_Item, {{QStringLiteral("ID_RECEBIMENTO_GADO"),
                     valueOf(MainTable, QStringLiteral("Número Recebimento"))}});
    // Fills in the names for codes already in the row. Each call has its own guard, because an
    // inactive supplier is refused with an exception and the remaining steps of the showing must
    // still run.
    vorna::runGuarded(this, [this] { DBEditPecuaristaExit(); });
    vorna::runGuarded(this, [this] { DBEditPropriedadeExit(); });

    // 4.
    DBCheckBox1->setVisible(number(vorna::GetSystemParameter(QStringLiteral("permite_pecuarista_nulo_oc"))) ==
                                1 &&
                            !escalaFechada());

    // 5. and 6. The scale: a truck-scale file, or the station's indicator.
    arquivo_balancao = vorna::GetSystemParameter(QStringLiteral("arquivo_balancao"));
    // Blank text becomes null, because null is the single test used later for "no file, use the
    // station's scale": in pesar, in closeEvent and just below.
    if (!hasText(arquivo_balancao)) arquivo_balancao = db::Value();
    // Stays disabled when a file is used; ConfigurarBalanca enables it for a suitable station.
    b_Configuracao->setEnabled(false);
    pnlVisorPesagem->setVisible(arquivo_balancao.isNull());
    if (arquivo_balancao.isNull()) ConfigurarBalanca();

    // 7.
    Numero = 0;
    lblPesoBruto->setText(QStringLiteral("0"));
    // Kept for pesar, which stamps a weighing with this moment instead of the current time when
    // the parameter `balanca` has one particular value.
    Data = vorna::GetServerDateTime();

    // 8. Plate mask by the plant's country.
    const bool brasil = number(vorna::GetSystemParameter(QStringLiteral("CODIGO_PAIS_EMPRESA"))) == 55;
    // Only the country code 55 gives the mask with four places after the space; every other value
    // gives the one with three.
    MainTable->fieldByName(QStringLiteral("Placa"))
        .setEditMask(brasil ? QStringLiteral("LLL 0A00") : QStringLiteral("LLL 000"));

    // 9.
    editavel(DBEditNomeMotorista, number(valueOf(MainTable, QStringLiteral("CODIGO_MOTORISTA"))) == 0);

    // 10.
    HabilitaFornecedorDiferente(number(valueOf(MainTable, QStringLiteral("PECUARISTA_PRINCIPAL"))) == 1);
    LocalizaVeiculo();
    // Comes after the steps above, because a receipt with DATA_FECHAMENTO filled must lock editors
    // that those steps may have opened.
    HabilitaEdicao(valueOf(MainTable, QStringLiteral("DATA_FECHAMENTO")).isNull());

    // 11.
    const bool fechada = escalaFechada();
    B_Novo->setEnabled(!fechada);
    DBDateEditEmissao->setEnabled(!fechada);
}

// Takes the station's parameters from the list window; without that window the scale stays closed
// and no message appears. The reader is closed first, so a second showing does not configure an
// open connection.
void TF_RecebimentoGadoDetalheRecebimento::ConfigurarBalanca() {
    const TF_RecebimentoGado* lista = F_RecebimentoGado();
    m_balanca->close();
    if (!lista) return;
    const weighing::TParametrizacaoPeriferico& p = lista->parametroPeriferico;
    m_balanca->setParameters(p);
    m_balanca->setReconnectInterval(2000);
    if (p.Parametrizado) {
        pnlVisorPesagem->setVisible(true);
        m_balanca->open(&base());
        // Port setup is offered only where the scale communicates (`S`) and the station has a
        // serial port of its own.
        b_Configuracao->setEnabled(p.balancaComunicacao == u"S" && p.TerminalSemPortaSerial == 0);
        m_idade.start();
    } else {
        pnlVisorPesagem->setVisible(false);
        // The warning would be pointless when no weight can be taken here, so it appears only
        // while the weighing page is visible.
        if (!PageControl1->isTabVisible(PageControl1->indexOf(TabPesagem))) return;
        vorna::dialogs().message(
            QStringLiteral("Atenção! Balança não parametrizada, verifique as Parametrizações "
                           "da Estação em Parâmetros da Produção!"),
            Dialogs::Icon::Warning, Dialogs::Ok, QStringLiteral("Atenção"));
    }
    atualizaStatusBalanca();
}

// Every reading is displayed, but only a stable one replaces Numero. After a stable 12340 and a
// moving 12360, the display shows 12360 in yellow while Numero stays 12340. The weight that gets
// stored does not come from here: pesar asks the reader for it at the click.
void TF_RecebimentoGadoDetalheRecebimento::TratarLeitura(const weighing::ScaleReading& reading) {
    lblPesoBruto->setText(reading.text);
    if (reading.stable) Numero = reading.weight;
    lblPesoBruto->setStyleSheet(reading.stable ? QStringLiteral("color: #00ff00;")
                                               : QStringLiteral("color: yellow;"));
    atualizaStatusBalanca();
}

void TF_RecebimentoGadoDetalheRecebimento::atualizaStatusBalanca() {
    lblBalanca->setText(m_balanca->statusText());
}

void TF_RecebimentoGadoDetalheRecebimento::B_NovoClick() {
    TF_DetailGrid5::B_NovoClick();
    // Without a weighing page, entry of the new receipt starts at the transport page.
    if (!PageControl1->isTabVisible(PageControl1->indexOf(TabPesagem)))
        PageControl1->setCurrentWidget(TabTransporte);
}

void TF_RecebimentoGadoDetalheRecebimento::closeEvent(QCloseEvent* event) {
    TF_DetailGrid5::closeEvent(event);
    // The unsaved-changes question may keep the window open: the receipt stays as it is.
    if (!event->isAccepted()) return;
    // Reached only when the window really closes, so a user who chose to stay keeps a live scale
    // status.
    m_idade.stop();
    // Open edits and cached changes are dropped, then the row is read again, because the detail
    // goes on using this same dataset and must not show abandoned values. The guard keeps a
    // failing refresh from skipping the closing of the scale below.
    vorna::runGuarded(this, [this] {
        db::DataSet& q = *detalhe().Q_Recebimento;
        if (editing(&q)) q.cancel();
        q.cancelUpdates();
        q.refresh();
    });
    // With a truck-scale file, FormShow never opened the reader.
    if (arquivo_balancao.isNull()) m_balanca->close();
}

// ---- supplier --------------------------------------------------------------------------------

db::Value TF_RecebimentoGadoDetalheRecebimento::pesquisa(const QStringList& sql, int resultField,
                                                         int defaultField, int defaultOperator) {
    // Prefers the search window that already exists and otherwise makes one that lives until this
    // method returns. Callers treat a null result as nothing chosen.
    framework::TF_PesquisaGlobal5* p = framework::F_PesquisaGlobal5();
    std::unique_ptr<framework::TF_PesquisaGlobal5> own;
    if (!p) {
        own = std::make_unique<framework::TF_PesquisaGlobal5>(this);
        p = own.get();
    }
    return p->Open(sql.join(u'\n'), resultField, defaultField, defaultOperator, framework::pgWordSearch);
}

// Choosing by search does not leave the editor, so after writing the code the handler refreshes
// the editor and calls the exit method itself. The property, weighing, carrier, fleet and driver
// searches below work the same way.
void TF_RecebimentoGadoDetalheRecebimento::b_PecuaristaClick() {
    if (!editandoRecebimento() || DBEditPecuarista->isReadOnly()) return;
    const db::Value v = pesquisa(sqls::PesquisaPecuarista(), 1, 2, 3);
    if (v.isNull()) return;
    set(MainTable, QStringLiteral("Código Pecuarista"), v);
    DBEditPecuarista->refresh();
    DBEditPecuaristaExit();
}

// Turns the supplier code into the name and the owner's entity, which the property search needs
// later. Code zero clears the name silently. An unknown code gives a message, clears the name and
// returns the focus, but does not throw.
void TF_RecebimentoGadoDetalheRecebimento::DBEditPecuaristaExit() {
    db::DataSet* q = MainTable;
    if (!editing(q)) return;
    const db::Value codigo = q->value(QStringLiteral("Código Pecuarista"));
    if (number(codigo) == 0) {
        set(q, QStringLiteral("Pecuarista"), QString());
        return;
    }
    const db::QueryResult r =
        base().query(sqls::Pecuarista().join(u'\n'), params({{QStringLiteral("CODIGO_ENTIDADE"), codigo}}));
    if (r.empty()) {
        vorna::dialogs().message(QStringLiteral("O Código selecionado não é um pecuarista válido! "),
                                 Dialogs::Icon::Information, Dialogs::Ok);
        focar(DBEditPecuarista);
        set(q, QStringLiteral("Pecuarista"), db::Value());
        return;
    }
    set(q, QStringLiteral("Pecuarista"), r.rows[0][0]);
    set(q, QStringLiteral("ID_ENTIDADE_PROPRIETARIO"), r.rows[0][1]);
    // Tested after the fields are written, so the name of the inactive supplier is visible while
    // the refusal is shown. The refusal throws and so also stops whichever method called this one.
    if (vorna::GetEntityActive(r.rows[0][1].toDouble()) == 0) {
        focar(DBEditPecuarista);
        recusa(QStringLiteral(
                   "Atenção! Esse Pecuarista encontra-se inativado no Sistema. Verificar o Cadastro de "
                   "Entidades! "),
               Dialogs::Icon::Error);
    }
}

void TF_RecebimentoGadoDetalheRecebimento::b_PropriedadeClick() {
    if (!editandoRecebimento() || DBEditPropriedade->isReadOnly()) return;
    // The list is limited to the properties of the owner that DBEditPecuaristaExit stored, so the
    // supplier has to be resolved first.
    const db::Value v = pesquisa(
        sqls::PesquisaPropriedade(number(MainTable->value(QStringLiteral("ID_ENTIDADE_PROPRIETARIO")))), 1, 2,
        3);
    if (v.isNull()) return;
    set(MainTable, QStringLiteral("Código Propriedade Rural"), v);
    DBEditPropriedade->refresh();
    DBEditPropriedadeExit();
}

void TF_RecebimentoGadoDetalheRecebimento::DBEditPropriedadeExit() {
    db::DataSet* q = MainTable;
    if (!editing(q)) return;
    const db::Value codigo = q->value(QStringLiteral("Código Propriedade Rural"));
    // The blocking of a property is checked only while PECUARISTA_PRINCIPAL is 1 in the row;
    // otherwise the name is looked up straight away.
    if (number(q->value(QStringLiteral("PECUARISTA_PRINCIPAL"))) == 1) {
        const db::QueryResult r = base().query(sql::detalhe::Q_VerificaSituacao().join(u'\n'),
                                               params({{QStringLiteral("ID_PROPRIEDADE_RURAL"), codigo}}));
        // Type `B` is a blocked property: the reason is shown, the name is cleared and the focus
        // goes back. No situation found, or another type, lets the property through.
        if (!r.empty() && r.value(0, QStringLiteral("TIPO")).toString() == u"B") {
            vorna::dialogs().message(QStringLiteral("Atenção! Propriedade Rural Bloqueada!\nMotivo: ") +
                                         r.value(0, QStringLiteral("MOTIVO")).toString(),
                                     Dialogs::Icon::Warning, Dialogs::Ok, QStringLiteral("Atenção"));
            set(q, QStringLiteral("Propriedade Rural"), db::Value());
            focar(DBEditPropriedade);
            return;
        }
    }
    set(q, QStringLiteral("Propriedade Rural"),
        vorna::LookupValue(QStringLiteral("VORNA_PEC.PROPRIEDADE_RURAL"), QStringLiteral("DESCRICAO"),
                           QStringLiteral("ID_PROPRIEDADE_RURAL"), QString(), codigo));
}

void TF_RecebimentoGadoDetalheRecebimento::DBCheckBox1Click() {
    // Writes the mark into the row first, because DBEditPropriedadeExit, called further on, reads
    // PECUARISTA_PRINCIPAL from the row and not from the check box.
    DBCheckBox1->updateRecord();
    HabilitaFornecedorDiferente(DBCheckBox1->isChecked());
}

// With the mark set, supplier and property may be typed. Without it they are locked and, if the
// receipt is being edited, put back to those of the order.
void TF_RecebimentoGadoDetalheRecebimento::HabilitaFornecedorDiferente(bool marcado) {
    // 1.
    editavel(DBEditPecuarista, marcado);
    editavel(DBEditPropriedade, marcado);
    b_Pecuarista->setEnabled(marcado);
    b_Propriedade->setEnabled(marcado);
    const db::QueryResult ordem = base().query(
        sqls::OrdemCompra().join(u'\n'),
        params({{QStringLiteral("ID_ORDEM_COMPRA_GADO"), double(detalhe().numeroOrdemCompra())}}));
    // The order may name its own receiving property. Zero means it has none, or that the order was
    // not found; any other value wins over the fallbacks below and also keeps the check box
    // disabled.
    const double recebida =
        ordem.empty() ? 0 : number(ordem.value(0, QStringLiteral("ID_PROPRIEDADE_RURAL_RECEB")));
    // 2. Back to the order's supplier.
    if (!marcado && editandoRecebimento()) {
        // Three sources in order: the order's receiving supplier and property, then the order
        // fields kept in the receipt, then the list's current row. In the last two, supplier and
        // property fall back separately, so one may come from the receipt and the other from the
        // list.
        if (recebida != 0) {
            set(MainTable, QStringLiteral("Código Pecuarista"),
                ordem.value(0, QStringLiteral("CODIGO_ENTIDADE_RECEB")));
            set(MainTable, QStringLiteral("Código Propriedade Rural"), recebida);
        } else {
            const TF_RecebimentoGado* lista = F_RecebimentoGado();
            db::Value pecuarista = MainTable->value(QStringLiteral("CODIGO_PECUARISTA_OC"));
            db::Value propriedade = MainTable->value(QStringLiteral("ID_PROPRIEDADE_RURAL_OC"));
            if (pecuarista.isNull() && lista)
                pecuarista = valueOf(lista->MainTable, QStringLiteral("Codigo Pecuarista"));
            if (propriedade.isNull() && lista)
                propriedade = valueOf(lista->MainTable, QStringLiteral("ID_PROPRIEDADE_RURAL"));
            set(MainTable, QStringLiteral("Código Pecuarista"), pecuarista);
            set(MainTable, QStringLiteral("Código Propriedade Rural"), propriedade);
        }
        // Codes written by program trigger no exit event, so the names are resolved here. The
        // supplier goes first, since its refusal ends the method before the property is looked up.
        DBEditPecuaristaExit();
        DBEditPropriedadeExit();
    }
    // 3.
    DBCheckBox1->setEnabled(!escalaFechada() && recebida == 0 &&
                            valueOf(MainTable, QStringLiteral("DATA_FECHAMENTO")).isNull());
}

// ---- weighing code, transport, driver, vehicle ---------------------------------------------------

void TF_RecebimentoGadoDetalheRecebimento::SpeedButton1Click() {
    if (!editandoRecebimento()) return;
    // Only the weighings of this receipt's order are offered.
    const db::Value v = pesquisa(sqls::PesquisaPesagemGado(double(detalhe().numeroOrdemCompra())), 1, 1, 2);
    if (v.isNull()) return;
    set(MainTable, QStringLiteral("Código Pesagem Gado"), v);
    DBEdit3->refresh();
    DBEdit3Exit();
}

// Copies the journey, driver and plate of a weighing made apart into the receipt. Code and order
// are both part of the query, so a weighing of another order finds nothing and the fields stay as
// they are.
void TF_RecebimentoGadoDetalheRecebimento::DBEdit3Exit() {
    db::DataSet* q = MainTable;
    if (!editing(q)) return;
    const db::Value codigo = q->value(QStringLiteral("Código Pesagem Gado"));
    if (number(codigo) == 0) return;
    const db::QueryResult r = base().query(
        sqls::PesagemGado().join(u'\n'),
        params({{QStringLiteral("ID_PESAGEM_GADO"), codigo},
                {QStringLiteral("ID_ORDEM_COMPRA_GADO"), double(detalhe().numeroOrdemCompra())}}));
    if (r.empty()) return;
    set(q, QStringLiteral("KM Recebimento"), r.value(0, QStringLiteral("KM_RODADO")));
    set(q, QStringLiteral("Data Embarque"), r.value(0, QStringLiteral("DATA_EMBARQUE")));
    set(q, QStringLiteral("Chegada"), r.value(0, QStringLiteral("DATA_CHEGADA")));
    set(q, QStringLiteral("Motorista"), r.value(0, QStringLiteral("MOTORISTA")));
    set(q, QStringLiteral("Placa"), r.value(0, QStringLiteral("PLACA_CAMINHAO")));
    set(q, QStringLiteral("UF Placa"), r.value(0, QStringLiteral("UF_PLACA")));
    // isVisibleTo asks whether the panel shows inside this window, so the answer does not depend
    // on the window itself being on screen.
    if (PanelTempo->isVisibleTo(this)) {
        const db::Value h = r.value(0, QStringLiteral("HORAS"));
        // HORAS 12 and MINUTOS 30 give "12:30". Null hours give an empty text, which is stored
        // below as null in both time fields.
        const QString tempo =
            h.isNull() ? QString() : h.toString() + u':' + r.value(0, QStringLiteral("MINUTOS")).toString();
        set(q, QStringLiteral("TEMPO"), tempo.isEmpty() ? db::Value() : db::Value(tempo));
        set(q, QStringLiteral("TEMPO_VIAGEM"), tempo.isEmpty() ? db::Value() : db::Value(tempo));
    }
}

void TF_RecebimentoGadoDetalheRecebimento::SpeedButton2Click() {
    if (!editandoRecebimento() || DBEdit8->isReadOnly()) return;
    const db::Value v = pesquisa(sqls::PesquisaTransportadora(), 1, 2, 3);
    if (v.isNull()) return;
    set(MainTable, QStringLiteral("Transportadora"), v);
    DBEdit8->refresh();
    DBEdit8Exit();
}

// Resolves the carrier's name and refuses an inactive one. A null code runs no query and just
// empties the name; a code with no row also empties it, without a message.
void TF_RecebimentoGadoDetalheRecebimento::DBEdit8Exit() {
    db::DataSet* q = MainTable;
    if (!editing(q)) return;
    const db::Value codigo = q->value(QStringLiteral("Transportadora"));
    const db::QueryResult r = codigo.isNull() ? db::QueryResult()
                                              : base().query(sqls::Transportadora().join(u'\n'),
                                                             params({{QStringLiteral("CODIGO"), codigo}}));
    // An empty result gives a blank name, which makes the method return two lines further on. Past
    // that point a row certainly exists and r can be read.
    const db::Value razao = r.empty() ? db::Value(QString()) : r.value(0, QStringLiteral("RAZAO_SOCIAL"));
    set(q, QStringLiteral("Razão Social"), razao);
    if (codigo.isNull() || !hasText(razao)) return;
    const db::Value entidade = r.value(0, QStringLiteral("ENTIDADE"));
    if (entidade.isNull()) {
        vorna::dialogs().message(
            QStringLiteral("Atenção! Transportadora não localizada com o código informado!"),
            Dialogs::Icon::Warning, Dialogs::Ok);
        return;
    }
    if (vorna::GetEntityActive(entidade.toDouble()) == 0) {
        focar(DBEdit8);
        recusa(QStringLiteral(
                   "Atenção! Essa Transportadora encontra-se inativada no Sistema. Verificar o Cadastro "
                   "de Entidades! "),
               Dialogs::Icon::Error);
    }
}

void TF_RecebimentoGadoDetalheRecebimento::b_frotaClick() {
    if (!editandoRecebimento() || DBNumEdit4->isReadOnly()) return;
    const db::Value v = pesquisa(sqls::PesquisaFrota(), 1, 1, 2);
    if (v.isNull()) return;
    set(MainTable, QStringLiteral("Codigo Frota"), v);
    DBNumEdit4->refresh();
    DBNumEdit4Exit();
}

// The description is written in every case, so an old one never remains beside a new, missing or
// unknown fleet code.
void TF_RecebimentoGadoDetalheRecebimento::DBNumEdit4Exit() {
    db::DataSet* q = MainTable;
    if (!editing(q)) return;
    const db::Value codigo = q->value(QStringLiteral("Codigo Frota"));
    const db::Value d = codigo.isNull() ? db::Value()
                                        : base().scalar(sqls::Frota().join(u'\n'),
                                                        params({{QStringLiteral("CODIGO"), codigo}}));
    set(q, QStringLiteral("Descrição Frota"), d.isNull() ? db::Value(QString()) : d);
}

void TF_RecebimentoGadoDetalheRecebimento::b_motoristaClick() {
    if (!editandoRecebimento() || edtMotorista->isReadOnly()) return;
    const db::Value v = pesquisa(sqls::PesquisaMotorista(), 1, 2, 3);
    if (v.isNull()) return;
    set(MainTable, QStringLiteral("CODIGO_MOTORISTA"), v);
    edtMotorista->refresh();
    edtMotoristaExit();
}

// The driver code decides who owns the name: with a valid code it comes from the register and is
// locked, without one it is typed by hand.
void TF_RecebimentoGadoDetalheRecebimento::edtMotoristaExit() {
    db::DataSet* q = MainTable;
    if (!editing(q)) return;
    const db::Value codigo = q->value(QStringLiteral("CODIGO_MOTORISTA"));
    if (number(codigo) == 0) {
        editavel(DBEditNomeMotorista, true);
        return;
    }
    const db::QueryResult r =
        base().query(sqls::Motorista().join(u'\n'), params({{QStringLiteral("CODIGO"), codigo}}));
    // The name is cleared and opened before the refusal, because recusa throws and nothing after
    // it would run.
    if (r.empty()) {
        set(q, QStringLiteral("Motorista"), db::Value());
        editavel(DBEditNomeMotorista, true);
        focar(edtMotorista);
        recusa(QStringLiteral("Motorista não cadastrado no Sistema, verifique o cadastro de Funcionário!"),
               Dialogs::Icon::Warning);
    }
    set(q, QStringLiteral("Motorista"), r.value(0, QStringLiteral("NOME")));
    const db::Value entidade = r.value(0, QStringLiteral("ID_ENTIDADE"));
    // A driver who has no entity linked is accepted without the activity check.
    if (!entidade.isNull() && vorna::GetEntityActive(entidade.toDouble()) == 0) {
        focar(edtMotorista);
        recusa(QStringLiteral(
                   "Atenção! Esse Motorista encontra-se inativado no Sistema. Verificar o Cadastro de "
                   "Entidades! "),
               Dialogs::Icon::Error);
    }
    // Reached only when neither refusal above has thrown.
    editavel(DBEditNomeMotorista, false);
}

void TF_RecebimentoGadoDetalheRecebimento::AdrockDBDateTimeEdit5Exit(QObject*) {
    db::DataSet* q = MainTable;
    if (!editing(q)) return;
    // While the focus goes back to the editor this check refused, the other one's leaving is
    // no move of the user's and asks nothing.
    if (m_focoTempo) return;
    // Used as the return expression of the checks below: it shows the message, remembers the
    // editor and ends the handler without computing a time.
    const auto volta = [this](QWidget* editor, const QString& texto) {
        vorna::dialogs().message(texto, Dialogs::Icon::Information, Dialogs::Ok);
        // Once the focus change under way has ended, the refused editor takes the focus back.
        m_focoTempo = editor;
        QTimer::singleShot(0, this, [this] {
            focar(m_focoTempo);
            m_focoTempo = nullptr;
        });
    };
    // Departure is checked before arrival, so with both empty the user is sent to departure,
    // whichever editor was left.
    if (vazio(AdrockDBDateTimeEdit4))
        return volta(AdrockDBDateTimeEdit4, QStringLiteral("O Campo Embarque deve ser preenchido! "));
    if (vazio(AdrockDBDateTimeEdit5))
        return volta(AdrockDBDateTimeEdit5, QStringLiteral("O Campo Chegada deve ser preenchido! "));
    // The query receives both moments as text in this exact pattern, so the pattern and the
    // statement must change together. Null stays null.
    const auto texto = [q](const QString& f) {
        const db::Value v = q->value(f);
        return v.isNull() ? db::Value()
                          : db::Value(v.toDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    };
    const db::QueryResult r =
        base().query(sqls::TempoViagem().join(u'\n'),
                     params({{QStringLiteral("EMBARQUE"), texto(QStringLiteral("Data Embarque"))},
                             {QStringLiteral("CHEGADA"), texto(QStringLiteral("Chegada"))}}));
    // Without a computable time, the travel time already in the row is kept.
    if (r.empty() || r.value(0, QStringLiteral("HORAS")).isNull()) return;
    set(q, QStringLiteral("TEMPO_VIAGEM"),
        r.value(0, QStringLiteral("HORAS")).toString() + u':' +
            r.value(0, QStringLiteral("MINUTOS")).toString());
}

// Looks up the vehicle by plate and state, then fills in its equipment, reception stamp and
// possibly the fleet. The stamp panel is hidden first, so each early return leaves it hidden.
void TF_RecebimentoGadoDetalheRecebimento::LocalizaVeiculo() {
    db::DataSet* q = MainTable;
    // 1.
    PanelCarimbo->setVisible(false);
    // Stops only when both are blank; a plate without a state, or the reverse, is still searched.
    if (!hasText(valueOf(q, QStringLiteral("Placa"))) && !hasText(valueOf(q, QStringLiteral("UF Placa"))))
        return;
    // 2.
    if (!editing(q)) return;
    // The parameter governs only the display; the vehicle's data goes into the receipt either way.
    PanelCarimbo->setVisible(detalhe().parametro(QStringLiteral("informar_veiculo_ponto1")) == 1);
    const db::QueryResult r = base().query(
        sqls::Veiculo().join(u'\n'), params({{QStringLiteral("PLACA"), q->value(QStringLiteral("Placa"))},
                                             {QStringLiteral("UF"), q->value(QStringLiteral("UF Placa"))}}));
    // Red covers both an unknown vehicle and a known one without a stamp. Only a stamp with text
    // turns the panel green.
    bool vermelho = true;
    if (!r.empty()) {
        // 3.
        const db::Value carimbo = r.value(0, QStringLiteral("CARIMBO_RECEPCAO"));
        set(q, QStringLiteral("CARIMBO_RECEPCAO"), hasText(carimbo) ? carimbo : db::Value());
        set(q, QStringLiteral("EQUIPAMENTO_CODIGO"), r.value(0, QStringLiteral("CODIGO_EQUIPAMENTO")));
        // A fleet already in the receipt is never replaced; the vehicle's own is proposed only
        // when it is flagged with VISIBILIDADE_COMPRAS 1.
        if (q->value(QStringLiteral("Codigo Frota")).isNull() &&
            number(r.value(0, QStringLiteral("VISIBILIDADE_COMPRAS"))) == 1) {
            set(q, QStringLiteral("Codigo Frota"), r.value(0, QStringLiteral("CODIGO_TIPO")));
            set(q, QStringLiteral("Descrição Frota"), r.value(0, QStringLiteral("DESCRICAO")));
        }
        vermelho = !hasText(carimbo);
    } else {
        // 4.
        set(q, QStringLiteral("EQUIPAMENTO_CODIGO"), db::Value());
        set(q, QStringLiteral("CARIMBO_RECEPCAO"), db::Value());
    }
    PanelCarimbo->setText(valueOf(q, QStringLiteral("CARIMBO_RECEPCAO")).toString());
    QPalette pal = PanelCarimbo->palette();
    pal.setColor(QPalette::Window, vermelho ? QColor(Qt::red) : QColor(0, 185, 0));
    PanelCarimbo->setPalette(pal);
    // The same result as a property, so it can be read without comparing colours.
    PanelCarimbo->setProperty("carimboValido", !vermelho);
}

// Opens or locks the whole receipt. Line editors become read-only, so their text stays reachable,
// while buttons and the means of transport are disabled.
void TF_RecebimentoGadoDetalheRecebimento::HabilitaEdicao(bool aberto) {
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{
             DBDateEditEmissao, DBEdit3, DBNumEdit1, DBNumEdit2, AdrockDBDateTimeEdit1, AdrockDBDateTimeEdit2,
             DBEditTempo, DBEditTempoViagem, DBEdit8, DBEditNomeMotorista, edtMotorista, AdrockDBMaskEdit1,
             DBEdit9, DBNumEdit4, AdrockDBDateTimeEdit4, AdrockDBDateTimeEdit5, DBEditMinuta})
        editavel(e, aberto);
    DBMemo1->setReadOnly(!aberto);
    DBComboBoxMeio->setEnabled(aberto);
    for (QWidget* b : std::initializer_list<QWidget*>{b_PesoBruto, b_Tara, b_Pesagem, SpeedButton1,
                                                      SpeedButton2, b_motorista, b_frota})
        b->setEnabled(aberto);
    const bool fechada = escalaFechada();
    if (aberto) {
        // The supplier's editors are not in the list above because they depend on the mark. This
        // call settles them and decides whether the check box is available.
        HabilitaFornecedorDiferente(DBCheckBox1->isChecked());
        // The loop opened the driver's name with the rest; a driver code in the row locks it
        // again.
        if (!DBEditNomeMotorista->isReadOnly())
            editavel(DBEditNomeMotorista,
                     number(valueOf(MainTable, QStringLiteral("CODIGO_MOTORISTA"))) == 0);
    } else {
        DBCheckBox1->setEnabled(false);
        editavel(DBEditPecuarista, false);
        editavel(DBEditPropriedade, false);
        b_Pecuarista->setEnabled(false);
        b_Propriedade->setEnabled(false);
    }
    // Adding and deleting need an open receipt and no slaughter schedule. SpeedButton17, which
    // alters an item, keeps its state.
    SpeedButton4->setEnabled(aberto && !fechada);
    SpeedButton21->setEnabled(aberto && !fechada);
}

// ---- weighing ------------------------------------------------------------------------------------

void TF_RecebimentoGadoDetalheRecebimento::CalculaPesoLiquido() {
    // Works only while the weighing row is being edited. A gross weight of 42350 and a tare of
    // 15120 give 27230.
    db::DataSet* p = detalhe().Q_Pesagem;
    if (!editing(p)) return;
    set(p, QStringLiteral("Peso Líquido"),
        number(p->value(QStringLiteral("Peso Bruto"))) - number(p->value(QStringLiteral("Tara"))));
}

// Reads the weight from the file without changing it. Each failure throws with its own
// explanation, so pesar stops before it writes a field or removes the file.
double TF_RecebimentoGadoDetalheRecebimento::pesoDoArquivo(const QString& path) const {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw db::Error(QStringLiteral("Problemas com a balança! Verifique ou tente novamente!"));
    QTextStream in(&file);
    const QString linha = in.readLine();
    const QString erro =
        QStringLiteral("O arquivo da balança \"%1\" não traz um peso válido: %2 Nenhum peso foi "
                       "lançado e o arquivo foi mantido; verifique o programa da balança e tente "
                       "novamente.");
    // The weight sits in characters 4 to 9 of the first line.
    if (linha.size() < 9)
        throw db::Error(
            erro.arg(path, QStringLiteral("a primeira linha (\"%1\") é curta demais para ter o peso nas "
                                          "posições 4 a 9.")
                               .arg(linha)));
    // mid counts from 0, so start 3 and length 6 are characters 4 to 9, which is why nine
    // characters are required above. From "ABC 12340" this takes " 12340", and trimming leaves
    // 12340.
    const QString campo = linha.mid(3, 6);
    bool ok = false;
    // Separators follow the application's default locale. A field of blanks trims to nothing, does
    // not convert and is refused instead of counting as zero.
    const double peso = QLocale().toDouble(campo.trimmed(), &ok);
    if (!ok)
        throw db::Error(erro.arg(
            path,
            QStringLiteral("as posições 4 a 9 da primeira linha (\"%1\") não são um número.").arg(campo)));
    // Zero passes; only a weight below zero is refused.
    if (peso < 0) throw db::Error(erro.arg(path, QStringLiteral("o peso \"%1\" é negativo.").arg(campo)));
    return peso;
}

// Shared by gross weight and tare, which differ only in their fields. Everything that can refuse
// comes before the first write, so a refused weighing leaves weight, date and net weight as they
// were.
void TF_RecebimentoGadoDetalheRecebimento::pesar(bool bruto) {
    framework::DBDateTimeEdit* dataEditor = bruto ? AdrockDBDateTimeEdit1 : AdrockDBDateTimeEdit2;
    const QString campoPeso = bruto ? QStringLiteral("Peso Bruto") : QStringLiteral("Tara");
    const QString campoData = bruto ? QStringLiteral("Data Peso Bruto") : QStringLiteral("Data Tara");
    const QString campoHora = bruto ? QStringLiteral("Horário Peso Bruto") : QStringLiteral("Horário Tara");
    // Moves a date still being typed into the row, because the day is read from the row further
    // down and not from the editor.
    if (dataEditor->dirty()) dataEditor->updateRecord();
    if (vazio(dataEditor)) {
        vorna::dialogs().message(bruto ? QStringLiteral("Preencha a data do Peso Bruto!")
                                       : QStringLiteral("Preencha a data do Tara!"),
                                 Dialogs::Icon::None, Dialogs::Ok);
        focar(dataEditor);
        return;
    }
    db::DataSet* p = detalhe().Q_Pesagem;
    if (!p->active()) return;
    double peso = 0;
    double hora = vorna::GetServerDateTime();
    const bool arquivo = !arquivo_balancao.isNull();
    if (arquivo) {
        if (!QFile::exists(arquivo_balancao.toString()))
            recusa(QStringLiteral("Problemas com a balança! Verifique ou tente novamente!"),
                   Dialogs::Icon::Warning);
        peso = pesoDoArquivo(arquivo_balancao.toString());
    } else {
        // Only a stable, current reading of this connection is taken: never a stale, moving,
        // negative or over-range one.
        const weighing::ScaleCapture c = m_balanca->capturableWeight();
        if (!c) recusa(c.refusal, Dialogs::Icon::Warning, QStringLiteral("Atenção"));
        peso = c.reading.weight;
        Numero = peso;
        // For this one setting, compared without regard to case, the time is the one read when the
        // window was shown. Other settings, and weights from a file, keep the server's current
        // time.
        if (QString::compare(detalhe().Q_Parametro->active()
                                 ? valueOf(detalhe().Q_Parametro, QStringLiteral("balanca")).toString()
                                 : QString(),
                             QStringLiteral("TOLEDO"), Qt::CaseInsensitive) == 0)
            hora = Data;
    }
    // The row may be at rest after a save, so it is put into edit before the fields are set.
    if (!editing(p)) p->edit();
    // The time of the weighing goes with its date: the stored column keeps both.
    const QDate dia = p->value(campoData).toDateTime().date();
    // The day is the one the user entered and the time is the server's, so a day other than today
    // is kept. With 14:05:59 on the server the column holds that day at 14:05, matching the
    // "14:05" of the separate time field.
    const QTime instante = db::fromDayNumber(hora).time();
    set(p, campoPeso, peso);
    set(p, campoData,
        db::Value::dateTime(db::toDayNumber(QDateTime(dia, QTime(instante.hour(), instante.minute())))));
    set(p, campoHora, horaMinuto(hora));
    set(p, QStringLiteral("Peso Líquido"),
        number(p->value(QStringLiteral("Peso Bruto"))) - number(p->value(QStringLiteral("Tara"))));
    set(p, QStringLiteral("Balanceiro"), vorna::GetDatabaseUser());
    // The file is consumed only once its weight is in the weighing.
    if (arquivo) QFile::remove(arquivo_balancao.toString());
}

void TF_RecebimentoGadoDetalheRecebimento::b_PesoBrutoClick() {
    if (b_PesoBruto->isEnabled()) pesar(true);
}

void TF_RecebimentoGadoDetalheRecebimento::b_TaraClick() {
    if (b_Tara->isEnabled()) pesar(false);
}

// Copies a finished weighing from the plant's register in place of reading the scale. The net
// weight is taken as registered, not recalculated.
void TF_RecebimentoGadoDetalheRecebimento::b_PesagemClick() {
    if (!b_Pesagem->isEnabled()) return;
    const TF_RecebimentoGado* lista = F_RecebimentoGado();
    // Searches by the list's slaughter date, or by the server's current date when there is no list
    // window.
    const QDate dia = lista ? lista->dataAbate() : db::fromDayNumber(vorna::GetServerDateTime()).date();
    const db::Value id = pesquisa(sqls::PesquisaPesagemBalanca(dia), 1, 1, 3);
    if (id.isNull()) return;
    const db::QueryResult r =
        base().query(sqls::PesagemBalanca().join(u'\n'), params({{QStringLiteral("ID_PESAGEM"), id}}));
    if (r.empty()) return;
    db::DataSet* p = detalhe().Q_Pesagem;
    if (!p->active()) return;
    if (!editing(p)) p->edit();
    set(p, QStringLiteral("Peso Bruto"), r.value(0, QStringLiteral("PESO_BRUTO")));
    set(p, QStringLiteral("Data Peso Bruto"), r.value(0, QStringLiteral("DATA_PESO_BRUTO")));
    set(p, QStringLiteral("Tara"), r.value(0, QStringLiteral("TARA")));
    set(p, QStringLiteral("Data Tara"), r.value(0, QStringLiteral("DATA_TARA")));
    set(p, QStringLiteral("Peso Líquido"), r.value(0, QStringLiteral("PESO_LIQUIDO")));
    // The plate belongs to the receipt and not to the weighing, so the receipt has to be in edit
    // too.
    if (!editandoRecebimento()) MainTable->edit();
    set(MainTable, QStringLiteral("Placa"), r.value(0, QStringLiteral("PLACA")));
    set(MainTable, QStringLiteral("UF Placa"), r.value(0, QStringLiteral("UF_PLACA")));
}

void TF_RecebimentoGadoDetalheRecebimento::b_ConfiguracaoClick() {
    if (!b_Configuracao->isEnabled()) return;
    const TF_RecebimentoGado* lista = F_RecebimentoGado();
    if (!lista) return;
    // The port is released first because the setup dialog works on the same serial port. Closing
    // again afterwards covers a port the dialog left open, so the reader starts from a closed
    // state.
    m_balanca->close();
    weighing::RunPortSetup(m_balanca->serialPort(), lista->parametroPeriferico, this);
    m_balanca->close();
    m_balanca->open(&base());
}

// ---- items ---------------------------------------------------------------------------------------

void TF_RecebimentoGadoDetalheRecebimento::gravaRecebimento() {
    // Saves the receipt and leaves it in edit so that work can continue; a receipt not being
    // edited is left alone. The exit actions run before the save, so what they write into the row
    // is saved with it.
    if (!editandoRecebimento()) return;
    ExecutaOnExit();
    Grava();
    Altera();
    // The receipt's weighing went into the same committed save: it is stored now.
    db::DataSet* p = detalhe().Q_Pesagem;
    if (!pesagemNoRecebimento() || !p->active()) return;
    // commitUpdates clears the pending marks of a row that is already stored; otherwise the next
    // save would send it again.
    if (!editing(p)) p->commitUpdates();
    // Back to edit so that another weight can be taken. An empty dataset has no row to edit.
    if (!editing(p) && !p->isEmpty()) p->edit();
}

// Chooses the item window by the company's setting: the permanent m_item, or a weighing window
// made for this call and destroyed when the method returns.
void TF_RecebimentoGadoDetalheRecebimento::acaoItem(bool inserir) {
    const TF_RecebimentoGado* lista = F_RecebimentoGado();
    const bool porItem =
        lista && number(valueOf(lista->Q_Empresa, QStringLiteral("PESAGEM_ITEM_RECEBIMENTO"))) == 1;
    if (!porItem) {
        if (inserir)
            m_item->NovoRegistro(Q_Item);
        else
            m_item->AlteraRegistro(Q_Item);
        return;
    }
    const std::unique_ptr<QObject> janela = createChildWindow(kPesagemItem, this);
    // The registry returns a plain QObject, so the type is checked and a wrong registration gives
    // a clear error instead of a null pointer call.
    auto* w = qobject_cast<framework::TF_DetailGrid5*>(janela.get());
    if (!w) throw db::Error(QStringLiteral("A janela %1 não é uma janela de detalhe.").arg(kPesagemItem));
    if (inserir)
        w->NovoRegistro(Q_Item);
    else
        w->AlteraRegistro(Q_Item);
}

void TF_RecebimentoGadoDetalheRecebimento::SpeedButton4Click() {
    if (!SpeedButton4->isEnabled()) return;
    db::DataSet* p = detalhe().Q_Pesagem;
    // The receipt must be stored before an item can refer to it. Saving it also covers its
    // weighing, so the other branch is for a receipt at rest whose weighing alone is being edited.
    if (editandoRecebimento()) {
        gravaRecebimento();
    } else if (pesagemNoRecebimento() && editing(p)) {
        // Order matters: post closes the edit, applyUpdates sends the row to the database,
        // commitUpdates clears the pending marks, and edit reopens it for further weighing.
        p->post();
        p->applyUpdates();
        p->commitUpdates();
        p->edit();
    }
    acaoItem(true);
}

void TF_RecebimentoGadoDetalheRecebimento::SpeedButton17Click() {
    if (!SpeedButton17->isEnabled() || !Q_Item->active() || Q_Item->isEmpty()) return;
    acaoItem(false);
}

void TF_RecebimentoGadoDetalheRecebimento::SpeedButton21Click() {
    if (!SpeedButton21->isEnabled() || !Q_Item->active() || Q_Item->isEmpty()) return;
    // Deletion goes through m_item even when items are edited in the weighing window.
    m_item->ExcluiRegistro(Q_Item, true, 0);
}

// Runs on arrival at the items page. It saves the receipt first, since the automatic items are
// inserted directly in the database with its number.
void TF_RecebimentoGadoDetalheRecebimento::PageControl1Change() {
    gravaRecebimento();
    if (detalhe().parametro(QStringLiteral("itens_compra_automatico")) != 1) return;
    const db::Value recebimento = valueOf(MainTable, QStringLiteral("Número Recebimento"));
    // Items are created only while the receipt has none, so returning to the page does not
    // duplicate them. If all were deleted, the next visit creates them again.
    if (base()
            .scalar(sqls::QuantidadeItens().join(u'\n'),
                    params({{QStringLiteral("ID_RECEBIMENTO_GADO"), recebimento}}))
            .toInt() != 0)
        return;
    base().execute(sqls::InserirItensAutomatico().join(u'\n'),
                   params({{QStringLiteral("p_id_ordem_compra_gado"),
                            valueOf(MainTable, QStringLiteral("Número Ordem"))},
                           {QStringLiteral("p_id_recebimento_gado"), recebimento}}));
    // The insertion went past the dataset, so the query runs again to show the new rows.
    reopen(Q_Item, {{QStringLiteral("ID_RECEBIMENTO_GADO"), recebimento}});
}

// Gives each new item its key and its receipt at once, before the user types. An insertion that is
// cancelled has still used up its sequence number.
void TF_RecebimentoGadoDetalheRecebimento::Q_ItemAfterInsert() {
    set(Q_Item, QStringLiteral("ID_ITEM_RECEBIMENTO_GADO"),
        vorna::NextSequenceValue(QStringLiteral("vorna_pec.sq_item_recebimento_gado")));
    set(Q_Item, QStringLiteral("ID_RECEBIMENTO_GADO"),
        valueOf(MainTable, QStringLiteral("Número Recebimento")));
}

// Checks the species against the order and resolves the breed. Throwing from here prevents the
// post.
void TF_RecebimentoGadoDetalheRecebimento::Q_ItemBeforePost() {
    // Only new items are checked against the order; altering an existing one does not ask again.
    if (Q_Item->state() == db::DataSet::State::Insert) {
        const db::Value ordem = valueOf(MainTable, QStringLiteral("Número Ordem"));
        const db::QueryResult o = base().query(sqls::OrdemCompra().join(u'\n'),
                                               params({{QStringLiteral("ID_ORDEM_COMPRA_GADO"), ordem}}));
        const db::Value pesoMorto = o.empty() ? db::Value(0) : o.value(0, QStringLiteral("PESO_MORTO"));
        const bool permitida = !base()
                                    .query(sqls::EspeciesPermitidas().join(u'\n'),
                                           params({{QStringLiteral("ID_ESPECIE_GADO"),
                                                    Q_Item->value(QStringLiteral("Código Espécie"))},
                                                   {QStringLiteral("PESO_MORTO"), pesoMorto},
                                                   {QStringLiteral("ID_ORDEM_COMPRA_GADO"), ordem}}))
                                    .empty();
        if (!permitida) {
            const QString texto =
                QStringLiteral("A espécie informada no recebimento não foi negociada na Ordem de "
                               "Compra.\rOrdem de Compra: ") +
                QString::number(qint64(number(ordem)));
            // Without this permission a species that was not negotiated is refused outright. With
            // it the user is asked, and any answer but Yes aborts the post.
            const bool podeReceber =
                number(valueOf(Q_Funcionario, QStringLiteral("PERMITE_RECEPCIONAR_ESPECIE"))) == 1;
            if (!podeReceber)
                recusa(texto + QStringLiteral(
                                   "\rSerá necessário incluir esta espécie na Ordem de Compra para que o "
                                   "Recebimento seja efetuado!"),
                       Dialogs::Icon::Warning, QStringLiteral("Atenção"));
            if (vorna::dialogs().message(texto + QStringLiteral("\rDeseja continuar ?"),
                                         Dialogs::Icon::Confirmation,
                                         Dialogs::Yes | Dialogs::No) != Dialogs::Yes)
                throw db::Abort();
        }
    }
    // Runs for new and altered items alike, so the stored breed id follows the typed code. A blank
    // code stores null.
    const db::Value codigoRaca = Q_Item->value(QStringLiteral("CODIGO_RACA"));
    set(Q_Item, QStringLiteral("ID_RACA"),
        hasText(codigoRaca) ? vorna::LookupValue(QStringLiteral("VORNA_PEC.RACA"), QStringLiteral("ID_RACA"),
                                                 QStringLiteral("CODIGO_RACA"), QString(), codigoRaca)
                            : db::Value());
}

void TF_RecebimentoGadoDetalheRecebimento::Q_ItemAfterOpen() {
    Q_Item->fieldByName(QStringLiteral("Quantidade")).setDisplayFormat(QStringLiteral("###,##0"));
}

// ---- ticket --------------------------------------------------------------------------------------

std::unique_ptr<reports::TextReport> TF_RecebimentoGadoDetalheRecebimento::ticket() {
    // Builds the ticket of the receipt's weighing in memory; printing and preview share it. The
    // values come from the database, so changes not yet saved do not appear.
    reopen(Q_Ticket,
           {{QStringLiteral("ID_PESAGEM_GADO"), valueOf(MainTable, QStringLiteral("Código Pesagem Gado"))}});
    // Closes Q_Ticket on every way out, exceptions included, while keeping it open as long as the
    // values are being printed.
    struct Fecha {
        db::DataSet* q;
        ~Fecha() { q->close(); }
    } fecha{Q_Ticket};
    // LAYOUT_A has its own compressed form. LAYOUT_B and every other value share the plain form,
    // but only LAYOUT_B narrows the page to 40 columns and lists the weighings.
    const QString layout =
        vorna::GetSystemParameter(QStringLiteral("LAYOUT_TICKET_BALANCAO_RECEB")).toString();
    const bool layoutA = layout == u"LAYOUT_A";
    const bool layoutB = layout == u"LAYOUT_B";
    reports::TextReport::Settings s;
    s.columns = 80;
    s.linesPerInch = 6;
    s.defaultCpi = 10;
    s.pageLength = 25;
    int pesagens = 0;
    if (layoutB) {
        s.columns = 40;
        reopen(Q_Pesagem, {{QStringLiteral("ID_RECEBIMENTO_GADO"),
                            valueOf(MainTable, QStringLiteral("Número Recebimento"))}});
        pesagens = Q_Pesagem->recordCount();
        s.pageLength = 23 + (pesagens > 0 ? pesagens + 6 : 0);
    }
    auto report = std::make_unique<reports::TextReport>(s);
    using R = reports::TextReport;
    const auto t = [this](const QString& f) { return valueOf(Q_Ticket, f); };
    // Always in Brazilian format, whatever the locale of the machine: 12340.5 prints as
    // "12.340,50". Null prints as nothing.
    const auto peso = [](const db::Value& v) {
        return v.isNull() ? QString()
                          : QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v.toDouble(), 'f', 2);
    };
    const auto inteiro = [](const db::Value& v) {
        return v.isNull() ? QString()
                          : QLocale(QLocale::Portuguese, QLocale::Brazil).toString(qint64(v.toDouble()));
    };
    // Right-aligned: the text ends at the column, never past the ticket's last one.
    const auto direita = [&report](int linha, int coluna, const QString& texto, unsigned estilo = R::Normal) {
        // Nine characters ending at column 40 start at 40 - 9 + 1 = 32. Column 41 is pulled back
        // to 40 on the 40-column page, and the start never falls below 1.
        coluna = qMin(coluna, report->settings().columns);
        report->print(linha, qMax(1, coluna - int(texto.size()) + 1), texto, estilo);
    };
    // Draws only the fixed labels and rules. Their positions pair with the values printed further
    // down, so a line moved here must be moved there as well.
    const auto cabecalho = [&](R& r, int) {
        if (!layoutA) {
            r.print(4, 1, QString(40, u'-'));
            r.print(5, 4, QStringLiteral("Pesagem:"), R::Bold);
            r.print(5, 30 - 4, QStringLiteral("Data:"), R::Bold);
            r.print(6, 30 - 4, QStringLiteral("Hora:"), R::Bold);
            r.print(7, 1, QString(40, u'-'));
            r.print(8, 6, QStringLiteral("Placa:"), R::Bold);
            r.print(9, 1, QString(40, u'-'));
            r.print(11, 1, QStringLiteral("Peso Bruto:"), R::Bold);
            r.print(12, 7, QStringLiteral("Tara:"), R::Bold);
            r.print(13, 40 - 11, QStringLiteral("------------"));
            r.print(14, 4, QStringLiteral("Liquido:"), R::Bold);
        } else {
            const unsigned bc = R::Bold | R::Compressed;
            r.print(5, 1, QStringLiteral("  Pesagem"), bc);
            r.print(5, 25, QStringLiteral("Data"), bc);
            r.print(6, 1, QStringLiteral("Categoria"), bc);
            r.print(7, 1, QStringLiteral("    Placa"), bc);
            r.print(8, 1, QString(75, u'_'), R::Compressed);
            r.print(9, 10, QStringLiteral("Data"), bc);
            r.print(9, 16, QStringLiteral("Hora"), bc);
            r.print(9, 36, QStringLiteral("Peso"), bc);
            r.print(10, 1, QString(76, u'_'), R::Compressed);
            r.print(11, 1, QStringLiteral("Peso Bruto"), bc);
            r.print(13, 1, QStringLiteral("      Tara"), bc);
            r.print(14, 1, QString(76, u'_'), R::Compressed);
            r.print(15, 1, QStringLiteral("Liquido"), bc);
            for (int l : {11, 13, 15})
                r.print(l, 45, QStringLiteral("Kg"), bc);
        }
    };
    // Registered before open, so the labels are in place from the first page on.
    report->setNewPageHandler(cabecalho);
    report->open();
    if (!layoutA) {
        report->print(5, 13, inteiro(t(QStringLiteral("ID_PESAGEM_GADO"))));
        direita(5, 41, t(QStringLiteral("DATA_TARA")).toString());
        direita(6, 41, t(QStringLiteral("HORÁRIO TARA")).toString());
        report->print(8, 13, t(QStringLiteral("PLACA")).toString());
        direita(11, 40, peso(t(QStringLiteral("PESO_BRUTO"))));
        direita(12, 40, peso(t(QStringLiteral("TARA"))));
        direita(14, 40, peso(t(QStringLiteral("PESO_LIQUIDO"))), R::Bold);
        // The count stays 0 outside LAYOUT_B, so no other layout prints this list.
        if (pesagens > 0) {
            report->print(15, 1, QString(40, u'-'));
            direita(17, 8, QStringLiteral("Local"), R::Bold);
            direita(17, 23, QStringLiteral("Quantidade"), R::Bold);
            direita(17, 41, QStringLiteral("Peso Liquido"), R::Bold);
            report->print(18, 1, QString(40, u'-'));
            int linha = 19;
            for (int i = 0; i < pesagens; ++i, ++linha) {
                // Reads row i directly without moving the dataset's current record, from which the
                // totals below are taken.
                const auto at = [this, i](const char* f) {
                    return Q_Pesagem->valueAt(i, Q_Pesagem->fieldByName(QString::fromLatin1(f)).index());
                };
                direita(linha, 8, at("NUMERO_CURRAL").toString());
                direita(linha, 23, inteiro(at("QUANTIDADE")));
                direita(linha, 40, peso(at("PESO")));
            }
            // The loop leaves linha just after the last row: with three rows, 19 to 21, the rule
            // goes on 22 and the totals on 23.
            direita(linha, 23, QStringLiteral("----------"));
            direita(linha, 40, QStringLiteral("------------"));
            ++linha;
            direita(linha, 23, inteiro(valueOf(Q_Pesagem, QStringLiteral("TOTAL_QUANTIDADE"))), R::Bold);
            direita(linha, 40, peso(valueOf(Q_Pesagem, QStringLiteral("TOTAL_PESO"))), R::Bold);
        }
    } else {
        const unsigned c = R::Compressed;
        // Pads to ten places from the given column, so a weight at column 35 ends at 44, just
        // before the "Kg" at 45. "12.340,50" gains one blank; a longer text is cut to its first
        // ten characters.
        const auto campo10 = [&](int linha, int coluna, const QString& texto, unsigned estilo) {
            report->print(linha, coluna, texto.rightJustified(10, u' ', true), estilo);
        };
        report->print(5, 12, inteiro(t(QStringLiteral("ID_PESAGEM_GADO"))), c);
        report->print(
            5, 32,
            db::fromDayNumber(number(t(QStringLiteral("DATA")))).toString(QStringLiteral("dd/MM/yyyy")), c);
        report->print(6, 12, QStringLiteral(" "), c);
        report->print(7, 12, t(QStringLiteral("PLACA")).toString(), c);
        report->print(11, 15, t(QStringLiteral("DATA_PESO_BRUTO")).toString(), c);
        report->print(11, 26, t(QStringLiteral("HORÁRIO PESO BRUTO")).toString(), c);
        campo10(11, 35, peso(t(QStringLiteral("PESO_BRUTO"))), c);
        report->print(13, 15, t(QStringLiteral("DATA_TARA")).toString(), c);
        report->print(13, 26, t(QStringLiteral("HORÁRIO TARA")).toString(), c);
        campo10(13, 35, peso(t(QStringLiteral("TARA"))), c);
        campo10(15, 35, peso(t(QStringLiteral("PESO_LIQUIDO"))), R::Bold | c);
        // The remark must fit on one printed line, so line breaks become blanks and the text ends
        // at 130 characters.
        report->print(19, 1, t(QStringLiteral("OBSERVACAO")).toString().replace(u'\n', u' ').left(130), c);
    }
    report->close();
    return report;
}

void TF_RecebimentoGadoDetalheRecebimento::SpeedButton8Click() {
    // The ticket is built before the printer is asked for, so a failing query shows up first.
    // Cancelling the printer setup discards it.
    const std::unique_ptr<reports::TextReport> report = ticket();
    if (!vorna::dialogs().printerSetup()) return;
    reports::TextPrinter::send(
        report->toPrinterCodes(), QStringLiteral("LPT1"), detalhe().tabelaPortas(),
        QStringLiteral("Ticket de pesagem %1")
            .arg(db::defaultDisplayText(valueOf(MainTable, QStringLiteral("Código Pesagem Gado")))));
}

void TF_RecebimentoGadoDetalheRecebimento::VisualizarTicket() {
    const std::unique_ptr<reports::TextReport> report = ticket();
    framework::TF_Preview preview(this);
    preview.setWindowTitle(QStringLiteral("Ticket de Pesagem"));
    const reports::Document doc = report->toDocument();
    // The callback holds its own copy of the document, so it does not depend on the report or on
    // the local variable.
    preview.Execute([doc] { return doc; });
}

void registerReceiptEntryWindow() {
    // The window cannot exist without a detail, whose datasets it edits. The owner is used when it
    // is one, otherwise the detail currently open; with neither, creation fails with a message.
    // The given owner becomes the parent in both cases.
    registerChildWindow(child::kRecebimento, [](QWidget* owner) -> QObject* {
        auto* d = qobject_cast<TF_RecebimentoGadoDetalhe*>(owner);
        if (!d) d = F_RecebimentoGadoDetalhe();
        if (!d) throw db::Error(QStringLiteral("A janela de detalhe do recebimento não está aberta."));
        return new TF_RecebimentoGadoDetalheRecebimento(*d, owner);
    });
}

} // namespace receiving
