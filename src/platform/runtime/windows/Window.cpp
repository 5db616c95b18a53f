#include "platform/runtime/windows/Window.h"

#include "platform/runtime/kernel/Application.h"
#include "platform/runtime/kernel/ContextualMenu.h"
#include "platform/runtime/controls/Control.h"
#include "platform/runtime/controls/ControlSupport.h"
#include "platform/runtime/controls/MouseTracking.h"
#include "platform/runtime/kernel/DragItem.h"
#include "platform/runtime/graphics/Graphics.h"
#include "platform/runtime/kernel/MenuBar.h"
#include "platform/runtime/kernel/NativeMenuBar.h"
#include "platform/runtime/graphics/Picture.h"
#include "platform/runtime/kernel/RuntimeInternal.h"
#include "platform/runtime/kernel/Text.h"
#include "platform/runtime/windows/TitleBar.h"

#include <QApplication>
#include <QBitmap>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QEventLoop>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace rt {

namespace {

// The open windows, front to back. Never destroyed: a window held by a static may go after every
// other static has.
std::vector<Window*>& order() {
    static auto* list = new std::vector<Window*>;
    return *list;
}

void takeOut(Window* w) {
    auto& list = order();
    list.erase(std::remove(list.begin(), list.end(), w), list.end());
}

void toFront(Window* w) {
    takeOut(w);
    order().insert(order().begin(), w);
}

void toBack(Window* w) {
    takeOut(w);
    order().push_back(w);
}

int rounded(double v) {
    return int(std::lround(v));
}

constexpr int kDefaultWidth = 600;
// Room kept above a placed window for the window manager's title bar, before its frame is known.
constexpr int kTitleBarAllowance = 32;
constexpr int kDefaultHeight = 400;

// The window's chrome state that its widgets share with the window object.
struct Chrome {
    std::shared_ptr<Picture> backdrop, mask;
    std::vector<std::string> acceptedTypes;
    bool movable = false;
    bool inPaint = false; // a backdrop set by Paint is drawn by that same paint
    bool fullSizeContent = false;
    bool frameless = false;
    bool closeBox = true;
    platform::WindowChrome::FrameKind kind; // also whether the user may resize the window
    QColor background; // invalid: the platform's own
    bool seeThrough = false;
    Qt::WindowStates beforeFullScreen = Qt::WindowNoState;
    qreal pixelRatio = 0;
    Window::Placement placement = Window::Placement::Default;
    bool placed = false;
    // The outline applied last and the mask image it came from.
    QRegion outline;      // in the top-level widget's coordinates; empty: none
    QRegion outlineLocal; // the same in the content's coordinates
    QImage outlineSource;
    QSize outlineContentSize;
};

// The region of the image whose alpha is above 0, in the image's own pixels.
QRegion drawnRegion(const QImage& image) {
    const QImage source = image.convertToFormat(QImage::Format_ARGB32);
    QImage bits(source.size(), QImage::Format_MonoLSB);
    bits.setColorCount(2);
    bits.setColor(0, qRgb(255, 255, 255)); // Qt::color0: outside
    bits.setColor(1, qRgb(0, 0, 0));       // Qt::color1: inside
    bits.fill(0);
    bool any = false;
    for (int y = 0; y < source.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        uchar* out = bits.scanLine(y);
        for (int x = 0; x < source.width(); ++x) {
            if (qAlpha(line[x]) == 0) continue;
            out[x >> 3] |= uchar(1u << (x & 7));
            any = true;
        }
    }
    if (!any) return {};
    return QRegion(QBitmap::fromImage(bits));
}

// The outline the mask gives a content area of that size: what the mask has drawn on, and the
// content beyond the picture's area. Empty when the mask has drawn nothing.
QRegion outlineOf(const QImage& maskImage, const QSize& content) {
    const qreal ratio = maskImage.devicePixelRatio();
    QImage image = maskImage;
    if (ratio != 1.0 && ratio > 0)
        image = maskImage.scaled((QSizeF(maskImage.size()) / ratio).toSize(), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
    QRegion region = drawnRegion(image);
    if (region.isEmpty()) return {};
    region += QRegion(QRect(QPoint(0, 0), content)) - QRegion(image.rect());
    return region;
}

// The picture drawn at (0, 0), through the mask when there is one (the mask's alpha decides how
// much of each pixel shows).
void drawMasked(QPainter& painter, const QImage& image, const QImage* maskImage) {
    if (!maskImage) {
        painter.drawImage(QPointF(0, 0), image);
        return;
    }
    QImage through = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&through);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(QRectF(QPointF(0, 0), QSizeF(through.size()) / through.devicePixelRatio()),
                    *maskImage);
        // Beyond the mask's area the picture stays as it is.
    }
    painter.drawImage(QPointF(0, 0), through);
}

bool admits(const std::vector<std::string>& types, const FolderItem& file) {
    if (file.isNull()) return false;
    for (const std::string& t : types)
        if (equalsIgnoringCase(t, "Any")) return true;
    return dropAdmitsFile(types, file);
}

void applyOutline(QWidget* top, QWidget* content, Chrome& chrome);

// The top-level widget: a main window whose menu bar is the window's share of the one menu bar and
// whose central widget holds the title-bar strip and the content area with the controls.
class WindowWidget final : public QMainWindow {
public:
    WindowWidget(Window* owner, Chrome& chrome) : owner_(owner), chrome_(chrome) {}
    Window* owner() const { return owner_; }
    void forget() { owner_ = nullptr; }

