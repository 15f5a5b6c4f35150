#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QTextEdit>
#include <QWidget>
#include <algorithm>

namespace vorna::test {

Dialogs::Button ScriptedDialogs::message(const QString& text, Icon icon, unsigned buttons,
                                         const QString& caption) {
    record({Shown::Kind::Message, text, icon, buttons, caption, {}});
    if (!m_answers.empty()) {
        const Button b = m_answers.front();
        m_answers.pop_front();
        return b;
    }
    for (Button b : {Ok, Yes, No, Cancel, Abort, Retry, Ignore})
        if (buttons & b) return b;
    return Ok;
}

Dialogs::ModalResult ScriptedDialogs::showModal(QWidget* window) {
    Shown s{Shown::Kind::Modal,
            window ? window->windowTitle() : QString(),
            Icon::None,
            0,
            window ? window->objectName() : QString(),
            {}};
    if (window) {
        // The main text of simple windows (the error window's memo), for the record.
        if (auto* memo = window->findChild<QPlainTextEdit*>())
            s.detail = memo->toPlainText();
        else if (auto* te = window->findChild<QTextEdit*>())
            s.detail = te->toPlainText();
    }
    record(s);
    ModalScript script;
    if (!m_scripts.empty()) {
        script = std::move(m_scripts.front());
        m_scripts.pop_front();
    }
    if (!m_showWindows || !window) return script ? script(window) : ModalResult::Cancel;
    if (m_windowSize.isValid()) window->resize(m_windowSize);
    window->show();
    QApplication::processEvents();
    struct Close {
        QWidget* w;
        ~Close() { w->close(); }
    } close{window};
    return script ? script(window) : ModalResult::Cancel;
}

bool ScriptedDialogs::printerSetup() {
    m_shown.push_back({Shown::Kind::PrinterSetup, {}, Icon::None, 0, {}, {}});
    if (m_printer.empty()) return false;
    const bool ok = m_printer.front();
    m_printer.pop_front();
    return ok;
}

bool ScriptedDialogs::setupPrinter(QPrinter& printer) {
    if (m_pdfJobs.empty()) return printerSetup();
    m_shown.push_back({Shown::Kind::PrinterSetup, {}, Icon::None, 0, {}, {}});
    const QString path = m_pdfJobs.front();
    m_pdfJobs.pop_front();
    if (path.isEmpty()) return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    return true;
}

int ScriptedDialogs::printerSetups() const {
    return int(std::count_if(m_shown.begin(), m_shown.end(),
                             [](const Shown& s) { return s.kind == Shown::Kind::PrinterSetup; }));
}

bool ScriptedDialogs::openWithDefaultProgram(const QString& path) {
    m_shown.push_back({Shown::Kind::OpenFile, path, Icon::None, 0, {}, {}});
    return true;
}

bool ScriptedDialogs::inputText(const QString& caption, const QString& prompt, QString& value,
                                bool password) {
    m_shown.push_back({Shown::Kind::Input, prompt, Icon::None, password ? 1u : 0u, caption, {}});
    if (m_inputs.empty()) return false;
    auto [ok, v] = std::move(m_inputs.front());
    m_inputs.pop_front();
    if (ok) value = v;
    return ok;
}

void ScriptedDialogs::record(const Shown& s) {
    m_shown.push_back(s);
    if (s.kind == Shown::Kind::Message) m_messages.push_back(s);
    if (s.kind == Shown::Kind::Modal) m_modals.push_back(s);
}

void ScriptedDialogs::clear() {
    m_shown.clear();
    m_messages.clear();
    m_modals.clear();
}

ScopedScriptedDialogs::ScopedScriptedDialogs() {
    auto d = std::make_unique<ScriptedDialogs>();
    m_dialogs = d.get();
    m_previous = installDialogs(std::move(d));
}

ScopedScriptedDialogs::~ScopedScriptedDialogs() {
    installDialogs(std::move(m_previous));
}

} // namespace vorna::test
