#include "frame/Guard.h"

#include "db/Errors.h"
#include "services/Dialogs.h"

#include <QLoggingCategory>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcFrame, "vorna.frame")

namespace vorna {

namespace {
UnhandledExceptionHandler& handlerSlot() {
    static UnhandledExceptionHandler h;
    return h;
}

QString messageOf(const std::exception& e) {
    if (auto* err = dynamic_cast<const db::Error*>(&e)) return err->message();
    return QString::fromUtf8(e.what());
}
} // namespace

UnhandledExceptionHandler installUnhandledExceptionHandler(UnhandledExceptionHandler handler) {
    std::swap(handler, handlerSlot());
    return handler;
}

void handleUnhandledException(QObject* sender, const std::exception& e) {
    if (dynamic_cast<const db::Abort*>(&e)) return;
    if (const auto& h = handlerSlot()) {
        // The handler's own failures (a lost connection while translating) end here: they
        // must not reach the event loop either.
        try {
            h(sender, e);
            return;
        } catch (const std::exception& inner) {
            qCWarning(lcFrame) << "error handler failed:" << messageOf(inner);
        } catch (...) {
            qCWarning(lcFrame) << "error handler failed";
        }
        return;
    }
    try {
        dialogs().error(messageOf(e));
    } catch (...) {
        qCWarning(lcFrame) << "could not show:" << messageOf(e);
    }
}

bool runGuarded(QObject* sender, const std::function<void()>& handler) {
    try {
        handler();
        return true;
    } catch (const db::Abort&) {
        return false;
    } catch (const std::exception& e) {
        handleUnhandledException(sender, e);
        return false;
    } catch (...) {
        const std::runtime_error unknown("Erro desconhecido");
        handleUnhandledException(sender, unknown);
        return false;
    }
}

} // namespace vorna
