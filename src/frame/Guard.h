#pragma once

#include <QString>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

class QObject;

namespace vorna {

// What the module does with an exception that escaped a handler. DBSync installs the error
// window's Translate; before that a plain error message is shown.
using UnhandledExceptionHandler = std::function<void(QObject* sender, const std::exception& e)>;
UnhandledExceptionHandler installUnhandledExceptionHandler(UnhandledExceptionHandler handler);
void handleUnhandledException(QObject* sender, const std::exception& e);

// Runs one entry point of the event loop (a slot, an event handler): a silent abort ends it
// quietly, any other exception goes to the module's handler, nothing escapes into Qt's loop.
// Returns false when the handler did not run to its end.
bool runGuarded(QObject* sender, const std::function<void()>& handler);

// Wraps a slot for connect(): connect(button, &QPushButton::clicked, this, guarded(this, [this] { ... })).
template <typename F> auto guarded(QObject* sender, F&& f) {
    return [sender, f = std::forward<F>(f)](auto&&... args) {
        // Signals may carry arguments the handler does not take (clicked(bool)).
        if constexpr (std::is_invocable_v<F&, decltype(args)...>)
            runGuarded(sender, [&] { f(std::forward<decltype(args)>(args)...); });
        else
            runGuarded(sender, [&] { f(); });
    };
}

} // namespace vorna
