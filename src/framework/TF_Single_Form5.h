#pragma once

#include "framework/DBGrid.h"
#include "framework/TF_Global_Form5.h"

class QAction;
class QMenu;
class QPrinter;

namespace framework {

// A small window with only a close button; Enter moves on as in the detail windows.
class TF_Single_Form5 : public TF_Global_Form5, public KeyPreviewForm {
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);

    QAction* B_Sair; // also Sair1 of PopupMenu3
    QMenu* PopupMenu3;
    QAction* Sair1;

    void B_SairClick() { close(); }
    bool FormKeyPress(QKeyEvent* event) override;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
};

// A read-only query window: locate, details, print and chart buttons for subclasses.
class TF_Consult_Form5 : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Consult_Form5(QWidget* parent = nullptr);

    QAction* B_Localiza;
    QAction* b_detalhe;
    QAction* b_imprime;
    QAction* b_grafico;

    // The print dialog of the window, through the Dialogs service; false when cancelled.
    bool PrintDialog1Execute(QPrinter& printer);
    virtual void B_LocalizaClick() { removeFocus(this); }
    void CliqueTitulo(DBGrid* grid, const DBGrid::Column& Column);
};

} // namespace framework