    // Makes the native window again (it takes a new surface format, such as one with alpha),
    // where it is, as it was shown.
    void recreateNativeWindow() {
        if (!testAttribute(Qt::WA_WState_Created)) return;
        const bool shown = isVisible();
        const QRect frame = geometry();
        const Qt::WindowStates states = windowState();
        destroy(true, true);
        create();
        setGeometry(frame);
        if (shown) {
            setWindowState(states);
            show();
        }
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        // The window's own question decides; the widget itself is only ever hidden.
        event->ignore();
        // Without a close box the desktop's close asks nothing; code still closes the window.
        if (!chrome_.closeBox && event->spontaneous()) return;
        if (Window* w = owner_) platform::guarded([w] { w->close(); });
    }

    bool event(QEvent* event) override {
        if (Window* w = owner_) {
            if (event->type() == QEvent::WindowActivate && !w->isClosed()) {
                toFront(w);
                if (w->Activate) platform::guarded([w] { w->Activate(); });
            } else if (event->type() == QEvent::WindowDeactivate && !w->isClosed()) {
                if (w->Deactivate) platform::guarded([w] { w->Deactivate(); });
            } else if (event->type() == QEvent::Show) {
                // The native window may be new (made again for another surface).
                if (QWindow* native = windowHandle(); native && native != watched_) {
                    watched_ = native;
                    connect(native, &QWindow::screenChanged, this, [this] { checkPixelRatio(); });
                }
                checkPixelRatio();
            }
        }
        return QMainWindow::event(event);
    }

    void paintEvent(QPaintEvent* event) override {
        // The window's background: see-through in the colour as it is, else laid over white so
        // that it stays opaque.
        const bool translucentSurface = testAttribute(Qt::WA_TranslucentBackground);
        if (chrome_.seeThrough || chrome_.background.isValid() || translucentSurface) {
            QPainter p(this);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            QColor c = chrome_.background.isValid() ? chrome_.background
                                                    : palette().color(QPalette::Window);
            if (!chrome_.seeThrough && c.alpha() < 255) {
                const double a = c.alphaF();
                c = QColor::fromRgbF(float(c.redF() * a + (1 - a)), float(c.greenF() * a + (1 - a)),
                                     float(c.blueF() * a + (1 - a)), 1.0f);
            }
            p.fillRect(rect(), c);
        }
        QMainWindow::paintEvent(event);
    }

    void resizeEvent(QResizeEvent* event) override {
        QMainWindow::resizeEvent(event);
        if (owner_) applyOutline(this, static_cast<QWidget*>(owner_->contentWidget()), chrome_);
    }

private:
    // Raises ScaleFactorChanged when the window has come to a screen of another pixel ratio.
    void checkPixelRatio() {
        const qreal ratio = devicePixelRatioF();
        const bool changed = chrome_.pixelRatio != 0 && chrome_.pixelRatio != ratio;
        chrome_.pixelRatio = ratio;
        if (Window* w = owner_; changed && w && w->ScaleFactorChanged)
            platform::guarded([w] { w->ScaleFactorChanged(); });
    }

    Window* owner_;
    Chrome& chrome_;
    QPointer<QWindow> watched_;
};

// The content area: the body of the window under its controls. It draws the backdrop and the
// Paint event, takes the presses, drops and contextual-menu requests no control takes, and raises
// Resizing and Resized when it changes size on screen.
class ContentWidget final : public QWidget {
public:
    ContentWidget(Window* owner, Chrome& chrome) : owner_(owner), chrome_(chrome) {}
    void forget() { owner_ = nullptr; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        QPointer<ContentWidget> self(this);
        if (owner_) applyOutline(window(), this, chrome_);
        Window* w = owner_;
        if (!w || !isVisible() || event->size() == event->oldSize()) return;
        if (w->Resizing) platform::guarded([w] { w->Resizing(); });
        if (self && owner_ == w && w->Resized) platform::guarded([w] { w->Resized(); });
    }

    void moveEvent(QMoveEvent* event) override {
        QWidget::moveEvent(event);
        if (owner_) applyOutline(window(), this, chrome_); // the chrome above it changed
    }

