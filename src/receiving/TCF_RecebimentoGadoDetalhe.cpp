#include "receiving/TCF_RecebimentoGadoDetalhe.h"

#include "framework/FormSupport.h"
#include "receiving/RecebimentoGadoDetalheSql.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace receiving {

namespace {

namespace sqls = sql::detalhe;

db::DataSet* query(QObject* owner, const QString& name, const QStringList& sql) {
    auto* q = new db::DataSet(nullptr, owner);
    q->setObjectName(name);
    q->setSql(sql);
    return q;
}

framework::DBText* text(QWidget* parent, const QString& name) {
    auto* t = new framework::DBText(parent);
    t->setObjectName(name);
    t->setFrameShape(QFrame::StyledPanel);
    t->setMinimumWidth(60);
    t->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return t;
}

QLabel* caption(QWidget* parent, const QString& text) {
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// A button of a tab (a speed button with its picture and hint) over an action that a popup
// menu may share.
QAction* tabButton(QWidget* form, QWidget* panel, QBoxLayout* layout, const QString& name,
                   const QString& text, const QString& hint, QStyle::StandardPixmap icon,
                   bool showText = false) {
    auto* action = new QAction(form->style()->standardIcon(icon), text, form);
    action->setObjectName(name);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    auto* button = new QToolButton(panel);
    button->setObjectName(name);
    button->setDefaultAction(action);
    button->setAutoRaise(true);
    button->setToolButtonStyle(showText ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    button->setIconSize(QSize(20, 20));
    layout->addWidget(button);
    return action;
}

// Insert, Enter and Ctrl+Del of a grid's popup entries act on that grid only.
void gridShortcuts(framework::DBGrid* grid, QAction* add, QAction* change, QAction* remove) {
    add->setShortcut(QKeySequence(Qt::Key_Insert));
    change->setShortcut(QKeySequence(Qt::Key_Return));
    remove->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Delete));
    for (QAction* a : {add, change, remove}) {
        a->setShortcutContext(Qt::WidgetShortcut);
        grid->addAction(a);
    }
}

QMenu* gridPopup(QWidget* form, framework::DBGrid* grid, const QString& name,
                 std::initializer_list<std::pair<QAction*, const char16_t*>> entries) {
    auto* menu = new QMenu(form);
    menu->setObjectName(name);
    for (const auto& [action, text] : entries) {
        action->setText(QString::fromUtf16(text));
        menu->addAction(action);
    }
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(grid, &QWidget::customContextMenuRequested, menu,
                     [menu, grid](const QPoint& at) { menu->popup(grid->viewport()->mapToGlobal(at)); });
    return menu;
}

framework::DBGrid* grid(QWidget* parent, const QString& name, db::DataSet* dataSet,
                        std::initializer_list<std::tuple<const char16_t*, const char16_t*, int>> columns) {
    auto* g = new framework::DBGrid(parent);
    g->setObjectName(name);
    g->setReadOnly(true);
    g->setDataSet(dataSet);
    g->scaleWidthsToFont(true);
    for (const auto& [title, field, width] : columns)
        g->addColumn(QString::fromUtf16(field), QString::fromUtf16(title), width);
    return g;
}

// A row of totals under a grid: caption and value pairs.
QWidget* totals(QWidget* parent, std::initializer_list<std::pair<const char16_t*, framework::DBText**>> items,
                db::DataSet* dataSet, std::initializer_list<const char16_t*> fields) {
    auto* panel = new QWidget(parent);
    auto* row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 4, 0, 0);
    row->addStretch(1);
    auto field = fields.begin();
    for (const auto& [title, slot] : items) {
        row->addWidget(caption(panel, QString::fromUtf16(title)));
        auto* t = text(panel, QStringLiteral("DBText_") + QString::fromUtf16(*field).remove(u' '));
        t->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        t->setMinimumWidth(80);
        t->setDataSource(dataSet, QString::fromUtf16(*field));
        *slot = t;
        row->addWidget(t);
        row->addSpacing(8);
        ++field;
    }
    return panel;
}

} // namespace

