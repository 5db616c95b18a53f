#pragma once
// What the runtime's own sources share behind the public headers: the guard around program code
// that the event loop calls, and the hooks the runtime installs in the platform's application.

#include <exception>
#include <string>

class QWidget;

namespace rt {
class Window;
}

namespace rt::platform {

// The last resort for an error that escapes program code called from the event loop (a menu
// command, a window event): it must not unwind through the platform's event loop, so it is
// reported to the user (and on stderr) and the loop goes on.
void reportUnhandledError(const std::string& what);

template <class F> bool guarded(F&& f) noexcept {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        reportUnhandledError(e.what());
    } catch (...) {
        reportUnhandledError("unknown error");
    }
    return false;
}

// Installs, once per platform application object, the key filter that matches menu shortcuts and
// the watch on the application's active state.
void ensureRuntimeHooks();

// The runtime window that shows the widget (the widget itself or one of its ancestors), or nullptr.
Window* windowOfWidget(const QWidget* widget);

// Shows the application's bar again in every window that has no tree of its own.
void refreshApplicationMenuBars();

// Makes the desktop's request to end the program (SIGTERM, as at log-out) a quit of the
// application, with its questions, while the event loop runs; once per process.
void quitOnTerminationRequest();

} // namespace rt::platform
