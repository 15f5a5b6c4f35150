#pragma once

#include "framework/FormSupport.h"

#include <QWidget>

class QFrame;
class QToolBar;
class QVBoxLayout;

namespace framework {

// The bare root of the small windows: a caption to replace, a fixed border, centred, and the
// tool-bar frame. No behaviour of its own.
class TF_Global_Form5 : public QWidget, public ToolBarFrame {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);

    // Panel_ToolBar, Panel_TopToolBar, ToolBar1, Bevel_Panel: from ToolBarFrame.

    // Where subclasses put their controls, below the tool bar.
    QVBoxLayout* mainLayout() const { return m_layout; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QVBoxLayout* m_layout;
    bool m_centred = false;
};

// Centres a window on the screen it will appear on.
void centreOnScreen(QWidget* window);

} // namespace framework
