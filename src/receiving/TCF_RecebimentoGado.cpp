#include "receiving/TCF_RecebimentoGado.h"

#include "receiving/RecebimentoGadoSql.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace receiving {

namespace {

QLabel* label(QWidget* parent, const QString& name, const QString& text,
              Qt::Alignment alignment = Qt::AlignLeft) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setAlignment(alignment | Qt::AlignVCenter);
    return l;
}

QLabel* coloured(QLabel* l, const QColor& colour, bool underline = false) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    if (underline) {
        QFont f = l->font();
        f.setUnderline(true);
        l->setFont(f);
    }
    return l;
}

framework::DBText* total(QWidget* parent, const QString& name, db::DataSet* dataSet, const QString& field) {
    auto* t = new framework::DBText(parent);
    t->setObjectName(name);
    t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    t->setFrameShape(QFrame::StyledPanel);
    t->setMinimumWidth(80);
    t->setDataSource(dataSet, field);
    return t;
}

QLabel* difference(QWidget* parent, const QString& name) {
    QLabel* l = label(parent, name, QString(), Qt::AlignRight);
    l->setFrameShape(QFrame::StyledPanel);
    l->setMinimumWidth(80);
    return l;
}

db::DataSet* query(QObject* owner, const QString& name, const QStringList& sql) {
    auto* q = new db::DataSet(nullptr, owner);
    q->setObjectName(name);
    q->setSql(sql);
    return q;
}

} // namespace

