#pragma once

#include "db/DataSet.h"
#include "db/UpdateSql.h"
#include "frame/Translation.h"
#include "framework/DBGrid.h"
#include "framework/FormSupport.h"

#include <QWidget>

class QAction;
class QFrame;
class QMenu;
class QToolBar;
class QVBoxLayout;

namespace framework {

class TF_FiltroGlobal2;

// The base of every list window: a tool bar of standard buttons mirrored by a popup menu, the
// main query `MainTable` shown in a grid, the rights of the session, ordering by a click on a
// column title, a filter whose criteria are remembered while the window lives, and a printed
// listing of the grid.
class TF_EntryGrid5 : public QWidget, public KeyPreviewForm, public ToolBarFrame {
    Q_OBJECT
public:
    explicit TF_EntryGrid5(QWidget* parent = nullptr);
    ~TF_EntryGrid5() override;

    // Panel_ToolBar, Panel_TopToolBar, ToolBar1, Bevel_Panel: from ToolBarFrame.

    // Each button is one action with its popup-menu entry: B_Novo and Novo1 are the same
    // object, and so on.
    QAction* B_Novo;
    QAction* B_Altera;
    QAction* B_Exclui;
    QAction* B_Localiza;
    QAction* B_Pesquisa_Principal;
    QAction* B_Filtro;
    QAction* B_Print;
    QAction* B_Sair;
    QMenu* PopupMenu1;
    QAction* Novo1;
    QAction* Altera1;
    QAction* Exclui1;
    QAction* Filtro1;
    QAction* Imprime1;
    QAction* Sair1;

    db::DataSet* MainTable;
    db::UpdateSql UPD_MainTable;
    db::DataSet* Q_Criterio_Filtro2;
    db::UpdateSql Upd_Criterio;
    vorna::TranslationTable siLang_F_EntryGrid5;

    TF_FiltroGlobal2* F_FiltroGlobal2 = nullptr;
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    // The grid B_PrintClick lists: the first of the three that is set.
    DBGrid* Grid = nullptr;
    DBTableView* cxGridTV = nullptr;
    DBBandedTableView* cxGridBandTV = nullptr;

    // Where subclasses put their grid and panels, below the tool bar.
    QVBoxLayout* mainLayout() const { return m_layout; }

    // Rights, MainTable opened, buttons; runs each time the window is shown.
    virtual void FormShow();
    void Ativa_Desativa_Botoes();
    // Title click on a plain grid: ORDER BY the column's field.
    void CliqueTitulo(DBGrid* grid, const DBGrid::Column& Column);
    // Title click on a table or banded view: the same, ascending, or descending when the
    // column is sorted ascending already.
    void CliqueTituloCxGrid(DBGrid* pGrid, const DBGrid::Column& Column);
    // Makes a grid's title click order its query (CliqueTitulo or CliqueTituloCxGrid by kind).
    void orderOnTitleClick(DBGrid* grid);

    virtual void B_NovoClick() {}
    virtual void B_AlteraClick() {}
    virtual void B_ExcluiClick() {}
    virtual void B_LocalizaClick();
    void B_FiltroClick();
    void B_PrintClick();
    void B_SairClick() { close(); }

    bool FormKeyPress(QKeyEvent* event) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QVBoxLayout* m_layout;
};

// Copies every row of one criteria table into another (reopened empty first), field by
// position.
void copyCriteria(db::DataSet& from, db::DataSet& to);
// The statement of the empty in-memory criteria table of the list and filter windows.
QStringList criteriaSql();
// Prepares a criteria table: its statement, text fields and the update object that writes
// nothing.
void setUpCriteria(db::DataSet& criteria, db::UpdateSql& update);

} // namespace framework
