#pragma once

#include "services/Dialogs.h"

#include <QKeySequence>
#include <QObject>
#include <QStyle>

class QAction;
class QFrame;
class QKeyEvent;
class QMenu;
class QToolBar;
class QVBoxLayout;
class QWidget;

namespace framework {

// Forms that look at keys before their controls do (the users' Enter-moves-on habit). The
// framework watches the application's key presses and offers each one to the form that holds
// the receiving control; a form that returns true has consumed the key.
class KeyPreviewForm {
public:
    virtual ~KeyPreviewForm() = default;
    virtual bool FormKeyPress(QKeyEvent* event) = 0;
};

// Installs the application-wide watcher once; forms call it on creation. It also fits each
// of these forms to its screen when it is shown (fitToScreen).
void enableKeyPreview();

// Makes a window no larger than the available area of its screen (its frame included) and
// moves it inside that area; a window that fits keeps its size and place. Scroll bars of its
// grids then reach what no longer shows.
void fitToScreen(QWidget* window);

// Shows a window modally through the Dialogs service. A window that recorded its own result
// (B_OK, a search that chose its row) is believed over what the service reports.
vorna::Dialogs::ModalResult showModalWindow(QWidget* window);
// Ends a modal window with a result (the window is hidden; its owner frees it).
void endModal(QWidget* window, vorna::Dialogs::ModalResult result);

// Takes the focus away from every control of the window, so that a data-aware editor writes
// what the user typed into its field; editors that were not focused but hold typed text
// write it as well.
void removeFocus(QWidget* window);

// The Enter habits of the forms. `memoKeepsEnter`: a memo takes Enter as a line break.
// Returns true when the key was consumed.
bool handleEnterKey(QWidget* window, QKeyEvent* event, bool memoKeepsEnter);

// The tool-bar frame every form of the module carries at its top: a white panel 37 pixels
// high with a 5-pixel top strip, the tool bar (buttons 70 x 26, bold navy captions above the
// picture) and a bottom line.
struct ToolBarFrame {
    QFrame* Panel_ToolBar = nullptr;
    QFrame* Panel_TopToolBar = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QFrame* Bevel_Panel = nullptr;
};
ToolBarFrame buildToolBarFrame(QWidget* form, QVBoxLayout* layout);
// The layout of a form of the base classes (no margins, no spacing) with the tool-bar frame
// at its top, written into `frame` (the form itself: the bases carry the frame's members).
QVBoxLayout* buildFormFrame(QWidget* form, ToolBarFrame& frame);

// A tool-bar button and its popup-menu entry in one: enabling, hiding or triggering the action
// governs both. `menu` may be null (a button without menu entry).
QAction* addButton(QWidget* form, QToolBar* toolBar, QMenu* menu, const QString& objectName,
                   const QString& caption, const QString& hint, QStyle::StandardPixmap icon,
                   const QKeySequence& shortcut = {});

} // namespace framework
