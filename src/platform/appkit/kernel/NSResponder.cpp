/*
 * Passes an action along a chain of objects until one answers its selector. A link is the one set
 * by hand or, failing that, is worked out from the Qt widget tree. The walk asks for each link by
 * message, so an object that answers nextResponder in its own way is followed too.
 */
#include "platform/appkit/kernel/NSResponder.h"

#include "platform/appkit/windows/NSWindow.h"
#include "platform/objc/WidgetResponders.h"

#include <QWidget>

#include <algorithm>
#include <vector>

namespace appkit {

objc::Class* NSResponder::classObject() {
    static objc::Class* cls = objc::lookUpClass("NSResponder");
    return cls;
}

objc::Id NSResponder::nextResponder() const {
    if (next_) return next_;
    QWidget* widget = objc::widgetOfResponder(const_cast<NSResponder*>(this));
    // A window widget with no link set ends the chain here; without this test it would name its
    // own window as its successor below.
    if (!widget || widget->isWindow()) return nullptr;
    if (objc::Id enclosing = objc::nearestResponder(widget->parentWidget())) return enclosing;
    return NSWindow::ofWidget(widget->window());
}

bool NSResponder::tryToPerform(objc::Sel action, objc::Id sender) {
    if (!action) return false;
    static const objc::Sel next = objc::NSSelectorFromString("nextResponder");
    // With links A, B, A the second A is found in this list, and the walk ends with false.
    std::vector<objc::Id> seen;
    for (objc::Id r = this; r && std::find(seen.begin(), seen.end(), r) == seen.end();
         r = objc::respondsToSelector(r, next) ? objc::send(r, next).asId() : nullptr) {
        if (objc::respondsToSelector(r, action)) {
            if (action.argumentCount() == 0)
                objc::send(r, action);
            else
                objc::send(r, action, sender);
            return true;
        }
        seen.push_back(r);
    }
    return false;
}

void registerResponderClass() {
    objc::ClassBuilder<NSResponder>("NSResponder", "NSObject")
        .method("nextResponder", &NSResponder::nextResponder)
        .method("setNextResponder:", &NSResponder::setNextResponder)
        .method("tryToPerform:with:", &NSResponder::tryToPerform);
}

} // namespace appkit
