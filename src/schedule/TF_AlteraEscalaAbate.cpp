#include "schedule/TF_AlteraEscalaAbate.h"

#include "db/ConnectionRegistry.h"
#include "frame/Guard.h"
#include "frame/Routines.h"
#include "framework/SqlClauses.h"
#include "integrations/QuorvaneApi.h"
#include "schedule/AlteraEscalaAbateSql.h"
#include "schedule/ScheduleEntryPoints.h"
#include "services/Clock.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QToolButton>
#include <cmath>

namespace schedule {

namespace {

QPointer<TF_AlteraEscalaAbate> g_window;

const QString kOrdemObrigatoria = QStringLiteral("É necessário selecionar a Ordem de Compra!");
const QString kSiglaInvalida = QStringLiteral("Sigla Inválida!!");
const QString kAdvertencia = QStringLiteral(".:: Advertência ::.");

db::Value numberOrNull(const db::Value& v) {
    return v.isNull() ? db::Value() : db::Value(v.toDouble());
}

bool isOne(const db::Value& v) {
    return !v.isNull() && v.toDouble() == 1.0;
}

// The number as the messages write it: a code without decimals.
QString codeText(const db::Value& v) {
    if (v.isNull()) return QString();
    const double d = v.toDouble();
    return d == std::floor(d) ? QString::number(int64_t(d)) : v.toString();
}

} // namespace

TF_AlteraEscalaAbate* F_AlteraEscalaAbate() {
    return g_window;
}

TF_AlteraEscalaAbate::TF_AlteraEscalaAbate(QWidget* parent) : TCF_AlteraEscalaAbate(parent) {
    FormCreate();
}

TF_AlteraEscalaAbate::~TF_AlteraEscalaAbate() {
    if (g_window == this) g_window = nullptr;
}

void TF_AlteraEscalaAbate::FormCreate() {
    g_window = this;

    MainTable->setSql(sql::MainTable());
    UPD_MainTable.setModifySql(sql::UpdModify());
    UPD_MainTable.setInsertSql(sql::UpdInsert());
    UPD_MainTable.setDeleteSql(sql::UpdDelete());
    // Parameters bound as the window holds them: dates as dates, codes as numbers.
    for (db::DataSet* q : {MainTable, Q_ValidaQuantidade, Q_CarcacaPesagem, Q_INAC, Q_Lotes}) {
        for (db::Param& p : q->params()) {
            const QString name = p.name().toUpper();
            p.setType(name.startsWith(u"DATA") ? db::FieldType::DateTime : db::FieldType::Float);
        }
    }
    Q_Sequencia->paramByName(QStringLiteral("data")).setType(db::FieldType::DateTime);
    // Computed columns whose first value may be null still have a type.
    for (const char16_t* name :
         {u"QUANTIDADE", u"QUANTIDADE_PREVISTA", u"QUANTIDADE_TOTAL", u"QUANTIDADE_BOI_TOTAL",
          u"QUANTIDADE_VACA_TOTAL", u"QUANTIDADE_TOURO_TOTAL", u"QUANTIDADE_OVINOS_TOTAL",
          u"QUANTIDADE_PREVISTA_TOTAL", u"QUANTIDADE_CABECA_ABATE_HORA", u"HABILITADO_UE"})
        MainTable->defineField(QString::fromUtf16(name), db::FieldType::Float);
    for (const char16_t* name :
         {u"PREVISAO_INICIO", u"INICIO_ABATE_LIBERADO", u"DATA_CHEGADA", u"DATA_SOLICITACAO"})
        MainTable->defineField(QString::fromUtf16(name), db::FieldType::DateTime);
    for (const char16_t* name :
         {u"SIGLA", u"DESCRICAO_DESTINO_ABATE", u"DATA_FECHAMENTO", u"STATUS", u"CURRAL", u"PECUARISTA",
          u"ESPECIE", u"PROCEDENCIA", u"OBSERVACAO_RECEBIMENTO"})
        MainTable->defineField(QString::fromUtf16(name), db::FieldType::Text);
    MainTable->defineField(QStringLiteral("ID_DESTINO_ABATE"), db::FieldType::Float);
    Q_ValidaQuantidade->defineField(QStringLiteral("QUANTIDADE_TOTAL"), db::FieldType::Float);

    MainTable->events().afterOpen = [this](db::DataSet&) { MainTableAfterOpen(); };
    MainTable->events().afterScroll = [this](db::DataSet&) { MainTableAfterScroll(); };
    MainTable->events().afterInsert = [this](db::DataSet&) { MainTableAfterInsert(); };
    MainTable->events().beforePost = [this](db::DataSet&) { MainTableBeforePost(); };
    MainTable->events().beforeDelete = [this](db::DataSet&) { MainTableBeforeDelete(); };

    grdEscala->setRowStyle([this](int row, int role) { return grdEscalaDrawCell(row, role); });
    grdEscala->OnDblClick = [this] { ManutencaoLote(grdEscala); };
    DBLookupComboBox1->OnClick = [this] { DBLookupComboBox1CloseUp(); };
    DBLookupComboBoxLinha->OnClick = [this] { DBLookupComboBoxLinhaCloseUp(); };
    connect(AdrockDateTimeEdit1, &QLineEdit::editingFinished, this,
            vorna::guarded(this, [this] { AdrockDateTimeEdit1Exit(); }));
    connect(SpeedButton3, &QToolButton::clicked, this, vorna::guarded(this, [this] { SpeedButton3Click(); }));
    connect(SpeedButton1, &QToolButton::clicked, this, vorna::guarded(this, [this] { SpeedButton1Click(); }));
    connect(SpeedButton4, &QAction::triggered, this, vorna::guarded(this, [this] { SpeedButton4Click(); }));
    connect(B_Exportar, &QAction::triggered, this, vorna::guarded(this, [this] { B_ExportarClick(); }));
    connect(B_SolicitarMonitoramento, &QAction::triggered, this,
            vorna::guarded(this, [this] { B_SolicitarMonitoramentoClick(); }));
    // "&Imprime" lists through the base and then offers the schedule's own reports.
    disconnect(B_Print, &QAction::triggered, this, nullptr);
    connect(B_Print, &QAction::triggered, this, vorna::guarded(this, [this] { B_ImprimeClick(); }));

    db::useConnection(*q_empresa);
    q_empresa->close();
    q_empresa->open();
    DBLookupComboBox1->setKeyValue(numberOrNull(vorna::GetCurrentCompany()));
    openCompany(false);
    quorvaneAPI = std::make_unique<integrations::tQuorvaneApi>(db::connection());
}

int64_t TF_AlteraEscalaAbate::companyCode() const {
    const db::Value v = DBLookupComboBox1->KeyValue();
    return v.isNull() ? 0 : v.toInt();
}

int64_t TF_AlteraEscalaAbate::lineCode() const {
    const db::Value v = DBLookupComboBoxLinha->KeyValue();
    return v.isNull() ? 0 : v.toInt();
}

double TF_AlteraEscalaAbate::parametro(const QString& column) const {
    if (!Q_Parametros->active() || Q_Parametros->isEmpty()) return 0.0;
    const db::Field* f = Q_Parametros->findField(column);
    return f && !f->isNull() ? f->asFloat() : 0.0;
}

void TF_AlteraEscalaAbate::reopen(db::DataSet& q,
                                  std::initializer_list<std::pair<const char*, db::Value>> params) {
    db::useConnection(q);
    q.close();
    for (const auto& [name, value] : params)
        q.setParam(QString::fromLatin1(name), value);
    q.open();
}

// The company's way of scheduling decides the line choice: per line ("L"), or all lines at
// once ("E", the entry "<Todas>" with code 0), or no choice.
void TF_AlteraEscalaAbate::openCompany(bool setLineFromList) {
    reopen(*Q_FormaEscala, {{"codigo_empresa", db::Value(double(companyCode()))}});
    const QString forma =
        Q_FormaEscala->isEmpty()
            ? QString()
            : Q_FormaEscala->fieldByName(QStringLiteral("forma_escala_abate")).asString().trimmed();
    reopen(*Q_Linha, {{"CODIGO_EMPRESA", db::Value(double(companyCode()))},
                      {"FORMA_ESCALA_ABATE", forma.isEmpty() ? db::Value() : db::Value(forma)}});
    DBLookupComboBoxLinha->setEnabled(forma == u"L");
    if (!setLineFromList) return;
    if (DBLookupComboBoxLinha->isEnabled() && !Q_Linha->isEmpty())
        DBLookupComboBoxLinha->setKeyValue(
            Q_Linha->valueAt(0, Q_Linha->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).index()));
    else
        DBLookupComboBoxLinha->setKeyValue(db::Value(0.0));
}

