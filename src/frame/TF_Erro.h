#pragma once

#include <QDialog>
#include <QString>
#include <exception>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QPushButton;

namespace vorna {

// The module's error window: every exception that escapes a handler of a window reaches
// Translate, which asks the server for a readable text and shows it; the raw message stays
// for support ("Copiar informações técnicas"). Errors of the server's online accounting
// check ("CTB_ONLINE") are shown as the list of accounting inconsistencies instead.
class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);

    void Translate(QObject* Sender, const std::exception& E);
    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

    // The text that "Copiar informações técnicas" puts on the clipboard.
    QString technicalInformation() const;

    QString sMensagemTecnica;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* SpeedButton1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* Copiarinformaestcnicas1 = nullptr;
    QAction* Fechar1 = nullptr;

    static QString messageOf(const std::exception& e);

    // Sizes the window to the text of Memo1 (within the screen; longer texts scroll) and
    // centres it.
    void fitToText();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showTranslated(const QString& message);
    void showAccountingInconsistencies();
};

// The running module's error window (null before start-up and after LibExit).
TF_Erro* F_Erro();
void setF_Erro(TF_Erro* window);

} // namespace vorna