TCF_RecebimentoGadoDetalhe::TCF_RecebimentoGadoDetalhe(QWidget* parent)
    : TF_DetailGrid5(parent), Q_Pesagem(query(this, QStringLiteral("Q_Pesagem"), sqls::Q_Pesagem())),
      Q_Recebimento(query(this, QStringLiteral("Q_Recebimento"), sqls::Q_Recebimento())),
      Q_Total_Recebimento(query(this, QStringLiteral("Q_Total_Recebimento"), sqls::Q_Total_Recebimento())),
      Q_NotaFiscal(query(this, QStringLiteral("Q_NotaFiscal"), sqls::Q_NotaFiscal())),
      Q_TotalNota(query(this, QStringLiteral("Q_TotalNota"), sqls::Q_TotalNota())),
      Q_Consulta_Acerto(query(this, QStringLiteral("Q_Consulta_Acerto"), sqls::Q_Consulta_Acerto())),
      Q_Parametro(query(this, QStringLiteral("Q_Parametro"), sqls::Q_Parametro())),
      Q_VerificaSituacao(query(this, QStringLiteral("Q_VerificaSituacao"), sqls::Q_VerificaSituacao())),
      Q_Transacao(query(this, QStringLiteral("Q_Transacao"), sqls::Q_Transacao())) {
    setObjectName(QStringLiteral("F_RecebimentoGadoDetalhe"));
    setWindowTitle(QStringLiteral("Detalhes do Recebimento de Gado"));

    UpdPesagem.setInsertSql(sqls::UpdPesagemInsert());
    UpdPesagem.setModifySql(sqls::UpdPesagemModify());
    UpdPesagem.setDeleteSql(sqls::UpdPesagemDelete());
    Q_Pesagem->setUpdateObject(&UpdPesagem);
    Q_Pesagem->setCachedUpdates(true);
    Upd_Recebimento.setInsertSql(sqls::Upd_RecebimentoInsert());
    Upd_Recebimento.setModifySql(sqls::Upd_RecebimentoModify());
    Upd_Recebimento.setDeleteSql(sqls::Upd_RecebimentoDelete());
    Q_Recebimento->setUpdateObject(&Upd_Recebimento);
    Q_Recebimento->setCachedUpdates(true);
    for (db::DataSet* q : {Q_Total_Recebimento, Q_NotaFiscal, Q_TotalNota, Q_Consulta_Acerto, Q_Parametro,
                           Q_VerificaSituacao, Q_Transacao})
        q->setReadOnly(true);

    // Only leaving and closing the order's receipt act from the tool bar.
    B_Novo->setVisible(false);
    B_Grava->setVisible(false);
    B_FecharRecebimento = framework::addButton(
        this, ToolBar1, PopupMenu1, QStringLiteral("B_FecharRecebimento"), QStringLiteral("&Fechar"),
        QStringLiteral("Fechar Recebimento Gado"), QStyle::SP_DialogApplyButton);
    // The closing sits before "&Sair", as the users know it.
    ToolBar1->insertAction(B_Sair, B_FecharRecebimento);

    // Header: the order, read from the list's current row.
    GroupBox_Ordem = new QGroupBox(QStringLiteral("Ordem de Compra"), this);
    GroupBox_Ordem->setObjectName(QStringLiteral("GroupBox_Ordem"));
    auto* header = new QGridLayout(GroupBox_Ordem);
    header->setContentsMargins(8, 4, 8, 6);
    header->setHorizontalSpacing(6);
    header->setVerticalSpacing(3);
    struct Slot {
        framework::DBText** text;
        const char16_t* name;
        const char16_t* caption;
        int row, column, span;
    };
    const Slot cells[] = {
        {&DBText_Numero, u"DBText_Numero", u"Número", 0, 0, 1},
        {&DBText_Abertura, u"DBText_Abertura", u"Abertura", 0, 2, 1},
        {&DBText_Fechamento, u"DBText_Fechamento", u"Fechamento", 0, 4, 1},
        {&DBText_Aprovacao, u"DBText_Aprovacao", u"Aprovação", 0, 6, 1},
        {&DBText_Pecuarista, u"DBText_Pecuarista", u"Pecuarista", 1, 0, 3},
        {&DBText_Situacao, u"DBText_Situacao", u"Situação", 1, 4, 1},
        {&DBText_Comprador, u"DBText_Comprador", u"Comprador", 1, 6, 1},
        {&DBText_Propriedade, u"DBText_Propriedade", u"Propriedade Rural", 2, 0, 3},
        {&DBText_Cidade, u"DBText_Cidade", u"Cidade", 2, 4, 1},
        {&DBText_UF, u"DBText_UF", u"UF", 2, 6, 1},
        {&DBText_Assessor, u"DBText_Assessor", u"Assessor Pecuário", 3, 0, 3},
        {&DBText_UsuarioFechamento, u"DBText_UsuarioFechamento", u"Usuário Fechamento", 3, 4, 1},
        {&DBText_UsuarioAprovacao, u"DBText_UsuarioAprovacao", u"Usuário Aprovação", 3, 6, 1},
        {&DBText_KmAsfalto, u"DBText_KmAsfalto", u"KM Asfalto", 4, 0, 1},
        {&DBText_KmTerra, u"DBText_KmTerra", u"KM Terra", 4, 2, 1},
        {&DBText_KmTotal, u"DBText_KmTotal", u"KM Total", 4, 4, 1},
    };
    for (const Slot& s : cells) {
        *s.text = text(GroupBox_Ordem, QString::fromUtf16(s.name));
        header->addWidget(caption(GroupBox_Ordem, QString::fromUtf16(s.caption)), s.row, s.column);
        header->addWidget(*s.text, s.row, s.column + 1, 1, s.span * 2 - 1);
    }
    for (int c : {1, 3, 5, 7})
        header->setColumnStretch(c, 1);
    auto* headerBox = new QVBoxLayout;
    headerBox->setContentsMargins(8, 6, 8, 0);
    headerBox->addWidget(GroupBox_Ordem);
    mainLayout()->addLayout(headerBox);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    const auto page = [&](const QString& name, const QString& title) {
        auto* w = new QWidget(PageControl1);
        w->setObjectName(name);
        PageControl1->addTab(w, title);
        return w;
    };
    TabSheet1 = page(QStringLiteral("TabSheet1"), QStringLiteral("Pesagem"));
    TabSheet2 = page(QStringLiteral("TabSheet2"), QStringLiteral("Recebimento"));
    TabSheet3 = page(QStringLiteral("TabSheet3"), QStringLiteral("Notas Fiscais"));

    using SP = QStyle::StandardPixmap;
    // "Pesagem": the truck weighings, their maintenance and the ticket.
    {
        auto* layout = new QVBoxLayout(TabSheet1);
        layout->setContentsMargins(6, 6, 6, 6);
        auto* buttons = new QHBoxLayout;
        b_IncluiPesagem = tabButton(this, TabSheet1, buttons, QStringLiteral("b_IncluiPesagem"),
                                    QStringLiteral("Inclui Pesagem"),
                                    QStringLiteral("Inclui Pesagem do Gado"), SP::SP_FileIcon);
        b_AlteraPesagem = tabButton(this, TabSheet1, buttons, QStringLiteral("b_AlteraPesagem"),
                                    QStringLiteral("Altera Pesagem"),
                                    QStringLiteral("Altera Pesagem do Gado"), SP::SP_FileDialogDetailedView);
        b_ExcluiPesagem = tabButton(this, TabSheet1, buttons, QStringLiteral("b_ExcluiPesagem"),
                                    QStringLiteral("Exclui Pesagem"),
                                    QStringLiteral("Exclui Pesagem do Gado"), SP::SP_TrashIcon);
        buttons->addSpacing(12);
        b_ImprimeTicket = tabButton(
            this, TabSheet1, buttons, QStringLiteral("b_ImprimeTicket"), QStringLiteral("Imprimir &Ticket"),
            QStringLiteral("Imprime o ticket de pesagem do caminhão"), SP::SP_FileDialogListView, true);
        PopupMenuTicket = new QMenu(this);
        PopupMenuTicket->setObjectName(QStringLiteral("PopupMenuTicket"));
        VisualizarTicket1 =
            PopupMenuTicket->addAction(QStringLiteral("&Visualizar Ticket (impressora ou PDF)"));
        VisualizarTicket1->setObjectName(QStringLiteral("VisualizarTicket1"));
        if (auto* button = TabSheet1->findChild<QToolButton*>(QStringLiteral("b_ImprimeTicket"))) {
            button->setMenu(PopupMenuTicket);
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
        buttons->addStretch(1);
        layout->addLayout(buttons);
        DBGrid1 = grid(TabSheet1, QStringLiteral("DBGrid1"), Q_Pesagem,
                       {{u"Placa", u"Placa", 70},
                        {u"Km Rodado", u"Km Rodado", 62},
                        {u"Data Embarque", u"Data Embarque", 110},
                        {u"Data Chegada", u"Data Chegada", 110},
                        {u"Motorista", u"Motorista", 170},
                        {u"Quantidade Bovino", u"Quantidade Bovino", 96},
                        {u"Observação", u"OBSERVACAO_MOSTRA", 220}});
        layout->addWidget(DBGrid1, 1);
    }
    // "Recebimento": the receipts and the animals received.
    {
        auto* layout = new QVBoxLayout(TabSheet2);
        layout->setContentsMargins(6, 6, 6, 6);
        auto* buttons = new QHBoxLayout;
        SpeedButton5 = tabButton(this, TabSheet2, buttons, QStringLiteral("SpeedButton5"), QString(),
                                 QStringLiteral("Inclui Recebimento do Gado"), SP::SP_FileIcon);
        SpeedButton6 = tabButton(this, TabSheet2, buttons, QStringLiteral("SpeedButton6"), QString(),
                                 QStringLiteral("Altera Recebimento do Gado"), SP::SP_FileDialogDetailedView);
        SpeedButton7 = tabButton(this, TabSheet2, buttons, QStringLiteral("SpeedButton7"), QString(),
                                 QStringLiteral("Exclui Recebimento do Gado"), SP::SP_TrashIcon);
        buttons->addStretch(1);
        layout->addLayout(buttons);
        DBGrid3 = grid(TabSheet2, QStringLiteral("DBGrid3"), Q_Recebimento,
                       {{u"Número", u"Número Recebimento", 56},
                        {u"Pecuarista", u"Pecuarista", 170},
                        {u"Propriedade Rural", u"Propriedade Rural", 150},
                        {u"Cidade", u"Cidade", 110},
                        {u"UF", u"UF", 26},
                        {u"Conferente", u"Conferente", 76},
                        {u"Transportadora", u"Transportadora", 50},
                        {u"Razão Social", u"Razão Social", 160},
                        {u"Placa", u"Placa", 64},
                        {u"Cabeças", u"Cabeças", 50},
                        {u"Observação", u"OBSERVACAO_MOSTRA", 200}});
        layout->addWidget(DBGrid3, 1);
        Adiciona3 = SpeedButton5;
        Modifica3 = SpeedButton6;
        Exclui3 = SpeedButton7;
        PopupMenu3 = gridPopup(this, DBGrid3, QStringLiteral("PopupMenu3"),
                               {{Adiciona3, u"&Adiciona"}, {Modifica3, u"&Modifica"}, {Exclui3, u"&Exclui"}});
        gridShortcuts(DBGrid3, Adiciona3, Modifica3, Exclui3);
        layout->addWidget(totals(TabSheet2,
                                 {{u"Machos", &DBText_TotalBoi},
                                  {u"Fêmeas", &DBText_TotalVaca},
                                  {u"Total do Gado", &DBText_TotalGeral},
                                  {u"Peso Total", &DBText_PesoTotal},
                                  {u"Média(Peso)", &DBText_Media}},
                                 Q_Total_Recebimento,
                                 {u"TOTAL_BOI", u"TOTAL_VACA", u"TOTAL_GERAL", u"PESO_TOTAL", u"MEDIA"}));
    }
    // "Notas Fiscais": the producers' invoices.
    {
        auto* layout = new QVBoxLayout(TabSheet3);
        layout->setContentsMargins(6, 6, 6, 6);
        auto* buttons = new QHBoxLayout;
        SpeedButton11 = tabButton(this, TabSheet3, buttons, QStringLiteral("SpeedButton11"), QString(),
                                  QStringLiteral("Inclui Nota Fiscal "), SP::SP_FileIcon);
        SpeedButton1 = tabButton(this, TabSheet3, buttons, QStringLiteral("SpeedButton1"), QString(),
                                 QStringLiteral("Altera Nota Fiscal"), SP::SP_FileDialogDetailedView);
        SpeedButton13 = tabButton(this, TabSheet3, buttons, QStringLiteral("SpeedButton13"), QString(),
                                  QStringLiteral("Exclui Nota Fiscal"), SP::SP_TrashIcon);
        buttons->addStretch(1);
        layout->addLayout(buttons);
        DBGrid2 = grid(TabSheet3, QStringLiteral("DBGrid2"), Q_NotaFiscal,
                       {{u"Número", u"Número Nota Fiscal", 80},
                        {u"Data Emissão", u"Data Emissão", 80},
                        {u"Pecuarista", u"Pecuarista", 220},
                        {u"Propriedade Rural", u"Propriedade Rural", 200},
                        {u"Valor Total", u"Valor Total", 100},
                        {u"Valor ICMS", u"Valor Icms", 90}});
        layout->addWidget(DBGrid2, 1);
        Adiciona4 = SpeedButton11;
        Modifica4 = SpeedButton1;
        Exclui4 = SpeedButton13;
        PopupMenu5 = gridPopup(this, DBGrid2, QStringLiteral("PopupMenu5"),
                               {{Adiciona4, u"&Adiciona"}, {Modifica4, u"&Modifica"}, {Exclui4, u"&Exclui"}});
        gridShortcuts(DBGrid2, Adiciona4, Modifica4, Exclui4);
        layout->addWidget(totals(TabSheet3,
                                 {{u"Notas Fiscais", &DBText_TotalNota},
                                  {u"Machos", &DBText_NotaBoi},
                                  {u"Fêmeas", &DBText_NotaVaca},
                                  {u"Valor Total", &DBText_NotaValor}},
                                 Q_TotalNota,
                                 {u"Total Nota", u"Total Boi", u"Total Vaca", u"Valor Total Geral"}));
    }
    auto* tabs = new QVBoxLayout;
    tabs->setContentsMargins(8, 6, 8, 8);
    tabs->addWidget(PageControl1, 1);
    mainLayout()->addLayout(tabs, 1);
    // Fits a 1024 x 768 screen with the host's frame around it.
    resize(1000, 660);
}

std::vector<db::DataSet*> TCF_RecebimentoGadoDetalhe::dataSets() const {
    return {Q_Pesagem,         Q_Recebimento, Q_NotaFiscal,       Q_TotalNota, Q_Total_Recebimento,
            Q_Consulta_Acerto, Q_Parametro,   Q_VerificaSituacao, Q_Transacao};
}

} // namespace receiving