void TF_AlteraEscalaAbate::FormShow() {
    reopen(*Q_TestaMetodo, {});
    DBLookupComboBox1->setKeyValue(numberOrNull(vorna::GetCurrentCompany()));
    openCompany(true);
    reopen(*Q_Parametros, {{"CODIGO_EMPRESA", db::Value(double(companyCode()))}});
    AdrockDateTimeEdit1->setDate(vorna::clock().now().date());
    // The base opens the list when it is closed: with this window's choices.
    MainTable->setParam(QStringLiteral("DATA_ABATE"), db::Value(dataAbate()));
    MainTable->setParam(QStringLiteral("CODIGO_EMPRESA"), db::Value(double(companyCode())));
    MainTable->setParam(QStringLiteral("ID_LINHA_PRODUCAO"), db::Value(double(lineCode())));
    TF_EntryGrid5::FormShow();
    B_LocalizaClick();
    PegaSequencia(QString());
    const db::Value last =
        Q_Sequencia->isEmpty() ? db::Value() : Q_Sequencia->value(QStringLiteral("sequencia"));
    UltimaSequencia = last.isNull() ? 0 : int(last.toInt());
    showParameterDependentParts();
}

// What the company's parameters decide once, when the window is shown.
void TF_AlteraEscalaAbate::showParameterDependentParts() {
    const bool closing = parametro(QStringLiteral("FECHAMENTO_ESCALA_ABATE")) == 1.0;
    SpeedButton4->setVisible(closing);
    GroupBox_Fechamento->setVisible(closing);
    const db::Field* local = Q_Parametros->active() && !Q_Parametros->isEmpty()
                                 ? Q_Parametros->findField(QStringLiteral("LOCAL_RECEBIMENTO_ANIMAIS"))
                                 : nullptr;
    const bool monitoring =
        Q_ParametroOrdemCompra->active() && !Q_ParametroOrdemCompra->isEmpty() &&
        isOne(Q_ParametroOrdemCompra->fieldByName(QStringLiteral("UTILIZA_INTEGRACAO_NICEPLANET")).value());
    B_SolicitarMonitoramento->setVisible(monitoring);
    buildColumns(local && !local->isNull() ? local->asString() : QString(), monitoring);
}

