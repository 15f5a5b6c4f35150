#include "frame/WidgetDialogs.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QUrl>
#include <QWidget>

namespace vorna {

namespace {
const char* const kModalResultProperty = "vorna_modalResult";

struct ButtonMap {
    Dialogs::Button ours;
    QMessageBox::StandardButton qt;
};
constexpr ButtonMap kButtons[] = {
    {Dialogs::Ok, QMessageBox::Ok},         {Dialogs::Cancel, QMessageBox::Cancel},
    {Dialogs::Yes, QMessageBox::Yes},       {Dialogs::No, QMessageBox::No},
    {Dialogs::Abort, QMessageBox::Abort},   {Dialogs::Retry, QMessageBox::Retry},
    {Dialogs::Ignore, QMessageBox::Ignore},
};
} // namespace

QString WidgetDialogs::defaultCaption(Icon icon) {
    switch (icon) {
    case Icon::Information:
        return QStringLiteral("Informação");
    case Icon::Warning:
        return QStringLiteral("Atenção");
    case Icon::Error:
        return QStringLiteral("Erro");
    case Icon::Confirmation:
        return QStringLiteral("Confirmação");
    case Icon::None:
        break;
    }
    return QStringLiteral("VORNA");
}

Dialogs::Button WidgetDialogs::message(const QString& text, Icon icon, unsigned buttons,
                                       const QString& caption) {
    QMessageBox box;
    box.setWindowTitle(caption.isEmpty() ? defaultCaption(icon) : caption);
    box.setText(text);
    switch (icon) {
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Error:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Confirmation:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    if (buttons == NoButton) buttons = Ok;
    for (const ButtonMap& b : kButtons)
        if (buttons & b.ours) box.addButton(b.qt);
    box.exec();
    const auto pressed = box.standardButton(box.clickedButton());
    for (const ButtonMap& b : kButtons)
        if (b.qt == pressed) return b.ours;
    // Closed with Esc or the title bar: the answer a cancel would give.
    for (Button b : {Cancel, No, Ok})
        if (buttons & b) return b;
    return Ok;
}

Dialogs::ModalResult WidgetDialogs::showModal(QWidget* window) {
    if (!window) return ModalResult::None;
    window->setProperty(kModalResultProperty, int(ModalResult::None));
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        const int code = dialog->exec();
        const ModalResult set = modalResultOf(dialog);
        if (set != ModalResult::None) return set;
        return code == QDialog::Accepted ? ModalResult::Ok : ModalResult::Cancel;
    }
    // A plain window: modal to the application until it is hidden or destroyed.
    QPointer<QWidget> guard(window);
    window->setWindowModality(Qt::ApplicationModal);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->show();
    QEventLoop loop;
    while (guard && guard->isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    if (!guard) return ModalResult::Close;
    guard->setWindowModality(Qt::NonModal);
    const ModalResult set = modalResultOf(guard);
    return set == ModalResult::None ? ModalResult::Cancel : set;
}

bool WidgetDialogs::printerSetup() {
    QPrinter printer;
    return setupPrinter(printer);
}

bool WidgetDialogs::setupPrinter(QPrinter& printer) {
    QPrintDialog dialog(&printer, QApplication::activeWindow());
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    dialog.setWindowTitle(QStringLiteral("Imprimir"));
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                      QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize);
    if (printer.fromPage() > 0) dialog.setMinMax(printer.fromPage(), printer.toPage());
    return dialog.exec() == QDialog::Accepted;
}

bool WidgetDialogs::saveFileName(const QString& caption, QString& path, const QString& filter) {
    // Qt's own dialog on every desktop: the same texts (in Portuguese) and the same keys.
    QFileDialog dialog(QApplication::activeWindow(), caption, path, filter);
    dialog.setObjectName(QStringLiteral("SaveFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.selectFile(path);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
    path = dialog.selectedFiles().constFirst();
    return true;
}

bool WidgetDialogs::openWithDefaultProgram(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

bool WidgetDialogs::inputText(const QString& caption, const QString& prompt, QString& value, bool password) {
    bool ok = false;
    const QString text =
        QInputDialog::getText(nullptr, caption, prompt, password ? QLineEdit::Password : QLineEdit::Normal,
                              password ? QString() : value, &ok);
    if (ok) value = text;
    return ok;
}

void setModalResult(QWidget* window, Dialogs::ModalResult result) {
    if (!window) return;
    window->setProperty(kModalResultProperty, int(result));
    if (auto* dialog = qobject_cast<QDialog*>(window)) {
        dialog->done(result == Dialogs::ModalResult::Ok ? QDialog::Accepted : QDialog::Rejected);
        return;
    }
    window->hide();
}

Dialogs::ModalResult modalResultOf(const QWidget* window) {
    if (!window) return Dialogs::ModalResult::None;
    const QVariant v = window->property(kModalResultProperty);
    return v.isValid() ? Dialogs::ModalResult(v.toInt()) : Dialogs::ModalResult::None;
}

} // namespace vorna
