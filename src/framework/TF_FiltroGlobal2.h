#pragma once

#include "db/DataSet.h"
#include "db/UpdateSql.h"
#include "framework/FormSupport.h"

#include <QWidget>
#include <vector>

class QAction;
class QLabel;
class QToolBar;

namespace framework {

class DBComboBox;
class DBEdit;
class DBGrid;

// The filter dialog of the list windows: any number of conditions over the list's columns,
// applied to the list's statement after its WHERE marker. The values always travel as bind
// parameters and the columns must be the list's own fields.
class TF_FiltroGlobal2 : public QWidget, public KeyPreviewForm {
    Q_OBJECT
public:
    explicit TF_FiltroGlobal2(QWidget* parent = nullptr);

    // The criteria rows (one line each) and the editors of the current row.
    DBGrid* DBCtrlGrid1;
    DBComboBox* DBComboBox3; // connector: "E", "OU"
    DBComboBox* DBComboBox1; // column: the list's field names
    DBComboBox* DBComboBox2; // operator
    DBEdit* DBEdit1;
    DBEdit* DBEdit2;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QToolBar* DBNavigator1;
    QAction* NavInsert;
    QAction* NavDelete;
    QAction* B_OK;
    QAction* B_Cancela;

    db::DataSet* Q_Criterio;
    db::UpdateSql Upd_Criterio;
    db::DataSet* QryTeste;

    QString CampoDefault;
    std::vector<db::Value> ParametersValues;
    bool OK = false;

    // Runs the dialog over the list query; applies and reopens it when the user confirms a
    // valid filter (OK tells whether it did).
    void Filtro(db::DataSet* MTable);

    void B_OKClick();
    void B_CancelaClick();
    bool FormKeyPress(QKeyEvent* event) override;

    // The operators of the dialog, sorted.
    static QStringList operators();

private:
    void applyFilter(db::DataSet* MTable);
    void operatorChanged();
    void updateValueEditors();
};

} // namespace framework
