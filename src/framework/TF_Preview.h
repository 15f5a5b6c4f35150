#pragma once

#include "reports/PageModel.h"

#include <QByteArray>
#include <QDialog>
#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

namespace reports {
class TextReport;
}

namespace framework {

class TPreviewViewer;

// The on-screen preview of a report before it is printed: page navigation, zoom, printing,
// and the report as a PDF file. It serves both kinds of report of the module: page-model
// reports print through the print dialog; text-printer reports (tickets) show in their
// monospaced face and print their raw codes to the station's text printer.
class TF_Preview : public QDialog {
    Q_OBJECT
public:
    // Produces the report's pages; called once per showing of the window.
    using Report = std::function<reports::Document()>;

    explicit TF_Preview(QWidget* parent = nullptr);

    // Binds the viewer to the report and shows the window modally.
    void Execute(Report report);
    // The same for a ticket of the text printer: "Imprime" sends its raw codes to the
    // ticket's port.
    void Execute(const reports::TextReport& ticket);

    bool Executed = false;

    TPreviewViewer* ppViewer1;
    QLabel* L_Status;
    QToolButton* B_Sair;
    QToolButton* B_Imprime;
    QToolButton* B_SalvarPDF;
    QToolButton* SpeedButton3;
    QToolButton* SpeedButton4;
    QToolButton* SpeedButton5;
    QToolButton* SpeedButton6;
    QLineEdit* NumEdit1;
    QComboBox* AdrockComboBox1;
    QMenu* PopupMenu1;
    QAction* Imprime1;
    QAction* SalvarPDF1;
    QAction* Irparapgina1;
    QAction* Zoom1;
    QAction* Sair1;

    void B_ImprimeClick();
    // Writes the report as a PDF file, asking where (no printer driver involved).
    void B_SalvarPDFClick();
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
    // Set while a ticket is shown: its codes and port.
    std::shared_ptr<const reports::TextReport> m_ticket;
};

} // namespace framework
