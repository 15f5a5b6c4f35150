#include "framework/TF_Preview.h"

#include "frame/Guard.h"
#include "framework/Printing.h"
#include "framework/TPreviewViewer.h"
#include "reports/ReportErrors.h"
#include "reports/TextReport.h"
#include "services/Dialogs.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace framework {

namespace {

QToolButton* speedButton(QWidget* parent, const QString& name, const QString& text, const QString& hint) {
    auto* b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(text);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QAction* menuItem(QWidget* owner, QMenu* menu, const QString& name, const QString& text,
                  const QKeySequence& key) {
    auto* a = new QAction(text, owner);
    a->setObjectName(name);
    a->setShortcut(key);
    a->setShortcutContext(Qt::WindowShortcut);
    owner->addAction(a);
    menu->addAction(a);
    return a;
}

} // namespace

TF_Preview::TF_Preview(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("F_Preview"));
    setWindowTitle(QStringLiteral("Visualização"));
    setWindowState(Qt::WindowMaximized);

    auto* bar = new QHBoxLayout;
    B_Sair = speedButton(this, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                         QStringLiteral("Fechar a janela"));
    B_Imprime = speedButton(this, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                            QStringLiteral("Imprimir o relatório"));
    B_SalvarPDF = speedButton(this, QStringLiteral("B_SalvarPDF"), QStringLiteral("Salvar &PDF"),
                              QStringLiteral("Salvar o relatório como arquivo PDF"));
    SpeedButton3 = speedButton(this, QStringLiteral("SpeedButton3"), QStringLiteral("|<"),
                               QStringLiteral("Primeira página"));
    SpeedButton4 = speedButton(this, QStringLiteral("SpeedButton4"), QStringLiteral("<"),
                               QStringLiteral("Página anterior"));
    SpeedButton5 = speedButton(this, QStringLiteral("SpeedButton5"), QStringLiteral(">"),
                               QStringLiteral("Próxima página"));
    SpeedButton6 = speedButton(this, QStringLiteral("SpeedButton6"), QStringLiteral(">|"),
                               QStringLiteral("Última página"));

    NumEdit1 = new QLineEdit(QStringLiteral("1"), this);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->setValidator(new QIntValidator(1, 999999, NumEdit1));
    NumEdit1->setToolTip(QStringLiteral("Ir para a página ..."));
    NumEdit1->setMaximumWidth(70);
    NumEdit1->setAlignment(Qt::AlignRight);
    NumEdit1->installEventFilter(this);

    AdrockComboBox1 = new QComboBox(this);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->addItems({QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
                               QStringLiteral("Tamanho Normal"), QStringLiteral("10%"), QStringLiteral("25%"),
                               QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"),
                               QStringLiteral("150%")});

    L_Status = new QLabel(QStringLiteral("..."), this);
    L_Status->setObjectName(QStringLiteral("L_Status"));

    auto* paginacao = new QLabel(QStringLiteral("Paginação"), this);
    auto* zoom = new QLabel(QStringLiteral("Zoom"), this);
    bar->addWidget(B_Sair);
    bar->addWidget(B_Imprime);
    bar->addWidget(B_SalvarPDF);
    bar->addSpacing(12);
    bar->addWidget(SpeedButton3);
    bar->addWidget(SpeedButton4);
    bar->addWidget(paginacao);
    bar->addWidget(NumEdit1);
    bar->addWidget(SpeedButton5);
    bar->addWidget(SpeedButton6);
    bar->addSpacing(12);
    bar->addWidget(zoom);
    bar->addWidget(AdrockComboBox1);
    bar->addSpacing(12);
    bar->addWidget(L_Status, 1);

    ppViewer1 = new TPreviewViewer(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(ppViewer1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Imprime1 = menuItem(this, PopupMenu1, QStringLiteral("Imprime1"), QStringLiteral("Imprime"),
                        QKeySequence(Qt::CTRL | Qt::Key_P));
    SalvarPDF1 = menuItem(this, PopupMenu1, QStringLiteral("SalvarPDF1"), QStringLiteral("Salvar PDF"),
                          QKeySequence(Qt::CTRL | Qt::Key_S));
    Irparapgina1 = menuItem(this, PopupMenu1, QStringLiteral("Irparapgina1"),
                            QStringLiteral("Ir para página ..."), QKeySequence(Qt::CTRL | Qt::Key_G));
    Zoom1 = menuItem(this, PopupMenu1, QStringLiteral("Zoom1"), QStringLiteral("Zoom"),
                     QKeySequence(Qt::CTRL | Qt::Key_Z));
    Sair1 = menuItem(this, PopupMenu1, QStringLiteral("Sair1"), QStringLiteral("Sair"),
                     QKeySequence(Qt::Key_Escape));
    ppViewer1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ppViewer1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(ppViewer1->mapToGlobal(p)); });

