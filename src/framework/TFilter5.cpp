#include "framework/TFilter5.h"

#include "frame/Guard.h"

#include <QAction>
#include <QToolBar>
#include <QVBoxLayout>

namespace framework {

TFilter5::TFilter5(QWidget* parent) : QWidget(parent, Qt::Dialog) {
    setObjectName(QStringLiteral("Filter5"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    const ToolBarFrame frame = buildToolBarFrame(this, m_layout);
    ToolBar1 = frame.ToolBar1;
    SpeedButton2 = addButton(this, ToolBar1, nullptr, QStringLiteral("SpeedButton2"), QStringLiteral("&OK"),
                             {}, QStyle::SP_DialogOkButton);
    SpeedButton1 = addButton(this, ToolBar1, nullptr, QStringLiteral("SpeedButton1"),
                             QStringLiteral("&Cancela"), {}, QStyle::SP_DialogCancelButton);
    connect(SpeedButton2, &QAction::triggered, this, vorna::guarded(this, [this] { SpeedButton2Click(); }));
    connect(SpeedButton1, &QAction::triggered, this, vorna::guarded(this, [this] { SpeedButton1Click(); }));
    enableKeyPreview();
}

bool TFilter5::execute() {
    return showModalWindow(this) == vorna::Dialogs::ModalResult::Ok;
}

void TFilter5::SpeedButton2Click() {
    removeFocus(this);
    endModal(this, vorna::Dialogs::ModalResult::Ok);
}

void TFilter5::SpeedButton1Click() {
    removeFocus(this);
    endModal(this, vorna::Dialogs::ModalResult::Cancel);
}

bool TFilter5::FormKeyPress(QKeyEvent* event) {
    return handleEnterKey(this, event, false);
}

} // namespace framework
