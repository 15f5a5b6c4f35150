#pragma once

#include "reports/PageModel.h"

#include <QDialog>
#include <functional>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

namespace framework {

class TPreviewViewer;

// The on-screen preview of a report before it is printed: page navigation, zoom, printing.
class TF_Preview : public QDialog {
    Q_OBJECT
public:
    // Produces the report's pages; called once per showing of the window.
    using Report = std::function<reports::Document()>;

    explicit TF_Preview(QWidget* parent = nullptr);

    // Binds the viewer to the report and shows the window modally.
    void Execute(Report report);

    bool Executed = false;

    TPreviewViewer* ppViewer1;
    QLabel* L_Status;
    QToolButton* B_Sair;
    QToolButton* B_Imprime;
    QToolButton* SpeedButton3;
    QToolButton* SpeedButton4;
    QToolButton* SpeedButton5;
    QToolButton* SpeedButton6;
    QLineEdit* NumEdit1;
    QComboBox* AdrockComboBox1;
    QMenu* PopupMenu1;
    QAction* Imprime1;
    QAction* Irparapgina1;
    QAction* Zoom1;
    QAction* Sair1;

    void B_ImprimeClick();
    void B_SairClick() { close(); }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void producePages();
    void gotoTypedPage();
    void applyZoom(int index);
    bool handleNumEditKey(QKeyEvent* key);

    Report m_report;
};

} // namespace framework
