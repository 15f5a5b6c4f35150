#include "schedule/ScheduleStandIns.h"

#include "frame/Guard.h"
#include "schedule/TF_AlteraEscalaAbate.h"

#include <QAction>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace schedule {

const QString kFuncaoIndisponivel =
    QStringLiteral("Esta função ainda não está disponível nesta versão do módulo.");

namespace {

template <typename T> T* bound(QWidget* parent, const char* name, db::DataSet* dataSet, const char* field) {
    auto* control = new T(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setDataSource(dataSet, QString::fromLatin1(field));
    return control;
}

framework::DBCheckBox* mark(QWidget* parent, const char* name, const QString& caption, db::DataSet* dataSet,
                            const char* field) {
    auto* box = new framework::DBCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    box->ValueChecked = db::Value(1);
    box->ValueUnchecked = db::Value(0);
    box->setDataSource(dataSet, QString::fromLatin1(field));
    return box;
}

} // namespace

StandInLotDetail::StandInLotDetail(TF_AlteraEscalaAbate* owner) : TF_AlteraEscalaAbateDetalheBase(owner) {
    setObjectName(QStringLiteral("F_AlteraEscalaAbateDetalhe"));
    setWindowTitle(QStringLiteral("Detalhes da Escala de Abate"));
    db::DataSet* lot = owner->MainTable;
    auto* form = new QFormLayout;
    form->setContentsMargins(12, 10, 12, 10);
    DBText_Sequencia = bound<framework::DBText>(this, "DBText_Sequencia", lot, "SEQUENCIA");
    DBEdit1 = bound<framework::DBEdit>(this, "DBEdit1", lot, "ID_ORDEM_COMPRA_GADO");
    edtNumeroLote = bound<framework::DBEdit>(this, "edtNumeroLote", lot, "NUMERO_LOTE");
    edtDataAbate = bound<framework::DBDateEdit>(this, "edtDataAbate", lot, "DATA");
    DBEdit2 = bound<framework::DBEdit>(this, "DBEdit2", lot, "SIGLA");
    DBText_Destino = bound<framework::DBText>(this, "DBText_Destino", lot, "DESCRICAO_DESTINO_ABATE");
    DBMemo_Observacoes = bound<framework::DBMemo>(this, "DBMemo_Observacoes", lot, "OBSERVACOES");
    DBMemo_Observacoes->setFixedHeight(70);
    DBCheckBox_Rastreado = mark(this, "DBCheckBox_Rastreado", QStringLiteral("Rastreado"), lot, "RASTREADO");
    DBCheckBox_Emergencia =
        mark(this, "DBCheckBox_Emergencia", QStringLiteral("Abate Emergência"), lot, "EMERGENCIA");
    auto* destino = new QHBoxLayout;
    destino->addWidget(DBEdit2);
    destino->addWidget(DBText_Destino, 1);
    form->addRow(QStringLiteral("Sequência"), DBText_Sequencia);
    form->addRow(QStringLiteral("Ordem de Compra"), DBEdit1);
    form->addRow(QStringLiteral("Lote"), edtNumeroLote);
    form->addRow(QStringLiteral("Data Abate"), edtDataAbate);
    form->addRow(QStringLiteral("Procedência"), destino);
    form->addRow(QStringLiteral("Observações"), DBMemo_Observacoes);
    form->addRow(QString(), DBCheckBox_Rastreado);
    form->addRow(QString(), DBCheckBox_Emergencia);
    mainLayout()->addLayout(form);
    mainLayout()->addStretch(1);
    FirstTabField = DBEdit1;
    resize(520, 360);
}

QDate StandInLotDetail::dataAbate() const {
    if (!MainTable || !MainTable->active() || MainTable->isEmpty()) return {};
    const db::Value v = MainTable->value(QStringLiteral("DATA"));
    return v.isNull() ? QDate() : v.toDate();
}

void StandInLotDetail::FormShow() {
    // The order of an existing lot stays.
    DBEdit1->setReadOnly(MainTable && MainTable->state() == db::DataSet::State::Edit);
    TF_AlteraEscalaAbateDetalheBase::FormShow();
}

StandInReportKind::StandInReportKind(QWidget* owner) : framework::TFilter5(owner) {
    setObjectName(QStringLiteral("F_SelTipoEscalaAbate"));
    setWindowTitle(QStringLiteral("Relatório de Escala de Abate"));
    auto* box = new QVBoxLayout;
    box->setContentsMargins(12, 10, 12, 10);
    Label1 = new QLabel(QStringLiteral("Selecione o tipo de relatório:"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    RBtn_Previsao = new QRadioButton(QStringLiteral("Previsão"), this);
    RBtn_Previsao->setObjectName(QStringLiteral("RBtn_Previsao"));
    RBtn_Recebimento = new QRadioButton(QStringLiteral("Recebimento"), this);
    RBtn_Recebimento->setObjectName(QStringLiteral("RBtn_Recebimento"));
    RBtn_Recebimento->setChecked(true);
    box->addWidget(Label1);
    box->addWidget(RBtn_Previsao);
    box->addWidget(RBtn_Recebimento);
    mainLayout()->addLayout(box);
    connect(SpeedButton2, &QAction::triggered, this, vorna::guarded(this, [] {
                vorna::dialogs().message(kFuncaoIndisponivel, vorna::Dialogs::Icon::Information,
                                         vorna::Dialogs::Ok);
            }));
}

} // namespace schedule
