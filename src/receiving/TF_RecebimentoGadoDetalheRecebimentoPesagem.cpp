/*
 * Weighs the animals of one receipt item in batches, with the weight taken from a scale or typed
 * by hand. Scale readings only update the display until the user confirms; B_ConfirmaClick then
 * takes a fresh reading, saves a new item first, and adds a row to Q_Pesagem. Posting or deleting
 * that row triggers the write, after which the item's head count and the pen lots in
 * Q_LoteAbateCurral are read again from the database. The flags m_incluindo and m_gravando keep
 * dataset events from reloading or posting in the middle of this. While the window is open it
 * holds the scale, which the receipt entry gives up and later gets back.
 */
#include "receiving/TF_RecebimentoGadoDetalheRecebimentoPesagem.h"

#include "db/Connection.h"
#include "db/ConnectionRegistry.h"
#include "db/OracleFormat.h"
#include "frame/Guard.h"
#include "frame/Routines.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "receiving/TF_RecebimentoGado.h"
#include "receiving/TF_RecebimentoGadoDetalhe.h"
#include "receiving/TF_RecebimentoGadoDetalheRecebimento.h"
#include "receiving/WindowFields.h"
#include "weighing/Messages.h"
#include "weighing/ScaleReader.h"
#include "weighing/WeightFormat.h"
#include "weighing/ZeroReturnGuard.h"
#include "weighing/ui/PortSetupDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <cmath>

namespace receiving {

namespace {

using fields::base;
using fields::editing;
using fields::number;
using fields::params;
using fields::set;
using fields::valueOf;

using vorna::Dialogs;

// Passed to recordCapture as the name of the window in which the weight was captured.
const QString kJanela = QStringLiteral("F_RecebimentoGadoDetalheRecebimentoPesagem");

// A refusal: the box titled "Atenção", then the silent end of the handler.
[[noreturn]] void recusa(const QString& text) {
    vorna::dialogs().message(text, Dialogs::Icon::Warning, Dialogs::Ok, weighing::messages::atencaoCaption());
    // The function never returns, so code after a call to it can rely on the refused condition
    // being false.
    throw db::Abort();
}

const QLocale& br() {
    // Weights are written and read with this fixed locale, whatever the station's settings are, so
    // text produced by one method can always be parsed by another.
    static const QLocale l(QLocale::Portuguese, QLocale::Brazil);
    return l;
}

// Reads a weight or count as typed or displayed: "1.234,56" loses its point, becomes "1234,56" and
// gives 1234.56. Empty, unreadable or non-finite text gives 0, so the callers' tests for zero
// cover all of these cases.
double numero(const QLineEdit* e) {
    QString t = e->text().trimmed();
    if (t.isEmpty()) return 0;
    t.remove(br().groupSeparator());
    bool ok = false;
    const double v = br().toDouble(t, &ok);
    return ok && std::isfinite(v) ? v : 0;
}

void cor(QLineEdit* e, bool editavel) {
    // Sets the lock together with the colour, so a field that looks closed also is closed. It
    // stays enabled and its text can still be selected.
    e->setReadOnly(!editavel);
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, editavel ? QColor(Qt::white) : e->palette().color(QPalette::Button));
    e->setPalette(pal);
}

void reopen(db::DataSet* q, const QString& param, const db::Value& value) {
    // The parameter is changed while the dataset is closed, and the open then fires the afterOpen
    // handler, which sets the read-only fields and totals again.
    q->close();
    db::useConnection(*q);
    q->setParam(param, value);
    q->open();
}

// A write of its own, or a part of the transaction the caller runs.
template <typename F> void transacao(F&& work) {
    db::Connection& c = base();
    // When the caller already runs a transaction, the work becomes part of it: neither commit nor
    // rollback happens here, and the exception alone tells the caller about a failure.
    const bool propria = !c.inTransaction();
    if (propria) c.startTransaction();
    try {
        work();
        if (propria) c.commit();
    } catch (...) {
        // A failed commit may have ended the transaction already, hence the second test. Errors of
        // the rollback are swallowed so that the original one is passed on.
        if (propria && c.inTransaction()) {
            try {
                c.rollback();
            } catch (...) {
            }
        }
        throw;
    }
}

} // namespace

TF_RecebimentoGadoDetalheRecebimentoPesagem::TF_RecebimentoGadoDetalheRecebimentoPesagem(QWidget* owner)
    : TCF_RecebimentoGadoDetalheRecebimentoPesagem(owner, [] {
          // Runs while the base class is being initialised, because the layout needs the dataset
          // at once. Without an open receipt entry the constructor throws before any control
          // exists.
          TF_RecebimentoGadoDetalheRecebimento* e = F_RecebimentoGadoDetalheRecebimento();
          if (!e) throw db::Error(QStringLiteral("A janela do recebimento não está aberta."));
          return e->Q_Item;
      }()) {
    FormCreate();
}

