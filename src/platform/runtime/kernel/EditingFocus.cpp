#include "platform/runtime/kernel/EditingFocus.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace rt::platform {

namespace {

bool isMenu(const QWidget* w) {
    return qobject_cast<const QMenuBar*>(w) || qobject_cast<const QMenu*>(w);
}

// The last widget that had the focus before a menu took it; cleared when the focus goes anywhere
// but a menu.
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
        if (!isMenu(now))
            beforeMenu() = nullptr;
        else if (old && !isMenu(old))
            beforeMenu() = old;
    });
}

QWidget* editingFocusWidget(QWidget* window) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
    watchEditingFocus();
    QWidget* focus = window ? window->focusWidget() : QApplication::focusWidget();
    if (focus && !isMenu(focus)) return focus;
    QWidget* before = beforeMenu();
    if (!before || !before->isVisible()) return focus;
    if (window && before->window() != window->window()) return focus;
    return before;
}

} // namespace rt::platform
