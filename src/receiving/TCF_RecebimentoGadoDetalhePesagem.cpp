#include "receiving/TCF_RecebimentoGadoDetalhePesagem.h"

#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace receiving {

void TDBWholeWeightEdit::showField(const db::Field* field) {
    DBNumberEdit::showField(field);
    if (!field || hasFocus()) return;
    const db::Value v = field->value();
    setText(v.isNull() ? QString() : QString::number(std::llround(v.toDouble())));
    setCursorPosition(0);
}

QString TDBPlateEdit::storedText(const db::Field& field) const {
    return DBEdit::storedText(field).toUpper();
}

const QColor& TCF_RecebimentoGadoDetalhePesagem::corPesoEstavel() {
    static const QColor c(0, 160, 0);
    return c;
}

const QColor& TCF_RecebimentoGadoDetalhePesagem::corPesoInstavel() {
    static const QColor c(230, 200, 0);
    return c;
}

void TCF_RecebimentoGadoDetalhePesagem::mostraPeso(const QString& texto, bool estavel) {
    lbPeso->setText(texto);
    QPalette pal = lbPeso->palette();
    pal.setColor(QPalette::WindowText, estavel ? corPesoEstavel() : corPesoInstavel());
    lbPeso->setPalette(pal);
}

TCF_RecebimentoGadoDetalhePesagem::TCF_RecebimentoGadoDetalhePesagem(QWidget* parent, db::DataSet* q)
    : TF_DetailGrid5(parent) {
    setObjectName(QStringLiteral("F_RecebimentoGadoDetalhePesagem"));
    setWindowTitle(QStringLiteral("Recebimento Gado Detalhe Pesagem"));

    const auto named = [](QWidget* w, const char* name) {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    };
    const auto bind = [q](framework::DBControl* c, const QString& field) { c->setDataSource(q, field); };

    auto* body = new QVBoxLayout;
    body->setContentsMargins(8, 8, 8, 8);
    body->setSpacing(8);

    // The weight display, black like an indicator's.
    Panel_Peso = new QFrame(this);
    named(Panel_Peso, "Panel_Peso");
    Panel_Peso->setFrameShape(QFrame::StyledPanel);
    Panel_Peso->setAutoFillBackground(true);
    {
        QPalette pal = Panel_Peso->palette();
        pal.setColor(QPalette::Window, Qt::black);
        pal.setColor(QPalette::WindowText, Qt::white);
        Panel_Peso->setPalette(pal);
    }
    auto* panelLayout = new QVBoxLayout(Panel_Peso);
    panelLayout->setContentsMargins(8, 4, 8, 4);
    lbPeso = new QLabel(QStringLiteral("0"), Panel_Peso);
    named(lbPeso, "lbPeso");
    QFont big = lbPeso->font();
    big.setPointSize(30);
    big.setBold(true);
    lbPeso->setFont(big);
    lbPeso->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lbStatusBalanca = new QLabel(Panel_Peso);
    named(lbStatusBalanca, "lbStatusBalanca");
    lbStatusBalanca->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    panelLayout->addWidget(lbPeso);
    panelLayout->addWidget(lbStatusBalanca);
    mostraPeso(QStringLiteral("0"), false);
    body->addWidget(Panel_Peso);

    // Weights.
    GroupBox_Pesagem = new QGroupBox(QStringLiteral("Pesagem"), this);
    named(GroupBox_Pesagem, "GroupBox_Pesagem");
    auto* g = new QGridLayout(GroupBox_Pesagem);
    g->addWidget(new QLabel(QStringLiteral("Peso"), GroupBox_Pesagem), 0, 1);
    g->addWidget(new QLabel(QStringLiteral("Data"), GroupBox_Pesagem), 0, 2);
    g->addWidget(new QLabel(QStringLiteral("Horário"), GroupBox_Pesagem), 0, 3);

    const auto weightRow = [&](int row, const QString& caption, TDBWholeWeightEdit*& peso,
                               const char* pesoName, const QString& pesoField,
                               framework::DBDateTimeEdit*& data, const char* dataName,
                               const QString& dataField, framework::DBText*& hora, const char* horaName,
                               const QString& horaField) {
        g->addWidget(new QLabel(caption, GroupBox_Pesagem), row, 0);
        peso = new TDBWholeWeightEdit(GroupBox_Pesagem);
        named(peso, pesoName);
        bind(peso, pesoField);
        g->addWidget(peso, row, 1);
        data = new framework::DBDateTimeEdit(GroupBox_Pesagem);
        named(data, dataName);
        bind(data, dataField);
        g->addWidget(data, row, 2);
        hora = new framework::DBText(GroupBox_Pesagem);
        named(hora, horaName);
        bind(hora, horaField);
        hora->setMinimumWidth(50);
        g->addWidget(hora, row, 3);
    };
    weightRow(1, QStringLiteral("Peso Bruto"), DBNumEdit1, "DBNumEdit1", QStringLiteral("Peso Bruto"),
              DBDateEdit1, "DBDateEdit1", QStringLiteral("Data Peso Bruto"), DBText_HorarioBruto,
              "DBText_HorarioBruto", QStringLiteral("Horário Peso Bruto"));
    b_PesoBruto = new QPushButton(QStringLiteral("Peso &Bruto"), GroupBox_Pesagem);
    named(b_PesoBruto, "b_PesoBruto");
    b_PesoBruto->setToolTip(QStringLiteral("Ler o peso bruto"));
    g->addWidget(b_PesoBruto, 1, 4);
    weightRow(2, QStringLiteral("Tara"), DBNumEdit2, "DBNumEdit2", QStringLiteral("Tara"), DBDateEdit2,
              "DBDateEdit2", QStringLiteral("Data Tara"), DBText_HorarioTara, "DBText_HorarioTara",
              QStringLiteral("Horário Tara"));
    b_Tara = new QPushButton(QStringLiteral("&Tara"), GroupBox_Pesagem);
    named(b_Tara, "b_Tara");
    b_Tara->setToolTip(QStringLiteral("Ler a tara"));
    g->addWidget(b_Tara, 2, 4);

    g->addWidget(new QLabel(QStringLiteral("Peso Líquido"), GroupBox_Pesagem), 3, 0);
    DBNumEdit3 = new TDBWholeWeightEdit(GroupBox_Pesagem);
    named(DBNumEdit3, "DBNumEdit3");
    bind(DBNumEdit3, QStringLiteral("Peso Líquido"));
    DBNumEdit3->setReadOnly(true);
    DBNumEdit3->setFocusPolicy(Qt::NoFocus);
    g->addWidget(DBNumEdit3, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("Balanceiro"), GroupBox_Pesagem), 3, 2, Qt::AlignRight);
    DBEdit_Balanceiro = new framework::DBEdit(GroupBox_Pesagem);
    named(DBEdit_Balanceiro, "DBEdit_Balanceiro");
    bind(DBEdit_Balanceiro, QStringLiteral("Balanceiro"));
    DBEdit_Balanceiro->setReadOnly(true);
    DBEdit_Balanceiro->setFocusPolicy(Qt::NoFocus);
    g->addWidget(DBEdit_Balanceiro, 3, 3);

    auto* buttons = new QHBoxLayout;
    b_Pesagem = new QPushButton(QStringLiteral(" Pesagem"), GroupBox_Pesagem);
    named(b_Pesagem, "b_Pesagem");
    b_Pesagem->setToolTip(QStringLiteral("Copiar uma pesagem do registro de pesagens da planta"));
    b_Configuracao = new QPushButton(QStringLiteral("Configurar"), GroupBox_Pesagem);
    named(b_Configuracao, "b_Configuracao");
    b_Configuracao->setToolTip(QStringLiteral("Configurar a porta serial da balança"));
    buttons->addStretch(1);
    buttons->addWidget(b_Pesagem);
    buttons->addWidget(b_Configuracao);
    g->addLayout(buttons, 4, 0, 1, 5);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(2, 1);
    body->addWidget(GroupBox_Pesagem);

    // Transport.
    GroupBox_Transporte = new QGroupBox(QStringLiteral("Transporte"), this);
    named(GroupBox_Transporte, "GroupBox_Transporte");
    auto* t = new QGridLayout(GroupBox_Transporte);
    const auto add = [&](int row, int col, const QString& caption, QWidget* editor) {
        t->addWidget(new QLabel(caption, GroupBox_Transporte), row, col);
        t->addWidget(editor, row, col + 1);
    };
    DBEdit_Placa = new TDBPlateEdit(GroupBox_Transporte);
    named(DBEdit_Placa, "DBEdit_Placa");
    bind(DBEdit_Placa, QStringLiteral("Placa"));
    add(0, 0, QStringLiteral("Placa"), DBEdit_Placa);
    DBEdit_Motorista = new framework::DBEdit(GroupBox_Transporte);
    named(DBEdit_Motorista, "DBEdit_Motorista");
    bind(DBEdit_Motorista, QStringLiteral("Motorista"));
    add(0, 2, QStringLiteral("Motorista"), DBEdit_Motorista);
    DBEdit_KmRodado = new framework::DBNumberEdit(GroupBox_Transporte);
    named(DBEdit_KmRodado, "DBEdit_KmRodado");
    bind(DBEdit_KmRodado, QStringLiteral("Km Rodado"));
    DBEdit_KmRodado->setReadOnly(true);
    DBEdit_KmRodado->setFocusPolicy(Qt::NoFocus);
    add(1, 0, QStringLiteral("Km Rodado"), DBEdit_KmRodado);
    DBEdit_QuantidadeBovino = new framework::DBNumberEdit(GroupBox_Transporte);
    named(DBEdit_QuantidadeBovino, "DBEdit_QuantidadeBovino");
    bind(DBEdit_QuantidadeBovino, QStringLiteral("Quantidade Bovino"));
    add(1, 2, QStringLiteral("Quantidade Bovino"), DBEdit_QuantidadeBovino);
    DBDateEdit_Embarque = new framework::DBDateTimeEdit(GroupBox_Transporte);
    named(DBDateEdit_Embarque, "DBDateEdit_Embarque");
    bind(DBDateEdit_Embarque, QStringLiteral("Data Embarque"));
    add(2, 0, QStringLiteral("Data Embarque"), DBDateEdit_Embarque);
    DBDateEdit_Chegada = new framework::DBDateTimeEdit(GroupBox_Transporte);
    named(DBDateEdit_Chegada, "DBDateEdit_Chegada");
    bind(DBDateEdit_Chegada, QStringLiteral("Data Chegada"));
    add(2, 2, QStringLiteral("Data Chegada"), DBDateEdit_Chegada);
    t->addWidget(new QLabel(QStringLiteral("Observação"), GroupBox_Transporte), 3, 0, Qt::AlignTop);
    DBMemo_Observacao = new framework::DBMemo(GroupBox_Transporte);
    named(DBMemo_Observacao, "DBMemo_Observacao");
    bind(DBMemo_Observacao, QStringLiteral("Observação"));
    DBMemo_Observacao->setMaximumHeight(80);
    t->addWidget(DBMemo_Observacao, 3, 1, 1, 3);
    t->setColumnStretch(1, 1);
    t->setColumnStretch(3, 1);
    body->addWidget(GroupBox_Transporte);
    body->addStretch(1);

    mainLayout()->addLayout(body);
    FirstTabField = DBNumEdit1;
    resize(640, 560);
}

} // namespace receiving
