/*
 * Makes a view object for a QWidget on demand and answers its geometry, visibility and place in
 * the hierarchy from that widget. A ViewHolder child of the widget records the view for later
 * lookups and drops its reference when the widget is destroyed. handleOfWidget prefers an object
 * already attached as the widget's responder and falls back to ofWidget.
 */
#include "platform/appkit/windows/NSView.h"

#include "platform/appkit/windows/NSWindow.h"
#include "platform/objc/ViewHandles.h"
#include "platform/objc/WidgetResponders.h"
#include "platform/runtime/controls/Control.h"

#include <QObject>
#include <QWidget>

namespace appkit {

namespace {

// Keeps a widget's view for as long as the widget lives.
class ViewHolder final : public QObject {
public:
    ViewHolder(QWidget* widget, NSView* view) : QObject(widget), view(view) {}
    // Runs when Qt deletes the widget's children. A view retained elsewhere lives on, with
    // widget() giving nullptr.
    ~ViewHolder() override { view->release(); }
    NSView* view;
};

} // namespace

objc::Class* NSView::classObject() {
    static objc::Class* cls = objc::lookUpClass("NSView");
    return cls;
}

NSView* NSView::ofWidget(QWidget* widget) {
    if (!widget) return nullptr;
    // ViewHolder has no Q_OBJECT macro, so it is found with dynamic_cast, not qobject_cast.
    for (QObject* child : widget->children())
        if (auto* holder = dynamic_cast<ViewHolder*>(child)) return holder->view;
    auto* view = objc::createInstance<NSView>(classObject());
    view->widget_ = widget;
    // The holder takes over the reference from createInstance; callers get a borrowed pointer.
    new ViewHolder(widget, view);
    // A widget that answers to another object already keeps it as its responder.
    if (!objc::responderForWidget(widget)) objc::attachResponder(widget, view);
    return view;
}

objc::Id NSView::handleOfWidget(QWidget* widget) {
    if (!widget) return nullptr;
    if (objc::Id known = objc::responderForWidget(widget)) return known;
    return ofWidget(widget);
}

objc::NSRect NSView::frame() const {
    QWidget* w = widget();
    if (!w) return {};
    return {double(w->x()), double(w->y()), double(w->width()), double(w->height())};
}

bool NSView::isHidden() const {
    QWidget* w = widget();
    // True for a widget hidden itself, not for one that is out of sight because its parent is
    // hidden.
    return w && w->isHidden();
}

void NSView::setHidden(bool hidden) {
    if (QWidget* w = widget()) w->setHidden(hidden);
}

objc::Id NSView::window() const {
    QWidget* w = widget();
    return w ? NSWindow::ofWidget(w->window()) : nullptr;
}

objc::Id NSView::superview() const {
    QWidget* w = widget();
    // A dialog is a window that can still have a parent widget, so the parent test alone would not
    // stop at the top level.
    if (!w || w->isWindow() || !w->parentWidget()) return nullptr;
    return handleOfWidget(w->parentWidget());
}

void registerViewClass() {
    objc::ClassBuilder<NSView>("NSView", "NSResponder")
        .method("frame", &NSView::frame)
        .method("isHidden", &NSView::isHidden)
        .method("setHidden:", &NSView::setHidden)
        .method("window", &NSView::window)
        .method("superview", &NSView::superview);
}

} // namespace appkit

objc::Id objc::viewHandle(const rt::Control* control) {
    if (!control) return nullptr;
    return appkit::NSView::handleOfWidget(static_cast<QWidget*>(control->platformWidget()));
}
