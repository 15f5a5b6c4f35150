#include "schedule/TCF_AlteraEscalaAbate.h"

#include "schedule/AlteraEscalaAbateSql.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace schedule {

namespace {

QLabel* label(QWidget* parent, const QString& name, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QLabel* coloured(QLabel* l, const QColor& colour) {
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, colour);
    l->setPalette(p);
    return l;
}

framework::DBText* total(QWidget* parent, const QString& name, db::DataSet* dataSet, const QString& field) {
    auto* t = new framework::DBText(parent);
    t->setObjectName(name);
    t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    t->setFrameShape(QFrame::StyledPanel);
    t->setMinimumWidth(72);
    t->setDataSource(dataSet, field);
    return t;
}

db::DataSet* query(QObject* owner, const QString& name, const QStringList& sql) {
    auto* q = new db::DataSet(nullptr, owner);
    q->setObjectName(name);
    q->setSql(sql);
    return q;
}

QToolButton* arrow(QWidget* parent, const QString& name, Qt::ArrowType type, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setArrowType(type);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setFixedSize(28, 40);
    return b;
}

} // namespace

TCF_AlteraEscalaAbate::TCF_AlteraEscalaAbate(QWidget* parent)
    : TF_EntryGrid5(parent), q_empresa(query(this, QStringLiteral("q_empresa"), sql::q_empresa())),
      Q_FormaEscala(query(this, QStringLiteral("Q_FormaEscala"), sql::Q_FormaEscala())),
      Q_Linha(query(this, QStringLiteral("Q_Linha"), sql::Q_Linha())),
      Q_Parametros(query(this, QStringLiteral("Q_Parametros"), sql::Q_Parametros())),
      Q_ParametroOrdemCompra(
          query(this, QStringLiteral("Q_ParametroOrdemCompra"), sql::Q_ParametroOrdemCompra())),
      Q_Sequencia(query(this, QStringLiteral("Q_Sequencia"), sql::Q_Sequencia())),
      Q_CarcacaPesagem(query(this, QStringLiteral("Q_CarcacaPesagem"), sql::Q_CarcacaPesagem())),
      Q_Lotes(query(this, QStringLiteral("Q_Lotes"), sql::Q_Lotes())),
      Q_ValidaQuantidade(query(this, QStringLiteral("Q_ValidaQuantidade"), sql::Q_ValidaQuantidade())),
      Q_TestaMetodo(query(this, QStringLiteral("Q_TestaMetodo"), sql::Q_TestaMetodo())),
      Q_Usuario(query(this, QStringLiteral("Q_Usuario"), sql::Q_Usuario())),
      Q_INAC(query(this, QStringLiteral("Q_INAC"), sql::Q_INAC())) {
    setObjectName(QStringLiteral("F_AlteraEscalaAbate"));
    setWindowTitle(QStringLiteral("Altera Escala Abate"));
    resize(1010, 680);

    // The schedule is chosen by company, line and date; its statement has no place for the
    // list filter's conditions.
    B_Filtro->setVisible(false);
    // The window's own buttons sit before "Sair".
    using SP = QStyle::StandardPixmap;
    const auto own = [this](const QString& name, const QString& caption, const QString& hint, SP icon) {
        QAction* a = framework::addButton(this, ToolBar1, nullptr, name, caption, hint, icon);
        ToolBar1->removeAction(a);
        ToolBar1->insertAction(B_Sair, a);
        return a;
    };
    B_Exportar = own(QStringLiteral("B_Exportar"), QStringLiteral("&Exportar"),
                     QStringLiteral("Exporta Dados para o INAC"), SP::SP_ArrowRight);
    SpeedButton4 = own(QStringLiteral("SpeedButton4"), kCaptionFechar,
                       QStringLiteral("Fecha a escala de abate"), SP::SP_DialogApplyButton);
    B_SolicitarMonitoramento =
        own(QStringLiteral("B_SolicitarMonitoramento"), QStringLiteral("Solicitar Monitoramento"),
            QStringLiteral("Solicitar Monitoramento"), SP::SP_BrowserReload);
    if (auto* b = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(B_SolicitarMonitoramento)))
        b->setMinimumWidth(140);

    Panel_Filtro = new QFrame(this);
    Panel_Filtro->setObjectName(QStringLiteral("Panel_Filtro"));
    auto* filtro = new QHBoxLayout(Panel_Filtro);
    filtro->setContentsMargins(8, 6, 8, 6);
    auto* choices = new QGridLayout;
    choices->setHorizontalSpacing(8);
    choices->setVerticalSpacing(2);
    Label1 = label(Panel_Filtro, QStringLiteral("Label1"), QStringLiteral("Empresa"));
    DBLookupComboBox1 = new framework::DBLookupComboBox(Panel_Filtro);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->setMinimumWidth(300);
    DBLookupComboBox1->setListSource(q_empresa, QStringLiteral("CODIGO_EMPRESA"),
                                     QStringLiteral("RAZAO_SOCIAL"));
    Label1->setBuddy(DBLookupComboBox1);
    Label2 = label(Panel_Filtro, QStringLiteral("Label2"), QStringLiteral("Linha de Produção"));
    DBLookupComboBoxLinha = new framework::DBLookupComboBox(Panel_Filtro);
    DBLookupComboBoxLinha->setObjectName(QStringLiteral("DBLookupComboBoxLinha"));
    DBLookupComboBoxLinha->setMinimumWidth(220);
    DBLookupComboBoxLinha->setListSource(Q_Linha, QStringLiteral("ID_LINHA_PRODUCAO"),
                                         QStringLiteral("DESCRICAO"));
    Label2->setBuddy(DBLookupComboBoxLinha);
    Label3 = label(Panel_Filtro, QStringLiteral("Label3"), QStringLiteral("Data do Abate"));
    AdrockDateTimeEdit1 = new framework::DateEdit(Panel_Filtro);
    AdrockDateTimeEdit1->setObjectName(QStringLiteral("AdrockDateTimeEdit1"));
    AdrockDateTimeEdit1->setFixedWidth(
        AdrockDateTimeEdit1->fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 16);
    Label3->setBuddy(AdrockDateTimeEdit1);
    choices->addWidget(Label1, 0, 0);
    choices->addWidget(Label2, 0, 1);
    choices->addWidget(Label3, 0, 2);
    choices->addWidget(DBLookupComboBox1, 1, 0);
    choices->addWidget(DBLookupComboBoxLinha, 1, 1);
    choices->addWidget(AdrockDateTimeEdit1, 1, 2);
    filtro->addLayout(choices);
    filtro->addStretch(1);

    GroupBox_Fechamento = new QGroupBox(QStringLiteral("Fechamento"), Panel_Filtro);
    GroupBox_Fechamento->setObjectName(QStringLiteral("GroupBox_Fechamento"));
    auto* closing = new QGridLayout(GroupBox_Fechamento);
    closing->setContentsMargins(6, 2, 6, 4);
    Label_UsuarioFechamento =
        label(GroupBox_Fechamento, QStringLiteral("Label_UsuarioFechamento"), QStringLiteral("Usuário"));
    DBText_UsuarioFechamento = total(GroupBox_Fechamento, QStringLiteral("DBText_UsuarioFechamento"),
                                     MainTable, QStringLiteral("USUARIO_FECHAMENTO"));
    DBText_UsuarioFechamento->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    DBText_UsuarioFechamento->setMinimumWidth(110);
    Label_DataFechamento =
        label(GroupBox_Fechamento, QStringLiteral("Label_DataFechamento"), QStringLiteral("Data"));
    DBText_DataFechamento = total(GroupBox_Fechamento, QStringLiteral("DBText_DataFechamento"), MainTable,
                                  QStringLiteral("DATA_FECHAMENTO"));
    DBText_DataFechamento->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    DBText_DataFechamento->setMinimumWidth(
        DBText_DataFechamento->fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000 00:00:00")) + 12);
    closing->addWidget(Label_UsuarioFechamento, 0, 0);
    closing->addWidget(Label_DataFechamento, 0, 1);
    closing->addWidget(DBText_UsuarioFechamento, 1, 0);
    closing->addWidget(DBText_DataFechamento, 1, 1);
    filtro->addWidget(GroupBox_Fechamento);
    mainLayout()->addWidget(Panel_Filtro);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(2);
    grdEscala = new framework::DBBandedTableView(this);
    grdEscala->setObjectName(QStringLiteral("grdEscala"));
    grdEscala->setReadOnly(true);
    grdEscala->setContextMenuPolicy(Qt::DefaultContextMenu);
    grdEscala->setDataSet(MainTable);
    grdEscala->setSelectionBehavior(QAbstractItemView::SelectRows);
    QPalette selection = grdEscala->palette();
    selection.setColor(QPalette::Highlight, kSelectedBackground);
    selection.setColor(QPalette::HighlightedText, Qt::white);
    selection.setColor(QPalette::Inactive, QPalette::Highlight, kSelectedBackground);
    selection.setColor(QPalette::Inactive, QPalette::HighlightedText, Qt::white);
    grdEscala->setPalette(selection);
    grdEscala->addBand(QString());
    BandMonitoramento = grdEscala->addBand(QStringLiteral("Monitoramento"));
    buildColumns(QString(), true);
    middle->addWidget(grdEscala, 1);
    auto* arrows = new QVBoxLayout;
    arrows->setContentsMargins(0, 0, 2, 0);
    arrows->addStretch(1);
    SpeedButton3 = arrow(this, QStringLiteral("SpeedButton3"), Qt::UpArrow,
                         QStringLiteral("Adianta Ordem de Abate do Lote Selecinado"));
    SpeedButton1 = arrow(this, QStringLiteral("SpeedButton1"), Qt::DownArrow,
                         QStringLiteral("Retarda a Sequência de Abate do Lote Selecionado"));
    arrows->addWidget(SpeedButton3);
    arrows->addWidget(SpeedButton1);
    arrows->addStretch(1);
    middle->addLayout(arrows);
    mainLayout()->addLayout(middle, 1);

    Panel_Totais = new QFrame(this);
    Panel_Totais->setObjectName(QStringLiteral("Panel_Totais"));
    auto* bottom = new QHBoxLayout(Panel_Totais);
    bottom->setContentsMargins(8, 4, 8, 6);
    Label_Machos = label(Panel_Totais, QStringLiteral("Label_Machos"), QStringLiteral("Machos"));
    DBText_Machos = total(Panel_Totais, QStringLiteral("DBText_Machos"), MainTable,
                          QStringLiteral("QUANTIDADE_BOI_TOTAL"));
    Label_Femeas = label(Panel_Totais, QStringLiteral("Label_Femeas"), QStringLiteral("Fêmeas"));
    DBText_Femeas = total(Panel_Totais, QStringLiteral("DBText_Femeas"), MainTable,
                          QStringLiteral("QUANTIDADE_VACA_TOTAL"));
    Label_Total = label(Panel_Totais, QStringLiteral("Label_Total"), QStringLiteral("Total"));
    DBText_Total =
        total(Panel_Totais, QStringLiteral("DBText_Total"), MainTable, QStringLiteral("QUANTIDADE_TOTAL"));
    for (QWidget* w : std::initializer_list<QWidget*>{Label_Machos, DBText_Machos, Label_Femeas,
                                                      DBText_Femeas, Label_Total, DBText_Total})
        bottom->addWidget(w);
    bottom->addStretch(1);
    Label_Inicio = label(Panel_Totais, QStringLiteral("Label_Inicio"), QStringLiteral("Início:"));
    QFont bold = Label_Inicio->font();
    bold.setBold(true);
    Label_Inicio->setFont(bold);
    Label_Liberado = coloured(
        label(Panel_Totais, QStringLiteral("Label_Liberado"), QStringLiteral("Liberado")), QColor(0, 0, 0));
    Label_NaoLiberado =
        coloured(label(Panel_Totais, QStringLiteral("Label_NaoLiberado"), QStringLiteral("Não Liberado")),
                 kNaoLiberadoLegendColour);
    bottom->addWidget(Label_Inicio);
    bottom->addWidget(Label_Liberado);
    bottom->addSpacing(12);
    bottom->addWidget(Label_NaoLiberado);
    mainLayout()->addWidget(Panel_Totais);
}

