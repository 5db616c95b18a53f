#pragma once
// The window chrome on the platform side, for the native window object (not for the program).
//
// TitleBar is the strip a window shows at the top of its client area, below the menu bar, when its
// title bar is styled by the program or holds accessory views: a row of window buttons (close,
// minimise, maximise, full screen), the accessory views at the left after the buttons and at the
// right end (bottom accessories in rows beneath), and the title in between while it is visible.
// The window manager's own frame stays; pressing the strip's empty parts moves the window.
//
// WindowChrome is what the native window object changes in a runtime window: the strip's place,
// the frame, and the window's surface (its background colour and whether it is see-through).

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QLabel;
class QAbstractButton;

namespace rt {
class Window;
}

namespace rt::platform {

class TitleBar final : public QWidget {
public:
    // Where an accessory view stands (the numbers of the native layout attributes).
    enum Side { Left = 1, Right = 2, Bottom = 4 };
    // The height of the strip's top row without taller accessories.
    static constexpr int kRowHeight = 35;

    explicit TitleBar(QWidget* parent = nullptr);

    // Hands the view (a widget with its children) to the strip: it is reparented into it and laid
    // out at its own size. A view given again moves to its new side. Leading and trailing
    // (5 and 6) stand for left and right; any other number puts the view at the right.
    void addAccessory(QWidget* view, int side);
    // The accessory views of a side, in the order they were added (views that have gone are
    // left out).
    std::vector<QWidget*> accessories(Side side) const;
    bool hasAccessories() const;

    void setTitle(const QString& title);
    QString title() const;
    bool titleVisible() const { return titleVisible_; }
    void setTitleVisible(bool on);
    // A transparent strip paints nothing of its own: the window's background shows.
    bool transparent() const { return transparent_; }
    void setTransparent(bool on);
    // Which window buttons the strip shows.
    void setButtons(bool close, bool minimise, bool zoom);

    // Whether the window wants the strip: it holds accessories or its title bar was styled.
    bool wanted() const { return hasAccessories() || !titleVisible_ || transparent_; }
    // The strip's height for its contents.
    int preferredHeight() const;

    QAbstractButton* closeButton() const { return buttons_[0]; }
    QAbstractButton* minimiseButton() const { return buttons_[1]; }
    QAbstractButton* zoomButton() const { return buttons_[2]; }
    QAbstractButton* fullScreenButton() const { return buttons_[3]; }

    // What the buttons do, set by the window.
    std::function<void()> onClose, onMinimise, onZoom, onFullScreen;
    // Called when the strip's height for its contents may have changed.
    std::function<void()> onHeightChanged;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Accessory {
        QPointer<QWidget> view;
        Side side;
    };
    void relayout();
    void heightMayHaveChanged();
    int topRowHeight() const;

    std::vector<Accessory> accessories_;
    QAbstractButton* buttons_[4] = {};
    QLabel* titleLabel_ = nullptr;
    bool titleVisible_ = true;
    bool transparent_ = false;
    int lastPreferredHeight_ = -1;
};

class WindowChrome {
public:
    static TitleBar* titleBar(Window& window);
    // Shows or hides the strip as it is wanted, keeping the content area's size.
    static void refresh(Window& window);
    // The content extends under the strip (the strip then lies over its top).
    static bool fullSizeContent(const Window& window);
    static void setFullSizeContent(Window& window, bool on);
    // A window without a frame of the window manager.
    static bool frameless(const Window& window);
    static void setFrameless(Window& window, bool on);
    // What the window manager's frame offers. A utility window is a dialog window that stands over
    // the window in front when it is shown and never goes behind it; a window that is not
    // resizable keeps its size and has no maximise button; one that is not minimisable has no
    // minimise button.
    struct FrameKind {
        bool utility = false;
        bool resizable = true;
        bool minimisable = true;
        bool operator==(const FrameKind&) const = default;
    };
    static FrameKind frameKind(const Window& window);
    static void setFrameKind(Window& window, const FrameKind& kind);
    // The window's background: an invalid colour leaves the platform's own. A window that is not
    // opaque, whose colour lets light through, is see-through where the desktop composites windows;
    // elsewhere its background is the colour laid over white.
    static void setSurface(Window& window, const QColor& background, bool opaque);
    static QColor background(const Window& window);
    // Whether the window shows what lies behind it now.
    static bool seeThrough(const Window& window);
};

// Whether the desktop composites windows, so that a see-through window shows what lies behind
// it. Checked once per process.
bool compositingAvailable();

} // namespace rt::platform
