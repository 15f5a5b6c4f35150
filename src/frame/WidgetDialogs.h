#pragma once

#include "services/Dialogs.h"

class QWidget;

namespace vorna {

// The production Dialogs: real message boxes, printer set-up, desktop "open" and modal
// windows. Installed by the module at start-up.
class WidgetDialogs : public Dialogs {
public:
    Button message(const QString& text, Icon icon, unsigned buttons, const QString& caption = {}) override;
    ModalResult showModal(QWidget* window) override;
    bool printerSetup() override;
    // The print dialog on the caller's printer, over the active window.
    bool setupPrinter(QPrinter& printer) override;
    bool saveFileName(const QString& caption, QString& path, const QString& filter) override;
    bool openWithDefaultProgram(const QString& path) override;
    bool inputText(const QString& caption, const QString& prompt, QString& value,
                   bool password = false) override;

    // The caption of a message dialog that names none.
    static QString defaultCaption(Icon icon);
};

// How a window shown modally ends: it records its result and closes. A QDialog ends its
// exec() as well. Works the same under the production and the scripted service.
void setModalResult(QWidget* window, Dialogs::ModalResult result);
Dialogs::ModalResult modalResultOf(const QWidget* window);

} // namespace vorna