void TF_AlteraEscalaAbate::DBLookupComboBox1CloseUp() {
    openCompany(true);
    B_LocalizaClick();
    PegaSequencia(QString());
    const db::Value last =
        Q_Sequencia->isEmpty() ? db::Value() : Q_Sequencia->value(QStringLiteral("sequencia"));
    UltimaSequencia = last.isNull() ? 0 : int(last.toInt());
}

void TF_AlteraEscalaAbate::DBLookupComboBoxLinhaCloseUp() {
    // The line keeps the user's choice: only the company's list is read again.
    const db::Value line = DBLookupComboBoxLinha->KeyValue();
    openCompany(false);
    DBLookupComboBoxLinha->setKeyValue(line);
    B_LocalizaClick();
    PegaSequencia(QString());
    const db::Value last =
        Q_Sequencia->isEmpty() ? db::Value() : Q_Sequencia->value(QStringLiteral("sequencia"));
    UltimaSequencia = last.isNull() ? 0 : int(last.toInt());
}

void TF_AlteraEscalaAbate::AdrockDateTimeEdit1Exit() {
    // The refresh itself takes the focus off the editor: that exit is the same refresh.
    if (m_refreshing) return;
    B_LocalizaClick();
}

void TF_AlteraEscalaAbate::PegaSequencia(const QString& tela_detalhe) {
    const QDate day = !tela_detalhe.isEmpty() && F_AlteraEscalaAbateDetalhe
                          ? F_AlteraEscalaAbateDetalhe->dataAbate()
                          : dataAbate();
    reopen(*Q_Sequencia, {{"data", day.isValid() ? db::Value(day) : db::Value()},
                          {"codigo_empresa", db::Value(double(companyCode()))},
                          {"ID_LINHA_PRODUCAO", db::Value(double(lineCode()))}});
}