TCF_RecebimentoGado::TCF_RecebimentoGado(QWidget* parent)
    : TF_EntryGrid5(parent), Q_Empresa(query(this, QStringLiteral("Q_Empresa"), sql::Q_Empresa())),
      Q_TotalAReceber(query(this, QStringLiteral("Q_TotalAReceber"), sql::Q_TotalAReceber())),
      Q_TotalRecebidas(query(this, QStringLiteral("Q_TotalRecebidas"), sql::Q_TotalRecebidas())),
      Q_BalancaPec(query(this, QStringLiteral("Q_BalancaPec"), sql::Q_BalancaPec())) {
    setObjectName(QStringLiteral("F_RecebimentoGado"));
    setWindowTitle(QStringLiteral("Recebimento do Gado"));
    resize(1280, 640);

    B_Novo->setVisible(false);
    B_Exclui->setVisible(false);
    B_Altera->setText(QStringLiteral("&Detalhe"));

    Panel_Filtro = new QFrame(this);
    Panel_Filtro->setObjectName(QStringLiteral("Panel_Filtro"));
    auto* filtro = new QHBoxLayout(Panel_Filtro);
    filtro->setContentsMargins(8, 6, 8, 6);
    Label1 = label(Panel_Filtro, QStringLiteral("Label1"), QStringLiteral("Linha Produção"));
    DBLookupComboBox1 = new framework::DBLookupComboBox(Panel_Filtro);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setMinimumWidth(260);
    DBLookupComboBox1->setListSource(Q_Empresa, QStringLiteral("ID_LINHA_PRODUCAO"),
                                     QStringLiteral("DESCRICAO"));
    Label1->setBuddy(DBLookupComboBox1);
    Label2 = label(Panel_Filtro, QStringLiteral("Label2"), QStringLiteral("Data do Abate"));
    AdrockDateTimeEdit1 = new framework::DateEdit(Panel_Filtro);
    AdrockDateTimeEdit1->setObjectName(QStringLiteral("AdrockDateTimeEdit1"));
    AdrockDateTimeEdit1->setFixedWidth(
        AdrockDateTimeEdit1->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
    Label2->setBuddy(AdrockDateTimeEdit1);
    filtro->addWidget(Label1);
    filtro->addWidget(DBLookupComboBox1);
    filtro->addSpacing(16);
    filtro->addWidget(Label2);
    filtro->addWidget(AdrockDateTimeEdit1);
    filtro->addStretch(1);
    mainLayout()->addWidget(Panel_Filtro);

    DBGrid1 = new framework::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setContextMenuPolicy(Qt::DefaultContextMenu);
    DBGrid1->setDataSet(MainTable);
    DBGrid1->scaleWidthsToFont(true);
    struct Col {
        const char16_t* title;
        const char16_t* field;
        int width;
    };
    for (const Col& c :
         {Col{u"Ordem Compra", u"Número Ordem Compra", 72}, Col{u"Data", u"Data", 55},
          Col{u"Assessor Pecuário", u"Assessor", 129}, Col{u"Pecuarista", u"Pecuarista", 280},
          Col{u"Observação", u"Observação", 148}, Col{u"Qtde Receber", u"Quantidade a Receber", 70},
          Col{u"Qtde Recebida", u"Quantidade Recebida", 73}, Col{u"Seq Abate", u"Sequencia", 53}}) {
        framework::DBGrid::Column& column =
            DBGrid1->addColumn(QString::fromUtf16(c.field), QString::fromUtf16(c.title), c.width);
        column.TitleAlignment = Qt::AlignHCenter;
        if (column.FieldName == u"Sequencia") {
            column.Alignment = Qt::AlignRight;
            column.Color = kSequenceColour;
        }
    }
    mainLayout()->addWidget(DBGrid1, 1);

    Panel_Totais = new QFrame(this);
    Panel_Totais->setObjectName(QStringLiteral("Panel_Totais"));
    auto* bottom = new QHBoxLayout(Panel_Totais);
    bottom->setContentsMargins(8, 6, 8, 6);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(3);
    Label_AReceber =
        label(Panel_Totais, QStringLiteral("Label_AReceber"), QStringLiteral("A Receber"), Qt::AlignHCenter);
    Label_Recebidas =
        label(Panel_Totais, QStringLiteral("Label_Recebidas"), QStringLiteral("Recebidas"), Qt::AlignHCenter);
    Label_Diferenca =
        label(Panel_Totais, QStringLiteral("Label_Diferenca"), QStringLiteral("Diferença"), Qt::AlignHCenter);
    Label_Machos = label(Panel_Totais, QStringLiteral("Label_Machos"), QStringLiteral("Machos"));
    Label_Femeas = label(Panel_Totais, QStringLiteral("Label_Femeas"), QStringLiteral("Fêmeas"));
    Label_TotalGeral = label(Panel_Totais, QStringLiteral("Label_TotalGeral"), QStringLiteral("Total Geral"));
    DBText_BoiAReceber = total(Panel_Totais, QStringLiteral("DBText_BoiAReceber"), Q_TotalAReceber,
                               QStringLiteral("Total Boi a Receber"));
    DBText_VacaAReceber = total(Panel_Totais, QStringLiteral("DBText_VacaAReceber"), Q_TotalAReceber,
                                QStringLiteral("Total Vaca a Receber"));
    DBText_TotalAReceber = total(Panel_Totais, QStringLiteral("DBText_TotalAReceber"), Q_TotalAReceber,
                                 QStringLiteral("Total Geral a Receber"));
    DBText_BoiRecebido = total(Panel_Totais, QStringLiteral("DBText_BoiRecebido"), Q_TotalRecebidas,
                               QStringLiteral("Total Boi Recebido"));
    DBText_VacaRecebido = total(Panel_Totais, QStringLiteral("DBText_VacaRecebido"), Q_TotalRecebidas,
                                QStringLiteral("Total Vaca Recebido"));
    DBText_TotalRecebido = total(Panel_Totais, QStringLiteral("DBText_TotalRecebido"), Q_TotalRecebidas,
                                 QStringLiteral("Total Geral Recebido"));
    Label11 = difference(Panel_Totais, QStringLiteral("Label11"));
    Label12 = difference(Panel_Totais, QStringLiteral("Label12"));
    Label13 = difference(Panel_Totais, QStringLiteral("Label13"));
    grid->addWidget(Label_AReceber, 0, 1);
    grid->addWidget(Label_Recebidas, 0, 2);
    grid->addWidget(Label_Diferenca, 0, 3);
    grid->addWidget(Label_Machos, 1, 0);
    grid->addWidget(DBText_BoiAReceber, 1, 1);
    grid->addWidget(DBText_BoiRecebido, 1, 2);
    grid->addWidget(Label11, 1, 3);
    grid->addWidget(Label_Femeas, 2, 0);
    grid->addWidget(DBText_VacaAReceber, 2, 1);
    grid->addWidget(DBText_VacaRecebido, 2, 2);
    grid->addWidget(Label12, 2, 3);
    grid->addWidget(Label_TotalGeral, 3, 0);
    grid->addWidget(DBText_TotalAReceber, 3, 1);
    grid->addWidget(DBText_TotalRecebido, 3, 2);
    grid->addWidget(Label13, 3, 3);
    bottom->addLayout(grid);
    bottom->addStretch(1);

    auto* legend = new QVBoxLayout;
    Label_Legenda = coloured(label(Panel_Totais, QStringLiteral("Label_Legenda"), QStringLiteral("Legenda")),
                             QColor(0, 0, 128), true);
    Label_Recebidas_Legenda = coloured(label(Panel_Totais, QStringLiteral("Label_Recebidas_Legenda"),
                                             QStringLiteral("Ordens de Compra Recebidas")),
                                       kReceivedColour);
    Label_NaoRecebidas_Legenda = coloured(label(Panel_Totais, QStringLiteral("Label_NaoRecebidas_Legenda"),
                                                QStringLiteral("Ordens de Compra não Recebidas")),
                                          QColor(0, 0, 0));
    legend->addWidget(Label_Legenda);
    legend->addWidget(Label_Recebidas_Legenda);
    legend->addWidget(Label_NaoRecebidas_Legenda);
    legend->addStretch(1);
    bottom->addLayout(legend);
    mainLayout()->addWidget(Panel_Totais);
}

} // namespace receiving
