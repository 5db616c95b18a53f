#include "platform/runtime/kernel/EditingFocus.h"

#include "platform/runtime/windows/Window.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace rt::platform {

namespace {

bool isMenu(const QWidget* w) {
    return qobject_cast<const QMenuBar*>(w) || qobject_cast<const QMenu*>(w);
}

// The last widget that had the focus before a menu took it; forgotten when the focus goes to any
// other widget.
QPointer<QWidget>& beforeMenu() {
    static QPointer<QWidget> widget;
    return widget;
}

QPointer<QApplication>& watched() {
    static QPointer<QApplication> app;
    return app;
}

} // namespace

void watchEditingFocus() {
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || watched() == app) return;
    watched() = app;
    QObject::connect(app, &QApplication::focusChanged, app, [](QWidget* old, QWidget* now) {
        if (now && !isMenu(now))
            beforeMenu() = nullptr;
        else if (isMenu(now) && old && !isMenu(old))
            beforeMenu() = old;
    });
}

void noteMenuOpening() {
    watchEditingFocus();
    if (QApplication::activePopupWidget()) return; // a menu is open already: the user slides on
    QWidget* window = editingWindow();
    QWidget* focus = window ? window->focusWidget() : nullptr;
    if (focus && !isMenu(focus)) beforeMenu() = focus;
}

QWidget* editingWindow() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    QWidget* active = QApplication::activeWindow();
    if (active && !isMenu(active)) return active;
    Window* front = Window::frontWindow();
    return front ? static_cast<QWidget*>(front->platformWidget()) : active;
}

QWidget* editingFocusWidget(QWidget* window) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    watchEditingFocus();
    if (!window) window = editingWindow();
    QWidget* focus = window ? window->focusWidget() : QApplication::focusWidget();
    if (focus && !isMenu(focus)) return focus;
    QWidget* before = beforeMenu();
    if (!before || !before->isVisible()) return focus;
    if (window && before->window() != window->window()) return focus;
    return before;
}

} // namespace rt::platform
