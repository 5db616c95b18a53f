/*
 * Presents a Qt text area to the native runtime as a scroll view object with two scroller objects.
 * Calls pass through to the TextViewWidget inside the ScrollViewWidget, or to its scroll bars, so
 * scroll position, bar policies and magnification live in the Qt widgets and not here. Widget and
 * bars are held through QPointer, so these objects may outlive them: getters then give neutral
 * answers and setters do nothing. Each classObject registers both classes before its first lookup,
 * and the create functions go through it.
 */
#include "platform/appkit/windows/NSScrollView.h"

#include "platform/appkit/textview/NSTextView.h"
#include "platform/appkit/textview/TextViewWidget.h"

#include <QScrollBar>

#include <algorithm>

namespace appkit {

objc::Class* NSScroller::classObject() {
    // The static initialiser runs once, on the first call. Registration has to come before the
    // lookup, which finds the class by name.
    static objc::Class* cls = [] {
        registerScrollViewClasses();
        return objc::lookUpClass("NSScroller");
    }();
    return cls;
}

NSScroller* NSScroller::create(QScrollBar* bar) {
    auto* scroller = objc::createInstance<NSScroller>(classObject());
    scroller->bar_ = bar;
    return scroller;
}

float NSScroller::floatValue() const {
    QScrollBar* bar = bar_.data();
    // An empty range has nothing to scroll, and the test also keeps the division below from
    // dividing by zero. A bar from 0 to 200 standing at 50 gives 0.25.
    if (!bar || bar->maximum() <= bar->minimum()) return 0.0f;
    return static_cast<float>(bar->value() - bar->minimum()) /
           static_cast<float>(bar->maximum() - bar->minimum());
}

void NSScroller::setFloatValue(float value) {
    QScrollBar* bar = bar_.data();
    if (!bar) return;
    // Once the value is clamped the product cannot be negative, so adding 0.5 before the cast
    // rounds to the nearest step. On a bar from 0 to 10, 0.25 becomes 2.5 + 0.5 and sets 3; the
    // bare cast would set 2.
    const double v = std::clamp(static_cast<double>(value), 0.0, 1.0);
    bar->setValue(bar->minimum() + static_cast<int>(v * (bar->maximum() - bar->minimum()) + 0.5));
}

// ---------------------------------------------------------------------------------------------

objc::Class* NSScrollView::classObject() {
    static objc::Class* cls = [] {
        registerScrollViewClasses();
        return objc::lookUpClass("NSScrollView");
    }();
    return cls;
}

NSScrollView* NSScrollView::create(ScrollViewWidget* widget, NSTextView* documentView) {
    auto* view = objc::createInstance<NSScrollView>(classObject());
    view->widget_ = widget;
    view->documentView_ = documentView;
    // The view holds a reference to its document view and to each scroller, and the destructor
    // gives them back. The scrollers need no retain, as they come from create with a reference
    // already. Without a widget both stay null.
    objc::retain(documentView);
    if (widget) {
        view->horizontal_ = NSScroller::create(widget->textView()->horizontalScrollBar());
        view->vertical_ = NSScroller::create(widget->textView()->verticalScrollBar());
    }
    return view;
}

NSScrollView::~NSScrollView() {
    objc::release(documentView_);
    objc::release(horizontal_);
    objc::release(vertical_);
}

objc::Id NSScrollView::documentView() const {
    return documentView_;
}

bool NSScrollView::drawsBackground() const {
    return widget_ && widget_->drawsBackground();
}

void NSScrollView::setDrawsBackground(bool on) {
    if (widget_) widget_->setDrawsBackground(on);
}

bool NSScrollView::hasHorizontalScroller() const {
    // Tells the policy, not what is on screen: an as-needed bar still counts while the text fits
    // and the bar is out of sight.
    return widget_ && widget_->textView()->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

void NSScrollView::setHasHorizontalScroller(bool on) {
    if (widget_)
        widget_->textView()->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded
                                                             : Qt::ScrollBarAlwaysOff);
}

bool NSScrollView::hasVerticalScroller() const {
    return widget_ && widget_->textView()->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}

void NSScrollView::setHasVerticalScroller(bool on) {
    if (widget_)
        widget_->textView()->setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded
                                                           : Qt::ScrollBarAlwaysOff);
}

// Follows the policy through hasHorizontalScroller, so the answer turns nil when the scroller is
// switched off or the widget has gone. The object itself is kept, and the same one comes back when
// the scroller is switched on again. No reference is added for the caller.
objc::Id NSScrollView::horizontalScroller() {
    return hasHorizontalScroller() ? horizontal_ : nullptr;
}

objc::Id NSScrollView::verticalScroller() {
    return hasVerticalScroller() ? vertical_ : nullptr;
}

double NSScrollView::magnification() const {
    return widget_ ? widget_->textView()->magnification() : 1.0;
}

void NSScrollView::setMagnification(double factor) {
    if (widget_) widget_->textView()->setMagnification(factor);
}

objc::Id NSScrollView::animator() {
    return this;
}

void registerScrollViewClasses() {
    // The class names must match those looked up in the classObject functions. A colon at the end
    // of a selector marks one that takes an argument.
    objc::ClassBuilder<NSScroller>("NSScroller", "NSObject")
        .method("floatValue", &NSScroller::floatValue)
        .method("setFloatValue:", &NSScroller::setFloatValue);
    objc::ClassBuilder<NSScrollView>("NSScrollView", "NSResponder")
        .method("documentView", &NSScrollView::documentView)
        .method("drawsBackground", &NSScrollView::drawsBackground)
        .method("setDrawsBackground:", &NSScrollView::setDrawsBackground)
        .method("hasHorizontalScroller", &NSScrollView::hasHorizontalScroller)
        .method("setHasHorizontalScroller:", &NSScrollView::setHasHorizontalScroller)
        .method("hasVerticalScroller", &NSScrollView::hasVerticalScroller)
        .method("setHasVerticalScroller:", &NSScrollView::setHasVerticalScroller)
        .method("horizontalScroller", &NSScrollView::horizontalScroller)
        .method("verticalScroller", &NSScrollView::verticalScroller)
        .method("magnification", &NSScrollView::magnification)
        .method("setMagnification:", &NSScrollView::setMagnification)
        .method("animator", &NSScrollView::animator);
}

} // namespace appkit
