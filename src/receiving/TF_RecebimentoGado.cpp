/*
 * Lists the purchase orders of one production line and slaughter date, shows how many animals are
 * still to come, and opens the receiving detail for the chosen order. FormShow picks the first
 * line and tomorrow's date and then searches; B_LocalizaClick is the one place that reopens the
 * list and its totals, and a change of line or date, or a return from the detail, leads back to
 * it. The window owns a single detail as its Qt child and registers itself in g_list for
 * F_RecebimentoGado.
 */
#include "receiving/TF_RecebimentoGado.h"

#include "db/ConnectionRegistry.h"
#include "frame/Guard.h"
#include "frame/Module.h"
#include "frame/Routines.h"
#include "frame/Text.h"
#include "framework/SqlClauses.h"
#include "receiving/RecebimentoGadoSql.h"
#include "receiving/TF_RecebimentoGadoDetalhe.h"

#include <QAction>
#include <QPointer>
#include <cmath>

namespace receiving {

namespace {

QPointer<TF_RecebimentoGado> g_list;

const QString kLotesReservados =
    QStringLiteral("Operação não permitida! O sistema está configurado para utilizar lotes reservados por "
                   "pecuarista e para isso é "
                   "preciso utilizar o novo cadastro de Recebimentos de Animais!");
const QString kOrdemRecebimento =
    QStringLiteral("Atenção! Para utilizar esta tela é necessario que o parametro \"Utiliza Ordem "
                   "Recebimento\" nas Configurações do "
                   "Sistema seja igual a zero\"!");

// A system switch counts as on only when it holds 1 (no row or a null is off).
bool switchedOn(const QString& column) {
    const db::Value v = vorna::GetSystemParameter(column);
    return !v.isNull() && v.toDouble() == 1.0;
}

// A closed or empty data set and a null field all count as 0, so a missing total on one side still
// gives a usable difference.
double fieldValue(const db::DataSet& q, const QString& field) {
    if (!q.active() || q.isEmpty()) return 0.0;
    const db::Field& f = q.fieldByName(field);
    return f.isNull() ? 0.0 : f.value().toDouble();
}

} // namespace

TF_RecebimentoGado* F_RecebimentoGado() {
    return g_list;
}

QString FloatToStr(double value) {
    if (value == 0.0) return QStringLiteral("0"); // no "-0"
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 gives "0.3" and then "0,3". No
    // thousands separator is added, and a value from 1e15 up comes out with an exponent.
    QString text = QString::number(value, 'g', 15);
    text.replace(u'.', u',');
    return text;
}

TF_RecebimentoGado::TF_RecebimentoGado(QWidget* parent) : TCF_RecebimentoGado(parent) {
    FormCreate();
}

TF_RecebimentoGado::~TF_RecebimentoGado() {
    FormDestroy();
}

void TF_RecebimentoGado::FormCreate() {
    // The two system switches in FormShow are tested only while this is false. The constructor
    // ends up here, so a caller that wants them skipped must set it after construction and before
    // showing.
    vTelaRecebimentoNova = false;
    g_list = this;

    // A list to look at: read straight from the database, nothing kept for writing.
    MainTable->setCachedUpdates(false);
    MainTable->setUpdateObject(nullptr);
    MainTable->setSql(sql::MainTable());
    // The SQL is set before this loop because the parameters are looked up by name. Their types
    // are declared because B_LocalizaClick may pass nulls, which carry no type of their own.
    for (db::DataSet* q : {MainTable, Q_TotalAReceber, Q_TotalRecebidas}) {
        q->paramByName(QStringLiteral("ID_LINHA_PRODUCAO")).setType(db::FieldType::Float);
        q->paramByName(QStringLiteral("DATA_ABATE")).setType(db::FieldType::DateTime);
    }
    Q_BalancaPec->paramByName(QStringLiteral("codigo_empresa")).setType(db::FieldType::Float);
    // Computed columns whose first value may be null must still be numbers.
    for (const char16_t* name : {u"Distância Terra", u"Distância Asfalto", u"Distância Total",
                                 u"Valor Total Geral", u"Quantidade a Receber", u"Quantidade Recebida"})
        MainTable->defineField(QString::fromUtf16(name), db::FieldType::Float);
    MainTable->defineField(QStringLiteral("Total Ordem Compra"), db::FieldType::Integer);
    MainTable->events().afterOpen = [this](db::DataSet&) { MainTableAfterOpen(); };

    Grid = DBGrid1;
    DBGrid1->setRowStyle([this](int row, int role) { return DBGrid1DrawColumnCell(row, role); });
    DBGrid1->OnTitleClick = [this](const framework::DBGrid::Column& c) { DBGrid1TitleClick(c); };
    DBGrid1->OnDblClick = [this] { B_AlteraClick(); };
    DBLookupComboBox1->OnClick = [this] { DBLookupComboBox1Click(); };
    // textEdited fires for the user's typing and not for text set by the program, so the date set
    // in FormShow starts no search through it.
    connect(AdrockDateTimeEdit1, &QLineEdit::textEdited, this,
            vorna::guarded(this, [this] { AdrockDateTimeEdit1Change(); }));

    // The detail lives as long as this window: one instance, shown again for every order.
    new TF_RecebimentoGadoDetalhe(this);
}

// The test matters when a newer window has already registered itself: the older one must not wipe
// that entry as it goes.
void TF_RecebimentoGado::FormDestroy() {
    // The detail is a child of this window and goes with it.
    if (g_list == this) g_list = nullptr;
}

TF_RecebimentoGadoDetalhe* TF_RecebimentoGado::detalhe() const {
    // Null when there is no such direct child; B_AlteraClick checks for it.
    return findChild<TF_RecebimentoGadoDetalhe*>(QString(), Qt::FindDirectChildrenOnly);
}

void TF_RecebimentoGado::FormShow() {
    TF_EntryGrid5::FormShow();
    if (!vTelaRecebimentoNova && switchedOn(QStringLiteral("LOTES_ABATE_MANUAL_RESERVADOS"))) {
        vorna::dialogs().message(kLotesReservados, vorna::Dialogs::Icon::Error, vorna::Dialogs::Ok);
        // Queued, so that the close runs from the event loop once the showing has finished and not
        // in the middle of it.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return;
    }
    db::useConnection(*Q_Empresa);
    Q_Empresa->close();
    Q_Empresa->open();
    // With no line to choose, the key is null and the search below runs with a null line.
    DBLookupComboBox1->setKeyValue(
        Q_Empresa->isEmpty()
            ? db::Value()
            : Q_Empresa->valueAt(0, Q_Empresa->fieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).index()));
    // Tomorrow by the database's clock.
    AdrockDateTimeEdit1->setDate(db::fromDayNumber(std::floor(vorna::GetServerDateTime()) + 1).date());
    B_LocalizaClick();
    loadPeripheralParameters();
    // Tested after the search, unlike the first switch: the list is already filled when this
    // message appears and the window closes.
    if (!vTelaRecebimentoNova && switchedOn(QStringLiteral("UTILIZA_ORDEM_RECEBIMENTO"))) {
        vorna::dialogs().message(kOrdemRecebimento, vorna::Dialogs::Icon::Error, vorna::Dialogs::Ok);
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
    }
}

