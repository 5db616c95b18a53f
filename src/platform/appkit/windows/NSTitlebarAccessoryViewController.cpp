/*
 * Gives the runtime a controller object that holds a view object, and a subclass that adds a
 * layout attribute. NSWindow calls viewWidget to get the QWidget behind the held view for its
 * title bar. The classObject functions look their class up once and keep the result, so
 * registerViewControllerClasses has to run before them.
 */
#include "platform/appkit/windows/NSTitlebarAccessoryViewController.h"

#include "platform/appkit/windows/NSView.h"
#include "platform/objc/WidgetResponders.h"

#include <QWidget>

namespace appkit {

objc::Class* NSViewController::classObject() {
    static objc::Class* cls = objc::lookUpClass("NSViewController");
    return cls;
}

NSViewController::~NSViewController() {
    objc::release(view_);
}

objc::Id NSViewController::view() const {
    return view_;
}

void NSViewController::setView(objc::Id view) {
    if (view == view_) return;
    // The new view is retained before the old one is released, in case the old one holds the last
    // reference to it.
    objc::retain(view);
    objc::release(view_);
    view_ = view;
}

QWidget* NSViewController::viewWidget() const {
    if (auto* v = dynamic_cast<NSView*>(view_)) return v->widget();
    // Another native object that stands for a widget (a scroll view).
    return objc::widgetOfResponder(view_);
}

objc::Class* NSTitlebarAccessoryViewController::classObject() {
    static objc::Class* cls = objc::lookUpClass("NSTitlebarAccessoryViewController");
    return cls;
}

void registerViewControllerClasses() {
    objc::ClassBuilder<NSViewController>("NSViewController", "NSResponder")
        .method("view", &NSViewController::view)
        .method("setView:", &NSViewController::setView);
    // Registered after NSViewController, which it names as its superclass.
    objc::ClassBuilder<NSTitlebarAccessoryViewController>("NSTitlebarAccessoryViewController",
                                                          "NSViewController")
        .method("layoutAttribute", &NSTitlebarAccessoryViewController::layoutAttribute)
        .method("setLayoutAttribute:", &NSTitlebarAccessoryViewController::setLayoutAttribute);
}

} // namespace appkit