void TF_AlteraEscalaAbate::B_LocalizaClick() {
    const bool outer = !m_refreshing;
    m_refreshing = true;
    struct Done {
        bool& flag;
        bool outer;
        ~Done() {
            if (outer) flag = false;
        }
    } done{m_refreshing, outer};
    TF_EntryGrid5::B_LocalizaClick();
    const db::Value company{double(companyCode())};
    reopen(*Q_Parametros, {{"CODIGO_EMPRESA", company}});
    reopen(*Q_ParametroOrdemCompra, {{"CODIGO_EMPRESA", company}});
    rateRule();
    const QDate day = dataAbate();
    reopen(*MainTable, {{"DATA_ABATE", day.isValid() ? db::Value(day) : db::Value()},
                        {"CODIGO_EMPRESA", company},
                        {"ID_LINHA_PRODUCAO", db::Value(double(lineCode()))}});
    inacState();
    const bool rows = MainTable->active() && !MainTable->isEmpty();
    abatidos();
    SpeedButton4->setEnabled(rows);
    setEditSetEnabled(true);
}

// The slaughter rate follows the day's head: at least one head per hour for every 23 head
// scheduled (plus one). It is raised, never lowered.
void TF_AlteraEscalaAbate::rateRule() {
    const QDate day = dataAbate();
    reopen(*Q_ValidaQuantidade, {{"DATA_ABATE", day.isValid() ? db::Value(day) : db::Value()},
                                 {"CODIGO_EMPRESA", db::Value(double(companyCode()))},
                                 {"ID_LINHA_PRODUCAO", db::Value(double(lineCode()))}});
    if (Q_ValidaQuantidade->isEmpty()) return;
    const db::Value total = Q_ValidaQuantidade->value(QStringLiteral("QUANTIDADE_TOTAL"));
    const db::Value rate = Q_ValidaQuantidade->value(QStringLiteral("QUANTIDADE_CABECA_ABATE_HORA"));
    const int64_t needed = int64_t(std::floor((total.isNull() ? 0.0 : total.toDouble()) / 23.0 + 1.0));
    if (needed <= (rate.isNull() ? 0 : rate.toInt())) return;
    db::connection().execute(
        sql::Q_AtualizaVelocidade().join(u'\n'),
        db::Params{{QStringLiteral("QUANTIDADE"), db::Value(needed)},
                   {QStringLiteral("CODIGO_EMPRESA"), db::Value(double(companyCode()))}});
}

// Whether the day was exported to INAC (which locks the schedule). A failure to read it leaves
// the buttons as they were.
void TF_AlteraEscalaAbate::inacState() {
    reopen(*Q_Usuario, {});
    if (Q_Usuario->isEmpty()) {
        B_Exportar->setVisible(false);
        return;
    }
    B_Exportar->setVisible(true);
    try {
        const QDate day = dataAbate();
        reopen(*Q_INAC, {{"DATA_ABATE", day.isValid() ? db::Value(day) : db::Value()},
                         {"CODIGO_EMPRESA", db::Value(double(companyCode()))}});
        m_exportedToInac = !Q_INAC->isEmpty();
        setEditSetEnabled(!m_exportedToInac);
    } catch (const std::exception&) {
    }
}

int64_t TF_AlteraEscalaAbate::abatidos() {
    const QDate day = dataAbate();
    reopen(*Q_CarcacaPesagem, {{"DATA_ABATE", day.isValid() ? db::Value(day) : db::Value()},
                               {"CODIGO_EMPRESA", db::Value(double(companyCode()))},
                               {"ID_LINHA_PRODUCAO", db::Value(double(lineCode()))}});
    m_abatidos =
        Q_CarcacaPesagem->isEmpty() ? 0 : Q_CarcacaPesagem->value(QStringLiteral("abatidos")).toInt();
    return m_abatidos;
}

bool TF_AlteraEscalaAbate::escalaFechada() const {
    return SpeedButton4->text() == kCaptionDesfazerFechar;
}