void TCF_AlteraEscalaAbate::buildColumns(const QString& localTitle, bool monitoring) {
    struct Col {
        const char16_t* field;
        const char16_t* title;
        int width;
        bool visible;
        bool monitoring;
    };
    grdEscala->clearColumns();
    for (const Col& c :
         {Col{u"ID_LINHA_PRODUCAO", u"Linha Produção", 44, true, false},
          Col{u"SEQUENCIA", u"Sequência", 40, true, false}, Col{u"NUMERO_LOTE", u"Lote", 44, true, false},
          Col{u"CURRAL", u"Local", 52, true, false}, Col{u"ID_ORDEM_COMPRA_GADO", u"O.C", 52, true, false},
          Col{u"PECUARISTA", u"Pecuarista", 170, true, false},
          Col{u"OBSERVACAO_RECEBIMENTO", u"Observação", 120, true, false},
          // Hidden whatever the company's parameters say.
          Col{u"PROCEDENCIA", u"Propriodade Rural", 140, false, false},
          Col{u"ESPECIE", u"Espécie", 84, true, false}, Col{u"QUANTIDADE", u"Quantidade", 62, true, false},
          Col{u"STATUS", u"Status", 110, true, false}, Col{u"LOTE_RASTREAO", u"Rastreado", 56, true, false},
          Col{u"SIGLA", u"Procedência", 62, true, false},
          Col{u"PREVISAO_INICIO", u"Previsão Início", 104, true, false},
          Col{u"QUANTIDADE_PREVISTA", u"Quantidade Prevista", 60, false, false},
          Col{u"INICIO_ABATE_LIBERADO", u"Início Liberado", 104, false, false},
          Col{u"ID_SOLICITACAO", u"Solicitação", 80, true, true},
          Col{u"DESCRICAO_SOLICITACAO", u"Status Solicitação", 110, true, true},
          Col{u"DATA_SOLICITACAO", u"Data Solicitação", 104, true, true},
          Col{u"ID_MONITORAMENTO", u"Número TAC", 80, true, true},
          Col{u"DESCRICAO_MONITORAMENTO", u"Status TAC", 80, true, true},
          Col{u"MENSAGEM", u"Mensagem Retorno", 200, true, true}}) {
        const QString field = QString::fromUtf16(c.field);
        const QString title =
            field == u"CURRAL" && !localTitle.isEmpty() ? localTitle : QString::fromUtf16(c.title);
        framework::DBGrid::Column& column = grdEscala->addColumn(field, title, c.width);
        column.Visible = c.visible && (monitoring || !c.monitoring);
        column.Band = c.monitoring ? BandMonitoramento : 0;
        column.TitleAlignment = Qt::AlignHCenter;
    }
}

} // namespace schedule
