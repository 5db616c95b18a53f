#include "platform/appkit/NSWindow.h"

#include "platform/objc/Handles.h"
#include "platform/objc/WidgetResponders.h"
#include "platform/runtime/Window.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <unordered_map>

namespace appkit {

namespace {

struct Entry {
    NSWindow* object;
    QPointer<QWidget> widget; // the window's top-level widget, watched for its end
};

std::unordered_map<rt::Window*, Entry>& windowObjects() {
    static std::unordered_map<rt::Window*, Entry> objects;
    return objects;
}

QWidget* topLevelOf(rt::Window* window) {
    auto* widget = static_cast<QWidget*>(window ? window->platformWidget() : nullptr);
    return widget ? widget->window() : nullptr;
}

} // namespace

objc::Class* NSWindow::classObject() {
    static objc::Class* cls = objc::lookUpClass("NSWindow");
    return cls;
}

NSWindow::NSWindow(rt::Window* window) : window_(window) {}

NSWindow::~NSWindow() {
    if (window_) {
        auto& objects = windowObjects();
        auto it = objects.find(window_);
        if (it != objects.end() && it->second.object == this) objects.erase(it);
    }
}

void NSWindow::detach() {
    window_ = nullptr;
}

NSWindow* NSWindow::of(rt::Window* window) {
    if (!window) return nullptr;
    auto& objects = windowObjects();
    if (auto it = objects.find(window); it != objects.end()) {
        // A window whose widget has gone is a dead window at a reused address.
        if (!it->second.widget.isNull() || !topLevelOf(window)) return it->second.object;
        NSWindow* stale = it->second.object;
        objects.erase(it);
        stale->detach();
        stale->release();
    }
    NSWindow* object = objc::createInstance<NSWindow>(classObject(), window);
    QWidget* top = topLevelOf(window);
    objects.emplace(window, Entry{object, QPointer<QWidget>(top)});
    if (top) {
        objc::attachResponder(top, object);
        // The registry's reference ends with the window.
        QObject::connect(top, &QObject::destroyed, [window, object] {
            auto& objs = windowObjects();
            auto it = objs.find(window);
            if (it == objs.end() || it->second.object != object) return;
            objs.erase(it);
            object->detach();
            object->release();
        });
    }
    return object;
}

NSWindow* NSWindow::ofWidget(QWidget* topLevel) {
    if (!topLevel) return nullptr;
    if (auto* known = dynamic_cast<NSWindow*>(objc::responderForWidget(topLevel))) return known;
    for (rt::Window* window : rt::Window::windows())
        if (topLevelOf(window) == topLevel) return of(window);
    return nullptr;
}

QWidget* NSWindow::widget() const {
    return window_ ? topLevelOf(window_) : nullptr;
}

std::string NSWindow::title() const {
    return window_ ? window_->title() : std::string();
}

void NSWindow::setTitle(const std::string& title) {
    if (window_) window_->setTitle(title);
}

void NSWindow::makeKeyAndOrderFront(objc::Id) {
    if (!window_) return;
    window_->show();
    if (QWidget* top = widget()) {
        top->raise();
        top->activateWindow();
    }
}

bool NSWindow::isKeyWindow() const {
    QWidget* top = widget();
    return top && QApplication::activeWindow() == top;
}

bool NSWindow::isVisible() const {
    return window_ && window_->visible();
}

objc::Id NSWindow::firstResponder() const {
    QWidget* top = widget();
    if (!top) return const_cast<NSWindow*>(this);
    if (objc::Id r = objc::nearestResponder(top->focusWidget())) return r;
    return const_cast<NSWindow*>(this);
}

void registerWindowClass() {
    objc::ClassBuilder<NSWindow>("NSWindow", "NSResponder")
        .method("title", &NSWindow::title)
        .method("setTitle:", &NSWindow::setTitle)
        .method("makeKeyAndOrderFront:", &NSWindow::makeKeyAndOrderFront)
        .method("isKeyWindow", &NSWindow::isKeyWindow)
        .method("isVisible", &NSWindow::isVisible)
        .method("isMovableByWindowBackground", &NSWindow::isMovableByWindowBackground)
        .method("setMovableByWindowBackground:", &NSWindow::setMovableByWindowBackground)
        .method("firstResponder", &NSWindow::firstResponder);
}

} // namespace appkit

objc::Id objc::windowHandle(rt::Window* window) {
    return appkit::NSWindow::of(window);
}
