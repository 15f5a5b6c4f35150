#include "framework/FormSupport.h"

#include "frame/Guard.h"
#include "frame/Module.h"
#include "frame/WidgetDialogs.h"
#include "framework/DBControls.h"
#include "framework/DBGrid.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace framework {

namespace {

class KeyPreviewFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        if (event->type() == QEvent::Show) {
            // Every window of the module fits the screen it opens on, whatever size it asked for.
            auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && dynamic_cast<KeyPreviewForm*>(widget)) fitToScreen(widget);
            return false;
        }
        if (event->type() != QEvent::KeyPress) return false;
        // Only the control that has the focus: a key that propagates to the parents would
        // otherwise be offered again by each of them.
        auto* widget = static_cast<QWidget*>(watched);
        QWidget* focused = widget->window()->focusWidget();
        if (focused ? focused != widget : widget != widget->window()) return false;
        for (QWidget* w = widget; w; w = w->parentWidget()) {
            if (auto* form = dynamic_cast<KeyPreviewForm*>(w)) {
                bool consumed = false;
                vorna::runGuarded(w, [&] { consumed = form->FormKeyPress(static_cast<QKeyEvent*>(event)); });
                return consumed;
            }
            if (w->isWindow()) break;
        }
        return false;
    }
};

bool isEnter(const QKeyEvent* e) {
    return (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) &&
           !(e->modifiers() & (Qt::AltModifier | Qt::ControlModifier));
}

DBGrid* plainGridOf(QWidget* w) {
    for (; w; w = w->parentWidget()) {
        if (auto* grid = qobject_cast<DBGrid*>(w))
            return grid->kind() == DBGrid::Kind::Plain ? grid : nullptr;
        if (w->isWindow()) break;
    }
    return nullptr;
}

} // namespace

void enableKeyPreview() {
    static QPointer<KeyPreviewFilter> filter;
    if (filter || !qApp) return;
    // Owned by the module, not the host's application: the filter goes with the module.
    filter = new KeyPreviewFilter(vorna::moduleObject());
    qApp->installEventFilter(filter);
}

vorna::Dialogs::ModalResult showModalWindow(QWidget* window) {
    window->setProperty("vorna_modalResult", int(vorna::Dialogs::ModalResult::None));
    const vorna::Dialogs::ModalResult shown = vorna::dialogs().showModal(window);
    const vorna::Dialogs::ModalResult own = vorna::modalResultOf(window);
    return own != vorna::Dialogs::ModalResult::None ? own : shown;
}

void endModal(QWidget* window, vorna::Dialogs::ModalResult result) {
    vorna::setModalResult(window, result);
}

void removeFocus(QWidget* window) {
    if (!window) return;
    // Written before the focus goes, so that a value the field refuses stops the caller (a
    // save) instead of only being shown by the editor's own exit.
    for (DBControl* control : DBControl::controlsOf(window))
        control->updateRecord();
    if (QWidget* focused = window->focusWidget()) focused->clearFocus();
}

bool handleEnterKey(QWidget* window, QKeyEvent* event, bool memoKeepsEnter) {
    if (!isEnter(event)) return false;
    QWidget* focused = window->focusWidget();
    if (!focused) return false;
    if (DBGrid* grid = plainGridOf(focused)) {
        grid->nextColumn();
        return true;
    }
    if (memoKeepsEnter && (qobject_cast<QPlainTextEdit*>(focused) || qobject_cast<QTextEdit*>(focused)))
        return false;
    if (auto* control = DBControl::of(focused)) control->updateRecord();
    // focusNextChild is protected; the focus chain is walked the way Tab walks it.
    QWidget* next = focused->nextInFocusChain();
    while (next && next != focused &&
           (!(next->focusPolicy() & Qt::TabFocus) || !next->isEnabled() || !next->isVisibleTo(window) ||
            next->window() != window))
        next = next->nextInFocusChain();
    if (next && next != focused) next->setFocus(Qt::TabFocusReason);
    return true;
}

