#pragma once

#include "services/Dialogs.h"

#include <QSize>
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
        QString text; // the message, the window's caption, the file, the prompt
        Icon icon = Icon::None;
        unsigned buttons = 0;
        QString caption; // message caption; the window's object name for Modal
        QString detail;  // Modal: the text of the window's main text control when it has one
    };
    using ModalScript = std::function<ModalResult(QWidget* window)>;

    Button message(const QString& text, Icon icon, unsigned buttons, const QString& caption = {}) override;
    ModalResult showModal(QWidget* window) override;
    bool printerSetup() override;
    bool setupPrinter(QPrinter& printer) override;
    bool openWithDefaultProgram(const QString& path) override;
    bool inputText(const QString& caption, const QString& prompt, QString& value,
                   bool password = false) override;

    // Answers for the next messages, in order.
    void answer(Button b) { m_answers.push_back(b); }
    // What the next modal windows do (in order); without a script a window is closed with Cancel.
    void onModal(ModalScript script) { m_scripts.push_back(std::move(script)); }
    void answerInput(bool ok, QString value = {}) { m_inputs.push_back({ok, std::move(value)}); }
    void answerPrinterSetup(bool ok) { m_printer.push_back(ok); }
    // The next printer set-up on a real printer object is confirmed with the job going to
    // this PDF file (an empty path: the set-up is cancelled).
    void answerPrinterSetupToPdf(const QString& path) { m_pdfJobs.push_back(path); }
    // Windows shown modally are really shown (with the events processed) while their script
    // runs (at `size` when given), and closed after it: for scripts that need focus and
    // visible widgets.
    void setShowWindows(bool on, QSize size = {}) {
        m_showWindows = on;
        m_windowSize = size;
    }

    const std::vector<Shown>& shown() const { return m_shown; }
    // Kept as lists of their own (not filtered copies), so that a test may hold references
    // and iterators into them while it reads.
    const std::vector<Shown>& messages() const { return m_messages; }
    int printerSetups() const;
    const std::vector<Shown>& modals() const { return m_modals; }
    void clear();

private:
    void record(const Shown& s);

    std::vector<Shown> m_shown;
    std::vector<Shown> m_messages;
    std::vector<Shown> m_modals;
    std::deque<Button> m_answers;
    std::deque<ModalScript> m_scripts;
    std::deque<std::pair<bool, QString>> m_inputs;
    std::deque<bool> m_printer;
    std::deque<QString> m_pdfJobs;
    bool m_showWindows = false;
    QSize m_windowSize;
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
