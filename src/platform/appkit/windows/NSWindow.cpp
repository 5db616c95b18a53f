/*
 * Keeps one window object for each rt::Window and turns its messages into calls on that window,
 * its top-level widget and its title bar. The registry behind windowObjects owns a reference to
 * each object, taken in of() and given back when the top-level widget is destroyed. detach then
 * clears window_, and an object still held elsewhere answers with defaults. Setters for the
 * window's look store their value first and apply it if there is a window. classObject keeps the
 * result of its first lookup, so registerWindowClass has to run before it.
 */
#include "platform/appkit/windows/NSWindow.h"

#include "platform/runtime/kernel/EditingFocus.h"

#include "platform/appkit/kernel/NSColor.h"
#include "platform/appkit/windows/NSTitlebarAccessoryViewController.h"
#include "platform/appkit/kernel/NSUndoManager.h"
#include "platform/appkit/kernel/NSUserNotification.h"
#include "platform/appkit/windows/NSView.h"
#include "platform/objc/Handles.h"
#include "platform/objc/WidgetResponders.h"
#include "platform/runtime/windows/TitleBar.h"
#include "platform/runtime/windows/Window.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <unordered_map>

namespace appkit {

namespace {

// A registry entry. The map's key is a bare address, which cannot tell a live window from a new
// one at the same place; the watched widget can, as it turns null when the widget dies.
struct Entry {
    NSWindow* object;
    QPointer<QWidget> widget; // the window's top-level widget, watched for its end
};

std::unordered_map<rt::Window*, Entry>& windowObjects() {
    static std::unordered_map<rt::Window*, Entry> objects;
    return objects;
}

QWidget* topLevelOf(rt::Window* window) {
    // The platform widget may sit inside the window, so window() climbs to the top level. The
    // result is nullptr for no window or no widget.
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
    objc::release(background_);
    for (NSTitlebarAccessoryViewController* c : accessories_)
        c->release();
    // After detach window_ is null and this is skipped, since the callers of detach have already
    // erased the entry. Otherwise the entry goes only if it still names this object, because
    // another object may be registered for the same address.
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
        // The pointer is copied out because erase ends the iterator. detach comes before release,
        // so that a destructor run by the release leaves the registry alone.
        NSWindow* stale = it->second.object;
        objects.erase(it);
        stale->detach();
        stale->release();
    }
    // The reference from createInstance belongs to the registry. Callers get a borrowed pointer
    // and must retain it to keep the object beyond the window.
    NSWindow* object = objc::createInstance<NSWindow>(classObject(), window);
    QWidget* top = topLevelOf(window);
    objects.emplace(window, Entry{object, QPointer<QWidget>(top)});
    if (top) {
        // Lets ofWidget find the object straight from the widget, without a walk over the
        // runtime's windows.
        objc::attachResponder(top, object);
        // The registry's reference ends with the window.
        QObject::connect(top, &QObject::destroyed, [window, object] {
            auto& objs = windowObjects();
            auto it = objs.find(window);
            // The entry may have been replaced or erased since the connection was made. Without
            // the comparison, the end of an old widget would remove and release an object that
            // belongs to a newer window.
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
    // A window that has not been asked for yet has no object, so the runtime's windows are
    // searched and of() makes one. A top-level widget that belongs to none of them gives nullptr.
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
    // The window is shown first, since a hidden window cannot become the active one.
    window_->show();
    if (QWidget* top = widget()) {
        top->raise();
        top->activateWindow();
    }
}

bool NSWindow::isKeyWindow() const {
    QWidget* top = widget();
    // Without the null test, a window with no widget would count as key whenever the application
    // has no active window.
    return top && QApplication::activeWindow() == top;
}

bool NSWindow::isVisible() const {
    return window_ && window_->visible();
}

objc::Id NSWindow::firstResponder() const {
    QWidget* top = widget();
    if (!top) return const_cast<NSWindow*>(this);
    // Starts at the widget with the editing focus in this window and takes the nearest object that
    // answers for it. With no such object, or no widget, the window itself is the first responder,
    // so the result is not nil.
    if (objc::Id r = objc::nearestResponder(rt::platform::editingFocusWidget(top))) return r;
    return const_cast<NSWindow*>(this);
}

void NSWindow::setMovableByWindowBackground(bool on) {
    movableByBackground_ = on;
    if (window_) window_->setMovableByBackground(on);
}

void NSWindow::setTitleWithRepresentedFilename(const std::string& path) {
    // The path is stored as given; the trimming below affects the title alone.
    representedFilename_ = path;
    QString p = QString::fromStdString(path);
    // QFileInfo gives an empty file name for a path that ends in a slash, so "/a/b/" is cut to
    // "/a/b" and titled "b". The size test keeps "/" whole, and the fallback below then uses it as
    // the title.
    while (p.size() > 1 && p.endsWith(QLatin1Char('/')))
        p.chop(1);
    QString name = QFileInfo(p).fileName();
    if (name.isEmpty()) name = p; // the root folder
    setTitle(name.toStdString());
}

void NSWindow::setTitleVisibility(std::int64_t visibility) {
    // Kept even with no window to apply it to. Any value other than NSWindowTitleHidden shows the
    // title.
    titleVisibility_ = visibility;
    if (!window_) return;
    rt::platform::WindowChrome::titleBar(*window_)->setTitleVisible(visibility !=
                                                                    NSWindowTitleHidden);
    rt::platform::WindowChrome::refresh(*window_);
}

void NSWindow::setTitlebarAppearsTransparent(bool on) {
    titlebarTransparent_ = on;
    if (!window_) return;
    rt::platform::WindowChrome::titleBar(*window_)->setTransparent(on);
    rt::platform::WindowChrome::refresh(*window_);
}

std::uint64_t NSWindow::styleMask() const {
    // The full-screen bit is read from the window on each call, so it stays right when
    // toggleFullScreen changes the state. setStyleMask drops the bit too: passing it there does
    // not make the window full screen.
    std::uint64_t mask = styleMask_ & ~NSWindowStyleMaskFullScreen;
    if (window_ && window_->fullScreen()) mask |= NSWindowStyleMaskFullScreen;
    return mask;
}

void NSWindow::setStyleMask(std::uint64_t mask) {
    styleMask_ = mask & ~NSWindowStyleMaskFullScreen;
    if (!window_) return;
    using rt::platform::WindowChrome;
    WindowChrome::titleBar(*window_)->setButtons(mask & NSWindowStyleMaskClosable,
                                                 mask & NSWindowStyleMaskMiniaturizable,
                                                 mask & NSWindowStyleMaskResizable);
    WindowChrome::setFullSizeContent(*window_, mask & NSWindowStyleMaskFullSizeContentView);
    // The titled bit is inverted here: a mask of 0 makes the window frameless and passes false for
    // its three buttons. The resizable and miniaturizable bits are used twice, for the buttons
    // above and for the frame kind below.
    WindowChrome::setFrameless(*window_, !(mask & NSWindowStyleMaskTitled));
    WindowChrome::setFrameKind(*window_, {.utility = bool(mask & NSWindowStyleMaskUtilityWindow),
                                          .resizable = bool(mask & NSWindowStyleMaskResizable),
                                          .minimisable =
                                              bool(mask & NSWindowStyleMaskMiniaturizable)});
}

void NSWindow::addTitlebarAccessoryViewController(NSTitlebarAccessoryViewController* controller) {
    if (!controller) return;
    // Retained once however often it is added, to match the single release in the destructor.
    // Adding it again still passes its view to the title bar below.
    if (std::find(accessories_.begin(), accessories_.end(), controller) == accessories_.end()) {
        controller->retain();
        accessories_.push_back(controller);
    }
    if (!window_) return;
    if (QWidget* view = controller->viewWidget()) {
        // The layout attribute is read at this moment; setLayoutAttribute merely stores a value
        // and does not reach the title bar.
        rt::platform::WindowChrome::titleBar(*window_)->addAccessory(
            view, int(controller->layoutAttribute()));
        rt::platform::WindowChrome::refresh(*window_);
    }
}

void NSWindow::setOpaque(bool on) {
    opaque_ = on;
    applySurface();
}

objc::Id NSWindow::backgroundColor() const {
    if (background_) return background_;
    // With no color set, the answer comes from the window's palette, or the application's when
    // there is no widget. The new color is autoreleased, so the caller owns no reference in either
    // case.
    const QWidget* top = widget();
    const QColor c = top ? top->palette().color(QPalette::Window)
                         : QApplication::palette().color(QPalette::Window);
    return NSColor::create(c)->autorelease();
}

void NSWindow::setBackgroundColor(NSColor* color) {
    if (color != background_) {
        // Retain before release keeps the new color alive if the old one held the last reference
        // to it. Setting null drops the color, and backgroundColor answers from the palette again.
        objc::retain(color);
        objc::release(background_);
        background_ = color;
    }
    applySurface();
}

void NSWindow::applySurface() {
    // Color and opacity go out together, so setOpaque and setBackgroundColor may be called in
    // either order with the same result.
    if (window_) rt::platform::WindowChrome::setSurface(*window_, colorOf(background_), opaque_);
}

void NSWindow::miniaturize(objc::Id) {
    if (window_) window_->minimize();
}

void NSWindow::deminiaturize(objc::Id) {
    // zoom uses restore to leave the maximized state, so without the test this message could also
    // undo a zoom.
    if (window_ && window_->isMinimized()) window_->restore();
}

bool NSWindow::isMiniaturized() const {
    return window_ && window_->isMinimized();
}

void NSWindow::zoom(objc::Id) {
    if (!window_) return;
    if (window_->isMaximized())
        window_->restore();
    else
        window_->maximize();
}

bool NSWindow::isZoomed() const {
    return window_ && window_->isMaximized();
}

void NSWindow::toggleFullScreen(objc::Id) {
    if (window_) window_->setFullScreen(!window_->fullScreen());
}

objc::Id NSWindow::undoManager() const {
    return undoManagerForWindow(window_);
}

objc::Id NSWindow::contentView() const {
    // Uses ofWidget and not handleOfWidget, so the answer is an NSView even when the content
    // widget already has another object as its responder.
    return window_ ? NSView::ofWidget(static_cast<QWidget*>(window_->contentWidget())) : nullptr;
}

objc::NSRect NSWindow::frame() const {
    const QWidget* top = widget();
    if (!top) return {};
    // frameGeometry includes the window manager's frame, and y counts downwards from the top, as
    // elsewhere in Qt.
    const QRect f = top->frameGeometry();
    return {double(f.x()), double(f.y()), double(f.width()), double(f.height())};
}

void registerWindowClass() {
    // The classObject functions of views and view controllers look up by name without registering,
    // so their classes are put in place along with the window's.
    registerViewClass();
    registerViewControllerClasses();
    registerUserNotificationClasses();
    objc::ClassBuilder<NSWindow>("NSWindow", "NSResponder")
        .method("title", &NSWindow::title)
        .method("setTitle:", &NSWindow::setTitle)
        .method("makeKeyAndOrderFront:", &NSWindow::makeKeyAndOrderFront)
        .method("isKeyWindow", &NSWindow::isKeyWindow)
        .method("isVisible", &NSWindow::isVisible)
        .method("isMovableByWindowBackground", &NSWindow::isMovableByWindowBackground)
        .method("setMovableByWindowBackground:", &NSWindow::setMovableByWindowBackground)
        .method("firstResponder", &NSWindow::firstResponder)
        .method("setTitleWithRepresentedFilename:", &NSWindow::setTitleWithRepresentedFilename)
        .method("representedFilename", &NSWindow::representedFilename)
        .method("setRepresentedFilename:", &NSWindow::setRepresentedFilename)
        .method("titleVisibility", &NSWindow::titleVisibility)
        .method("setTitleVisibility:", &NSWindow::setTitleVisibility)
        .method("titlebarAppearsTransparent", &NSWindow::titlebarAppearsTransparent)
        .method("setTitlebarAppearsTransparent:", &NSWindow::setTitlebarAppearsTransparent)
        .method("styleMask", &NSWindow::styleMask)
        .method("setStyleMask:", &NSWindow::setStyleMask)
        .method("addTitlebarAccessoryViewController:",
                &NSWindow::addTitlebarAccessoryViewController)
        .method("tabbingMode", &NSWindow::tabbingMode)
        .method("setTabbingMode:", &NSWindow::setTabbingMode)
        .method("isOpaque", &NSWindow::isOpaque)
        .method("setOpaque:", &NSWindow::setOpaque)
        .method("backgroundColor", &NSWindow::backgroundColor)
        .method("setBackgroundColor:", &NSWindow::setBackgroundColor)
        .method("miniaturize:", &NSWindow::miniaturize)
        .method("deminiaturize:", &NSWindow::deminiaturize)
        .method("isMiniaturized", &NSWindow::isMiniaturized)
        .method("zoom:", &NSWindow::zoom)
        .method("isZoomed", &NSWindow::isZoomed)
        .method("toggleFullScreen:", &NSWindow::toggleFullScreen)
        .method("undoManager", &NSWindow::undoManager)
        .method("contentView", &NSWindow::contentView)
        .method("frame", &NSWindow::frame);
}

} // namespace appkit

// The way in for code that has just the runtime window. The object is made on first use, and
// nullptr gives nullptr.
objc::Id objc::windowHandle(rt::Window* window) {
    return appkit::NSWindow::of(window);
}
