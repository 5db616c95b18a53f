#include "platform/runtime/controls/Control.h"

#include "platform/runtime/windows/Window.h"

#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace rt {

// Keeps a control at its anchored distances while its parent widget changes size.
// It also guards the widget: a window that goes first deletes its child widgets itself.
class ControlLayout : public QObject {
public:
    ControlLayout(Control& control, QWidget* widget) : widget(widget), control_(control) {}
    QPointer<QWidget> widget;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize) control_.followParent();
        return QObject::eventFilter(watched, event);
    }

private:
    Control& control_;
};

namespace {

QWidget* widgetOf(void* w) {
    return static_cast<QWidget*>(w);
}

// The origin of the control's parent in window coordinates: child controls are given in window
// coordinates, their widgets sit inside the parent's widget.
QPoint parentOrigin(const Control* parent) {
    QPoint origin;
    for (const Control* p = parent; p; p = p->parentControl())
        origin += widgetOf(p->platformWidget())->pos();
    return origin;
}

} // namespace

Control::Control(void* widget, std::optional<std::int64_t> index)
    : widget_(widget), index_(index), follower_(new ControlLayout(*this, widgetOf(widget))) {}

Control::~Control() {
    auto* follower = static_cast<ControlLayout*>(follower_);
    delete follower->widget.data();
    delete follower;
}

double Control::left() const {
    return widgetOf(widget_)->x() + parentOrigin(parent_).x();
}
double Control::top() const {
    return widgetOf(widget_)->y() + parentOrigin(parent_).y();
}
double Control::width() const {
    return widgetOf(widget_)->width();
}
double Control::height() const {
    return widgetOf(widget_)->height();
}

void Control::setLeft(double left) {
    setBounds(left, top(), width(), height());
}
void Control::setTop(double top) {
    setBounds(left(), top, width(), height());
}
void Control::setWidth(double width) {
    setBounds(left(), top(), width, height());
}
void Control::setHeight(double height) {
    setBounds(left(), top(), width(), height);
}

void Control::setBounds(double left, double top, double width, double height) {
    QWidget* w = widgetOf(widget_);
    const QPoint origin = parentOrigin(parent_);
    w->setGeometry(int(left) - origin.x(), int(top) - origin.y(), int(width), int(height));
    if (QWidget* parentWidget = w->parentWidget()) {
        // A window that has not been shown yet has not laid out its content area: the size it
        // gives that area is the one the controls keep their distances to.
        QSize parentSize = parentWidget->size();
        if (!parent_ && window_ && parentWidget == widgetOf(window_->contentWidget()))
            parentSize = QSize(int(window_->width()), int(window_->height()));
        rightGap_ = parentSize.width() - (w->x() + w->width());
        bottomGap_ = parentSize.height() - (w->y() + w->height());
    }
}

void Control::setAnchors(unsigned anchors) {
    anchors_ = anchors;
}

void Control::followParent() {
    QWidget* w = widgetOf(widget_);
    QWidget* parentWidget = w->parentWidget();
    if (!parentWidget) return;
    QRect r = w->geometry();
    const int pw = parentWidget->width(), ph = parentWidget->height();
    if (anchors_ & AnchorRight) {
        if (anchors_ & AnchorLeft)
            r.setWidth(std::max(0, pw - int(rightGap_) - r.x()));
        else
            r.moveLeft(pw - int(rightGap_) - r.width());
    }
    if (anchors_ & AnchorBottom) {
        if (anchors_ & AnchorTop)
            r.setHeight(std::max(0, ph - int(bottomGap_) - r.y()));
        else
            r.moveTop(ph - int(bottomGap_) - r.height());
    }
    w->setGeometry(r);
}

bool Control::visible() const {
    return visible_;
}
void Control::setVisible(bool visible) {
    visible_ = visible;
    if (window_) widgetOf(widget_)->setVisible(visible);
}
bool Control::enabled() const {
    return widgetOf(widget_)->isEnabled();
}
void Control::setEnabled(bool enabled) {
    widgetOf(widget_)->setEnabled(enabled);
}
std::string Control::tooltip() const {
    return widgetOf(widget_)->toolTip().toStdString();
}
void Control::setTooltip(const std::string& text) {
    widgetOf(widget_)->setToolTip(QString::fromStdString(text));
}
void Control::setFocus() {
    widgetOf(widget_)->setFocus(Qt::OtherFocusReason);
}
bool Control::hasFocus() const {
    return widgetOf(widget_)->hasFocus();
}

void Control::embedIn(Window& window, Control* parent) {
    const double l = left(), t = top(), wd = width(), ht = height();
    window_ = &window;
    parent_ = parent;
    QWidget* parentWidget =
        parent ? widgetOf(parent->platformWidget()) : widgetOf(window.contentWidget());
    widgetOf(widget_)->setParent(parentWidget);
    setBounds(l, t, wd, ht);
    widgetOf(widget_)->setVisible(visible_);
    parentWidget->installEventFilter(static_cast<ControlLayout*>(follower_));
    window.addControl(this);
}

} // namespace rt

namespace rt {

void Window::openControls() {
    for (Control* control : controls_)
        if (control->Open) control->Open();
    if (Open) Open();
}

} // namespace rt
