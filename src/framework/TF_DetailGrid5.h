#pragma once

#include "db/DataSet.h"
#include "frame/Translation.h"
#include "framework/DBGrid.h"
#include "framework/FormSupport.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QAction;
class QFrame;
class QMenu;
class QToolBar;
class QVBoxLayout;

namespace framework {

// What a read-only activation took from a control, to give it back later.
struct TSavedObject {
    QPointer<QObject> SavedObject;
    QString SavedClass;
    bool Enabled = false;
    bool ReadOnly = false;
    std::function<void()> OnShow; // entry 0: the window's show handler
};

// The base of every window that edits one record of a list: the list hands over its query,
// the window puts it into insert or edit state, and saves through the cached updates inside
// one transaction. Without the right to change, a window opened for a change turns read-only.
class TF_DetailGrid5 : public QWidget, public KeyPreviewForm, public ToolBarFrame {
    Q_OBJECT
public:
    explicit TF_DetailGrid5(QWidget* parent = nullptr);

    // Panel_ToolBar, Panel_TopToolBar, ToolBar1, Bevel_Panel: from ToolBarFrame.
    // Buttons and their PopupMenu1 entries are one action each (B_Novo is Novo1 ...).
    QAction* B_Novo;
    QAction* B_Grava;
    QAction* B_Sair;
    QMenu* PopupMenu1;
    QAction* Novo1;
    QAction* Grava1;
    QAction* Sair1;
    // For the sub-grids of subclasses; no action in the base.
    QMenu* PopupMenu2;
    QAction* Adiciona1;
    QAction* Modifica1;
    QAction* Exclui1;
    vorna::TranslationTable siLang_F_DetailGrid5;

    std::vector<TSavedObject> SavedObjects;
    int SavedObjectsCount = 0;
    bool SaveObjectsNow = false;
    db::DataSet* MainTable = nullptr;
    vorna::Dialogs::ModalResult ButtonResult = vorna::Dialogs::ModalResult::None;
    QPointer<QWidget> FirstTabField;
    // Runs inside the save's transaction after the cached updates were applied (true for a
    // delete): subclasses write their dependent rows here.
    std::function<void(bool)> OnCommit;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    // The window's show handler (FormShow unless a subclass sets another); a read-only
    // activation takes it away until the next NovoRegistro.
    std::function<void()> OnShow;

    QVBoxLayout* mainLayout() const { return m_layout; }

    void NovoRegistro(db::DataSet* MTable);
    void AlteraRegistro(db::DataSet* MTable);
    void ConsultaRegistro(db::DataSet* MTable);
    // Retorno: the answer assumed when not asking (6 = yes). A failed delete leaves the file
    // as it was and brings the record back.
    void ExcluiRegistro(db::DataSet* MTable, bool Pergunta, int Retorno);

    void Novo();
    void Altera();
    // Post, apply and OnCommit(false) as one save (db::Transaction::Mode::Save): its own
    // transaction, or a savepoint inside one the caller started (the caller then commits).
    // A failure leaves the file as it was, keeps the pending changes and puts the record
    // back in edit.
    void Grava();
    void Cancela();
    void ExecutaOnExit();
    void CliqueTitulo(DBGrid* grid, const DBGrid::Column& Column);

    virtual void FormShow();
    void FormActivate();
    void B_NovoClick();
    void B_GravaClick();
    void B_SairClick() { close(); }
    bool FormKeyPress(QKeyEvent* event) override;

    static constexpr int kYes = 6;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void readRights();
    void restoreSavedObjects();
    void showAndDrop();
    db::Connection& connection() const;
    QVBoxLayout* m_layout;
};

} // namespace framework
