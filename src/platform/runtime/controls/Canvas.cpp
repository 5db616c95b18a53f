#include "platform/runtime/controls/Canvas.h"

#include "platform/runtime/controls/ControlSupport.h"
#include "platform/runtime/controls/MouseTracking.h"
#include "platform/runtime/graphics/Graphics.h"
#include "platform/runtime/graphics/Picture.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

namespace rt {

class CanvasWidget final : public QWidget {
public:
    CanvasWidget() {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }
    Canvas* owner = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        Canvas* c = owner;
        if (!c) return;
        QPainter painter(this);
        if (!c->transparent_) painter.fillRect(rect(), palette().window());
        if (const QImage* image = platform::imageOf(c->backdrop_.get()))
            painter.drawImage(QPointF(0, 0), *image);
        if (c->Paint) {
            Graphics g(&painter, width(), height());
            platform::guarded([&] { c->Paint(g); });
        }
    }

    void mousePressEvent(QMouseEvent* event) override {
        Canvas* c = owner;
        if (!c || !c->MouseDown) {
            mouse_.stop();
            event->ignore();
            return;
        }
        mouse_.press(*c, *event);
        event->accept();
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        if (Canvas* c = owner; !c || !mouse_.drag(*c, *event)) event->ignore();
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (Canvas* c = owner; !c || !mouse_.release(*c, *event)) event->ignore();
    }

    void enterEvent(QEnterEvent*) override {
        if (Canvas* c = owner; c && c->MouseEnter) platform::guarded([&] { c->MouseEnter(); });
    }

    void leaveEvent(QEvent*) override {
        if (Canvas* c = owner; c && c->MouseExit) platform::guarded([&] { c->MouseExit(); });
    }

    void contextMenuEvent(QContextMenuEvent* event) override { mouse_.contextMenu(owner, *event); }

private:
    platform::MouseTracking mouse_;
};

namespace {
CanvasWidget* widgetOf(const Control& c) {
    return static_cast<CanvasWidget*>(c.platformWidget());
}
} // namespace

Canvas::Canvas(std::optional<std::int64_t> index) : Control(new CanvasWidget, index) {
    widgetOf(*this)->owner = this;
    platform::watchKeyboard();
}

// The base deletes the widget; by then only QWidget's own handlers run, none of ours.
Canvas::~Canvas() = default;

void Canvas::setBackdrop(std::shared_ptr<Picture> picture) {
    backdrop_ = std::move(picture);
    invalidate();
}

void Canvas::setTransparent(bool on) {
    transparent_ = on;
    invalidate();
}

void Canvas::invalidate() {
    widgetOf(*this)->update();
}

void Canvas::refresh() {
    widgetOf(*this)->repaint();
}

} // namespace rt
