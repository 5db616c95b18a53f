#include "platform/runtime/windows/TitleBar.h"

#include "platform/runtime/kernel/X11Server.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace rt::platform {

namespace {

constexpr int kButtonSize = 14;
constexpr int kButtonGap = 8;
constexpr int kEdgeGap = 10;

// A round window button with its sign drawn inside.
class WindowButton final : public QAbstractButton {
public:
    enum class Sign { Close, Minimise, Zoom, FullScreen };
    WindowButton(Sign sign, QWidget* parent) : QAbstractButton(parent), sign_(sign) {
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(kButtonSize, kButtonSize);
        setCursor(Qt::ArrowCursor);
    }
    QSize sizeHint() const override { return {kButtonSize, kButtonSize}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette().color(QPalette::Mid);
        if (isDown())
            fill = fill.darker(130);
        else if (underMouse())
            fill = fill.darker(110);
        p.setPen(QPen(palette().color(QPalette::Dark), 1));
        p.setBrush(fill);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawEllipse(r);
        p.setPen(QPen(palette().color(QPalette::ButtonText), 1.2));
        p.setBrush(Qt::NoBrush);
        const QPointF c = r.center();
        const double d = r.width() * 0.22;
        switch (sign_) {
        case Sign::Close:
            p.drawLine(QPointF(c.x() - d, c.y() - d), QPointF(c.x() + d, c.y() + d));
            p.drawLine(QPointF(c.x() - d, c.y() + d), QPointF(c.x() + d, c.y() - d));
            break;
        case Sign::Minimise:
            p.drawLine(QPointF(c.x() - d, c.y()), QPointF(c.x() + d, c.y()));
            break;
        case Sign::Zoom:
            p.drawLine(QPointF(c.x() - d, c.y()), QPointF(c.x() + d, c.y()));
            p.drawLine(QPointF(c.x(), c.y() - d), QPointF(c.x(), c.y() + d));
            break;
        case Sign::FullScreen:
            p.drawRect(QRectF(c.x() - d, c.y() - d, 2 * d, 2 * d));
            break;
        }
    }
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    Sign sign_;
};

TitleBar::Side sideOf(int attribute) {
    switch (attribute) {
    case TitleBar::Left:
    case 5: // leading
        return TitleBar::Left;
    case TitleBar::Bottom:
        return TitleBar::Bottom;
    default: // right, trailing and anything else
        return TitleBar::Right;
    }
}

} // namespace

TitleBar::TitleBar(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
    const WindowButton::Sign signs[] = {WindowButton::Sign::Close, WindowButton::Sign::Minimise,
                                        WindowButton::Sign::Zoom, WindowButton::Sign::FullScreen};
    for (int i = 0; i < 4; ++i) {
        buttons_[i] = new WindowButton(signs[i], this);
        connect(buttons_[i], &QAbstractButton::clicked, this, [this, i] {
            const std::function<void()>* action[] = {&onClose, &onMinimise, &onZoom, &onFullScreen};
            // After the click has ended: the action may close the window and take the strip with
            // its buttons along.
            if (const std::function<void()> run = *action[i]) QTimer::singleShot(0, this, run);
        });
    }
    titleLabel_ = new QLabel(this);
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    relayout();
}

void TitleBar::addAccessory(QWidget* view, int side) {
    if (!view) return;
    accessories_.erase(std::remove_if(accessories_.begin(), accessories_.end(),
                                      [view](const Accessory& a) { return a.view == view; }),
                       accessories_.end());
    const bool shown = !view->isHidden();
    if (view->parentWidget() != this) view->setParent(this);
    view->setVisible(shown);
    view->installEventFilter(this); // its size decides the layout
    accessories_.push_back({view, sideOf(side)});
    relayout();
    heightMayHaveChanged();
}

std::vector<QWidget*> TitleBar::accessories(Side side) const {
    std::vector<QWidget*> views;
    for (const Accessory& a : accessories_)
        if (a.view && a.side == side) views.push_back(a.view);
    return views;
}

bool TitleBar::hasAccessories() const {
    return std::any_of(accessories_.begin(), accessories_.end(),
                       [](const Accessory& a) { return !a.view.isNull(); });
}

void TitleBar::setTitle(const QString& title) {
    titleLabel_->setText(title);
}

QString TitleBar::title() const {
    return titleLabel_->text();
}

void TitleBar::setTitleVisible(bool on) {
    titleVisible_ = on;
    relayout();
}

void TitleBar::setTransparent(bool on) {
    transparent_ = on;
    update();
}

void TitleBar::setButtons(bool close, bool minimise, bool zoom) {
    buttons_[0]->setVisible(close);
    buttons_[1]->setVisible(minimise);
    buttons_[2]->setVisible(zoom);
    buttons_[3]->setVisible(zoom);
    relayout();
}