ToolBarFrame buildToolBarFrame(QWidget* form, QVBoxLayout* layout) {
    ToolBarFrame f;
    f.Panel_ToolBar = new QFrame(form);
    f.Panel_ToolBar->setObjectName(QStringLiteral("Panel_ToolBar"));
    f.Panel_ToolBar->setAutoFillBackground(true);
    QPalette white = f.Panel_ToolBar->palette();
    white.setColor(QPalette::Window, Qt::white);
    f.Panel_ToolBar->setPalette(white);
    // The bar keeps the height its buttons ask for, however small the window: the data
    // controls give way, not the button captions.
    f.Panel_ToolBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* inner = new QVBoxLayout(f.Panel_ToolBar);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    f.Panel_TopToolBar = new QFrame(f.Panel_ToolBar);
    f.Panel_TopToolBar->setObjectName(QStringLiteral("Panel_TopToolBar"));
    f.Panel_TopToolBar->setFixedHeight(5);
    inner->addWidget(f.Panel_TopToolBar);
    f.ToolBar1 = new QToolBar(f.Panel_ToolBar);
    f.ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    f.ToolBar1->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    f.ToolBar1->setIconSize(QSize(16, 16));
    // A disabled button must look it: grey caption as well as grey picture.
    f.ToolBar1->setStyleSheet(
        QStringLiteral("QToolButton { font-weight: bold; color: navy; min-width: 70px; min-height: 26px; }"
                       " QToolButton:disabled { color: #8a8a8a; }"));
    inner->addWidget(f.ToolBar1);
    f.Bevel_Panel = new QFrame(f.Panel_ToolBar);
    f.Bevel_Panel->setObjectName(QStringLiteral("Bevel_Panel"));
    f.Bevel_Panel->setFrameShape(QFrame::HLine);
    f.Bevel_Panel->setFrameShadow(QFrame::Sunken);
    inner->addWidget(f.Bevel_Panel);
    layout->addWidget(f.Panel_ToolBar);
    return f;
}

QAction* addButton(QWidget* form, QToolBar* toolBar, QMenu* menu, const QString& objectName,
                   const QString& caption, const QString& hint, QStyle::StandardPixmap icon,
                   const QKeySequence& shortcut) {
    auto* action = new QAction(form->style()->standardIcon(icon), caption, form);
    action->setObjectName(objectName);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
    }
    if (toolBar) {
        toolBar->addAction(action);
        if (auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(action))) {
            button->setObjectName(objectName);
            button->setAutoRaise(true);
        }
    }
    if (menu) menu->addAction(action);
    // The short cut works while the window has the focus, also when the menu is closed.
    form->addAction(action);
    return action;
}

QMargins expectedFrameMargins(const QWidget* window) {
    if (const QWindow* handle = window->windowHandle()) {
        const QMargins m = handle->frameMargins();
        if (!m.isNull()) return m;
    }
    if (window->windowFlags() & Qt::FramelessWindowHint) return {};
    // Not mapped yet, so the window manager has not told its frame: a title bar and thin
    // borders, as desktops draw them.
    const int title = std::max(30, window->style()->pixelMetric(QStyle::PM_TitleBarHeight));
    return QMargins(4, title, 4, 4);
}

void fitToScreen(QWidget* window) {
    if (!window || !window->isWindow() ||
        (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = expectedFrameMargins(window);
    const QSize room(area.width() - frame.left() - frame.right(),
                     area.height() - frame.top() - frame.bottom());
    const QSize size = window->size();
    const QSize fitted = size.boundedTo(room).expandedTo(window->minimumSize());
    if (fitted != size) window->resize(fitted);
    // Then inside the area, title bar included: a window placed by its code is only pushed
    // in; one left to the window manager is centred when it had to shrink.
    const bool placed = window->testAttribute(Qt::WA_Moved);
    QRect outer(window->pos(), fitted.grownBy(frame));
    if (!placed && fitted == size) return;
    if (!placed) outer.moveCenter(area.center());
    if (outer.right() > area.right()) outer.moveRight(area.right());
    if (outer.bottom() > area.bottom()) outer.moveBottom(area.bottom());
    if (outer.left() < area.left()) outer.moveLeft(area.left());
    if (outer.top() < area.top()) outer.moveTop(area.top());
    if (outer.topLeft() != window->pos()) window->move(outer.topLeft());
}

QVBoxLayout* buildFormFrame(QWidget* form, ToolBarFrame& frame) {
    auto* layout = new QVBoxLayout(form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    frame = buildToolBarFrame(form, layout);
    return layout;
}

} // namespace framework
