/*
 * Edits one truck weighing, the current row of the detail window's Q_Pesagem, and fills it with
 * weights from one of two sources. When FormShow finds a scale file configured, each weight button
 * reads and deletes that file; otherwise the station's own scale is opened and read continuously.
 * Both paths meet in pesar, which stores the weight, the time, the net and the operator. A
 * weighing already stored at the plant can be copied over the row instead. Nothing here posts the
 * row: the methods only leave it in edit state.
 */
#include "receiving/TF_RecebimentoGadoDetalhePesagem.h"

#include "db/Connection.h"
#include "db/ConnectionRegistry.h"
#include "db/OracleFormat.h"
#include "frame/Guard.h"
#include "frame/Routines.h"
#include "framework/TF_PesquisaGlobal5.h"
#include "receiving/TF_RecebimentoGado.h"
#include "receiving/TF_RecebimentoGadoDetalhe.h"
#include "weighing/Messages.h"
#include "weighing/ScaleReader.h"
#include "weighing/ZeroReturnGuard.h"
#include "weighing/ui/PortSetupDialog.h"

#include <QCloseEvent>
#include <QFile>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <cmath>

namespace receiving {

namespace {

using vorna::Dialogs;

// Runs already in the constructor's initializer list, so creating this window without a living
// detail window throws before anything is built.
TF_RecebimentoGadoDetalhe& detalhe() {
    TF_RecebimentoGadoDetalhe* d = F_RecebimentoGadoDetalhe();
    if (!d) throw db::Error(QStringLiteral("A janela de detalhe do recebimento não está aberta."));
    return *d;
}

// A null dataset counts as not being edited, which lets calculaLiquido leave quietly when there is
// no table.
bool editing(const db::DataSet* q) {
    return q && (q->state() == db::DataSet::State::Edit || q->state() == db::DataSet::State::Insert);
}

// A null weight counts as zero, so the net can be worked out while only one of the two weights is
// known.
double number(const db::Value& v) {
    return v.isNull() ? 0.0 : v.toDouble();
}

// A refusal: the box titled "Atenção", then the silent end of the handler.
[[noreturn]] void recusa(const QString& text) {
    vorna::dialogs().message(text, Dialogs::Icon::Warning, Dialogs::Ok, weighing::messages::atencaoCaption());
    throw db::Abort();
}

const QString kJanela = QStringLiteral("F_RecebimentoGadoDetalhePesagem");

} // namespace

TF_RecebimentoGadoDetalhePesagem::TF_RecebimentoGadoDetalhePesagem(QWidget* owner)
    : TCF_RecebimentoGadoDetalhePesagem(owner, detalhe().Q_Pesagem) {
    FormCreate();
}

TF_RecebimentoGadoDetalhePesagem::~TF_RecebimentoGadoDetalhePesagem() {
    FormDestroy();
}

// Builds the reader, its guard and the connections once per window, but opens no port and starts
// no timer. Both wait for FormShow, which knows the weight source.
void TF_RecebimentoGadoDetalhePesagem::FormCreate() {
    m_scale = std::make_unique<weighing::ScaleReader>();
    // A lost scale is tried again quietly while the window is open.
    m_scale->setReconnectInterval(2000);
    m_guard = std::make_unique<weighing::ZeroReturnGuard>(db::connection());
    m_guard->watch(*m_scale);
    connect(m_scale.get(), &weighing::ScaleReader::readingReady, this,
            [this](const weighing::ScaleReading& r) { vorna::runGuarded(this, [&] { TratarLeitura(r); }); });
    connect(m_scale.get(), &weighing::ScaleReader::statusChanged, this, [this] { atualizaStatus(); });
    connect(m_scale.get(), &weighing::ScaleReader::verdictChanged, this, [this] { atualizaStatus(); });
    // The age of the reading moves on by itself.
    m_idade.setInterval(1000);
    connect(&m_idade, &QTimer::timeout, this, [this] { atualizaStatus(); });

    connect(b_PesoBruto, &QPushButton::clicked, this, vorna::guarded(this, [this] { b_PesoBrutoClick(); }));
    connect(b_Tara, &QPushButton::clicked, this, vorna::guarded(this, [this] { b_TaraClick(); }));
    connect(b_Pesagem, &QPushButton::clicked, this, vorna::guarded(this, [this] { b_PesagemClick(); }));
    connect(b_Configuracao, &QPushButton::clicked, this,
            vorna::guarded(this, [this] { b_ConfiguracaoClick(); }));
    DBNumEdit1->OnExit = [this](QObject*) { DBNumEdit1Exit(); };
    DBNumEdit2->OnExit = [this](QObject*) { DBNumEdit2Exit(); };
    OnShow = [this] { FormShow(); };
}

// The order matters. The timer stops first because its slot uses m_scale, the reader's signals are
// blocked so that closing it cannot call back into a window being destroyed, and the guard goes
// before the reader it watches.
void TF_RecebimentoGadoDetalhePesagem::FormDestroy() {
    m_idade.stop();
    if (m_scale) {
        m_scale->blockSignals(true);
        m_scale->close();
    }
    m_guard.reset();
    m_scale.reset();
}

// Runs at every showing and decides the weight source again, so a changed setting or company takes
// effect without recreating the window.
void TF_RecebimentoGadoDetalhePesagem::FormShow() {
    TF_DetailGrid5::FormShow();
    db::Connection& conn = db::connection();
    arquivo_balancao = vorna::GetSystemParameter(QStringLiteral("arquivo_balancao"));
    // A setting of blanks only becomes null, so the rest of the code can tell the two sources
    // apart with isNull alone.
    if (!arquivo_balancao.isNull() && arquivo_balancao.toString().trimmed().isEmpty()) arquivo_balancao = {};

    TF_RecebimentoGadoDetalhe& d = detalhe();
    // Reopened with the company of the list's current line, which may differ from the one of the
    // last showing.
    d.Q_Parametro->close();
    d.Q_Parametro->setParam(QStringLiteral("CODIGO_EMPRESA"), d.codigoEmpresa());
    d.Q_Parametro->open();

    const TF_RecebimentoGado* lista = F_RecebimentoGado();
    m_parametros = lista ? lista->parametroPeriferico : weighing::TParametrizacaoPeriferico();

    const bool balancaEstacao = arquivo_balancao.isNull();
    Panel_Peso->setVisible(balancaEstacao);
    b_Configuracao->setEnabled(false);
    // Closed first because the window may be shown again with the reader still open. The reader
    // and the guard then get the parameters before the port is opened.
    m_scale->close();
    if (balancaEstacao) {
        m_scale->setParameters(m_parametros);
        m_guard->load(m_parametros);
        m_scale->open(&conn);
        b_Configuracao->setEnabled(m_parametros.balancaComunicacao == QStringLiteral("S") &&
                                   m_parametros.TerminalSemPortaSerial == 0);
        m_idade.start();
    }
    if (m_parametros.Parametrizado) {
        Panel_Peso->setVisible(true);
    } else {
        vorna::dialogs().message(weighing::messages::balancaNaoParametrizada(), Dialogs::Icon::Warning,
                                 Dialogs::Ok, weighing::messages::atencaoCaption());
        Panel_Peso->setVisible(false);
    }
    // Clears what the last showing left, so an earlier truck's weight is not on display before the
    // first reading.
    Numero = 0;
    mostraPeso(QStringLiteral("0"), false);
    atualizaStatus();
    Data = db::oracle::dayStart(vorna::GetServerDateTime());
    // Only a new row gets the server's day as default dates; an existing weighing keeps its own.
    // With the dates filled, pesar does not stop to ask for them.
    if (MainTable && MainTable->state() == db::DataSet::State::Insert) {
        MainTable->fieldByName(QStringLiteral("Data Peso Bruto")).setValue(db::Value::dateTime(Data));
        MainTable->fieldByName(QStringLiteral("Data Tara")).setValue(db::Value::dateTime(Data));
    }
}

// With a scale file neither the timer nor the port was started, so there is nothing to stop. The
// reader object itself stays for the next showing.
void TF_RecebimentoGadoDetalhePesagem::FormClose() {
    if (!arquivo_balancao.isNull()) return;
    m_idade.stop();
    m_scale->close();
}

// The base class may refuse the close; the scale then has to go on reading, so it is released only
// once the event is accepted.
void TF_RecebimentoGadoDetalhePesagem::closeEvent(QCloseEvent* event) {
    TF_DetailGrid5::closeEvent(event);
    if (event->isAccepted()) FormClose();
}

void TF_RecebimentoGadoDetalhePesagem::atualizaStatus() {
    lbStatusBalanca->setText(m_scale->statusText());
}

// Every reading is displayed, but Numero changes only on a stable one and so holds the last
// settled weight. The capture does not use Numero: lerBalancaEstacao asks the reader itself.
void TF_RecebimentoGadoDetalhePesagem::TratarLeitura(const weighing::ScaleReading& reading) {
    mostraPeso(reading.text, reading.stable);
    if (reading.stable) Numero = reading.weight;
    atualizaStatus();
}

// A row already in insert or edit state is left as it is, so earlier unsaved values survive a
// second weighing.
void TF_RecebimentoGadoDetalhePesagem::editar() {
    if (!MainTable) throw db::Error(QStringLiteral("Nenhuma pesagem em edição."));
    if (!editing(MainTable)) MainTable->edit();
}

// Net is gross minus tare: 42000 and 16500 give 25500, and 42000 with no tare yet gives 42000.
// Outside edit state it does nothing, so merely leaving a weight field does not start an edit.
void TF_RecebimentoGadoDetalhePesagem::calculaLiquido() {
    if (!editing(MainTable)) return;
    MainTable->fieldByName(QStringLiteral("Peso Líquido"))
        .setValue(number(MainTable->value(QStringLiteral("Peso Bruto"))) -
                  number(MainTable->value(QStringLiteral("Tara"))));
}

void TF_RecebimentoGadoDetalhePesagem::DBNumEdit1Exit() {
    calculaLiquido();
}

void TF_RecebimentoGadoDetalhePesagem::DBNumEdit2Exit() {
    calculaLiquido();
}

void TF_RecebimentoGadoDetalhePesagem::b_PesoBrutoClick() {
    pesar(Peso::Bruto);
}

void TF_RecebimentoGadoDetalhePesagem::b_TaraClick() {
    pesar(Peso::Tara);
}

// Either sets peso and returns true or ends in a refusal; it never returns false. For the line
// "001 12340" the six characters from the fourth on are " 12340", giving 12340. In the Brazilian
// format the point groups thousands and the comma marks decimals, so "12.340" is also 12340 and
// "1234,5" is 1234.5.
bool TF_RecebimentoGadoDetalhePesagem::lerArquivoBalancao(double& peso) {
    const QString caminho = arquivo_balancao.toString();
    QFile arquivo(caminho);
    if (!arquivo.exists() || !arquivo.open(QIODevice::ReadOnly))
        recusa(QStringLiteral("Problemas com a balança! Verifique ou tente novamente!"));
    const QString linha = QString::fromLatin1(arquivo.readLine()).remove(u'\r').remove(u'\n');
    // Closed before the removal below, since Windows does not delete a file that is still open.
    arquivo.close();
    // The weight is in the characters 4 to 9 of the first line, as the truck scale writes it.
    const QString campo = linha.mid(3, 6).trimmed();
    bool ok = false;
    const double lido = QLocale(QLocale::Portuguese, QLocale::Brazil).toDouble(campo, &ok);
    // An empty file or a short line ends here too, as an empty field does not convert. Zero is
    // accepted.
    if (!ok || !std::isfinite(lido) || lido < 0)
        recusa(
            QStringLiteral("O arquivo da balança (%1) não traz um peso válido nas posições 4 a 9 da primeira "
                           "linha (\"%2\"). Nenhum peso foi lido e o arquivo foi mantido: verifique a "
                           "balança e tente novamente.")
                .arg(caminho, campo));
    // Consumed now, before the weight is taken: a file that stays could serve a second truck.
    if (!QFile::remove(caminho))
        recusa(
            QStringLiteral("O peso do arquivo da balança (%1) foi lido, mas o arquivo não pôde ser apagado: "
                           "nenhum peso foi lançado. Verifique as permissões da pasta e tente novamente.")
                .arg(caminho));
    // Set only after the file is gone, so no refusal above leaves a weight behind.
    peso = lido;
    return true;
}

// Two gates: the reader must have a capturable weight, otherwise its own text is shown, and then
// the guard must confirm that weight. A no from the guard ends the click without a further message
// from here.
bool TF_RecebimentoGadoDetalhePesagem::lerBalancaEstacao(double& peso) {
    const weighing::ScaleCapture captura = m_scale->capturableWeight();
    if (!captura) recusa(captura.refusal);
    if (!m_guard->confirmCapture(captura.reading.weight, kJanela)) throw db::Abort();
    peso = captura.reading.weight;
    return true;
}

// Common path of both weight buttons. The row enters edit state first, because the typed date has
// to be written into it, and it stays there even if the weighing is refused later.
void TF_RecebimentoGadoDetalhePesagem::pesar(Peso qual) {
    const bool bruto = qual == Peso::Bruto;
    framework::DBDateTimeEdit* dataEdit = bruto ? DBDateEdit1 : DBDateEdit2;
    editar();
    // What the weigher typed in the date goes into the field first.
    if (dataEdit->dirty()) dataEdit->updateRecord();
    const QString campoData = bruto ? QStringLiteral("Data Peso Bruto") : QStringLiteral("Data Tara");
    // Checked before the scale is read: reading the file deletes it, and a missing date found
    // afterwards would cost the weight.
    if (MainTable->value(campoData).isNull()) {
        vorna::dialogs().message(bruto ? QStringLiteral("Preencha a data do Peso Bruto!")
                                       : QStringLiteral("Preencha a data da Tara!"),
                                 Dialogs::Icon::None, Dialogs::Ok);
        dataEdit->setFocus();
        throw db::Abort();
    }
    // Both readers throw when they fail, so their results need no test and no field below is
    // touched without a weight.
    double peso = 0;
    if (!arquivo_balancao.isNull())
        lerArquivoBalancao(peso);
    else
        lerBalancaEstacao(peso);

    db::DataSet& q = *MainTable;
    q.fieldByName(bruto ? QStringLiteral("Peso Bruto") : QStringLiteral("Tara")).setValue(peso);
    q.fieldByName(bruto ? QStringLiteral("Horário Peso Bruto") : QStringLiteral("Horário Tara"))
        .setValue(db::oracle::formatDate(vorna::GetServerDateTime(), u"HH24:MI"));
    // Has to follow the assignment of the weight, as it reads both weights back from the row.
    calculaLiquido();
    // One field serves both weights, so the user of the later weighing replaces that of the first.
    q.fieldByName(QStringLiteral("Balanceiro")).setValue(vorna::GetDatabaseUser());
}

// Lists weighings of the categories shown to receiving, newest first. Oracle adds whole days to a
// date, so for the 10th it offers those created from the 7th on, with no upper limit.
QString TF_RecebimentoGadoDetalhePesagem::sqlPesagemPlanta(const QDate& dataAbate) {
    return QStringList{
        QStringLiteral("SELECT P.ID_PESAGEM \"Número\", P.PLACA \"Placa\", P.DATA_CRIACAO \"Data\","),
        QStringLiteral("       TO_CHAR(P.PESO_BRUTO,'FM9999990D00') \"Peso Bruto\","),
        QStringLiteral("       TO_CHAR(P.TARA,'FM9999990D00') \"Tara\", P.OBSERVACAO \"Observação\""),
        QStringLiteral("  FROM VORNA_PEC.PESAGEM P, VORNA_PEC.CATEGORIA_PESAGEM CA"),
        QStringLiteral(" WHERE P.ID_CATEGORIA_PESAGEM = CA.ID_CATEGORIA_PESAGEM"),
        QStringLiteral("   AND CA.VISUALIZA_RECEBIMENTO = 1"),
        // The date comes from the date editor, never from typed text.
        QStringLiteral("   AND (P.DATA_CRIACAO + 3) >= '%1'")
            .arg(dataAbate.toString(QStringLiteral("dd/MM/yyyy"))),
        QStringLiteral(" ORDER BY P.DATA_CRIACAO DESC, P.ID_PESAGEM DESC"),
    }
        .join(u'\n');
}

// Copies a plant weighing into the row. The search starts from the list's date, or from the server
// day taken in FormShow when the list gives none.
void TF_RecebimentoGadoDetalhePesagem::b_PesagemClick() {
    const TF_RecebimentoGado* lista = F_RecebimentoGado();
    QDate dataAbate = lista ? lista->dataAbate() : QDate();
    if (!dataAbate.isValid()) dataAbate = db::Value::dateTime(Data).toDate();
    framework::TF_PesquisaGlobal5* pesquisa = framework::F_PesquisaGlobal5();
    std::unique_ptr<framework::TF_PesquisaGlobal5> propria;
    if (!pesquisa) {
        // Outside the module (tools, tests of the window alone) the window brings its own.
        propria = std::make_unique<framework::TF_PesquisaGlobal5>(this);
        pesquisa = propria.get();
    }
    const db::Value escolhida = pesquisa->Open(sqlPesagemPlanta(dataAbate), 1, 2, 3, framework::pgWordSearch);
    // A cancelled search leaves before editar, so the row is not put into edit state for nothing.
    if (escolhida.isNull()) return;
    // Read again by its number because the search carries the weights as formatted text and lacks
    // the weighing dates and the net.
    const db::QueryResult r = db::connection().query(
        QStringLiteral("SELECT PESO_BRUTO, DATA_PESO_BRUTO, TARA, DATA_TARA, PESO_LIQUIDO, PLACA"
                       "  FROM VORNA_PEC.PESAGEM P WHERE ID_PESAGEM = :ID_PESAGEM"),
        db::Params{{QStringLiteral("ID_PESAGEM"), escolhida}});
    if (r.empty()) return;
    editar();
    db::DataSet& q = *MainTable;
    // Overwrites all six fields, nulls included. The net is taken as stored, not recalculated, and
    // the times and the Balanceiro keep their values.
    q.fieldByName(QStringLiteral("Peso Bruto")).setValue(r.value(0, QStringLiteral("PESO_BRUTO")));
    q.fieldByName(QStringLiteral("Data Peso Bruto")).setValue(r.value(0, QStringLiteral("DATA_PESO_BRUTO")));
    q.fieldByName(QStringLiteral("Tara")).setValue(r.value(0, QStringLiteral("TARA")));
    q.fieldByName(QStringLiteral("Data Tara")).setValue(r.value(0, QStringLiteral("DATA_TARA")));
    q.fieldByName(QStringLiteral("Peso Líquido")).setValue(r.value(0, QStringLiteral("PESO_LIQUIDO")));
    q.fieldByName(QStringLiteral("Placa")).setValue(r.value(0, QStringLiteral("PLACA")));
}

// The port must be free while the setup dialog works on it, so the reader closes first. The
// dialog's result is not looked at: the reader opens again after a cancel as well.
void TF_RecebimentoGadoDetalhePesagem::b_ConfiguracaoClick() {
    if (!b_Configuracao->isEnabled()) return;
    m_scale->close();
    weighing::RunPortSetup(m_scale->serialPort(), m_parametros, this);
    // The reader takes the port back with the settings chosen (or stored in PORT.INI).
    m_scale->open(&db::connection());
}

} // namespace receiving
