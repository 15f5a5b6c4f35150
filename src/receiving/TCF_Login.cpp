/*
 * Builds a fixed-size login window: two text fields, two buttons and a popup menu. The constructor
 * creates everything and stores the pointers in the members, with the window as Qt parent. It
 * connects no button or action, so a window built on this one has to do that itself.
 */
#include "receiving/TCF_Login.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace receiving {

// The base is a plain QWidget with the Qt::Dialog flag, not a QDialog, so there is no accept() or
// reject() behind Enter and Escape; the two actions made below carry those keys.
TCF_Login::TCF_Login(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("CF_Login"));
    setWindowTitle(QStringLiteral("Login"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 12);
    layout->setSpacing(10);

    Label_Titulo = new QLabel(QStringLiteral("Digite o nome e a Senha do Usuário"), this);
    Label_Titulo->setObjectName(QStringLiteral("Label_Titulo"));
    QFont bold = Label_Titulo->font();
    bold.setBold(true);
    Label_Titulo->setFont(bold);
    layout->addWidget(Label_Titulo);

    auto* form = new QFormLayout;
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(30);
    Label1 = new QLabel(QStringLiteral("Usuário"), this);
    Label1->setBuddy(Edit1);
    form->addRow(Label1, Edit1);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setEchoMode(QLineEdit::Password);
    Edit2->setMaxLength(64);
    Label2 = new QLabel(QStringLiteral("Senha"), this);
    Label2->setBuddy(Edit2);
    form->addRow(Label2, Edit2);
    layout->addLayout(form);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    B_Ok = new QPushButton(QStringLiteral("&OK"), this);
    B_Ok->setObjectName(QStringLiteral("B_Ok"));
    B_Ok->setAutoDefault(false);
    B_Cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    B_Cancel->setObjectName(QStringLiteral("B_Cancel"));
    B_Cancel->setAutoDefault(false);
    buttons->addWidget(B_Ok);
    buttons->addWidget(B_Cancel);
    layout->addLayout(buttons);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Ok1 = PopupMenu1->addAction(QStringLiteral("&Ok"));
    Ok1->setObjectName(QStringLiteral("Ok1"));
    // Qt::Key_Return is the main key and Qt::Key_Enter the keypad one; without both, one of them
    // would do nothing.
    Ok1->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
    Cancel1 = PopupMenu1->addAction(QStringLiteral("&Cancel"));
    Cancel1->setObjectName(QStringLiteral("Cancel1"));
    Cancel1->setShortcut(QKeySequence(Qt::Key_Escape));
    for (QAction* a : {Ok1, Cancel1}) {
        a->setShortcutContext(Qt::WindowShortcut);
        // A closed menu does not deliver its shortcuts, so the actions are added to the window as
        // well.
        addAction(a);
    }
    setFixedSize(340, 160);
}

// popup() returns at once, unlike exec(). A right click on a line edit shows that field's own menu
// and does not get here.
void TCF_Login::contextMenuEvent(QContextMenuEvent* event) {
    PopupMenu1->popup(event->globalPos());
}

} // namespace receiving