void TF_AlteraEscalaAbate::setEditSetEnabled(bool enabled) {
    // A closed schedule and a schedule exported to INAC stay locked whoever asks; each
    // button then follows its own rule: the moves need lots and, where the schedule is
    // closed, a day whose slaughter has not begun; change, delete and export need lots.
    const bool closing = parametro(QStringLiteral("FECHAMENTO_ESCALA_ABATE")) == 1.0;
    const bool on = enabled && !m_exportedToInac && !(closing && escalaFechada());
    m_editSetEnabled = on;
    const bool rows = MainTable->active() && !MainTable->isEmpty();
    B_Novo->setEnabled(on && !NO_Insert);
    B_Altera->setEnabled(on && rows);
    B_Exclui->setEnabled(on && rows && !NO_Delete);
    B_Exportar->setEnabled(on && rows);
    const bool moves = on && rows && (!closing || m_abatidos == 0);
    SpeedButton1->setEnabled(moves);
    SpeedButton3->setEnabled(moves);
}

void TF_AlteraEscalaAbate::AtivaBotoes() {
    const bool rows = MainTable->active() && !MainTable->isEmpty();
    // The moves of a closable day wait for its first weighed carcass.
    if (SpeedButton4->isVisible() || parametro(QStringLiteral("FECHAMENTO_ESCALA_ABATE")) == 1.0) abatidos();
    if (SpeedButton4->isVisible()) SpeedButton4->setEnabled(rows);
    setEditSetEnabled(true);
}

void TF_AlteraEscalaAbate::applyClosingCaption() {
    if (!SpeedButton4->isVisible()) return;
    const db::Field* closed =
        MainTable->active() ? MainTable->findField(QStringLiteral("DATA_FECHAMENTO")) : nullptr;
    const bool isClosed = closed && !MainTable->isEmpty() && !closed->isNull();
    SpeedButton4->setText(isClosed ? kCaptionDesfazerFechar : kCaptionFechar);
}

void TF_AlteraEscalaAbate::MainTableAfterOpen() {
    Ativa_Desativa_Botoes();
    if (db::Field* f = MainTable->findField(QStringLiteral("QUANTIDADE")))
        f->setDisplayFormat(QStringLiteral("##,###,##0"));
    for (const char16_t* name : {u"PREVISAO_INICIO", u"INICIO_ABATE_LIBERADO", u"DATA_SOLICITACAO"})
        if (db::Field* f = MainTable->findField(QString::fromUtf16(name)))
            f->setDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
    applyClosingCaption();
    AtivaBotoes();
}

void TF_AlteraEscalaAbate::MainTableAfterScroll() {
    applyClosingCaption();
}

void TF_AlteraEscalaAbate::Reposiciona_Registro() {
    const db::Value lot = MainTable->active() && !MainTable->isEmpty()
                              ? MainTable->value(QStringLiteral("ID_LOTE_ABATE"))
                              : db::Value();
    db::useConnection(*MainTable);
    MainTable->close();
    MainTable->open();
    if (!lot.isNull()) MainTable->locate(QStringLiteral("ID_LOTE_ABATE"), lot);
    if (SpeedButton4->isVisible()) AtivaBotoes();
}

void TF_AlteraEscalaAbate::refreshKeeping(const db::Value& lot) {
    B_LocalizaClick();
    if (!lot.isNull()) MainTable->locate(QStringLiteral("ID_LOTE_ABATE"), lot);
}

void TF_AlteraEscalaAbate::moveLot(const QStringList& block, QToolButton* button) {
    if (!button->isEnabled() || !MainTable->active() || MainTable->isEmpty()) return;
    const QDate day = dataAbate();
    db::connection().execute(
        block.join(u'\n'),
        db::Params{{QStringLiteral("ID_LOTE_ABATE"), MainTable->value(QStringLiteral("ID_LOTE_ABATE"))},
                   {QStringLiteral("DATA"), day.isValid() ? db::Value(day) : db::Value()},
                   {QStringLiteral("CODIGO_EMPRESA"), db::Value(double(companyCode()))},
                   {QStringLiteral("ID_LINHA_PRODUCAO"), db::Value(double(lineCode()))}});
    Reposiciona_Registro();
}

void TF_AlteraEscalaAbate::SpeedButton3Click() {
    moveLot(sql::Q_AdiantaAbate(), SpeedButton3);
}

void TF_AlteraEscalaAbate::SpeedButton1Click() {
    moveLot(sql::Q_RetardaAbate(), SpeedButton1);
}

