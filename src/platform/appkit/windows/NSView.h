#pragma once
// A native view over a widget: what a runtime control or a window's content area is to the
// native layer. The view answers its frame, its hidden state, its window and its enclosing view,
// and is a responder between the focused widget and the window.

#include "platform/appkit/kernel/NSResponder.h"

#include <QPointer>

class QWidget;

namespace appkit {

class NSView : public NSResponder {
public:
    static objc::Class* classObject();
    // The view of the widget: made on first use and the same object afterwards, for as long as
    // the widget lives; nullptr for nullptr.
    static NSView* ofWidget(QWidget* widget);
    // The native object the widget answers to already (a view, a scroll view, ...), else its view.
    static objc::Id handleOfWidget(QWidget* widget);

    NSView() = default;
    // nullptr once the widget has gone.
    QWidget* widget() const { return widget_.data(); }

    // In the enclosing widget's coordinates, from its top left.
    objc::NSRect frame() const;
    bool isHidden() const;
    void setHidden(bool hidden);
    // The window object of the window that shows the view, or nil.
    objc::Id window() const;
    // The view of the enclosing widget, or nil for a window's top level.
    objc::Id superview() const;

private:
    QPointer<QWidget> widget_;
};

void registerViewClass();

} // namespace appkit
