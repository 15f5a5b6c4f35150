#include "receiving/TCF_RecebimentoGadoDetalheRecebimento.h"

#include "framework/FormSupport.h"
#include "receiving/TF_RecebimentoGadoDetalhe.h"
#include "receiving/TF_RecebimentoGadoDetalheRecebimentoSql.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace receiving {

namespace {

namespace sqls = sql::entrada;

db::DataSet* query(QObject* owner, const QString& name, const QStringList& sql) {
    auto* q = new db::DataSet(nullptr, owner);
    q->setObjectName(name);
    q->setSql(sql);
    return q;
}

template <typename Editor>
Editor* editor(QWidget* parent, const QString& name, db::DataSet* q, const QString& field, int width = 0) {
    auto* e = new Editor(parent);
    e->setObjectName(name);
    e->setDataSource(q, field);
    if (width > 0) e->setMaximumWidth(width);
    return e;
}

framework::DBText* text(QWidget* parent, const QString& name, db::DataSet* q, const QString& field) {
    auto* t = new framework::DBText(parent);
    t->setObjectName(name);
    t->setFrameShape(QFrame::StyledPanel);
    t->setMinimumWidth(60);
    t->setDataSource(q, field);
    return t;
}

QLabel* caption(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

QToolButton* searchButton(QWidget* parent, const QString& name, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setIcon(parent->style()->standardIcon(QStyle::SP_FileDialogContentsView));
    b->setToolTip(hint);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QAction* itemButton(QWidget* form, QWidget* panel, QBoxLayout* layout, const QString& name,
                    const QString& hint, QStyle::StandardPixmap icon) {
    auto* action = new QAction(form->style()->standardIcon(icon), hint, form);
    action->setObjectName(name);
    action->setToolTip(hint);
    auto* button = new QToolButton(panel);
    button->setObjectName(name);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    layout->addWidget(button);
    return action;
}

} // namespace

TCF_RecebimentoGadoDetalheRecebimento::TCF_RecebimentoGadoDetalheRecebimento(
    TF_RecebimentoGadoDetalhe& detalhe, QWidget* parent)
    : TF_DetailGrid5(parent), Q_Item(query(this, QStringLiteral("Q_Item"), sqls::Q_Item())),
      Q_Funcionario(query(this, QStringLiteral("Q_Funcionario"), sqls::Q_Funcionario())),
      Q_Ticket(query(this, QStringLiteral("Q_Ticket"), sqls::Q_Ticket())),
      Q_Pesagem(query(this, QStringLiteral("Q_Pesagem"), sqls::Q_PesagemCurral())), m_detalhe(&detalhe) {
    setObjectName(QStringLiteral("F_RecebimentoGadoDetalheRecebimento"));
    setWindowTitle(QStringLiteral("Controle Recebimento Gado"));
    Upd_Item.setInsertSql(sqls::Upd_ItemInsert());
    Upd_Item.setModifySql(sqls::Upd_ItemModify());
    Upd_Item.setDeleteSql(sqls::Upd_ItemDelete());
    Q_Item->setUpdateObject(&Upd_Item);
    Q_Item->setCachedUpdates(true);

    db::DataSet* rec = detalhe.Q_Recebimento;
    db::DataSet* pes = detalhe.Q_Pesagem;
    using namespace framework;

    b_Configuracao =
        addButton(this, ToolBar1, nullptr, QStringLiteral("b_Configuracao"), QStringLiteral("Configurar"),
                  QStringLiteral("Configurar a porta serial da balança"), QStyle::SP_ComputerIcon);

    auto* body = new QWidget(this);
    auto* v = new QVBoxLayout(body);
    v->setContentsMargins(8, 6, 8, 6);
    mainLayout()->addWidget(body, 1);

    // Header.
    auto* top = new QGridLayout;
    v->addLayout(top);
    DBDateEditEmissao = editor<DBDateEdit>(body, QStringLiteral("DBDateEditEmissao"), rec,
                                           QStringLiteral("Data Emissão"), 110);
    top->addWidget(caption(body, QStringLiteral("Data")), 0, 0);
    top->addWidget(DBDateEditEmissao, 0, 1);
    DBTextConferente = text(body, QStringLiteral("DBTextConferente"), rec, QStringLiteral("Conferente"));
    top->addWidget(caption(body, QStringLiteral("Conferente")), 0, 2);
    top->addWidget(DBTextConferente, 0, 3);
    PanelTempo = new QWidget(body);
    {
        auto* h = new QHBoxLayout(PanelTempo);
        h->setContentsMargins(0, 0, 0, 0);
        DBEditTempo =
            editor<DBEdit>(PanelTempo, QStringLiteral("DBEditTempo"), rec, QStringLiteral("TEMPO"), 70);
        h->addWidget(caption(PanelTempo, QStringLiteral("Tempo Viagem")));
        h->addWidget(DBEditTempo);
    }
    top->addWidget(PanelTempo, 0, 4);

    GroupBoxFornecedorOC = new QGroupBox(QStringLiteral("Fornecedor Ordem de Compra (Faturamento)"), body);
    {
        auto* g = new QGridLayout(GroupBoxFornecedorOC);
        DBEditPecuaristaOC = editor<DBEdit>(GroupBoxFornecedorOC, QStringLiteral("DBEditPecuaristaOC"), rec,
                                            QStringLiteral("CODIGO_PECUARISTA_OC"), 90);
        DBTextPecuaristaOC = text(GroupBoxFornecedorOC, QStringLiteral("DBTextPecuaristaOC"), rec,
                                  QStringLiteral("nome_pecuraista_oc"));
        DBEditPropriedadeOC = editor<DBEdit>(GroupBoxFornecedorOC, QStringLiteral("DBEditPropriedadeOC"), rec,
                                             QStringLiteral("ID_PROPRIEDADE_RURAL_OC"), 90);
        DBTextPropriedadeOC = text(GroupBoxFornecedorOC, QStringLiteral("DBTextPropriedadeOC"), rec,
                                   QStringLiteral("descricao_propriedade_oc"));
        DBEditPecuaristaOC->setEnabled(false);
        DBEditPropriedadeOC->setEnabled(false);
        g->addWidget(caption(GroupBoxFornecedorOC, QStringLiteral("Pecuarista")), 0, 0);
        g->addWidget(DBEditPecuaristaOC, 0, 1);
        g->addWidget(DBTextPecuaristaOC, 0, 2);
        g->addWidget(caption(GroupBoxFornecedorOC, QStringLiteral("Propriedade Rural")), 1, 0);
        g->addWidget(DBEditPropriedadeOC, 1, 1);
        g->addWidget(DBTextPropriedadeOC, 1, 2);
        g->setColumnStretch(2, 1);
    }
    v->addWidget(GroupBoxFornecedorOC);

    GroupBoxFornecedor = new QGroupBox(QStringLiteral("Fornecedor"), body);
    {
        auto* g = new QGridLayout(GroupBoxFornecedor);
        DBEditPecuarista = editor<DBEdit>(GroupBoxFornecedor, QStringLiteral("DBEditPecuarista"), rec,
                                          QStringLiteral("Código Pecuarista"), 90);
        b_Pecuarista = searchButton(GroupBoxFornecedor, QStringLiteral("b_Pecuarista"),
                                    QStringLiteral("Pesquisar Pecuarista (F3)"));
        DBTextPecuarista =
            text(GroupBoxFornecedor, QStringLiteral("DBTextPecuarista"), rec, QStringLiteral("Pecuarista"));
        DBEditPropriedade = editor<DBEdit>(GroupBoxFornecedor, QStringLiteral("DBEditPropriedade"), rec,
                                           QStringLiteral("Código Propriedade Rural"), 90);
        b_Propriedade = searchButton(GroupBoxFornecedor, QStringLiteral("b_Propriedade"),
                                     QStringLiteral("Pesquisar Propriedade Rural (F3)"));
        DBTextPropriedade = text(GroupBoxFornecedor, QStringLiteral("DBTextPropriedade"), rec,
                                 QStringLiteral("Propriedade Rural"));
        DBCheckBox1 =
            new DBCheckBox(QStringLiteral("Fornecedor Diferente da Ordem de Compra"), GroupBoxFornecedor);
        DBCheckBox1->setObjectName(QStringLiteral("DBCheckBox1"));
        DBCheckBox1->ValueChecked = db::Value(1);
        DBCheckBox1->ValueUnchecked = db::Value(0);
        DBCheckBox1->setDataSource(rec, QStringLiteral("PECUARISTA_PRINCIPAL"));
        g->addWidget(caption(GroupBoxFornecedor, QStringLiteral("Pecuarista")), 0, 0);
        g->addWidget(DBEditPecuarista, 0, 1);
        g->addWidget(b_Pecuarista, 0, 2);
        g->addWidget(DBTextPecuarista, 0, 3);
        g->addWidget(caption(GroupBoxFornecedor, QStringLiteral("Propriedade Rural")), 1, 0);
        g->addWidget(DBEditPropriedade, 1, 1);
        g->addWidget(b_Propriedade, 1, 2);
        g->addWidget(DBTextPropriedade, 1, 3);
        g->addWidget(DBCheckBox1, 2, 1, 1, 3);
        g->setColumnStretch(3, 1);
    }
    v->addWidget(GroupBoxFornecedor);

    PanelPesagemCodigo = new QWidget(body);
    {
        auto* h = new QHBoxLayout(PanelPesagemCodigo);
        h->setContentsMargins(0, 0, 0, 0);
        DBEdit3 = editor<DBEdit>(PanelPesagemCodigo, QStringLiteral("DBEdit3"), rec,
                                 QStringLiteral("Código Pesagem Gado"), 90);
        SpeedButton1 = searchButton(PanelPesagemCodigo, QStringLiteral("SpeedButton1"),
                                    QStringLiteral("Pesquisar Pesagem (F3)"));
        DBTextPlacaPesagem =
            text(PanelPesagemCodigo, QStringLiteral("DBTextPlacaPesagem"), rec, QStringLiteral("Placa"));
        h->addWidget(caption(PanelPesagemCodigo, QStringLiteral("Pesagem")));
        h->addWidget(DBEdit3);
        h->addWidget(SpeedButton1);
        h->addWidget(DBTextPlacaPesagem, 1);
    }
    v->addWidget(PanelPesagemCodigo);

    PageControl1 = new QTabWidget(body);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    v->addWidget(PageControl1, 1);

    // "Pesagem": the truck weighing.
    TabPesagem = new QWidget;
    TabPesagem->setObjectName(QStringLiteral("TabPesagem"));
    {
        auto* g = new QGridLayout(TabPesagem);
        DBNumEdit1 = editor<DBNumberEdit>(TabPesagem, QStringLiteral("DBNumEdit1"), pes,
                                          QStringLiteral("Peso Bruto"), 120);
        DBNumEdit2 =
            editor<DBNumberEdit>(TabPesagem, QStringLiteral("DBNumEdit2"), pes, QStringLiteral("Tara"), 120);
        AdrockDBDateTimeEdit1 = editor<DBDateTimeEdit>(TabPesagem, QStringLiteral("AdrockDBDateTimeEdit1"),
                                                       pes, QStringLiteral("Data Peso Bruto"), 150);
        AdrockDBDateTimeEdit2 = editor<DBDateTimeEdit>(TabPesagem, QStringLiteral("AdrockDBDateTimeEdit2"),
                                                       pes, QStringLiteral("Data Tara"), 150);
        b_PesoBruto = new QPushButton(QStringLiteral("Peso &Bruto"), TabPesagem);
        b_PesoBruto->setObjectName(QStringLiteral("b_PesoBruto"));
        b_Tara = new QPushButton(QStringLiteral("&Tara"), TabPesagem);
        b_Tara->setObjectName(QStringLiteral("b_Tara"));
        b_Pesagem = new QPushButton(QStringLiteral(" Pesagem"), TabPesagem);
        b_Pesagem->setObjectName(QStringLiteral("b_Pesagem"));
        SpeedButton8 = new QPushButton(QStringLiteral("Ticket"), TabPesagem);
        SpeedButton8->setObjectName(QStringLiteral("SpeedButton8"));
        DBTextLiquido =
            text(TabPesagem, QStringLiteral("DBTextLiquido"), pes, QStringLiteral("Peso Líquido"));
        DBTextBalanceiro =
            text(TabPesagem, QStringLiteral("DBTextBalanceiro"), pes, QStringLiteral("Balanceiro"));
        g->addWidget(caption(TabPesagem, QStringLiteral("Peso Bruto")), 0, 0);
        g->addWidget(DBNumEdit1, 0, 1);
        g->addWidget(AdrockDBDateTimeEdit1, 0, 2);
        g->addWidget(b_PesoBruto, 0, 3);
        g->addWidget(caption(TabPesagem, QStringLiteral("Tara")), 1, 0);
        g->addWidget(DBNumEdit2, 1, 1);
        g->addWidget(AdrockDBDateTimeEdit2, 1, 2);
        g->addWidget(b_Tara, 1, 3);
        g->addWidget(caption(TabPesagem, QStringLiteral("Líquido")), 2, 0);
        g->addWidget(DBTextLiquido, 2, 1);
        g->addWidget(b_Pesagem, 2, 3);
        g->addWidget(caption(TabPesagem, QStringLiteral("Balanceiro")), 3, 0);
        g->addWidget(DBTextBalanceiro, 3, 1);
        g->addWidget(SpeedButton8, 3, 3);

        pnlVisorPesagem = new QFrame(TabPesagem);
        pnlVisorPesagem->setObjectName(QStringLiteral("pnlVisorPesagem"));
        pnlVisorPesagem->setFrameShape(QFrame::Panel);
        pnlVisorPesagem->setStyleSheet(QStringLiteral("#pnlVisorPesagem { background: black; }"));
        auto* visor = new QVBoxLayout(pnlVisorPesagem);
        lblPesoBruto = new QLabel(QStringLiteral("0"), pnlVisorPesagem);
        lblPesoBruto->setObjectName(QStringLiteral("lblPesoBruto"));
        lblPesoBruto->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont f = lblPesoBruto->font();
        f.setPointSize(26);
        f.setBold(true);
        lblPesoBruto->setFont(f);
        lblBalanca = new QLabel(pnlVisorPesagem);
        lblBalanca->setObjectName(QStringLiteral("lblBalanca"));
        lblBalanca->setStyleSheet(QStringLiteral("color: white;"));
        visor->addWidget(lblPesoBruto);
        visor->addWidget(lblBalanca);
        g->addWidget(pnlVisorPesagem, 0, 4, 3, 1);

        DBMemo1 = editor<DBMemo>(TabPesagem, QStringLiteral("DBMemo1"), rec, QStringLiteral("Observação"));
        DBMemo1->setMaximumHeight(70);
        g->addWidget(caption(TabPesagem, QStringLiteral("Observação")), 4, 0);
        g->addWidget(DBMemo1, 4, 1, 1, 4);
        g->setColumnStretch(4, 1);
        g->setRowStretch(5, 1);
    }
    PageControl1->addTab(TabPesagem, QStringLiteral("Pesagem"));

    // "Transporte".
    TabTransporte = new QWidget;
    TabTransporte->setObjectName(QStringLiteral("TabTransporte"));
    {
        auto* t = new QVBoxLayout(TabTransporte);
        PanelTransportadora = new QWidget(TabTransporte);
        auto* h = new QHBoxLayout(PanelTransportadora);
        h->setContentsMargins(0, 0, 0, 0);
        DBEdit8 = editor<DBEdit>(PanelTransportadora, QStringLiteral("DBEdit8"), rec,
                                 QStringLiteral("Transportadora"), 90);
        SpeedButton2 = searchButton(PanelTransportadora, QStringLiteral("SpeedButton2"),
                                    QStringLiteral("Pesquisar Transportadora (F3)"));
        DBTextRazaoSocial = text(PanelTransportadora, QStringLiteral("DBTextRazaoSocial"), rec,
                                 QStringLiteral("Razão Social"));
        h->addWidget(caption(PanelTransportadora, QStringLiteral("Transportadora")));
        h->addWidget(DBEdit8);
        h->addWidget(SpeedButton2);
        h->addWidget(DBTextRazaoSocial, 1);
        t->addWidget(PanelTransportadora);

        PanelRestoTransporte = new QWidget(TabTransporte);
        auto* g = new QGridLayout(PanelRestoTransporte);
        g->setContentsMargins(0, 0, 0, 0);
        QWidget* p = PanelRestoTransporte;
        DBNumEdit4 =
            editor<DBNumberEdit>(p, QStringLiteral("DBNumEdit4"), rec, QStringLiteral("Codigo Frota"), 90);
        b_frota = searchButton(p, QStringLiteral("b_frota"), QStringLiteral("Pesquisar Tipo Frota (F3)"));
        DBTextFrota = text(p, QStringLiteral("DBTextFrota"), rec, QStringLiteral("Descrição Frota"));
        DBComboBoxMeio = editor<DBComboBox>(p, QStringLiteral("DBComboBoxMeio"), rec,
                                            QStringLiteral("MEIO_TRANSPORTE"), 90);
        DBComboBoxMeio->addItems({QStringLiteral("CA"), QStringLiteral("TR"), QStringLiteral("OU")});
        DBEditTempoViagem =
            editor<DBEdit>(p, QStringLiteral("DBEditTempoViagem"), rec, QStringLiteral("TEMPO_VIAGEM"), 70);
        DBTextKm = text(p, QStringLiteral("DBTextKm"), rec, QStringLiteral("KM Recebimento"));
        AdrockDBDateTimeEdit4 = editor<DBDateTimeEdit>(p, QStringLiteral("AdrockDBDateTimeEdit4"), rec,
                                                       QStringLiteral("Data Embarque"), 150);
        AdrockDBDateTimeEdit5 = editor<DBDateTimeEdit>(p, QStringLiteral("AdrockDBDateTimeEdit5"), rec,
                                                       QStringLiteral("Chegada"), 150);
        AdrockDBMaskEdit1 =
            editor<DBEdit>(p, QStringLiteral("AdrockDBMaskEdit1"), rec, QStringLiteral("Placa"), 100);
        DBEdit9 = editor<DBEdit>(p, QStringLiteral("DBEdit9"), rec, QStringLiteral("UF Placa"), 40);
        DBEditMinuta = editor<DBEdit>(p, QStringLiteral("DBEditMinuta"), rec, QStringLiteral("Minuta"), 120);
        edtMotorista =
            editor<DBEdit>(p, QStringLiteral("edtMotorista"), rec, QStringLiteral("CODIGO_MOTORISTA"), 90);
        b_motorista =
            searchButton(p, QStringLiteral("b_motorista"), QStringLiteral("Pesquisar Motorista (F3)"));
        DBEditNomeMotorista =
            editor<DBEdit>(p, QStringLiteral("DBEditNomeMotorista"), rec, QStringLiteral("Motorista"));
        PanelCarimbo = new QLabel(p);
        PanelCarimbo->setObjectName(QStringLiteral("PanelCarimbo"));
        PanelCarimbo->setAutoFillBackground(true);
        PanelCarimbo->setMinimumWidth(160);
        PanelCarimbo->setAlignment(Qt::AlignCenter);
        int row = 0;
        g->addWidget(caption(p, QStringLiteral("Tipo Frota")), row, 0);
        g->addWidget(DBNumEdit4, row, 1);
        g->addWidget(b_frota, row, 2);
        g->addWidget(DBTextFrota, row, 3, 1, 2);
        ++row;
        g->addWidget(caption(p, QStringLiteral("Meio de Transporte")), row, 0);
        g->addWidget(DBComboBoxMeio, row, 1);
        g->addWidget(caption(p, QStringLiteral("Tempo de Viagem")), row, 3);
        g->addWidget(DBEditTempoViagem, row, 4);
        ++row;
        g->addWidget(caption(p, QStringLiteral("Distância Percorrida")), row, 0);
        g->addWidget(DBTextKm, row, 1);
        ++row;
        g->addWidget(caption(p, QStringLiteral("Embarque")), row, 0);
        g->addWidget(AdrockDBDateTimeEdit4, row, 1, 1, 2);
        g->addWidget(caption(p, QStringLiteral("Chegada")), row, 3);
        g->addWidget(AdrockDBDateTimeEdit5, row, 4);
        ++row;
        g->addWidget(caption(p, QStringLiteral("Placa / UF")), row, 0);
        g->addWidget(AdrockDBMaskEdit1, row, 1);
        g->addWidget(DBEdit9, row, 2);
        g->addWidget(PanelCarimbo, row, 3, 1, 2);
        ++row;
        g->addWidget(caption(p, QStringLiteral("Minuta")), row, 0);
        g->addWidget(DBEditMinuta, row, 1);
        ++row;
        g->addWidget(caption(p, QStringLiteral("Motorista")), row, 0);
        g->addWidget(edtMotorista, row, 1);
        g->addWidget(b_motorista, row, 2);
        g->addWidget(DBEditNomeMotorista, row, 3, 1, 2);
        g->setColumnStretch(4, 1);
        t->addWidget(PanelRestoTransporte);
        t->addStretch(1);
    }
    PageControl1->addTab(TabTransporte, QStringLiteral("Transporte"));

    // "Itens".
    TabItens = new QWidget;
    TabItens->setObjectName(QStringLiteral("TabItens"));
    {
        auto* t = new QVBoxLayout(TabItens);
        auto* title = new QLabel(QStringLiteral("Itens Recebidos"), TabItens);
        t->addWidget(title);
        auto* h = new QHBoxLayout;
        DBGrid3 = new DBGrid(TabItens);
        DBGrid3->setObjectName(QStringLiteral("DBGrid3"));
        DBGrid3->setReadOnly(true);
        DBGrid3->setDataSet(Q_Item);
        DBGrid3->addColumn(QStringLiteral("Código Espécie"), QStringLiteral("Código"), 70);
        DBGrid3->addColumn(QStringLiteral("Espécie"), QStringLiteral("Espécie"), 250);
        DBGrid3->addColumn(QStringLiteral("Quantidade"), QStringLiteral("Quantidade"), 90);
        h->addWidget(DBGrid3, 1);
        auto* buttons = new QWidget(TabItens);
        auto* bl = new QVBoxLayout(buttons);
        bl->setContentsMargins(0, 0, 0, 0);
        SpeedButton4 = itemButton(this, buttons, bl, QStringLiteral("SpeedButton4"),
                                  QStringLiteral("Adiciona Item"), QStyle::SP_FileIcon);
        SpeedButton17 = itemButton(this, buttons, bl, QStringLiteral("SpeedButton17"),
                                   QStringLiteral("Modifica Item"), QStyle::SP_FileDialogDetailedView);
        SpeedButton21 = itemButton(this, buttons, bl, QStringLiteral("SpeedButton21"),
                                   QStringLiteral("Exclui Item"), QStyle::SP_TrashIcon);
        bl->addStretch(1);
        h->addWidget(buttons);
        t->addLayout(h, 1);
        DBGrid3->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(DBGrid3, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& at) { PopupMenu2->popup(DBGrid3->viewport()->mapToGlobal(at)); });
        for (QAction* a : {Adiciona1, Modifica1, Exclui1})
            DBGrid3->addAction(a);
    }
    PageControl1->addTab(TabItens, QStringLiteral("Itens"));

    resize(900, 660);
}

} // namespace receiving