int TitleBar::topRowHeight() const {
    int h = kRowHeight;
    for (const Accessory& a : accessories_)
        if (a.view && a.side != Bottom && !a.view->isHidden()) h = std::max(h, a.view->height());
    return h;
}

int TitleBar::preferredHeight() const {
    int h = topRowHeight();
    for (const Accessory& a : accessories_)
        if (a.view && a.side == Bottom && !a.view->isHidden()) h += a.view->height();
    return h;
}

QSize TitleBar::sizeHint() const {
    return {0, preferredHeight()};
}

QSize TitleBar::minimumSizeHint() const {
    return {0, preferredHeight()};
}

void TitleBar::heightMayHaveChanged() {
    const int h = preferredHeight();
    if (h == lastPreferredHeight_) return;
    lastPreferredHeight_ = h;
    updateGeometry();
    if (onHeightChanged) onHeightChanged();
}

void TitleBar::relayout() {
    const int row = topRowHeight();
    int x = kEdgeGap;
    for (QAbstractButton* b : buttons_) {
        if (b->isHidden()) continue;
        b->move(x, (kRowHeight - kButtonSize) / 2);
        x += kButtonSize + kButtonGap;
    }
    x += kEdgeGap - kButtonGap;
    int right = width();
    int bottomY = row;
    for (const Accessory& a : accessories_) {
        if (!a.view || a.view->isHidden()) continue;
        switch (a.side) {
        case Left:
            a.view->move(x, 0);
            x += a.view->width();
            break;
        case Right:
            right -= a.view->width();
            a.view->move(right, 0);
            break;
        case Bottom:
            a.view->setGeometry(0, bottomY, width(), a.view->height());
            bottomY += a.view->height();
            break;
        }
    }
    titleLabel_->setVisible(titleVisible_);
    titleLabel_->setGeometry(x, 0, std::max(0, right - x), kRowHeight);
}

void TitleBar::paintEvent(QPaintEvent*) {
    if (transparent_) return;
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window).darker(104));
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, height() - 1, width(), height() - 1);
}

void TitleBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void TitleBar::mousePressEvent(QMouseEvent* event) {
    // What no button or accessory took: the strip moves the window, as a title bar does.
    if (event->button() == Qt::LeftButton) {
        if (QWindow* w = window()->windowHandle()) w->startSystemMove();
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

bool TitleBar::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type t = event->type();
    if ((t == QEvent::Resize || t == QEvent::Show || t == QEvent::Hide) &&
        watched->isWidgetType() && static_cast<QWidget*>(watched)->parentWidget() == this) {
        relayout();
        heightMayHaveChanged();
    }
    return QWidget::eventFilter(watched, event);
}

namespace {

// On X11 a compositing manager owns the selection _NET_WM_CM_S<screen>.
bool x11Composites() {
    xcb_connection_t* connection = x11::connection();
    if (!connection) return false;
    auto internAtom = x11::function<decltype(&xcb_intern_atom)>("xcb_intern_atom");
    auto internAtomReply = x11::function<decltype(&xcb_intern_atom_reply)>("xcb_intern_atom_reply");
    auto getOwner = x11::function<decltype(&xcb_get_selection_owner)>("xcb_get_selection_owner");
    auto getOwnerReply =
        x11::function<decltype(&xcb_get_selection_owner_reply)>("xcb_get_selection_owner_reply");
    bool composites = false;
    if (internAtom && internAtomReply && getOwner && getOwnerReply) {
        // The screen number of DISPLAY (":0.1" is screen 1); 0 without one.
        int screen = 0;
        if (const char* display = std::getenv("DISPLAY")) {
            const std::string d = display;
            const auto colon = d.rfind(':');
            const auto dot = d.find('.', colon == std::string::npos ? 0 : colon);
            if (dot != std::string::npos) screen = std::atoi(d.c_str() + dot + 1);
        }
        const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
        xcb_intern_atom_reply_t* atom = internAtomReply(
            connection, internAtom(connection, 1, uint16_t(name.size()), name.c_str()), nullptr);
        if (atom) {
            if (atom->atom != XCB_ATOM_NONE) {
                xcb_get_selection_owner_reply_t* owner =
                    getOwnerReply(connection, getOwner(connection, atom->atom), nullptr);
                if (owner) {
                    composites = owner->owner != XCB_WINDOW_NONE;
                    std::free(owner);
                }
            }
            std::free(atom);
        }
    }
    return composites;
}

} // namespace

bool compositingAvailable() {
    static const bool available = [] {
        const QString platform = QGuiApplication::platformName();
        // Wayland always composites; the offscreen platform keeps the alpha of what is drawn.
        if (platform.startsWith(QLatin1String("wayland")) || platform == QLatin1String("offscreen"))
            return true;
        if (platform == QLatin1String("xcb")) return x11Composites();
        return false;
    }();
    return available;
}

} // namespace rt::platform
