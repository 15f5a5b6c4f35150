#pragma once

#include "services/Dialogs.h"

#include <QString>
#include <deque>
#include <functional>
#include <vector>

class QWidget;

namespace vorna::test {

// The Dialogs of tests: records what was shown, answers messages from a queue (the first
// offered button when the queue is empty) and runs a test's script when a window is shown
// modally. Never enters an event loop.
class ScriptedDialogs : public Dialogs {
public:
    struct Shown {
        enum class Kind { Message, Modal, PrinterSetup, OpenFile, Input };
        Kind kind;
        QString text;          // the message, the window's caption, the file, the prompt
        Icon icon = Icon::None;
        unsigned buttons = 0;
        QString caption;       // message caption; the window's object name for Modal
        QString detail;        // Modal: the text of the window's main text control when it has one
    };
    using ModalScript = std::function<ModalResult(QWidget* window)>;

    Button message(const QString& text, Icon icon, unsigned buttons, const QString& caption = {}) override;
    ModalResult showModal(QWidget* window) override;
    bool printerSetup() override;
    bool openWithDefaultProgram(const QString& path) override;
    bool inputText(const QString& caption, const QString& prompt, QString& value, bool password = false) override;

    // Answers for the next messages, in order.
    void answer(Button b) { m_answers.push_back(b); }
    // What the next modal windows do (in order); without a script a window is closed with Cancel.
    void onModal(ModalScript script) { m_scripts.push_back(std::move(script)); }
    void answerInput(bool ok, QString value = {}) { m_inputs.push_back({ok, std::move(value)}); }
    void answerPrinterSetup(bool ok) { m_printer.push_back(ok); }

    const std::vector<Shown>& shown() const { return m_shown; }
    std::vector<Shown> messages() const;
    std::vector<Shown> modals() const;
    void clear() { m_shown.clear(); }

private:
    std::vector<Shown> m_shown;
    std::deque<Button> m_answers;
    std::deque<ModalScript> m_scripts;
    std::deque<std::pair<bool, QString>> m_inputs;
    std::deque<bool> m_printer;
};

// Installs a ScriptedDialogs for the life of the object and puts the previous one back.
class ScopedScriptedDialogs {
public:
    ScopedScriptedDialogs();
    ~ScopedScriptedDialogs();
    ScriptedDialogs& operator*() { return *m_dialogs; }
    ScriptedDialogs* operator->() { return m_dialogs; }

private:
    ScriptedDialogs* m_dialogs;
    std::unique_ptr<Dialogs> m_previous;
};

} // namespace vorna::test