void TF_RecebimentoGado::B_LocalizaClick() {
    TF_EntryGrid5::B_LocalizaClick();
    const db::Value line = DBLookupComboBox1->KeyValue();
    const QDate date = AdrockDateTimeEdit1->Date();
    for (db::DataSet* q : {MainTable, Q_TotalAReceber, Q_TotalRecebidas}) {
        db::useConnection(*q);
        q->close();
        q->setParam(QStringLiteral("ID_LINHA_PRODUCAO"),
                    line.isNull() ? db::Value() : db::Value(line.toDouble()));
        q->setParam(QStringLiteral("DATA_ABATE"), date.isValid() ? db::Value(date) : db::Value());
        q->open();
    }
    // Ordered minus received: 120 against 45 shows "75". More received than ordered shows a
    // negative number, as nothing holds it at zero.
    const auto difference = [&](const QString& ordered, const QString& received) {
        return FloatToStr(fieldValue(*Q_TotalAReceber, ordered) - fieldValue(*Q_TotalRecebidas, received));
    };
    Label11->setText(difference(QStringLiteral("Total Boi a Receber"), QStringLiteral("Total Boi Recebido")));
    Label12->setText(
        difference(QStringLiteral("Total Vaca a Receber"), QStringLiteral("Total Vaca Recebido")));
    Label13->setText(
        difference(QStringLiteral("Total Geral a Receber"), QStringLiteral("Total Geral Recebido")));
    loadPeripheralParameters();
}

