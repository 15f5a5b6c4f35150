#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class QPrinter;
class QWidget;

namespace vorna {

// Every message box, confirmation, printer set-up, "open with the default program" and every
// modal showing of a window goes through this service. Production shows real dialogs (the
// frame installs them); tests install a scripted one that records what was shown and answers
// from a queue. Code below the windows (weighing, integrations) only sees this interface.
class Dialogs {
public:
    enum class Icon { None, Information, Warning, Error, Confirmation };
    // The buttons of a message, as flags; the answer is one of them.
    enum Button : unsigned {
        NoButton = 0,
        Ok = 1u << 0,
        Cancel = 1u << 1,
        Yes = 1u << 2,
        No = 1u << 3,
        Abort = 1u << 4,
        Retry = 1u << 5,
        Ignore = 1u << 6,
    };
    // The result of a modal window.
    enum class ModalResult { None, Ok, Cancel, Yes, No, Abort, Retry, Ignore, Close };

    virtual ~Dialogs() = default;

    // A message dialog with an icon and buttons; returns the button pressed.
    virtual Button message(const QString& text, Icon icon, unsigned buttons, const QString& caption = {}) = 0;
    // Shows a window modally and returns how it was closed.
    virtual ModalResult showModal(QWidget* window) = 0;
    // The printer set-up dialog; false when cancelled.
    virtual bool printerSetup() = 0;
    // The print dialog on the caller's printer: the printer, pages and copies the user chooses
    // are set on `printer`, which the caller then paints on; false when cancelled. A service
    // without one answers as a cancelled dialog.
    virtual bool setupPrinter(QPrinter& printer) {
        (void)printer;
        return false;
    }
    // Asks where to save a file: `path` comes in as the proposed file (folder and name) and goes
    // out as the one chosen; `filter` as file dialogs take it ("PDF (*.pdf)"). False when
    // cancelled.
    virtual bool saveFileName(const QString& caption, QString& path, const QString& filter) {
        (void)caption;
        (void)path;
        (void)filter;
        return false;
    }
    // Opens a file with the program the desktop associates with it.
    virtual bool openWithDefaultProgram(const QString& path) = 0;
    // Asks for a line of text; false when cancelled.
    virtual bool inputText(const QString& caption, const QString& prompt, QString& value,
                           bool password = false) = 0;

    // Shortcuts for the common cases.
    void information(const QString& text) { message(text, Icon::Information, Ok); }
    void warning(const QString& text) { message(text, Icon::Warning, Ok); }
    void error(const QString& text) { message(text, Icon::Error, Ok); }
    bool confirm(const QString& text) { return message(text, Icon::Confirmation, Yes | No) == Yes; }
};

// The module-wide service. Never null after the frame starts; before that (and in code run
// outside the module) a service that shows nothing is in place: it answers every message with
// the button that changes nothing (Cancel, No, Abort; Ok when it is the only choice), so a
// confirmation asked too early never deletes or saves anything.
Dialogs& dialogs();
// Installs a service (the frame at start-up, tests in their fixtures); returns the previous.
std::unique_ptr<Dialogs> installDialogs(std::unique_ptr<Dialogs> service);

} // namespace vorna
