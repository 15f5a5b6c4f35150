#pragma once

#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

namespace receiving {

// The layout of a login window: a prompt, the user name and the password (shown as '*'), OK
// and Cancel, and a popup menu whose entries carry Enter and Escape. Behaviour lives in the
// windows built on it.
class TCF_Login : public QWidget {
    Q_OBJECT
public:
    explicit TCF_Login(QWidget* parent = nullptr);

    QLabel* Label_Titulo;
    QLabel* Label1; // "Usuário"
    QLineEdit* Edit1;
    QLabel* Label2; // "Senha"
    QLineEdit* Edit2;
    QPushButton* B_Ok;
    QPushButton* B_Cancel;
    QMenu* PopupMenu1;
    QAction* Ok1;     // Enter
    QAction* Cancel1; // Escape

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

} // namespace receiving