    void paintEvent(QPaintEvent*) override {
        Window* w = owner_;
        if (!w) return;
        QPointer<ContentWidget> self(this);
        // Paint runs first, into a layer of its own, so that a backdrop it sets is the one drawn
        // under what it draws.
        QImage layer;
        if (w->Paint) {
            const qreal ratio = devicePixelRatioF();
            layer = QImage((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            layer.setDevicePixelRatio(ratio);
            layer.fill(Qt::transparent);
            QPainter layerPainter(&layer);
            Graphics g(&layerPainter, width(), height());
            chrome_.inPaint = true;
            platform::guarded([&] { w->Paint(g); });
            if (self) chrome_.inPaint = false;
        }
        if (!self || owner_ != w) return;
        QPainter painter(this);
        if (const QImage* image = platform::imageOf(chrome_.backdrop.get())) {
            const std::shared_ptr<Picture>& own = chrome_.backdrop->mask();
            drawMasked(painter, *image, platform::imageOf(own.get()));
        }
        if (!layer.isNull()) painter.drawImage(QPointF(0, 0), layer);
    }

    void mousePressEvent(QMouseEvent* event) override {
        Window* w = owner_;
        mouse_.stop();
        if (!w) return;
        QPointer<ContentWidget> self(this);
        mouse_.press(*w, *event);
        if (!self) return;
        event->accept();
        if (!mouse_.tracking() && chrome_.movable && event->button() == Qt::LeftButton)
            if (QWindow* native = window()->windowHandle()) native->startSystemMove();
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        if (Window* w = owner_) mouse_.drag(*w, *event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (Window* w = owner_) mouse_.release(*w, *event);
    }

    void contextMenuEvent(QContextMenuEvent* event) override { mouse_.contextMenu(owner_, *event); }

    void dragEnterEvent(QDragEnterEvent* event) override { admitDrag(*event); }
    void dragMoveEvent(QDragMoveEvent* event) override { admitDrag(*event); }

    void dropEvent(QDropEvent* event) override {
        Window* w = owner_;
        const QPoint at = event->position().toPoint();
        DragItem item = admitted(event->mimeData(), at);
        if (!w || fromThisProgram(*event) || !item.folderItemAvailable()) {
            event->ignore();
            return;
        }
        acceptAsCopy(*event);
        const DragAction action = platform::dragActionOf(event->dropAction());
        if (w->DropObject) platform::guarded([&] { w->DropObject(item, action); });
    }

private:
    DragItem admitted(const QMimeData* data, const QPoint& at) const {
        DragItem item = DragItem::fromDrop(QMimeData(), at.x(), at.y());
        if (!data || !data->hasUrls()) return item;
        const DragItem all = DragItem::fromDrop(*data, at.x(), at.y());
        for (const FolderItem& file : all.folderItems())
            if (admits(chrome_.acceptedTypes, file)) item.addFolderItem(file);
        return item;
    }

    // A drag this program runs (a row of a list carrying its file) brings nothing to a window:
    // dropped back here, it is no file to take in.
    static bool fromThisProgram(const QDropEvent& event) {
        return event.mimeData() && DragItem::startedByThisProgram(*event.mimeData());
    }

    void admitDrag(QDropEvent& event) {
        if (owner_ && !chrome_.acceptedTypes.empty() && !fromThisProgram(event) &&
            admitted(event.mimeData(), event.position().toPoint()).folderItemAvailable())
            acceptAsCopy(event);
        else
            event.ignore();
    }

    // A file dropped on the window is read, never taken over: where the drag offers a copy the
    // drop answers with one, so that the program the file came from, told "moved", does not
    // remove its file.
    static void acceptAsCopy(QDropEvent& event) {
        if (event.possibleActions().testFlag(Qt::CopyAction)) {
            event.setDropAction(Qt::CopyAction);
            event.accept();
        } else {
            event.acceptProposedAction();
        }
    }

    Window* owner_;
    Chrome& chrome_;
    platform::MouseTracking mouse_;
};

void applyOutline(QWidget* top, QWidget* content, Chrome& chrome) {
    if (!top || !content) return;
    std::shared_ptr<Picture> mask = chrome.mask;
    if (!mask && chrome.backdrop) mask = chrome.backdrop->mask();
    const QImage* image = platform::imageOf(mask.get());
    QRegion local; // in the content's coordinates
    if (image) {
        // The same mask over the same area gives the same outline: paints that build the same
        // mask again cost no new region.
        const bool same = content->size() == chrome.outlineContentSize &&
                          !chrome.outlineSource.isNull() &&
                          (image->cacheKey() == chrome.outlineSource.cacheKey() ||
                           *image == chrome.outlineSource);
        local = same ? chrome.outlineLocal : outlineOf(*image, content->size());
    }
    chrome.outlineSource = image ? *image : QImage();
    chrome.outlineContentSize = content->size();
    chrome.outlineLocal = local;
    QRegion region;
    if (!local.isEmpty()) {
        const QPoint offset = content->mapTo(top, QPoint(0, 0));
        // The chrome above the content (menu bar, title-bar strip) stays whole.
        region = local.translated(offset) +
                 (QRegion(top->rect()) - QRegion(QRect(offset, content->size())));
    }
    if (region == chrome.outline) return;
    chrome.outline = region;
    if (region.isEmpty())
        top->clearMask();
    else
        top->setMask(region);
}

// The central widget: the title-bar strip above the content area (over its top when the content
// extends under it).
class ChromeWidget final : public QWidget {
public:
    ChromeWidget(platform::TitleBar* strip, ContentWidget* content, Chrome& chrome)
        : strip_(strip), content_(content), chrome_(chrome) {
        layout_ = new QVBoxLayout(this);
        layout_->setContentsMargins(0, 0, 0, 0);
        layout_->setSpacing(0);
        strip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        layout_->addWidget(strip);
        layout_->addWidget(content, 1);
    }

    void setContentUnderStrip(bool on) {
        const bool under = layout_->indexOf(strip_) < 0;
        if (on) {
            if (!under) layout_->removeWidget(strip_);
            placeStrip(); // also when only its height changed
        } else if (under) {
            layout_->insertWidget(0, strip_);
        }
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        if (chrome_.fullSizeContent) placeStrip();
    }

private:
    void placeStrip() {
        strip_->setGeometry(0, 0, width(), strip_->preferredHeight());
        strip_->raise();
    }

    platform::TitleBar* strip_;
    ContentWidget* content_;
    Chrome& chrome_;
    QVBoxLayout* layout_;
};

// The height the main window's layout gives its menu bar at a width (as Qt's layouts compute it).
int menuBarHeight(const QMainWindow& widget, int width) {
    QWidget* bar = widget.menuWidget();
    if (!bar || (bar->isHidden() && bar->testAttribute(Qt::WA_WState_ExplicitShowHide))) return 0;
    int h = bar->heightForWidth(std::max(width, bar->minimumWidth()));
    if (h < 0) h = bar->sizeHint().height();
    return std::clamp(h, bar->minimumHeight(), bar->maximumHeight());
}

// How the window is on screen: plainly (with the menu bar), application-modal, or as a sheet.
enum class Presentation { Plain, Modal, Sheet };

} // namespace

struct Window::Impl {
    Chrome chrome;
    QPointer<WindowWidget> widget;
    QPointer<ContentWidget> content;
    QPointer<platform::TitleBar> titleBar;
    QPointer<ChromeWidget> central;
    QPointer<QMenuBar> nativeBar;
    MenuBar* barShown = nullptr;
    Presentation presentation = Presentation::Plain;
    std::vector<QEventLoop*> loops;
    bool closed = false;
    bool closing = false;
    // Tells a modal call whose window was destroyed while it waited not to touch it again.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);

    // The height of what lies above the content area: the menu bar, and the title-bar strip
    // unless the content extends under it.
    int barHeight(int width) const {
        if (!widget) return 0;
        int h = menuBarHeight(*widget, width);
        if (titleBar && !titleBar->isHidden() && !chrome.fullSizeContent)
            h += titleBar->preferredHeight();
        return h;
    }

    QRect contentRect() const {
        if (!widget) return {};
        const QRect g = widget->geometry();
        const int bar = barHeight(g.width());
        return {g.x(), g.y() + bar, g.width(), std::max(0, g.height() - bar)};
    }

    void setContentRect(const QRect& r) {
        if (!widget) return;
        const int bar = barHeight(r.width());
        setFrame(QRect(r.x(), r.y() - bar, r.width(), r.height() + bar));
    }

    // The widget's geometry; a window that is not resizable is held at the new size. A shown
    // window stays inside its screen's available area.
    void setFrame(QRect frame) {
        if (!widget) return;
        if (widget->isVisible() && !widget->isFullScreen() && !widget->isMaximized())
            frame = fittedOnScreen(frame);
        if (chrome.kind.resizable) {
            widget->setGeometry(frame);
            return;
        }
        widget->setMinimumSize(0, 0);
        widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        widget->setGeometry(frame);
        widget->setFixedSize(frame.size());
    }

    // The window manager's frame as the kind asks, with or without a frame at all; changing the
    // flags hides a shown window, which is shown again.
    void applyFrameKind() {
        if (!widget) return;
        const platform::WindowChrome::FrameKind& kind = chrome.kind;
        constexpr Qt::WindowFlags hints =
            Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
            Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint |
            Qt::WindowMaximizeButtonHint | Qt::WindowFullscreenButtonHint;
        Qt::WindowFlags flags = widget->windowFlags() & ~(Qt::WindowType_Mask | hints);
        flags |= kind.utility ? Qt::Dialog : Qt::Window;
        flags.setFlag(Qt::FramelessWindowHint, chrome.frameless);
        // Without the customising hints the window manager's frame offers every button.
        if ((!kind.resizable || !kind.minimisable) && !chrome.frameless) {
            flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                     Qt::WindowCloseButtonHint;
            if (kind.minimisable) flags |= Qt::WindowMinimizeButtonHint;
            if (kind.resizable) flags |= Qt::WindowMaximizeButtonHint;
        }
        const QRect frame = widget->geometry();
        const bool shown = widget->isVisible();
        flags = buttonFlags(flags);
        if (flags != widget->windowFlags()) widget->setWindowFlags(flags);
        if (kind.resizable) {
            widget->setMinimumSize(0, 0);
            widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        }
        setFrame(frame);
        if (shown && !widget->isVisible()) widget->show();
    }

    // A utility window stands over the window in front: the window manager keeps it above.
    void standOverFrontWindow(Window& owner) {
        if (!widget || !chrome.kind.utility) return;
        QWindow* over = nullptr;
        for (Window* w : order())
            if (w != &owner && w->visible()) {
                if (auto* front = static_cast<QWidget*>(w->platformWidget()))
                    over = front->window()->windowHandle();
                break;
            }
        widget->winId(); // the native window, to which the link is given
        if (QWindow* own = widget->windowHandle()) own->setTransientParent(over);
    }

    // The title-bar buttons the desktop draws, added to the kind of window.
    Qt::WindowFlags buttonFlags(Qt::WindowFlags kind) const {
        if (chrome.closeBox) return kind;
        kind |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        kind &= ~Qt::WindowCloseButtonHint;
        if ((kind & Qt::WindowType_Mask) == Qt::Window)
            kind |= Qt::WindowMinMaxButtonsHint;
        return kind;
    }

    // Shows or hides the strip as it is wanted and keeps the content area's size; the window's
    // top-left corner stays where it is.
    void refreshTitleBar() {
        if (!widget || !titleBar) return;
        const QRect before = contentRect();
        const QRect outer = widget->geometry();
        titleBar->setVisible(titleBar->wanted());
        if (central) central->setContentUnderStrip(chrome.fullSizeContent);
        const int bar = barHeight(before.width());
        if (widget->isFullScreen() || widget->isMaximized()) return; // the screen decides the size
        setFrame(QRect(outer.x(), outer.y(), before.width(), before.height() + bar));
    }

    // The screen the window is on: the one under its centre, else its own, else the main one.
    QScreen* screenOf(const QRect& frame) const {
        if (QScreen* under = QGuiApplication::screenAt(frame.center())) return under;
        if (widget && widget->screen()) return widget->screen();
        return QGuiApplication::primaryScreen();
    }

    // What the window manager adds around the widget; while its frame is not known (before the
    // first showing, or before the window manager has framed it), room is kept above for a title
    // bar.
    QMargins frameMargins() const {
        if (!widget) return {};
        const QRect inner = widget->geometry(), outer = widget->frameGeometry();
        QMargins m(inner.left() - outer.left(), inner.top() - outer.top(),
                   outer.right() - inner.right(), outer.bottom() - inner.bottom());
        if (!widget->windowFlags().testFlag(Qt::FramelessWindowHint) && m.top() == 0)
            m.setTop(kTitleBarAllowance);
        return m;
    }

    // The frame moved and, where it is larger than the screen's available area, made smaller so
    // that the whole window with the window manager's frame lies inside that area (never below
    // the widget's minimum size, and its top-left corner on screen whatever happens).
    QRect fittedOnScreen(QRect frame) const {
        const QScreen* screen = screenOf(frame);
        if (!screen || !widget) return frame;
        const QRect room = screen->availableGeometry().marginsRemoved(frameMargins());
        if (room.isEmpty()) return frame;
        // The layout's own minimum (the content's, with the bars): a window held at its size has
        // that size as its minimum too, which is about to change.
        const QSize least = widget->minimumSizeHint();
        frame.setWidth(std::max(std::min(frame.width(), room.width()), least.width()));
        frame.setHeight(std::max(std::min(frame.height(), room.height()), least.height()));
        frame.moveLeft(std::max(std::min(frame.left(), room.right() + 1 - frame.width()), room.left()));
        frame.moveTop(std::max(std::min(frame.top(), room.bottom() + 1 - frame.height()), room.top()));
        return frame;
    }

    // Keeps a shown window inside its screen's available area; a maximised or full-screen
    // window is the screen's business.
    void fitOnScreen() {
        if (!widget || widget->isFullScreen() || widget->isMaximized() || widget->isMinimized())
            return;
        const QRect frame = widget->geometry();
        const QRect fitted = fittedOnScreen(frame);
        if (fitted != frame) setFrame(fitted);
    }

    // Centres the window on the area, keeping its size, but never so high on its screen that the
    // window manager's title bar above it would leave the screen.
    void centreOn(const QRect& area) {
        if (!widget || area.isEmpty()) return;
        QRect frame = widget->geometry();
        frame.moveCenter(area.center());
        if (const QScreen* screen = widget->screen()) {
            const QRect room = screen->availableGeometry();
            const int titleRoom = std::max(widget->geometry().top() - widget->frameGeometry().top(),
                                           kTitleBarAllowance);
            if (frame.top() < room.top() + titleRoom) frame.moveTop(room.top() + titleRoom);
        }
        setFrame(frame);
    }

    void place(Window& owner) {
        if (chrome.placed || !widget) return;
        chrome.placed = true;
        Window* front = nullptr;
        for (Window* w : order())
            if (w != &owner && w->visible()) {
                front = w;
                break;
            }
        QScreen* mainScreen = QGuiApplication::primaryScreen();
        QWidget* frontWidget = front ? static_cast<QWidget*>(front->platformWidget()) : nullptr;
        switch (chrome.placement) {
        case Placement::Default:
            break;
        case Placement::ParentWindow:
            if (frontWidget)
                centreOn(frontWidget->geometry());
            else if (mainScreen)
                centreOn(mainScreen->availableGeometry());
            break;
        case Placement::MainScreen:
            if (mainScreen) centreOn(mainScreen->availableGeometry());
            break;
        case Placement::ParentWindowScreen:
            if (QScreen* screen = frontWidget ? frontWidget->screen() : mainScreen)
                centreOn(screen->availableGeometry());
            break;
        case Placement::Stagger:
            if (frontWidget) {
                const QRect f = frontWidget->geometry();
                widget->move(f.x() + 22, f.y() + 22);
            }
            break;
        }
    }

    // Waits in a local event loop until the window closes or hides. Answers false when the window
    // was destroyed meanwhile, so that the caller leaves it alone.
    bool waitUntilGone() {
        const std::shared_ptr<bool> stillAlive = alive;
        QEventLoop loop;
        loops.push_back(&loop);
        if (widget && widget->isVisible() && !closed) loop.exec(QEventLoop::DialogExec);
        if (!*stillAlive) return false;
        loops.erase(std::remove(loops.begin(), loops.end(), &loop), loops.end());
        return true;
    }

    void endModalLoops() {
        for (QEventLoop* loop : loops)
            loop->quit();
    }

    // Shows the right bar for the way the window is shown, keeping the content area where it is.
    void refreshMenuBar(Window& owner) {
        if (!widget) return;
        MenuBar* want = nullptr;
        if (presentation == Presentation::Plain) {
            want = owner.menuBar();
            if (!want && Application::instance()) want = Application::instance()->menuBar();
        }
        if (want == barShown && bool(nativeBar) == bool(want)) return;
        const QRect content = contentRect();
        if (nativeBar) delete nativeBar.data();
        barShown = nullptr;
        if (want) {
            nativeBar = platform::NativeMenuBar::forBar(want)->createMenuBar(widget);
            widget->setMenuBar(nativeBar);
            barShown = want;
        }
        setContentRect(content);
    }
};

Window::Window() : impl_(std::make_unique<Impl>()) {
    impl_->widget = new WindowWidget(this, impl_->chrome);
    impl_->content = new ContentWidget(this, impl_->chrome);
    impl_->titleBar = new platform::TitleBar;
    impl_->titleBar->hide();
    impl_->central = new ChromeWidget(impl_->titleBar, impl_->content, impl_->chrome);
    impl_->widget->setCentralWidget(impl_->central);
    impl_->titleBar->onClose = [this] { platform::guarded([this] { close(); }); };
    impl_->titleBar->onMinimise = [this] { minimize(); };
    impl_->titleBar->onZoom = [this] {
        if (isMaximized())
            restore();
        else
            maximize();
    };
    impl_->titleBar->onFullScreen = [this] { setFullScreen(!fullScreen()); };
    impl_->titleBar->onHeightChanged = [this] { impl_->refreshTitleBar(); };
    impl_->widget->resize(kDefaultWidth, kDefaultHeight);
    order().push_back(this);
    impl_->refreshMenuBar(*this);
}

Window::~Window() {
    *impl_->alive = false;
    takeOut(this);
    // After the platform's application has gone, widgets can no longer be touched safely; the
    // process is ending anyway.
    if (!QCoreApplication::instance()) return;
    impl_->endModalLoops();
    if (impl_->content) impl_->content->forget();
    if (impl_->widget) {
        impl_->widget->forget();
        // A sheet shown over this window is a child widget: give it back its independence first.
        for (Window* other : order())
            if (other->impl_->widget && other->impl_->widget->parentWidget() == impl_->widget)
                other->impl_->widget->setParent(nullptr, other->impl_->widget->windowFlags());
        delete impl_->widget.data();
    }
}

std::vector<Window*> Window::windows() {
    return order();
}

Window* Window::frontWindow() {
    for (Window* w : order())
        if (w->visible()) return w;
    return nullptr;
}

std::string Window::title() const {
    return impl_->widget ? impl_->widget->windowTitle().toStdString() : std::string();
}

void Window::setTitle(const std::string& title) {
    if (impl_->widget) impl_->widget->setWindowTitle(QString::fromStdString(title));
    if (impl_->titleBar) impl_->titleBar->setTitle(QString::fromStdString(title));
}

double Window::left() const {
    return impl_->contentRect().x();
}
double Window::top() const {
    return impl_->contentRect().y();
}
double Window::width() const {
    return impl_->contentRect().width();
}
double Window::height() const {
    return impl_->contentRect().height();
}

void Window::setBounds(double left, double top, double width, double height) {
    impl_->setContentRect(QRect(rounded(left), rounded(top), std::max(0, rounded(width)),
                                std::max(0, rounded(height))));
}

void Window::setWidth(double width) {
    QRect r = impl_->contentRect();
    r.setWidth(std::max(0, rounded(width)));
    impl_->setContentRect(r);
}

void Window::setHeight(double height) {
    QRect r = impl_->contentRect();
    r.setHeight(std::max(0, rounded(height)));
    impl_->setContentRect(r);
}

void Window::setMinimumSize(double width, double height) {
    // On the content: the main window's layout adds the menu bar's height itself.
    if (impl_->content)
        impl_->content->setMinimumSize(std::max(0, rounded(width)), std::max(0, rounded(height)));
}

bool Window::resizable() const {
    return impl_->chrome.kind.resizable;
}

void Window::setResizable(bool on) {
    if (impl_->chrome.kind.resizable == on || !impl_->widget) return;
    impl_->chrome.kind.resizable = on;
    if (on) {
        impl_->widget->setMinimumSize(0, 0);
        impl_->widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else {
        impl_->setContentRect(impl_->contentRect());
    }
}

bool Window::hasCloseBox() const {
    return impl_->chrome.closeBox;
}

void Window::setHasCloseBox(bool on) {
    if (impl_->chrome.closeBox == on || !impl_->widget) return;
    impl_->chrome.closeBox = on;
    WindowWidget* widget = impl_->widget;
    const QRect frame = widget->geometry();
    const bool shown = widget->isVisible();
    const Qt::WindowFlags kept = Qt::WindowType_Mask | Qt::FramelessWindowHint |
                                 Qt::WindowStaysOnTopHint;
    widget->setWindowFlags(impl_->buttonFlags(widget->windowFlags() & kept)); // hides the window
    widget->setGeometry(frame);
    if (shown) widget->show();
}

void Window::show() {
    if (!impl_->widget) return;
    if (impl_->closed) {
        impl_->closed = false;
        order().push_back(this);
    }
    impl_->refreshMenuBar(*this);
    if (impl_->presentation != Presentation::Sheet) impl_->place(*this);
    impl_->standOverFrontWindow(*this);
    impl_->fitOnScreen();
    toFront(this);
    impl_->widget->show();
    // Fitted again with the window manager's frame as it is now known.
    impl_->fitOnScreen();
    impl_->widget->raise();
    impl_->widget->activateWindow();
}

void Window::showModal() {
    if (!impl_->widget) return;
    if (impl_->widget->isVisible())
        impl_->widget->hide(); // modality can only change while the window is hidden
    impl_->presentation = Presentation::Modal;
    impl_->widget->setWindowModality(Qt::ApplicationModal);
    show();
    if (!impl_->waitUntilGone()) return;
    if (impl_->widget) {
        impl_->widget->hide();
        impl_->widget->setWindowModality(Qt::NonModal);
    }
    impl_->presentation = Presentation::Plain;
}

void Window::showModalWithin(Window* parent) {
    if (!parent || parent == this || !parent->impl_->widget || !parent->visible() ||
        !impl_->widget) {
        showModal();
        return;
    }
    WindowWidget* widget = impl_->widget;
    if (widget->isVisible()) widget->hide();
    impl_->presentation = Presentation::Sheet;
    const Qt::WindowFlags flags = widget->windowFlags();
    const QSize size = impl_->contentRect().size();
    // A window-modal dialog of the parent: it blocks the parent only, stays above it and is
    // placed over its top edge, centred, as a sheet comes down from the title bar. The parent is
    // the platform window's transient parent, not the widget's parent: a sheet that holds a web
    // view would otherwise switch the parent's whole drawing to OpenGL composition for the rest
    // of its life, and the parent then leaves areas uncovered by menus and dialogs unpainted.
    // Attached to the window, a sheet has no title bar of its own: it is moved with its window.
    widget->setWindowFlags(impl_->buttonFlags(Qt::Dialog) | Qt::FramelessWindowHint);
    widget->setWindowModality(Qt::WindowModal);
    QWindow* const parentWindow = parent->impl_->widget->windowHandle();
    widget->winId();
    if (QWindow* handle = widget->windowHandle()) handle->setTransientParent(parentWindow);
    impl_->refreshMenuBar(*this);
    const QRect over = parent->impl_->contentRect();
    impl_->setContentRect(
        QRect(over.x() + (over.width() - size.width()) / 2, over.y(), size.width(), size.height()));
    show();
    if (!impl_->waitUntilGone()) return;
    if (impl_->widget) {
        impl_->widget->hide();
        const QRect content = impl_->contentRect();
        if (QWindow* handle = impl_->widget->windowHandle()) handle->setTransientParent(nullptr);
        impl_->widget->setWindowFlags(flags);
        impl_->widget->setWindowModality(Qt::NonModal);
        impl_->presentation = Presentation::Plain;
        impl_->setContentRect(content);
    }
}

void Window::hide() {
    if (!impl_->widget) return;
    impl_->widget->hide();
    if (!impl_->closed) toBack(this);
    impl_->endModalLoops();
}

bool Window::visible() const {
    return impl_->widget && impl_->widget->isVisible();
}

bool Window::isClosed() const {
    return impl_->closed;
}

bool Window::close() {
    if (impl_->closed) return true;
    if (impl_->closing) return false; // asked again from its own question: the first asking decides
    impl_->closing = true;
    bool keepOpen = false;
    try {
        Application* app = Application::instance();
        if (CancelClose) keepOpen = CancelClose(app && app->quitting());
    } catch (...) {
        impl_->closing = false;
        throw;
    }
    impl_->closing = false;
    if (keepOpen) return false;
    // Out of the window list before Close runs: a Close that asks the application to quit must
    // not find this window still open and ask it again.
    impl_->closed = true;
    takeOut(this);
    const std::shared_ptr<bool> alive = impl_->alive;
    struct HideAfter {
        Window* w;
        std::shared_ptr<bool> alive;
        ~HideAfter() {
            if (*alive && w->impl_->widget) {
                w->impl_->widget->hide();
                w->impl_->endModalLoops();
            }
        }
    } hideAfter{this, alive};
    if (Close) Close();
    return true;
}

void Window::setMenuBar(MenuBar* bar) {
    menuBar_ = bar;
    impl_->refreshMenuBar(*this);
}

MenuBar* Window::shownMenuBar() const {
    return impl_->nativeBar ? impl_->barShown : nullptr;
}

void Window::addMenuHandler(const std::string& name, MenuHandlerTable::Plain handler) {
    handlers_.bind(name, std::move(handler));
}

void Window::addMenuHandler(const std::string& name, MenuHandlerTable::Indexed handler) {
    handlers_.bind(name, std::move(handler));
}

Window::Placement Window::placement() const {
    return impl_->chrome.placement;
}

void Window::setPlacement(Placement placement) {
    impl_->chrome.placement = placement;
}

bool Window::fullScreen() const {
    return impl_->widget && impl_->widget->isFullScreen();
}

void Window::setFullScreen(bool on) {
    WindowWidget* w = impl_->widget;
    if (!w || on == w->isFullScreen()) return;
    if (on) {
        impl_->chrome.beforeFullScreen = w->windowState() & ~Qt::WindowMinimized;
        w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowFullScreen);
    } else {
        w->setWindowState(impl_->chrome.beforeFullScreen & ~Qt::WindowFullScreen);
    }
    if (w->isVisible()) w->show(); // a hidden window keeps the state for its showing
}

bool Window::isMaximized() const {
    return impl_->widget && impl_->widget->isMaximized();
}

bool Window::isMinimized() const {
    return impl_->widget && impl_->widget->isMinimized();
}

void Window::maximize() {
    if (WindowWidget* w = impl_->widget)
        w->setWindowState((w->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
}

void Window::minimize() {
    if (WindowWidget* w = impl_->widget) w->setWindowState(w->windowState() | Qt::WindowMinimized);
}

void Window::restore() {
    if (WindowWidget* w = impl_->widget)
        w->setWindowState(w->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
}

void Window::acceptFileDrop(const std::string& typeName) {
    auto& types = impl_->chrome.acceptedTypes;
    if (std::find(types.begin(), types.end(), typeName) == types.end()) types.push_back(typeName);
    if (impl_->content) impl_->content->setAcceptDrops(true);
}

const std::shared_ptr<Picture>& Window::backdrop() const {
    return impl_->chrome.backdrop;
}

void Window::setBackdrop(std::shared_ptr<Picture> picture) {
    impl_->chrome.backdrop = std::move(picture);
    if (!impl_->content) return;
    applyOutline(impl_->widget, impl_->content, impl_->chrome);
    // Set from Paint, it is drawn by that paint; asking for another would paint for ever.
    if (!impl_->chrome.inPaint) impl_->content->update();
}

const std::shared_ptr<Picture>& Window::mask() const {
    return impl_->chrome.mask;
}

void Window::setMask(std::shared_ptr<Picture> mask) {
    impl_->chrome.mask = std::move(mask);
    applyOutline(impl_->widget, impl_->content, impl_->chrome);
}

bool Window::movableByBackground() const {
    return impl_->chrome.movable;
}

void Window::setMovableByBackground(bool on) {
    impl_->chrome.movable = on;
}

// openControls lives with the controls (Control.cpp).

void* Window::platformWidget() const {
    return impl_->widget.data();
}

void* Window::contentWidget() const {
    return impl_->content.data();
}

} // namespace rt

namespace rt::platform {

Window* windowOfWidget(const QWidget* widget) {
    if (!widget) return nullptr;
    const auto* top = dynamic_cast<const WindowWidget*>(widget->window());
    return top ? top->owner() : nullptr;
}

TitleBar* WindowChrome::titleBar(Window& window) {
    return window.impl_->titleBar;
}

void WindowChrome::refresh(Window& window) {
    window.impl_->refreshTitleBar();
}

bool WindowChrome::fullSizeContent(const Window& window) {
    return window.impl_->chrome.fullSizeContent;
}

void WindowChrome::setFullSizeContent(Window& window, bool on) {
    Window::Impl& impl = *window.impl_;
    if (impl.chrome.fullSizeContent == on || !impl.widget) return;
    const QRect outer = impl.widget->geometry();
    const bool stripShown = impl.titleBar && !impl.titleBar->isHidden();
    impl.chrome.fullSizeContent = on;
    impl.refreshTitleBar();
    // The content takes the strip's place or gives it back; the window keeps its frame.
    if (stripShown && !impl.widget->isFullScreen() && !impl.widget->isMaximized())
        impl.widget->setGeometry(outer);
}

bool WindowChrome::frameless(const Window& window) {
    return window.impl_->chrome.frameless;
}

void WindowChrome::setFrameless(Window& window, bool on) {
    Window::Impl& impl = *window.impl_;
    if (impl.chrome.frameless == on || !impl.widget) return;
    impl.chrome.frameless = on;
    const QRect frame = impl.widget->geometry();
    const bool shown = impl.widget->isVisible();
    impl.applyFrameKind(); // hides the window
    impl.setFrame(frame);
    if (shown) impl.widget->show();
}

WindowChrome::FrameKind WindowChrome::frameKind(const Window& window) {
    return window.impl_->chrome.kind;
}

void WindowChrome::setFrameKind(Window& window, const FrameKind& kind) {
    Window::Impl& impl = *window.impl_;
    if (impl.chrome.kind == kind || !impl.widget) return;
    impl.chrome.kind = kind;
    impl.applyFrameKind();
}

void WindowChrome::setSurface(Window& window, const QColor& background, bool opaque) {
    Window::Impl& impl = *window.impl_;
    impl.chrome.background = background;
    const bool clear = !opaque && background.isValid() && background.alpha() < 255;
    impl.chrome.seeThrough = clear && compositingAvailable();
    if (WindowWidget* w = impl.widget) {
        if (impl.chrome.seeThrough && !w->testAttribute(Qt::WA_TranslucentBackground)) {
            // A surface with alpha needs a native window made for it; the attribute stays, and
            // an opaque background is painted whole from then on.
            w->setAttribute(Qt::WA_TranslucentBackground, true);
            w->recreateNativeWindow();
        }
        w->update();
    }
}

QColor WindowChrome::background(const Window& window) {
    return window.impl_->chrome.background;
}

bool WindowChrome::seeThrough(const Window& window) {
    return window.impl_->chrome.seeThrough;
}

// Every window without a tree of its own follows the application's bar.
void refreshApplicationMenuBars() {
    for (Window* w : order())
        if (!w->menuBar()) w->setMenuBar(nullptr);
}

} // namespace rt::platform
