#include "platform/appkit/NSResponder.h"

#include "platform/appkit/NSWindow.h"
#include "platform/objc/WidgetResponders.h"

#include <QWidget>

namespace appkit {

objc::Class* NSResponder::classObject() {
    static objc::Class* cls = objc::lookUpClass("NSResponder");
    return cls;
}

objc::Id NSResponder::nextResponder() const {
    if (next_) return next_;
    QWidget* widget = objc::widgetOfResponder(const_cast<NSResponder*>(this));
    if (!widget || widget->isWindow()) return nullptr;
    if (objc::Id enclosing = objc::nearestResponder(widget->parentWidget())) return enclosing;
    return NSWindow::ofWidget(widget->window());
}

void registerResponderClass() {
    objc::ClassBuilder<NSResponder>("NSResponder", "NSObject")
        .method("nextResponder", &NSResponder::nextResponder)
        .method("setNextResponder:", &NSResponder::setNextResponder);
}

} // namespace appkit
