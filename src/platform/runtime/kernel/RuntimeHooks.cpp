// The runtime's hooks in the platform's application: menu shortcuts matched by the runtime itself,
// the application's Activate and Deactivate, and the last-resort report of escaped errors.

#include "platform/runtime/kernel/Application.h"
#include "platform/runtime/kernel/EditingFocus.h"
#include "platform/runtime/windows/Dialogs.h"
#include "platform/runtime/kernel/MenuBar.h"
#include "platform/runtime/kernel/NativeMenuBar.h"
#include "platform/runtime/kernel/RuntimeInternal.h"
#include "platform/runtime/kernel/ShortcutText.h"
#include "platform/runtime/windows/Window.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>
#include <cstdio>

namespace rt::platform {

namespace {

bool shownAndEnabled(const MenuItem& item) {
    if (!item.enabled() || !item.visible() || item.isSeparator() || item.isMenuTitle())
        return false;
    for (const MenuItem* up = item.parent(); up; up = up->parent())
        if (!up->visible()) return false;
    return true;
}

// Matches key presses in a window that shows a menu bar against the items' shortcuts. Several
// items may carry one combination; after the menu update the first enabled, visible one in tree
// order takes the key, and the key goes no further. Keys that no enabled item takes reach the
// focused widget untouched.
class MenuKeyFilter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || !isFirstReceiver(widget)) return false;
        Window* window = windowOfWidget(widget);
        MenuBar* bar = window ? window->shownMenuBar() : nullptr;
        Application* app = Application::instance();
        if (!bar || !app) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        const QList<QKeyCombination> combinations = keyCombinationsOf(*key);
        if (combinations.isEmpty()) return false;
        NativeMenuBar* view = NativeMenuBar::forBar(bar);
        if (view->itemsWithShortcut(combinations).empty()) return false;
        if (type == QEvent::ShortcutOverride) {
            // Ask for the key as a key press, which is matched below, rather than let some other
            // shortcut of the platform take it first.
            key->accept();
            return true;
        }
        guarded([app] { app->updateMenus(); });
        // Looked up again: the update may have changed the tree.
        for (MenuItem* item : view->itemsWithShortcut(combinations))
            if (shownAndEnabled(*item)) {
                guarded([app, item] { app->dispatch(*item); });
                return true;
            }
        return false;
    }

private:
    // A key event travels from the focus widget up through its parents while they ignore it; only
    // its first receiver is looked at, so one press is matched once.
    static bool isFirstReceiver(QWidget* widget) {
        QWidget* top = widget->window();
        QWidget* focus = top->focusWidget();
        return focus ? focus == widget : widget == top;
    }
};

QPointer<QCoreApplication> hookedApplication;

} // namespace

void ensureRuntimeHooks() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (!app || hookedApplication == app) return;
    hookedApplication = app;
    app->installEventFilter(new MenuKeyFilter(app));
    watchEditingFocus();
    QObject::connect(app, &QGuiApplication::applicationStateChanged, app,
                     [active = app->applicationState() ==
                               Qt::ApplicationActive](Qt::ApplicationState state) mutable {
                         const bool now = state == Qt::ApplicationActive;
                         if (now == active) return;
                         active = now;
                         Application* program = Application::instance();
                         if (!program) return;
                         const auto& event = now ? program->Activate : program->Deactivate;
                         if (event) guarded([&event] { event(); });
                     });
}

void reportUnhandledError(const std::string& what) {
    std::fprintf(stderr, "Velmarin: unhandled error: %s\n", what.c_str());
    // Shown to the user too, unless even that fails: the report must never throw again.
    try {
        messageBox("An error occurred that the program did not handle:\n" + what);
    } catch (...) {
    }
}

} // namespace rt::platform