TF_RecebimentoGadoDetalheRecebimentoPesagem::~TF_RecebimentoGadoDetalheRecebimentoPesagem() {
    FormDestroy();
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::FormCreate() {
    m_scale = std::make_unique<weighing::ScaleReader>();
    // A lost scale is tried again quietly while the window is open.
    m_scale->setReconnectInterval(2000);
    m_guard = std::make_unique<weighing::ZeroReturnGuard>(base());
    // The guard follows the readings from the start, so by the time of a confirmation it has seen
    // what the scale did between weighings. It is created after the scale and released before it.
    m_guard->watch(*m_scale);
    // Readings arrive as signals, so their handling is wrapped like a click: an exception must not
    // leave the slot.
    connect(m_scale.get(), &weighing::ScaleReader::readingReady, this,
            [this](const weighing::ScaleReading& r) { vorna::runGuarded(this, [&] { TratarLeitura(r); }); });
    connect(m_scale.get(), &weighing::ScaleReader::statusChanged, this, [this] { atualizaStatus(); });
    connect(m_scale.get(), &weighing::ScaleReader::verdictChanged, this, [this] { atualizaStatus(); });
    // The age of the reading moves on by itself.
    m_idade.setInterval(1000);
    connect(&m_idade, &QTimer::timeout, this, [this] { atualizaStatus(); });

    connect(B_Confirma, &QPushButton::clicked, this, vorna::guarded(this, [this] { B_ConfirmaClick(); }));
    connect(SpeedButtonEstornaUltimaPesagem, &QToolButton::clicked, this,
            vorna::guarded(this, [this] { SpeedButtonEstornaUltimaPesagemClick(); }));
    connect(btnAlterar, &QPushButton::clicked, this, vorna::guarded(this, [this] { btnAlterarClick(); }));
    connect(CheckBoxManual, &QCheckBox::clicked, this,
            vorna::guarded(this, [this] { CheckBoxManualClick(); }));
    connect(NumEditTara, &QLineEdit::editingFinished, this,
            vorna::guarded(this, [this] { NumEditTaraExit(); }));
    connect(b_Configuracao, &QPushButton::clicked, this,
            vorna::guarded(this, [this] { b_ConfiguracaoClick(); }));
    connect(SpeedButton12, &QToolButton::clicked, this,
            vorna::guarded(this, [this] { SpeedButton12Click(); }));
    connect(b_raca, &QToolButton::clicked, this, vorna::guarded(this, [this] { b_racaClick(); }));
    DBEdit1->OnExit = [this](QObject*) { DBEdit1Exit(); };
    DBEdit1->OnLookup = [this](QObject*) {
        if (SpeedButton12->isEnabled()) SpeedButton12Click();
    };
    DBEdit5->OnExit = [this](QObject*) { DBEdit5Exit(); };
    DBEdit5->OnLookup = [this](QObject*) {
        if (b_raca->isEnabled()) b_racaClick();
    };
    // The base's connections go first, since B_GravaClick and B_SairClick call the base's versions
    // themselves and would otherwise run them twice.
    disconnect(B_Grava, &QAction::triggered, this, nullptr);
    disconnect(B_Sair, &QAction::triggered, this, nullptr);
    connect(B_Grava, &QAction::triggered, this, vorna::guarded(this, [this] { B_GravaClick(); }));
    connect(B_Sair, &QAction::triggered, this, vorna::guarded(this, [this] { B_SairClick(); }));

    db::DataSet::Events& p = Q_Pesagem->events();
    p.afterInsert = [this](db::DataSet&) { Q_PesagemAfterInsert(); };
    p.beforePost = [this](db::DataSet&) { Q_PesagemBeforePost(); };
    p.afterPost = [this](db::DataSet&) { Q_PesagemAfterPost(); };
    p.afterDelete = [this](db::DataSet&) { Q_PesagemAfterDelete(); };
    p.afterOpen = [this](db::DataSet&) { Q_PesagemAfterOpen(); };
    p.afterScroll = [this](db::DataSet&) { Q_PesagemAfterScroll(); };
    db::DataSet::Events& c = Q_LoteAbateCurral->events();
    c.afterInsert = [this](db::DataSet&) { Q_LoteAbateCurralAfterInsert(); };
    c.afterPost = [this](db::DataSet&) { Q_LoteAbateCurralAfterPost(); };
    c.afterOpen = [this](db::DataSet& q) {
        // These values follow from the weighings or from later steps, so the user cannot type over
        // them in the grid. Fields outside the list, such as the SITUACAO that gravaAlocacao
        // passes on, are not locked here.
        for (const char* f : {"NUMERO_CURRAL", "QUANTIDADE", "QUANTIDADE_MORTO", "QUANTIDADE_REJEITADO",
                              "QUANTIDADE_EMERGENCIA", "ID_LOTE_ABATE", "CARCACA_PESAGEM"})
            if (db::Field* fd = q.findField(QString::fromLatin1(f))) fd->setReadOnly(true);
        atualizaRodapes();
    };
    // A cell edited in either grid is posted at once (and so written).
    const auto postaCelula = [this](db::DataSet* q) {
        return [this, q] {
            // While IncluirPesagem fills a new row, each field it sets may look like a cell edit.
            // Posting then would store a half-filled weighing.
            if (m_incluindo) return;
            // The post waits for the next turn of the event loop, so it does not change the
            // dataset while the model is still reporting the edit. By then the row may already
            // have been posted, which is why its state is tested again.
            QTimer::singleShot(0, this, vorna::guarded(this, [q] {
                                   if (editing(q)) q->post();
                               }));
        };
    };
    connect(DBGridPesagens->dataSetModel(), &QAbstractItemModel::dataChanged, this, postaCelula(Q_Pesagem));
    connect(DBGridAlocacao->dataSetModel(), &QAbstractItemModel::dataChanged, this,
            postaCelula(Q_LoteAbateCurral));
    OnShow = [this] { FormShow(); };
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::FormDestroy() {
    m_idade.stop();
    if (m_scale) {
        // Closing the scale can emit status signals, and their handlers write to labels of a
        // window that is going away. Blocking them first keeps the shutdown quiet.
        m_scale->blockSignals(true);
        m_scale->close();
    }
    // The guard goes before the scale because it watches that object.
    m_guard.reset();
    m_scale.reset();
}

QString TF_RecebimentoGadoDetalheRecebimentoPesagem::formata(double peso) const {
    const std::optional<QString> t = weighing::formatWeightMask(m_parametros.MascaraStringPeso, peso, br());
    // If the mask of the parameters gives no text for this weight, two decimals in the Brazilian
    // format are shown instead, so 1250.5 appears as "1.250,50".
    return t ? *t : br().toString(peso, 'f', 2);
}

double TF_RecebimentoGadoDetalheRecebimentoPesagem::peso() const {
    return numero(NumEditPeso);
}

double TF_RecebimentoGadoDetalheRecebimentoPesagem::tara() const {
    return numero(NumEditTara);
}

double TF_RecebimentoGadoDetalheRecebimentoPesagem::quantidade() const {
    return numero(NumEditQuantidade);
}

// ---- showing ----------------------------------------------------------------------------------

void TF_RecebimentoGadoDetalheRecebimentoPesagem::reabrir() {
    const db::Value item = valueOf(MainTable, QStringLiteral("ID_ITEM_RECEBIMENTO_GADO"));
    // The weighings open before the pen lots. On the first showing the scroll event of this open
    // finds the pen lots closed and does nothing, and the call below then loads them.
    reopen(Q_Pesagem, QStringLiteral("ID_ITEM_RECEBIMENTO_GADO"), item);
    reabrirAlocacao();
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::reabrirAlocacao() {
    reopen(Q_LoteAbateCurral, QStringLiteral("ID_ITEM_RECEBIMENTO_GADO"),
           valueOf(MainTable, QStringLiteral("ID_ITEM_RECEBIMENTO_GADO")));
    atualizaRodapes();
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::FormShow() {
    TF_DetailGrid5::FormShow();
    // 1.
    edtLocal->clear();
    // The quantity starts empty, not at 1, so the user has to enter it; B_ConfirmaClick refuses a
    // quantity of 0 or none.
    NumEditQuantidade->clear();
    NumEditPeso->setText(QStringLiteral("0"));
    NumEditTara->setText(QStringLiteral("0"));
    rbVivos->setChecked(true);
    // 2.
    reabrir();
    // 3. The company's own word for the pen. A new item has no order of its own yet: the
    // receipt's is the same.
    TF_RecebimentoGadoDetalheRecebimento* entrada = F_RecebimentoGadoDetalheRecebimento();
    db::Value ordem = valueOf(MainTable, QStringLiteral("ID_ORDEM_COMPRA_GADO"));
    // Only a fallback: the order of the item itself is used whenever it has one.
    if (ordem.isNull() && entrada) ordem = valueOf(entrada->MainTable, QStringLiteral("Número Ordem"));
    // Joins the parameters to the order by company, so the title follows the company of the order
    // and not the one the user is logged in to.
    const db::Value local = base().scalar(
        QStringLiteral(
            "SELECT local_recebimento_animais FROM vorna_pec.parametros p, vorna_pec.ordem_compra_gado "
            "oc WHERE oc.codigo_empresa = p.codigo_empresa AND oc.id_ordem_compra_gado = "
            ":id_ordem_compra_gado"),
        params({{QStringLiteral("id_ordem_compra_gado"), ordem}}));
    if (!local.isNull() && !local.toString().trimmed().isEmpty())
        tituloLocal(local.toString());
    else {
        // The fallback caption also names the F9 key, which FormKeyPress uses to jump to this
        // field.
        tituloLocal(QStringLiteral("Local"));
        lblLocal->setText(QStringLiteral("Local (F9)"));
    }
    // 4.
    if (MainTable && MainTable->state() == db::DataSet::State::Insert)
        set(MainTable, QStringLiteral("Quantidade"), 1);
    // 5. "Manual" is a right of the user, and always starts off.
    bool manual = false;
    // The right is read from the entry window's employee data when that is loaded. Otherwise the
    // guard is asked, which is also the one that decides on overrides in B_ConfirmaClick.
    if (entrada && entrada->Q_Funcionario->active())
        manual =
            number(valueOf(entrada->Q_Funcionario, QStringLiteral("PERMITE_PESOMANUAL_RECEBIMENTO"))) == 1;
    else
        manual = m_guard->userMayOverride();
    CheckBoxManual->setChecked(false);
    CheckBoxManual->setEnabled(manual);
    // setChecked does not emit clicked, so the handler is called directly. It locks the weight
    // field, sets it to 0 and turns scale processing on.
    CheckBoxManualClick();
    // 6.
    cor(NumEditTara, false);
    // 7.
    const TF_RecebimentoGado* lista = F_RecebimentoGado();
    // A copy of the settings is kept, so a change made in the list window takes effect here only
    // at the next showing.
    m_parametros = lista ? lista->parametroPeriferico : weighing::TParametrizacaoPeriferico();
    b_Configuracao->setEnabled(false);
    lbPesagemDesativada->clear();
    lbPesagemDesativada->setVisible(false);
    // Without parameters the scale is never opened, but the window stays usable: a user with the
    // right can still tick manual and type weights.
    if (m_parametros.Parametrizado) {
        ConfigurarBalanca();
        ConectarBalanca();
    } else {
        vorna::dialogs().message(weighing::messages::balancaNaoParametrizada(), Dialogs::Icon::Warning,
                                 Dialogs::Ok, weighing::messages::atencaoCaption());
        lbPesagemDesativada->setText(QStringLiteral("Pesagem desativada. Balança não parametrizada."));
        lbPesagemDesativada->setVisible(true);
    }
    mostraPesos(QStringLiteral("0"), formata(0), formata(0), false);
    LedConfirma->setStyleSheet(QStringLiteral("background: #303030; border-radius: 9px;"));
    atualizaStatus();
    // Repeated after the reload because a new item has to leave the species open, while one with
    // weighings has to keep it locked.
    HabilitarEspecie();
    NumEditQuantidade->setFocus(Qt::OtherFocusReason);
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::ConfigurarBalanca() {
    // The reader configures the generic routine ("G") from the parameters itself.
    m_scale->close();
    m_scale->setParameters(m_parametros);
}

// Opens the scale unless the station cannot use it. Each early exit leaves m_balancaEntradaAberta
// untouched, so FormClose hands back only a scale that was really taken.
void TF_RecebimentoGadoDetalheRecebimentoPesagem::ConectarBalanca() {
    // 1. A station without a serial port weighs only from a network scale.
    if (m_parametros.TerminalSemPortaSerial == 1 && m_parametros.balancaComunicacao != u"I") {
        lbPesagemDesativada->setText(QStringLiteral("Pesagem desativada. Terminal sem porta serial."));
        lbPesagemDesativada->setVisible(true);
        b_Configuracao->setEnabled(false);
        return;
    }
    // 2.
    b_Configuracao->setEnabled(m_parametros.balancaComunicacao == u"S");
    // 3. The receipt entry lets its port go: one scale, one reader.
    TF_RecebimentoGadoDetalheRecebimento* entrada = F_RecebimentoGadoDetalheRecebimento();
    // Remembers that the entry window was connected before closing its reader. If it was not
    // connected, nothing is reopened for it later.
    if (entrada && entrada->balanca().isConnected()) {
        m_balancaEntradaAberta = true;
        entrada->balanca().close();
    }
    // The guard gets its settings before the scale opens, so that the very first reading is
    // already judged by them.
    m_guard->load(m_parametros);
    m_scale->open(&base());
    // A station without a serial port reads nothing from its network scale either.
    m_scale->setProcessing(m_parametros.TerminalSemPortaSerial != 1 && !CheckBoxManual->isChecked());
    m_idade.start();
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::FormClose() {
    m_idade.stop();
    // Closed before the entry window reopens its reader, since both may use the same port and the
    // second one could not get it.
    m_scale->close();
    // The receipt entry gets its scale back.
    TF_RecebimentoGadoDetalheRecebimento* entrada = F_RecebimentoGadoDetalheRecebimento();
    if (m_balancaEntradaAberta && entrada) entrada->balanca().open(&base());
    m_balancaEntradaAberta = false;
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::closeEvent(QCloseEvent* event) {
    TF_DetailGrid5::closeEvent(event);
    // The base may refuse to close, for instance after a failed check. The scale is then kept,
    // because the user goes on weighing.
    if (event->isAccepted()) FormClose();
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::atualizaStatus() {
    lbStatusBalanca->setText(m_scale->statusText());
}

bool TF_RecebimentoGadoDetalheRecebimentoPesagem::FormKeyPress(QKeyEvent* event) {
    // Only key presses are handled here; other key events go to the base, so a shortcut does not
    // act a second time on release.
    if (event->type() != QEvent::KeyPress) return TF_DetailGrid5::FormKeyPress(event);
    switch (event->key()) {
    case Qt::Key_F9:
        edtLocal->selectAll();
        edtLocal->setFocus(Qt::ShortcutFocusReason);
        return true;
    case Qt::Key_F8:
        // The tare is normally locked and this key is what opens it. NumEditTaraExit locks it
        // again as soon as the editing ends.
        cor(NumEditTara, true);
        NumEditTara->setFocus(Qt::ShortcutFocusReason);
        return true;
    case Qt::Key_F7:
        NumEditQuantidade->setFocus(Qt::ShortcutFocusReason);
        return true;
    case Qt::Key_F6:
        // The key counts as handled even when manual is off, but the focus then stays where it is,
        // because the weight field is read-only.
        if (CheckBoxManual->isChecked()) NumEditPeso->setFocus(Qt::ShortcutFocusReason);
        return true;
    case Qt::Key_F5:
        // Goes through the button's click, so the key takes the same guarded path as the mouse and
        // does nothing while the button is disabled.
        B_Confirma->click();
        return true;
    default:
        return TF_DetailGrid5::FormKeyPress(event);
    }
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::CheckBoxManualClick() {
    const bool manual = CheckBoxManual->isChecked();
    cor(NumEditPeso, manual);
    // Typed weights only: the scale's text is dropped unread.
    m_scale->setProcessing(!manual && m_parametros.TerminalSemPortaSerial != 1);
    // Returning to the scale drops the typed weight. Until the next stable reading the field holds
    // 0, which a confirmation refuses.
    if (!manual) NumEditPeso->setText(QStringLiteral("0"));
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::NumEditTaraExit() {
    // editingFinished comes with Enter as well as with leaving the field, so the tare is locked
    // again after each change.
    cor(NumEditTara, false);
}

// ---- the scale ---------------------------------------------------------------------------------

void TF_RecebimentoGadoDetalheRecebimentoPesagem::TratarLeitura(const weighing::ScaleReading& reading) {
    // Tested again even though processing is switched off in these cases: a reading that arrives
    // anyway must not overwrite a typed weight.
    if (m_parametros.TerminalSemPortaSerial == 1 || CheckBoxManual->isChecked()) return;
    const double bruto = reading.weight;
    // The tare is read anew for each reading, so a changed tare shows in the net weight from the
    // next reading on.
    const double t = tara();
    // Cleared first, so the field is 0 unless the reading is stable. With 1250 gross and a tare of
    // 50, a stable reading puts "1.200,00" here, while an unstable one leaves "0" and shows its
    // net weight only on the display.
    NumEditPeso->setText(QStringLiteral("0"));
    // A weight the scale still moves is never "Peso": a confirmation now finds 0.
    if (reading.stable) NumEditPeso->setText(br().toString(bruto - t, 'f', 2));
    mostraPesos(reading.text, formata(t), formata(bruto - t), reading.stable);
    LedConfirma->setStyleSheet(reading.stable ? QStringLiteral("background: #00ff00; border-radius: 9px;")
                                              : QStringLiteral("background: #303030; border-radius: 9px;"));
    atualizaStatus();
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::b_ConfiguracaoClick() {
    if (!b_Configuracao->isEnabled()) return;
    // The port is released so that the setup dialog can use it. Afterwards the scale is opened
    // again whatever the user did in the dialog.
    m_scale->close();
    weighing::RunPortSetup(m_scale->serialPort(), m_parametros, this);
    m_scale->open(&base());
}

// ---- confirming a weighing --------------------------------------------------------------------

void TF_RecebimentoGadoDetalheRecebimentoPesagem::B_ConfirmaClick() {
    // Declared first so that its destructor runs on every way out, including a throw. The work
    // inside is guarded because an exception leaving a destructor during unwinding would end the
    // program.
    struct Sempre {
        TF_RecebimentoGadoDetalheRecebimentoPesagem* w;
        ~Sempre() {
            // 5. Also after a refusal or an error: what the database holds, and the next batch.
            vorna::runGuarded(w, [this] {
                w->m_captura.reset();
                // A row that could not be written is dropped before the reload, so the grid shows
                // only stored weighings.
                if (w->Q_Pesagem->updatesPending()) w->Q_Pesagem->cancelUpdates();
                // Without an item id there is nothing to load, and the fields stay as they were
                // typed.
                if (valueOf(w->MainTable, QStringLiteral("ID_ITEM_RECEBIMENTO_GADO")).isNull()) return;
                w->reabrir();
                w->HabilitarEspecie();
                w->NumEditQuantidade->selectAll();
                w->NumEditQuantidade->setFocus(Qt::OtherFocusReason);
            });
        }
    } sempre{this};
    // 1. and 2.
    if (peso() == 0) recusa(QStringLiteral("Peso não informado!"));
    if (quantidade() == 0) recusa(QStringLiteral("Quantidade não informada!"));
    if (!CheckBoxManual->isChecked()) {
        // What the scale shows now: connected, live, current, stable, not negative, not over range.
        const weighing::ScaleCapture c = m_scale->capturableWeight();
        // recusa does not return, so below this line the capture holds a valid reading.
        if (!c) recusa(c.refusal);
        Captura captura{c.reading.weight, false};
        QString porque;
        // The guard can refuse the capture because of what it saw since the last one. A user with
        // the override right is asked and may go on; others are stopped with the guard's reason.
        if (!m_guard->captureAllowed(&porque)) {
            if (!m_guard->userMayOverride()) recusa(porque);
            if (vorna::dialogs().message(weighing::ZeroReturnGuard::overrideQuestion(porque),
                                         Dialogs::Icon::Confirmation, Dialogs::Yes | Dialogs::No,
                                         weighing::messages::atencaoCaption()) != Dialogs::Yes)
                throw db::Abort();
            // The consent is kept with the capture, so that the stored record tells an allowed
            // weighing from an overridden one.
            captura.liberada = true;
        }
        // Kept until gravaPesagem records it in the same transaction as the weighing. It holds the
        // gross weight, whereas the field below gets the net one: 1250.5 with a tare of 30 is kept
        // as 1250.5 and shown as "1.220,50".
        m_captura = captura;
        // The weight confirmed is the one the scale allows now, never an older display.
        NumEditPeso->setText(br().toString(c.reading.weight - tara(), 'f', 2));
    }
    // 3. The item is stored before its weighings (and cannot be without its species).
    if (MainTable->state() == db::DataSet::State::Insert) {
        // Checked before the save so that the user gets a clear message and lands in the species
        // field, not on an error from the database.
        if (number(MainTable->value(QStringLiteral("Código Espécie"))) == 0) {
            m_captura.reset();
            if (DBEdit1->isEnabled()) DBEdit1->setFocus(Qt::OtherFocusReason);
            recusa(QStringLiteral("Espécie não informada!"));
        }
        ExecutaOnExit();
        Grava();
        // The item goes back to edit after the save, since its quantity is updated once the
        // weighing is written.
        Altera();
    }
    // 4.
    IncluirPesagem();
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::IncluirPesagem() {
    // Set during the whole insert. It keeps the scroll event from reloading the pen lots and the
    // grid from posting the row while its fields are being filled.
    m_incluindo = true;
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{m_incluindo};
    if (editing(Q_Pesagem)) Q_Pesagem->post();
    Q_Pesagem->append();
    // Live animals are the default. The checks that follow replace the letter when another button
    // is selected: "M" for dead, "R" for rejected and "E" for emergency.
    QString tipo = QStringLiteral("V");
    if (rbMortos->isChecked()) tipo = QStringLiteral("M");
    if (rbRejeitados->isChecked()) tipo = QStringLiteral("R");
    if (rbEmergencia->isChecked()) tipo = QStringLiteral("E");
    set(Q_Pesagem, QStringLiteral("NUMERO_CURRAL"), edtLocal->text().trimmed());
    set(Q_Pesagem, QStringLiteral("QUANTIDADE"), quantidade());
    set(Q_Pesagem, QStringLiteral("PESO"), peso());
    set(Q_Pesagem, QStringLiteral("TARA"), tara());
    set(Q_Pesagem, QStringLiteral("MANUAL"), CheckBoxManual->isChecked() ? 1 : 0);
    set(Q_Pesagem, QStringLiteral("TIPO_PESAGEM"), tipo);
    set(Q_Pesagem, QStringLiteral("DATA_CRIACAO"),
        db::Value::dateTime(db::oracle::dayStart(vorna::GetServerDateTime())));
    set(Q_Pesagem, QStringLiteral("USUARIO_CRIACAO"), vorna::GetDatabaseUser());
    // This post runs the whole write through Q_PesagemAfterPost. The weight it carries is net of
    // the tare when it came from the scale, and exactly as typed when manual.
    Q_Pesagem->post();
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::Q_PesagemAfterInsert() {
    set(Q_Pesagem, QStringLiteral("ID_LOTE_ABATE_PESAGEM"),
        vorna::NextSequenceValue(QStringLiteral("vorna_pec.sq_lote_abate_pesagem")));
    set(Q_Pesagem, QStringLiteral("ID_ITEM_RECEBIMENTO_GADO"),
        valueOf(MainTable, QStringLiteral("ID_ITEM_RECEBIMENTO_GADO")));
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::Q_PesagemBeforePost() {
    // New rows pass, since IncluirPesagem has just given them their weight. Only the change of an
    // existing weighing is checked.
    if (Q_Pesagem->state() != db::DataSet::State::Edit) return;
    const db::Field& f = Q_Pesagem->fieldByName(QStringLiteral("PESO"));
    // A weight read from the scale cannot be changed by hand: with MANUAL at 0, changing 480 to
    // 475 is refused, while a change of another field passes. With MANUAL at 1 the weight may be
    // corrected.
    if (number(Q_Pesagem->value(QStringLiteral("MANUAL"))) == 0 &&
        number(f.value()) != number(f.oldValue())) {
        vorna::dialogs().message(QStringLiteral("Não é Possível Alterar o peso de uma Pesagem Automática. "),
                                 Dialogs::Icon::Warning, Dialogs::Ok);
        // Cancels the edit of the whole row, so other fields changed in the same edit return to
        // their stored values too.
        Q_Pesagem->cancel();
        throw db::Abort();
    }
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::gravaPesagem() {
    // Does nothing without a pending change, and nothing when an event calls it again during its
    // own write.
    if (!Q_Pesagem->updatesPending() || m_gravando) return;
    m_gravando = true;
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{m_gravando};
    // The weighing, its pen lot's head (the database's work on the same statement) and the
    // return-to-zero record of its capture: all or nothing.
    transacao([&] {
        Q_Pesagem->applyUpdates();
        // Only a new weighing from the scale has a capture waiting. Typed weights, later changes
        // and reversals go without this record.
        if (m_captura) m_guard->recordCapture(m_captura->peso, kJanela, m_captura->liberada);
    });
    // A capture serves one weighing only. If it stayed, the next typed weighing would be recorded
    // as coming from the scale.
    m_captura.reset();
    Q_Pesagem->commitUpdates();
    // These steps follow the write because they read the database: the quantity is summed from the
    // stored weighings, and the pen lots are reloaded with their new head counts.
    AtualizarQuantidadeItem();
    HabilitarEspecie();
    reabrirAlocacao();
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::Q_PesagemAfterPost() {
    // Taken before the write, because commitUpdates ends the row's inserted state and the handler
    // below needs to know which case it was.
    const bool nova = Q_Pesagem->updateStatus() == db::DataSet::UpdateStatus::Inserted;
    try {
        gravaPesagem();
    } catch (...) {
        // Nothing was written. A new weighing goes (the batch is still in the editors, to be
        // confirmed again); a changed one stays in edit with what the user typed.
        if (nova)
            Q_Pesagem->cancelUpdates();
        else if (!Q_Pesagem->isEmpty() && !editing(Q_Pesagem))
            Q_Pesagem->edit();
        throw;
    }
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::Q_PesagemAfterDelete() {
    try {
        // A reversal takes the same path as a new weighing, so the quantity, the species lock and
        // the pen lots are brought up to date here as well.
        gravaPesagem();
    } catch (...) {
        // The weighing comes back as it is stored.
        Q_Pesagem->cancelUpdates();
        throw;
    }
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::Q_PesagemAfterOpen() {
    if (db::Field* f = Q_Pesagem->findField(QStringLiteral("PESO")))
        f->setDisplayFormat(QStringLiteral("#,##0.00"));
    // The pen, the kind and the keys are fixed once a weighing is loaded, since they tie it to its
    // pen lot. The weight stays editable and is checked in Q_PesagemBeforePost.
    for (const char* f : {"NUMERO_CURRAL", "TIPO_PESAGEM", "ID_LOTE_ABATE_PESAGEM", "ID_LOTE_ABATE_CURRAL"})
        if (db::Field* fd = Q_Pesagem->findField(QString::fromLatin1(f))) fd->setReadOnly(true);
    HabilitarEspecie();
    atualizaRodapes();
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::Q_PesagemAfterScroll() {
    // Skipped while a row is being added or written, because gravaPesagem reloads the pen lots
    // itself at the end. It is also skipped before their first opening, which reabrir does.
    if (m_incluindo || m_gravando || !Q_LoteAbateCurral->active()) return;
    reabrirAlocacao();
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::editarItem() {
    if (!editing(MainTable)) MainTable->edit();
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::AtualizarQuantidadeItem() {
    // Sums the stored weighings instead of adding to the old value, so changes and reversals are
    // covered too. Batches of 10 and 15 give 25; with no weighing left the result is 1, the same
    // value a new item starts with.
    const db::Value q = base().scalar(
        QStringLiteral("SELECT nvl(SUM(quantidade),1) quantidade FROM vorna_pec.lote_abate_pesagem WHERE "
                       "id_item_recebimento_gado = :id_item_recebimento_gado"),
        params({{QStringLiteral("id_item_recebimento_gado"),
                 valueOf(MainTable, QStringLiteral("ID_ITEM_RECEBIMENTO_GADO"))}}));
    // The item may be in browse at this point, and the new quantity can be set only in an editable
    // row. It is stored with the item's next save.
    editarItem();
    set(MainTable, QStringLiteral("Quantidade"), q);
    DBEditQuantidade->refresh();
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::HabilitarEspecie() {
    // An item with weighings keeps its species.
    const bool livre = !Q_Pesagem->active() || Q_Pesagem->isEmpty();
    DBEdit1->setEnabled(livre);
    SpeedButton12->setEnabled(livre);
}

// ---- reversal ----------------------------------------------------------------------------------

void TF_RecebimentoGadoDetalheRecebimentoPesagem::SpeedButtonEstornaUltimaPesagemClick() {
    const db::Value item = valueOf(MainTable, QStringLiteral("ID_ITEM_RECEBIMENTO_GADO"));
    // 1.
    const db::Value ultima = base().scalar(
        QStringLiteral(
            "select max(id_lote_abate_pesagem) id_lote_abate_pesagem from vorna_pec.lote_abate_pesagem "
            "where id_item_recebimento_gado = :id_item_recebimento"),
        params({{QStringLiteral("id_item_recebimento"), item}}));
    // max over no rows gives null. The ids come from a sequence, so the highest one stands for the
    // latest weighing, whichever row the user has selected in the grid.
    if (ultima.isNull()) recusa(QStringLiteral("Não existe pesagem a estornar!"));
    // 2.
    const db::QueryResult lote = base().query(
        QStringLiteral(
            "SELECT lac.id_lote_abate FROM vorna_pec.lote_abate_curral lac, vorna_pec.lote_abate_pesagem "
            "lap WHERE lap.id_lote_abate_curral = lac.id_lote_abate_curral AND "
            "lap.id_lote_abate_pesagem = :id_lote_abate_pesagem"),
        params({{QStringLiteral("id_lote_abate_pesagem"), ultima}}));
    // Once the pen lot has a slaughter lot, its head count is already in use there. A null here
    // means it is still free.
    if (!lote.empty() && !lote.rows[0][0].isNull())
        recusa(
            QStringLiteral("A pesagem não pode ser estornada! Este lote já foi alocado na escala de abate"));
    // 3. Any slaughter lot of the order released for invoicing blocks it.
    const db::QueryResult liberado = base().query(
        QStringLiteral(
            "SELECT DISTINCT 1 LoteLiberado FROM vorna_pec.lote_abate l, vorna_pec.recebimento_gado r, "
            "vorna_pec.item_recebimento_gado ir WHERE r.id_ordem_compra_gado = l.id_ordem_compra_gado "
            "AND ir.id_recebimento_gado = r.id_recebimento_gado AND l.data_liberacao_fat IS NOT NULL "
            "AND l.usuario_liberacao_fat IS NOT NULL AND ir.id_item_recebimento_gado = "
            ":id_item_recebimento_gado"),
        params({{QStringLiteral("id_item_recebimento_gado"), item}}));
    // This looks at all lots of the order, not only at the one of this weighing. A lot counts as
    // released when both its release date and its user are filled.
    if (!liberado.empty() && number(liberado.rows[0][0]) == 1)
        recusa(QStringLiteral("A pesagem não pode ser estornada. Lotes já liberados para o faturamento"));
    // 4.
    if (editing(Q_Pesagem)) Q_Pesagem->cancel();
    // The weighing may be missing from the loaded rows, for example when another station added it,
    // so they are loaded once more. If it is still not found it is gone, and there is nothing left
    // to reverse.
    if (!Q_Pesagem->locate(QStringLiteral("ID_LOTE_ABATE_PESAGEM"), ultima)) {
        reabrir();
        if (!Q_Pesagem->locate(QStringLiteral("ID_LOTE_ABATE_PESAGEM"), ultima)) return;
    }
    // Fires Q_PesagemAfterDelete, which writes the removal straight away.
    Q_Pesagem->remove();
    reabrirAlocacao();
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::btnAlterarClick() {
    // A row already being edited is stored first. If that is refused, the exception ends the click
    // and no new edit begins.
    if (editing(Q_Pesagem)) Q_Pesagem->post();
    if (!Q_Pesagem->isEmpty()) Q_Pesagem->edit();
}

// ---- allocation --------------------------------------------------------------------------------

void TF_RecebimentoGadoDetalheRecebimentoPesagem::Q_LoteAbateCurralAfterInsert() {
    // Pen lots come from the weighings only.
    Q_LoteAbateCurral->cancel();
    // The insert is cancelled first, so no empty row stays in the grid, and the abort then stops
    // the action that asked for it.
    throw db::Abort();
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::gravaAlocacao() {
    if (!Q_LoteAbateCurral->updatesPending()) return;
    transacao([&] {
        // The pen lot and its slaughter lot are written in one transaction, so the two marks
        // cannot end up different when the second statement fails.
        Q_LoteAbateCurral->applyUpdates();
        // The slaughter lot takes the pen lot's mark.
        const db::Value lote = valueOf(Q_LoteAbateCurral, QStringLiteral("ID_LOTE_ABATE"));
        // A pen lot not yet scheduled for slaughter has no lot to pass its mark to.
        if (!lote.isNull())
            base().execute(QStringLiteral("update /*PRG# 3413*/ vorna_pec.lote_abate set situacao_lote = "
                                          ":situacao_lote where id_lote_abate = :id_lote_abate"),
                           params({{QStringLiteral("situacao_lote"),
                                    valueOf(Q_LoteAbateCurral, QStringLiteral("SITUACAO"))},
                                   {QStringLiteral("id_lote_abate"), lote}}));
    });
    // Comes after the transaction, so after an error the change is still pending and the handler
    // below can return the row to edit.
    Q_LoteAbateCurral->commitUpdates();
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::Q_LoteAbateCurralAfterPost() {
    try {
        gravaAlocacao();
    } catch (...) {
        // Nothing was written: the row goes back to edit with what the user marked.
        if (!Q_LoteAbateCurral->isEmpty() && !editing(Q_LoteAbateCurral)) Q_LoteAbateCurral->edit();
        throw;
    }
}

// ---- species and breed -------------------------------------------------------------------------

void TF_RecebimentoGadoDetalheRecebimentoPesagem::DBEdit5Exit() {
    if (!MainTable || !MainTable->active()) return;
    editarItem();
    // Text still in the editor goes into the row first, or the lookup below would use the old
    // code.
    if (DBEdit5->dirty()) DBEdit5->updateRecord();
    const db::Value codigo = MainTable->value(QStringLiteral("CODIGO_RACA"));
    set(MainTable, QStringLiteral("DESCRICAO_RACA"),
        codigo.isNull() || codigo.toString().trimmed().isEmpty()
            ? db::Value()
            : vorna::LookupValue(QStringLiteral("VORNA_PEC.RACA"), QStringLiteral("DESCRICAO"),
                                 QStringLiteral("CODIGO_RACA"), QString(), codigo));
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::b_racaClick() {
    if (!b_raca->isEnabled()) return;
    framework::TF_PesquisaGlobal5* p = framework::F_PesquisaGlobal5();
    std::unique_ptr<framework::TF_PesquisaGlobal5> own;
    // The temporary search window lives only for this handler and is made only when there is no
    // shared one.
    if (!p) p = (own = std::make_unique<framework::TF_PesquisaGlobal5>(this)).get();
    const db::Value v = p->Open(
        QStringLiteral(
            "select /*PRG# 3413*/ codigo_raca \"Código\", descricao \"Descrição\" from vorna_pec.raca"),
        1, 2, 3, framework::pgWordSearch);
    if (v.isNull()) return;
    // The breed may be chosen while the item is only shown, and unlike the species it stays
    // changeable after weighings exist.
    editarItem();
    set(MainTable, QStringLiteral("CODIGO_RACA"), v);
    DBEdit5->refresh();
    DBEdit5Exit();
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::DBEdit1Exit() {
    // Outside insert or edit the code cannot have changed, so there is nothing to check.
    if (!editing(MainTable)) return;
    if (DBEdit1->dirty()) DBEdit1->updateRecord();
    const db::Value codigo = MainTable->value(QStringLiteral("Código Espécie"));
    // An empty code only clears the name here. It is B_ConfirmaClick that insists on a species,
    // before it stores a new item.
    if (number(codigo) == 0) {
        set(MainTable, QStringLiteral("Espécie"), db::Value());
        return;
    }
    const db::QueryResult r = base().query(
        QStringLiteral(
            "select descricao, ativo from vorna_pec.especie_gado where id_especie_gado =:id_especie_gado"),
        params({{QStringLiteral("id_especie_gado"), codigo}}));
    // A code that names no species is refused like an inactive one (with no name to show).
    const db::Value descricao = r.empty() ? db::Value() : r.value(0, QStringLiteral("DESCRICAO"));
    if (r.empty() || number(r.value(0, QStringLiteral("ATIVO"))) == 0) {
        vorna::dialogs().message(QStringLiteral("Atenção! Esta espécie ") + descricao.toString() +
                                     QStringLiteral(" está inativado no sistema!"),
                                 Dialogs::Icon::Information, Dialogs::Ok);
        set(MainTable, QStringLiteral("Espécie"), db::Value());
        // The focus returns to the code, which is left as typed. The field may be disabled because
        // the item has weighings, and it is then not focused.
        if (DBEdit1->isEnabled()) DBEdit1->setFocus(Qt::OtherFocusReason);
        throw db::Abort();
    }
    set(MainTable, QStringLiteral("Espécie"), descricao);
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::SpeedButton12Click() {
    // The button is disabled once the item has weighings, and this test keeps the species locked
    // for the lookup key as well.
    if (!SpeedButton12->isEnabled() || !editing(MainTable)) return;
    framework::TF_PesquisaGlobal5* p = framework::F_PesquisaGlobal5();
    std::unique_ptr<framework::TF_PesquisaGlobal5> own;
    if (!p) p = (own = std::make_unique<framework::TF_PesquisaGlobal5>(this)).get();
    const db::Value v = p->Open(QStringLiteral("Select /*PRG# 3413*/ descricao \"Espécie\", id_especie_gado "
                                               "\"Código\"  from vorna_pec.especie_gado   where ativo = 1"),
                                2, 1, 3, framework::pgWordSearch);
    if (v.isNull()) return;
    set(MainTable, QStringLiteral("Código Espécie"), v);
    // Shows the chosen code in the editor and then runs the same check as for a typed one, which
    // also fills in the name.
    DBEdit1->refresh();
    DBEdit1Exit();
}

// ---- save and exit -----------------------------------------------------------------------------

void TF_RecebimentoGadoDetalheRecebimentoPesagem::B_GravaClick() {
    if (editing(Q_Pesagem)) {
        // The weighing is posted before the item is saved, because its write updates the item's
        // quantity and that value has to be part of this save. The row then returns to edit, so
        // the user can continue.
        Q_Pesagem->post();
        if (!Q_Pesagem->isEmpty()) Q_Pesagem->edit();
    }
    TF_DetailGrid5::B_GravaClick();
}

void TF_RecebimentoGadoDetalheRecebimentoPesagem::B_SairClick() {
    // An item in edit is saved on the way out. An error in this save ends the click before the
    // base's exit is reached.
    if (editing(MainTable)) {
        ExecutaOnExit();
        Grava();
    }
    if (editing(Q_Pesagem)) Q_Pesagem->post();
    TF_DetailGrid5::B_SairClick();
}

} // namespace receiving
