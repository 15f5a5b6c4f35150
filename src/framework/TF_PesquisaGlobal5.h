#pragma once

#include "db/DataSet.h"
#include "framework/FormSupport.h"

#include <QWidget>

class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QRadioButton;
class QToolBar;

namespace framework {

class DBGrid;

enum pgStyle { pgSingle, pgWordSearch };

// The search dialog behind every look-up button and F3: lists the rows of the caller's
// statement, narrows them by one column and operator, and returns one column of the row the
// user chose. One instance for the whole module.
class TF_PesquisaGlobal5 : public QWidget, public KeyPreviewForm {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);

    QLineEdit* Word_Search;
    QComboBox* ComboBox1;
    QComboBox* ComboBox2;
    QRadioButton* RadioMaiuscula;
    QRadioButton* RadioMinuscula;
    QRadioButton* RadioIdentico;
    QWidget* Panel1;
    DBGrid* DBGrid1;
    QToolBar* ToolBar1;
    QAction* B_OK;
    QAction* B_Cancela;
    QAction* B_Localiza;
    QAction* B_Tabela;
    db::DataSet* Query;
    QMenu* PopupMenu1;
    QAction* Pesquisar1;
    QAction* OK1;
    QAction* Cancela1;
    QMenu* PopupMenu2;
    QAction* Localizar1;

    // The `ResultField`-th column (from 1) of the chosen row, or Null when the user cancels.
    db::Value Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator, pgStyle Style,
                   const QString& OrderField = {});

    void B_OKClick();
    void B_CancelaClick();
    // Applies the search text (enabled while there is one).
    void B_LocalizaClick();
    void DBGrid1TitleClick(const QString& fieldName);
    bool FormKeyPress(QKeyEvent* event) override;

    // The bind name of the search text.
    static QString searchParameter() { return QStringLiteral("VORNA_PESQUISA"); }

protected:
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void hideRowIdColumns();
    bool m_wordSearch = false;
};

// The module's search dialog (the frame creates it at start-up); null outside the module.
TF_PesquisaGlobal5* F_PesquisaGlobal5();

} // namespace framework
