#pragma once
// The scroll view of the runtime's text area: its frame and background, its scrollers, and the
// text view it shows as its document view.

#include "platform/appkit/kernel/NSResponder.h"

#include <QPointer>

class QScrollBar;

namespace appkit {

class NSTextView;
class ScrollViewWidget;

// One scroll bar of a scroll view. Its float value is the position from 0 (top or left) to 1
// (bottom or right) of what the text view has laid out so far.
class NSScroller : public objc::Object {
public:
    static objc::Class* classObject();
    static NSScroller* create(QScrollBar* bar);

    NSScroller() = default;
    float floatValue() const;
    // Scrolls the text to that position; values outside 0..1 are held to it.
    void setFloatValue(float value);

private:
    QPointer<QScrollBar> bar_;
};

class NSScrollView : public NSResponder {
public:
    static objc::Class* classObject();
    // A new scroll view object (count 1) over the widget; it holds a reference to the text view.
    static NSScrollView* create(ScrollViewWidget* widget, NSTextView* documentView);

    NSScrollView() = default;
    ~NSScrollView() override;

    ScrollViewWidget* widget() const { return widget_.data(); }

    objc::Id documentView() const;

    bool drawsBackground() const;
    void setDrawsBackground(bool on);
    bool hasHorizontalScroller() const;
    void setHasHorizontalScroller(bool on);
    bool hasVerticalScroller() const;
    void setHasVerticalScroller(bool on);
    // nil while the scroller is not shown.
    objc::Id horizontalScroller();
    objc::Id verticalScroller();

    // The magnification of the text view (TextViewWidget::setMagnification): 1.0 as laid out; a
    // factor that is not a number above 0 is ignored.
    double magnification() const;
    void setMagnification(double factor);
    // The proxy that animates changes: the scroll view answers for itself, and a change takes
    // effect at once.
    objc::Id animator();

private:
    QPointer<ScrollViewWidget> widget_;
    NSTextView* documentView_ = nullptr;
    NSScroller* horizontal_ = nullptr;
    NSScroller* vertical_ = nullptr;
};

void registerScrollViewClasses();

} // namespace appkit