    connect(B_Sair, &QToolButton::clicked, this, &TF_Preview::B_SairClick);
    connect(Sair1, &QAction::triggered, this, &TF_Preview::B_SairClick);
    connect(B_Imprime, &QToolButton::clicked, this, vorna::guarded(this, [this] { B_ImprimeClick(); }));
    connect(Imprime1, &QAction::triggered, this, vorna::guarded(this, [this] { B_ImprimeClick(); }));
    connect(B_SalvarPDF, &QToolButton::clicked, this, vorna::guarded(this, [this] { B_SalvarPDFClick(); }));
    connect(SalvarPDF1, &QAction::triggered, this, vorna::guarded(this, [this] { B_SalvarPDFClick(); }));
    connect(Irparapgina1, &QAction::triggered, this, [this] { NumEdit1->setFocus(); });
    connect(Zoom1, &QAction::triggered, this, [this] { AdrockComboBox1->setFocus(); });
    connect(SpeedButton3, &QToolButton::clicked, ppViewer1, &TPreviewViewer::firstPage);
    connect(SpeedButton4, &QToolButton::clicked, ppViewer1, &TPreviewViewer::priorPage);
    connect(SpeedButton5, &QToolButton::clicked, ppViewer1, &TPreviewViewer::nextPage);
    connect(SpeedButton6, &QToolButton::clicked, ppViewer1, &TPreviewViewer::lastPage);
    connect(ppViewer1, &TPreviewViewer::pageChanged, this,
            [this](int page) { NumEdit1->setText(QString::number(page)); });
    connect(ppViewer1, &TPreviewViewer::statusChanged, L_Status, &QLabel::setText);
    connect(AdrockComboBox1, &QComboBox::activated, this, &TF_Preview::applyZoom);
}

void TF_Preview::Execute(Report report) {
    m_ticket.reset();
    m_report = std::move(report);
    vorna::dialogs().showModal(this);
}

void TF_Preview::Execute(const reports::TextReport& ticket) {
    auto copy = std::make_shared<const reports::TextReport>(ticket);
    m_report = [copy] { return copy->toDocument(); };
    m_ticket = std::move(copy);
    vorna::dialogs().showModal(this);
    m_ticket.reset();
}

void TF_Preview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Executed = false;
    // The list shows its first entry; the zoom itself stays as it is until the user picks one.
    AdrockComboBox1->setCurrentIndex(0);
    // The page number editor is the first control to take the focus, and taking it produces
    // the pages.
    NumEdit1->setFocus();
    producePages();
}

void TF_Preview::producePages() {
    if (Executed) return;
    Executed = true;
    ppViewer1->setDocument(m_report ? m_report() : reports::Document());
}

void TF_Preview::gotoTypedPage() {
    bool ok = false;
    const int page = NumEdit1->text().trimmed().toInt(&ok);
    if (ok) ppViewer1->gotoPage(page);
    NumEdit1->setText(QString::number(ppViewer1->pageNo()));
}

void TF_Preview::applyZoom(int index) {
    switch (index) {
    case 0:
        ppViewer1->setZoomMode(TPreviewViewer::ZoomMode::PageWidth);
        break;
    case 1:
        ppViewer1->setZoomMode(TPreviewViewer::ZoomMode::WholePage);
        break;
    case 2:
        ppViewer1->setZoomPercent(100);
        break;
    default: {
        QString t = AdrockComboBox1->itemText(index);
        t.chop(1); // the '%'
        ppViewer1->setZoomPercent(t.toInt());
        break;
    }
    }
    NumEdit1->setFocus();
}

void TF_Preview::B_ImprimeClick() {
    producePages();
    const reports::Document& doc = ppViewer1->document();
    if (doc.pages.empty()) return;
    try {
        if (m_ticket) {
            sendToTextPrinter(*m_ticket);
            L_Status->setText(QStringLiteral("Enviado para a impressora %1").arg(m_ticket->settings().port));
        } else {
            printDocument(doc, ppViewer1->pageNo());
        }
    } catch (const reports::OutputError& e) {
        vorna::dialogs().error(e.message());
    }
}

void TF_Preview::B_SalvarPDFClick() {
    producePages();
    const reports::Document& doc = ppViewer1->document();
    if (doc.pages.empty()) return;
    try {
        const QString file = savePdf(doc);
        if (!file.isEmpty())
            L_Status->setText(QStringLiteral("PDF gravado em %1").arg(QDir::toNativeSeparators(file)));
    } catch (const reports::OutputError& e) {
        vorna::dialogs().error(e.message());
    }
}

bool TF_Preview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == NumEdit1) {
        if (event->type() == QEvent::FocusIn) producePages();
        if (event->type() == QEvent::FocusOut) gotoTypedPage();
        if (event->type() == QEvent::KeyPress && handleNumEditKey(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TF_Preview::handleNumEditKey(QKeyEvent* key) {
    QScrollBar* v = ppViewer1->verticalScrollBar();
    QScrollBar* h = ppViewer1->horizontalScrollBar();
    const bool ctrl = key->modifiers() & Qt::ControlModifier;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        gotoTypedPage();
        return true;
    case Qt::Key_PageUp:
        if (v->value() <= v->minimum() && ppViewer1->pageNo() > 1) {
            ppViewer1->priorPage();
            v->setValue(v->maximum());
        } else {
            v->setValue(v->value() - 10 * v->singleStep());
        }
        return true;
    case Qt::Key_PageDown:
        if (v->value() >= v->maximum() && ppViewer1->pageNo() < ppViewer1->pageCount()) {
            ppViewer1->nextPage();
            v->setValue(v->minimum());
        } else {
            v->setValue(v->value() + 10 * v->singleStep());
        }
        return true;
    case Qt::Key_Home:
        if (ctrl) ppViewer1->firstPage();
        v->setValue(v->minimum());
        return true;
    case Qt::Key_End:
        if (ctrl) ppViewer1->lastPage();
        v->setValue(v->maximum());
        return true;
    case Qt::Key_Up:
        v->setValue(v->value() - v->singleStep());
        return true;
    case Qt::Key_Down:
        v->setValue(v->value() + v->singleStep());
        return true;
    case Qt::Key_Left:
        h->setValue(h->value() - h->singleStep());
        return true;
    case Qt::Key_Right:
        h->setValue(h->value() + h->singleStep());
        return true;
    default:
        return false;
    }
}

} // namespace framework
