#pragma once

#include "framework/FormSupport.h"

#include <QWidget>

class QAction;
class QToolBar;
class QVBoxLayout;

namespace framework {

// The base of the small parameter dialogs: OK and Cancel on a tool bar.
class TFilter5 : public QWidget, public KeyPreviewForm {
    Q_OBJECT
public:
    explicit TFilter5(QWidget* parent = nullptr);

    QToolBar* ToolBar1;
    QAction* SpeedButton2; // "&OK"
    QAction* SpeedButton1; // "&Cancela"

    QVBoxLayout* mainLayout() const { return m_layout; }
    // Shows the dialog modally; true when closed with OK.
    bool execute();

    void SpeedButton2Click();
    void SpeedButton1Click();
    bool FormKeyPress(QKeyEvent* event) override;

private:
    QVBoxLayout* m_layout;
};

} // namespace framework
