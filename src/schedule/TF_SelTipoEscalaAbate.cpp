#include "schedule/TF_SelTipoEscalaAbate.h"

#include "frame/Guard.h"
#include "frame/Routines.h"
#include "framework/TF_Preview.h"
#include "schedule/TF_AlteraEscalaAbate.h"

#include <QAction>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <memory>

namespace schedule {

namespace {

const char* const kDataSets[] = {"Q_EscalaAbate_Prev", "Q_EscalaAbate_PrevC", "Q_EscalaAbate_Prev_D",
                                 "Q_EscalaAbate_Rec",  "Q_EscAbate_LB",       "Q_EscAbate_LC",
                                 "Q_EscAbate_LE",      "Q_EscalaAbate_D",     "Q_EscalaAbateLayout_F"};

} // namespace

TF_SelTipoEscalaAbate::TF_SelTipoEscalaAbate(TF_AlteraEscalaAbate* owner)
    : framework::TFilter5(owner), m_owner(owner) {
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

    db::Connection* conn = owner && owner->MainTable ? owner->MainTable->connection() : nullptr;
    for (const char* name : kDataSets) {
        auto* ds = new db::DataSet(conn, this);
        ds->setObjectName(QString::fromLatin1(name));
        ds->setSql(relatorios::dataSetSql(QString::fromLatin1(name)));
        m_dataSets.emplace(QString::fromLatin1(name), ds);
    }
    // The base step (focus off, closing with OK) runs first: it was connected first.
    connect(SpeedButton2, &QAction::triggered, this, vorna::guarded(this, [this] { Imprime(); }));
}

TF_SelTipoEscalaAbate::~TF_SelTipoEscalaAbate() = default;

db::DataSet* TF_SelTipoEscalaAbate::dataSet(const QString& name) const {
    const auto it = m_dataSets.find(name);
    return it == m_dataSets.end() ? nullptr : it->second;
}

void TF_SelTipoEscalaAbate::Imprime() {
    ultimaEscolha = {};
    const QString layout = vorna::GetSystemParameter(QStringLiteral("LAYOUT_ESCALA_ABATE")).toString();
    const bool procedencia = m_owner && m_owner->parametro(QStringLiteral("IMPRIME_PROCEDENCIA")) == 1.0;
    const relatorios::Escolha escolha = relatorios::escolhe(layout, RBtn_Previsao->isChecked(), procedencia);
    if (!escolha.isValid()) return;
    db::DataSet* data = dataSet(escolha.dataSet);
    if (!data) return;

    data->close();
    const QDate dia = m_owner ? m_owner->dataAbate() : QDate();
    data->setParam(QStringLiteral("DATA_ABATE"), dia.isValid() ? db::Value(dia) : db::Value());
    data->setParam(QStringLiteral("CODIGO_EMPRESA"), db::Value(double(m_owner ? m_owner->companyCode() : 0)));
    data->setParam(QStringLiteral("ID_LINHA_PRODUCAO"), db::Value(double(m_owner ? m_owner->lineCode() : 0)));
    data->open();
    ultimaEscolha = escolha;

    contexto.dataTexto = m_owner ? m_owner->AdrockDateTimeEdit1->text() : QString();
    contexto.usuario = vorna::GetDatabaseUser();
    contexto.empresa = m_owner ? vorna::GetCompanyName(double(m_owner->companyCode())) : QString();
    contexto.impressao = db::Value::dateTime(vorna::GetServerDateTime()).toDateTime();
    contexto.logo = [] { return vorna::GetCompanyLogo(); };

    // The preview belongs to this dialog and goes with it, also after an error.
    std::unique_ptr<framework::TF_Preview> preview(new framework::TF_Preview(this));
    F_Preview = preview.get();
    const QString report = escolha.report;
    preview->Execute([this, data, report] { return relatorios::imprime(report, *data, contexto); });
}

} // namespace schedule