void TF_AlteraEscalaAbate::ManutencaoLote(QObject* sender) {
    F_AlteraEscalaAbateDetalhe = createLotDetail(this);
    // Whatever happened in the detail, the list shows what is stored now, on the lot the user
    // worked on (a new lot once it was saved).
    const auto finish = [this] {
        const db::Value lot = MainTable->active() && !MainTable->isEmpty()
                                  ? MainTable->value(QStringLiteral("ID_LOTE_ABATE"))
                                  : db::Value();
        delete F_AlteraEscalaAbateDetalhe.data();
        F_AlteraEscalaAbateDetalhe = nullptr;
        refreshKeeping(lot);
    };
    try {
        TF_AlteraEscalaAbateDetalheBase* detail = F_AlteraEscalaAbateDetalhe;
        if (sender == B_Novo && B_Novo->isEnabled())
            detail->NovoRegistro(MainTable);
        else if ((sender == B_Altera || sender == grdEscala) && B_Altera->isEnabled())
            detail->AlteraRegistro(MainTable);
        else if (sender == B_Exclui && B_Exclui->isEnabled())
            detail->ExcluiRegistro(MainTable, true, 0);
    } catch (...) {
        try {
            finish();
        } catch (...) {
        }
        throw;
    }
    finish();
}

void TF_AlteraEscalaAbate::MainTableAfterInsert() {
    PegaSequencia(QString());
    const db::Value last =
        Q_Sequencia->isEmpty() ? db::Value() : Q_Sequencia->value(QStringLiteral("sequencia"));
    UltimaSequencia = last.isNull() ? 0 : int(last.toInt());
    MainTable->fieldByName(QStringLiteral("ID_LOTE_ABATE"))
        .setValue(db::Value(int64_t(vorna::NextSequenceValue(QStringLiteral("VORNA_PEC.SQ_LOTE_ABATE")))));
    MainTable->fieldByName(QStringLiteral("DATA")).setValue(db::Value(dataAbate()));
    MainTable->fieldByName(QStringLiteral("SEQUENCIA")).setValue(db::Value(UltimaSequencia + 1));
    MainTable->fieldByName(QStringLiteral("RASTREADO")).setValue(db::Value(0));
    MainTable->fieldByName(QStringLiteral("SITUACAO_LOTE")).setValue(db::Value(QStringLiteral("C")));
    MainTable->fieldByName(QStringLiteral("EMERGENCIA")).setValue(db::Value(0));
    if (F_AlteraEscalaAbateDetalhe)
        F_AlteraEscalaAbateDetalhe->old_data = dataAbate().toString(QStringLiteral("dd/MM/yyyy"));
}

void TF_AlteraEscalaAbate::refuse(const QString& text, vorna::Dialogs::Icon icon, const QString& caption) {
    vorna::dialogs().message(text, icon, vorna::Dialogs::Ok, caption);
    throw db::Abort();
}

void TF_AlteraEscalaAbate::focusDetail(QWidget* editor) {
    if (editor && editor->isVisible() && editor->isEnabled() && editor->focusPolicy() != Qt::NoFocus)
        editor->setFocus();
}

