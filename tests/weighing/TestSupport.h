#pragma once

// Shared pieces of the scale tests: a Qt application, recorded dialogs, a temporary work
// folder with its port name table, and pseudo-terminal pairs standing for serial scales.

#include "services/Clock.h"
#include "services/Dialogs.h"
#include "weighing/PortNames.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <fcntl.h>
#include <functional>
#include <map>
#include <memory>
#include <pty.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace weighing::test {

inline QCoreApplication& app() {
    static int argc = 1;
    static char name[] = "weighing-tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* a =
        QCoreApplication::instance() ? QCoreApplication::instance() : new QCoreApplication(argc, argv);
    return *a;
}

struct ShownMessage {
    QString text;
    vorna::Dialogs::Icon icon;
    unsigned buttons;
    QString caption;
};

class RecordingDialogs : public vorna::Dialogs {
public:
    std::vector<ShownMessage> messages;
    std::function<ModalResult(QWidget*)> onModal;

    Button message(const QString& text, Icon icon, unsigned buttons, const QString& caption) override {
        messages.push_back({text, icon, buttons, caption});
        return Ok;
    }
    ModalResult showModal(QWidget* w) override { return onModal ? onModal(w) : ModalResult::Cancel; }
    bool printerSetup() override { return false; }
    bool openWithDefaultProgram(const QString&) override { return false; }
    bool inputText(const QString&, const QString&, QString&, bool) override { return false; }
};

// Installs recorded dialogs for the test's life and gives them back to the previous owner.
class DialogsScope {
public:
    DialogsScope() {
        auto d = std::make_unique<RecordingDialogs>();
        m_dialogs = d.get();
        m_previous = vorna::installDialogs(std::move(d));
    }
    ~DialogsScope() { vorna::installDialogs(std::move(m_previous)); }
    RecordingDialogs& operator*() { return *m_dialogs; }
    RecordingDialogs* operator->() { return m_dialogs; }

private:
    RecordingDialogs* m_dialogs;
    std::unique_ptr<vorna::Dialogs> m_previous;
};

class ClockScope {
public:
    explicit ClockScope(std::unique_ptr<vorna::Clock> c) : m_previous(vorna::installClock(std::move(c))) {}
    ~ClockScope() { vorna::installClock(std::move(m_previous)); }

private:
    std::unique_ptr<vorna::Clock> m_previous;
};

// A pseudo-terminal pair: the slave is the station's serial port, the master is the scale.
class Pty {
public:
    Pty() {
        char name[256] = {};
        termios raw{};
        cfmakeraw(&raw);
        if (openpty(&m_master, &m_slave, name, &raw, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        m_path = QString::fromLocal8Bit(name);
        // The test keeps no slave handle: the driver must be able to open it alone.
        ::close(m_slave);
        m_slave = -1;
        fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    }
    ~Pty() { hangUp(); }
    // The scale side goes away (cable pulled, indicator switched off, adapter unplugged).
    void hangUp() {
        if (m_master >= 0) ::close(m_master);
        m_master = -1;
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    const QString& path() const { return m_path; }
    void write(const QByteArray& bytes) const {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0)
                done += n;
            else
                QThread::msleep(1);
        }
    }
    // What the station wrote to the scale, and drains it.
    QByteArray readBack() const {
        QByteArray out;
        char buf[512];
        ssize_t n;
        while ((n = ::read(m_master, buf, sizeof buf)) > 0)
            out.append(buf, n);
        return out;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_path;
};

// A work folder of its own, with a port name table that maps only what the test says (no
// port of the machine is ever probed).
class WorkFolderScope {
public:
    WorkFolderScope() {
        setWorkFolder(m_dir.path());
        setPorts({});
    }
    ~WorkFolderScope() { setWorkFolder(QString()); }
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const { return QDir(m_dir.path()).filePath(name); }
    void setPorts(const std::map<QString, QString>& ports) {
        QFile::remove(file(QString::fromLatin1(kPortNamesFile)));
        QSettings ini(file(QString::fromLatin1(kPortNamesFile)), QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Portas"));
        ini.setValue(QStringLiteral("PortasDoSistema"), 0);
        for (const auto& [k, v] : ports)
            ini.setValue(k, v);
        ini.endGroup();
        ini.sync();
    }

private:
    QTemporaryDir m_dir;
};

// Collects what the scale driver logs (category "vorna.scale") while it lives.
class ScaleLogCapture {
public:
    ScaleLogCapture() : m_previous(qInstallMessageHandler(&ScaleLogCapture::handle)) { current() = this; }
    ~ScaleLogCapture() {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    QStringList lines;
    int count(const QString& part) const { return int(lines.filter(part).size()); }

private:
    static ScaleLogCapture*& current() {
        static ScaleLogCapture* c = nullptr;
        return c;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        ScaleLogCapture* c = current();
        if (c && context.category && qstrcmp(context.category, "vorna.scale") == 0)
            c->lines << text;
        else if (c && c->m_previous)
            c->m_previous(type, context, text);
    }
    QtMessageHandler m_previous;
};

// Runs the event loop until `done` holds or `ms` pass. The default is generous: a loaded
// machine (a parallel test run, a build beside it) may take seconds to schedule the reader.
inline bool waitUntil(const std::function<bool()>& done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

} // namespace weighing::test