void TF_RecebimentoGado::loadPeripheralParameters() {
    const db::Value company = Q_Empresa->active() && !Q_Empresa->isEmpty()
                                  ? Q_Empresa->fieldByName(QStringLiteral("CODIGO_EMPRESA")).value()
                                  : db::Value();
    parametroPeriferico = weighing::LoadPeripheralParameters(
        db::connection(), company.isNull() ? 0 : int(company.toInt()), vorna::GetStationName());
    // The station's own parameters win. Otherwise only the scale is filled in, in capitals, from
    // the company's row in Q_BalancaPec; without a row, Balanca stays as it was loaded. A null
    // company goes as 0 to the loader but as null to this query.
    if (parametroPeriferico.Parametrizado) return;
    db::useConnection(*Q_BalancaPec);
    Q_BalancaPec->close();
    Q_BalancaPec->setParam(QStringLiteral("codigo_empresa"),
                           company.isNull() ? db::Value() : db::Value(company.toDouble()));
    Q_BalancaPec->open();
    if (!Q_BalancaPec->isEmpty())
        parametroPeriferico.Balanca =
            Q_BalancaPec->fieldByName(QStringLiteral("balanca")).value().toString().toUpper();
    Q_BalancaPec->close();
}

void TF_RecebimentoGado::B_AlteraClick() {
    TF_EntryGrid5::B_AlteraClick();
    TF_RecebimentoGadoDetalhe* detail = detalhe();
    if (!detail) return;
    detail->setMaster(MainTable);
    try {
        framework::showModalWindow(detail);
    } catch (...) {
        // What was received must show even when the detail ended in an error.
        B_LocalizaClick();
        throw;
    }
    // Searched again on the normal way out too, since the detail may have changed what the list
    // and the totals show.
    B_LocalizaClick();
}

void TF_RecebimentoGado::DBLookupComboBox1Click() {
    searchKeepingFocus(DBLookupComboBox1);
}

void TF_RecebimentoGado::AdrockDateTimeEdit1Change() {
    // Eight characters are the shortest full date, as in "01/02/24"; "01/02/2" does not search
    // yet. Typing a four-digit year therefore searches again on the keys that follow.
    if (AdrockDateTimeEdit1->text().trimmed().size() > 7) searchKeepingFocus(AdrockDateTimeEdit1);
}

void TF_RecebimentoGado::searchKeepingFocus(QWidget* control) {
    // The search takes the focus away (so that pending edits are written); a search that
    // starts while the user types a date must give it back, or the next keys are lost.
    const bool focused = control->hasFocus();
    auto* edit = qobject_cast<QLineEdit*>(control);
    const int cursor = edit ? edit->cursorPosition() : 0;
    B_LocalizaClick();
    if (!focused) return;
    control->setFocus(Qt::OtherFocusReason);
    // Setting the position also drops any selection, so the next key is inserted where the user
    // was instead of replacing the text.
    if (edit) edit->setCursorPosition(cursor);
}

QVariant TF_RecebimentoGado::DBGrid1DrawColumnCell(int row, int role) const {
    // Asked once for each role of a cell; an empty QVariant leaves the grid's normal look, so only
    // the text colour of rows with "RE" changes.
    if (role != Qt::ForegroundRole || !MainTable->active()) return {};
    const db::Field* situacao = MainTable->findField(QStringLiteral("Situação"));
    if (situacao && MainTable->valueAt(row, situacao->index()).toString() == u"RE") return kReceivedColour;
    return {};
}

void TF_RecebimentoGado::DBGrid1TitleClick(const framework::DBGrid::Column& column) {
    CliqueTitulo(DBGrid1, column);
}

// Runs after each opening of MainTable, so every search refreshes the buttons and sets the money
// format again; a column the query lacks is passed over.
void TF_RecebimentoGado::MainTableAfterOpen() {
    Ativa_Desativa_Botoes();
    for (const char16_t* name : {u"Valor Total", u"Valor Total Geral"})
        if (db::Field* f = MainTable->findField(QString::fromUtf16(name)))
            f->setDisplayFormat(QStringLiteral("##,###,##0.00"));
}

} // namespace receiving