void TF_AlteraEscalaAbate::MainTableBeforePost() {
    db::Connection& conn = db::connection();
    // A new lot whose first save failed after its post comes back in edit: still new.
    const bool inserting = MainTable->state() == db::DataSet::State::Insert ||
                           MainTable->updateStatus() == db::DataSet::UpdateStatus::Inserted;
    const db::Value order = MainTable->value(QStringLiteral("ID_ORDEM_COMPRA_GADO"));
    const db::Value company{double(companyCode())};
    const db::Value line{double(lineCode())};

    // 1. An order.
    if (order.isNull()) refuse(kOrdemObrigatoria, vorna::Dialogs::Icon::Error);

    // 2. Of the window's company and line.
    if (conn.query(sql::Q_ValidaOrdemCompra().join(u'\n'),
                   db::Params{{QStringLiteral("ID_ORDEM_COMPRA_GADO"), order},
                              {QStringLiteral("CODIGO_EMPRESA"), company},
                              {QStringLiteral("ID_LINHA_PRODUCAO"), line}})
            .empty())
        refuse(QStringLiteral("Ordem de Compra ") + codeText(order) +
                   QStringLiteral(" não encontrada na empresa ") + codeText(company) + QStringLiteral("!"),
               vorna::Dialogs::Icon::Information);

    // 3. A destination code, when given, is an active origin destination.
    db::Field& sigla = MainTable->fieldByName(QStringLiteral("SIGLA"));
    if (!sigla.isNull()) {
        const db::QueryResult found = conn.query(sql::Q_ValidaSigla().join(u'\n'),
                                                 db::Params{{QStringLiteral("SIGLA"), sigla.value()}});
        if (found.empty()) {
            MainTable->fieldByName(QStringLiteral("DESCRICAO_DESTINO_ABATE")).clear();
            vorna::dialogs().message(kSiglaInvalida, vorna::Dialogs::Icon::Warning, vorna::Dialogs::Ok);
            if (F_AlteraEscalaAbateDetalhe) focusDetail(F_AlteraEscalaAbateDetalhe->destinoEditor());
            throw db::Abort();
        }
        MainTable->fieldByName(QStringLiteral("DESCRICAO_DESTINO_ABATE"))
            .setValue(found.value(0, QStringLiteral("DESCRICAO")));
        MainTable->fieldByName(QStringLiteral("ID_DESTINO_ABATE"))
            .setValue(found.value(0, QStringLiteral("ID_DESTINO_ABATE")));
    }

    // 4. A company that exports to the European Union names every lot's destination. A new
    // row has not read the company's parameters yet: the window's then decide.
    db::Value ue = MainTable->value(QStringLiteral("HABILITADO_UE"));
    if (ue.isNull()) ue = db::Value(parametro(QStringLiteral("HABILITADO_UE")));
    if (isOne(ue) && MainTable->value(QStringLiteral("ID_DESTINO_ABATE")).isNull())
        refuse(QStringLiteral(
                   "A empresa da Ordem de Compra está com o parâmetro \"Habilitado Exportação para União "
                   "Européia\" marcado.\nÉ obrigatório informar a PROCEDÊNCIA neste caso."),
               vorna::Dialogs::Icon::Warning, kAdvertencia);

    // 5. Manual lot numbers reserved by the producer: the number is one of the receipt's.
    const QString tipoLote =
        Q_Parametros->active() && !Q_Parametros->isEmpty()
            ? Q_Parametros->fieldByName(QStringLiteral("TIPO_LOTE_ABATE")).asString().trimmed()
            : QString();
    if (tipoLote == u"M" &&
        isOne(vorna::GetSystemParameter(QStringLiteral("LOTES_ABATE_MANUAL_RESERVADOS"))) &&
        parametro(QStringLiteral("LOTE_ABATE_RESERVA_PECUARISTA")) == 1.0) {
        db::Field& numero = MainTable->fieldByName(QStringLiteral("NUMERO_LOTE"));
        if (conn.query(sql::Q_LotePecuarista().join(u'\n'),
                       db::Params{{QStringLiteral("ID_ORDEM_COMPRA_GADO"), order},
                                  {QStringLiteral("LOTE"), numero.value()}})
                .empty()) {
            const db::Value lotes = conn.scalar(sql::Q_ConcatLotePecuarista().join(u'\n'),
                                                db::Params{{QStringLiteral("ID_ORDEM_COMPRA_GADO"), order}});
            vorna::dialogs().message(
                QStringLiteral(
                    "Atenção! O Número de Lote informado não corresponde ao número de lote informado no "
                    "Recebimento de Gado! Os lotes informados no recebimento são: ") +
                    lotes.toString() + QStringLiteral("!"),
                vorna::Dialogs::Icon::Warning, vorna::Dialogs::Ok);
            numero.clear();
            if (F_AlteraEscalaAbateDetalhe) focusDetail(F_AlteraEscalaAbateDetalhe->numeroLoteEditor());
            throw db::Abort();
        }
    }

    // 6. The sequence is taken here, inside the save's write transaction: two stations adding
    // lots to one day wait for each other and never store the same number. A lot moved to
    // another day goes to the end of that day on the same terms.
    if (inserting) {
        PegaSequencia(QString());
        const db::Value last =
            Q_Sequencia->isEmpty() ? db::Value() : Q_Sequencia->value(QStringLiteral("sequencia"));
        UltimaSequencia = last.isNull() ? 0 : int(last.toInt());
        MainTable->fieldByName(QStringLiteral("SEQUENCIA")).setValue(db::Value(UltimaSequencia + 1));
    } else {
        db::Field& data = MainTable->fieldByName(QStringLiteral("DATA"));
        if (!data.isNull() && !data.oldValue().isNull() &&
            std::floor(data.value().toDayNumber()) != std::floor(data.oldValue().toDayNumber())) {
            reopen(*Q_Sequencia,
                   {{"data", data.value()}, {"codigo_empresa", company}, {"ID_LINHA_PRODUCAO", line}});
            const db::Value last =
                Q_Sequencia->isEmpty() ? db::Value() : Q_Sequencia->value(QStringLiteral("sequencia"));
            MainTable->fieldByName(QStringLiteral("SEQUENCIA"))
                .setValue(db::Value((last.isNull() ? 0 : last.toInt()) + 1));
        }
    }

    // 7. A destination that needs the producer's signature check: the order's receipts must
    // have their documentation accepted.
    const db::Value destino = MainTable->value(QStringLiteral("ID_DESTINO_ABATE"));
    const db::Field& destinoField = MainTable->fieldByName(QStringLiteral("ID_DESTINO_ABATE"));
    const bool changed = inserting || destinoField.oldValue().isNull() != destino.isNull() ||
                         (!destino.isNull() && destinoField.oldValue().toDouble() != destino.toDouble());
    if (!destino.isNull() && changed &&
        isOne(vorna::LookupValue(QStringLiteral("vorna_pec.destino_abate"),
                                 QStringLiteral("exige_conferencia_assinatura"),
                                 QStringLiteral("id_destino_abate"), QString(), destino))) {
        const db::Value aceita = documentacaoAceita(conn, order);
        if (!aceita.isNull() && aceita.toDouble() == 0.0)
            refuse(
                QStringLiteral("Atenção! Não é permitido informar a Procedência ") + sigla.asString() +
                    QStringLiteral(" pois a Ordem de Compra ") + codeText(order) +
                    QStringLiteral(" possui Recebimento sem Conferência de Assinatura ou com a Documentação "
                                   "Recusada."),
                vorna::Dialogs::Icon::Warning);
    }
}

