#include "services/Clock.h"
#include "services/Dialogs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>

namespace vorna {

namespace {

// Before the frame installs the real dialogs: answer the first offered button of the usual
// order and show nothing.
class DefaultDialogs : public Dialogs {
public:
    Button message(const QString&, Icon, unsigned buttons, const QString&) override {
        for (Button b : {Ok, Yes, No, Cancel, Abort, Retry, Ignore})
            if (buttons & b) return b;
        return Ok;
    }
    ModalResult showModal(QWidget*) override { return ModalResult::Cancel; }
    bool printerSetup() override { return false; }
    bool openWithDefaultProgram(const QString&) override { return false; }
    bool inputText(const QString&, const QString&, QString&, bool) override { return false; }
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    void wait(int ms) override {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (QCoreApplication::instance())
                QCoreApplication::processEvents(QEventLoop::AllEvents,
                                                int(std::max<qint64>(1, ms - t.elapsed())));
            QThread::msleep(std::min<qint64>(5, std::max<qint64>(0, ms - t.elapsed())));
        }
    }
};

std::unique_ptr<Dialogs>& dialogsSlot() {
    static std::unique_ptr<Dialogs> s = std::make_unique<DefaultDialogs>();
    return s;
}

std::unique_ptr<Clock>& clockSlot() {
    static std::unique_ptr<Clock> s = std::make_unique<SystemClock>();
    return s;
}

} // namespace

Dialogs& dialogs() {
    return *dialogsSlot();
}

std::unique_ptr<Dialogs> installDialogs(std::unique_ptr<Dialogs> service) {
    if (!service) service = std::make_unique<DefaultDialogs>();
    std::swap(service, dialogsSlot());
    return service;
}

Clock& clock() {
    return *clockSlot();
}

std::unique_ptr<Clock> installClock(std::unique_ptr<Clock> c) {
    if (!c) c = std::make_unique<SystemClock>();
    std::swap(c, clockSlot());
    return c;
}

} // namespace vorna