void TF_AlteraEscalaAbate::MainTableBeforeDelete() {
    // Runs inside the delete's transaction: when the lot cannot go, its prices come back.
    db::connection().execute(
        sql::Q_ExcluiPreco().join(u'\n'),
        db::Params{{QStringLiteral("ID_LOTE_ABATE"), MainTable->value(QStringLiteral("ID_LOTE_ABATE"))}});
}

QVariant TF_AlteraEscalaAbate::grdEscalaDrawCell(int row, int role) const {
    if (role != Qt::ForegroundRole || !MainTable->active()) return {};
    const db::Field* liberado = MainTable->findField(QStringLiteral("INICIO_ABATE_LIBERADO"));
    const db::Field* previsao = MainTable->findField(QStringLiteral("PREVISAO_INICIO"));
    if (!liberado || !previsao) return {};
    // An empty instant counts as earlier than any other.
    const db::Value l = MainTable->valueAt(row, liberado->index());
    const db::Value p = MainTable->valueAt(row, previsao->index());
    if (l.isNull()) return {};
    if (p.isNull() || l.toDayNumber() > p.toDayNumber()) return kNaoLiberadoColour;
    return {};
}

void TF_AlteraEscalaAbate::B_ImprimeClick() {
    TF_EntryGrid5::B_PrintClick();
    std::unique_ptr<QWidget> kinds(createReportKindWindow(this));
    if (kinds) framework::showModalWindow(kinds.get());
}

void TF_AlteraEscalaAbate::SpeedButton4Click() {
    if (const auto& handler = closingHandlers().fechar) handler(*this);
}

void TF_AlteraEscalaAbate::B_ExportarClick() {
    if (const auto& handler = closingHandlers().exportar) handler(*this);
}

void TF_AlteraEscalaAbate::B_SolicitarMonitoramentoClick() {
    if (const auto& handler = closingHandlers().solicitarMonitoramento) handler(*this);
}

void TF_AlteraEscalaAbate::closeEvent(QCloseEvent* event) {
    Q_TestaMetodo->close();
    TF_EntryGrid5::closeEvent(event);
}

} // namespace schedule
