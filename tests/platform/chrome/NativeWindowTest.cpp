// The native window's title bar and settings as the program reaches them by selector: accessory
// views moved into the title-bar strip with their children, title visibility, the style mask,
// the represented file, opacity and the see-through background, minimising, zooming and full
// screen, and the objects it answers.
#include "platform/controls/ControlsFixture.h"

#include "platform/appkit/kernel/NSUndoManager.h"
#include "platform/objc/Handles.h"
#include "platform/objc/ViewHandles.h"
#include "platform/runtime/controls/Canvas.h"
#include "platform/runtime/controls/Label.h"
#include "platform/runtime/windows/TitleBar.h"

#include <QAbstractButton>

namespace {

using namespace controls_test;
using rt::platform::TitleBar;
using rt::platform::WindowChrome;

QWidget* topOf(const rt::Window& w) {
    return static_cast<QWidget*>(w.platformWidget());
}

objc::Id accessory(int side, objc::Id view) {
    objc::Id cls = objc::NSClassFromString("NSTitlebarAccessoryViewController");
    objc::Id controller = objc::send(objc::send(cls, "alloc").asId(), "init").asId();
    objc::send(controller, "setLayoutAttribute:", side);
    objc::send(controller, "setView:", view);
    return controller;
}

objc::Id white(double alpha) {
    return objc::send(objc::NSClassFromString("NSColor"), "colorWithCalibratedWhite:alpha:", 1.0,
                      alpha)
        .asId();
}

class NativeWindowTest : public ControlsTest {
protected:
    objc::Id native() const { return objc::windowHandle(window.get()); }
    TitleBar* strip() const { return WindowChrome::titleBar(*window); }
};

// Two transparent canvases above the content's top edge, as a window prepares its accessories.
struct Accessories {
    rt::Canvas left, right;
    rt::Canvas icon0, icon1;
    rt::Label title, count;

    explicit Accessories(rt::Window& w) {
        left.setBounds(399, -126, 400, 35);
        left.embedIn(w);
        icon0.setBounds(399 + 14, -126 + 2, 26, 26);
        icon0.embedIn(w, &left);
        icon1.setBounds(399 + 78, -126 - 2, 26, 26);
        icon1.embedIn(w, &left);
        right.setBounds(398, -91, 500, 35);
        right.embedIn(w);
        title.setBounds(398 + 2, -91 + 9, 190, 18);
        title.setText("名称未設定");
        title.setAnchors(rt::AnchorTop | rt::AnchorRight | rt::AnchorBottom);
        title.embedIn(w, &right);
        count.setBounds(398 + 385, -91 + 12, 60, 16);
        count.setAnchors(rt::AnchorTop | rt::AnchorRight | rt::AnchorBottom);
        count.embedIn(w, &right);
    }
};

TEST_F(NativeWindowTest, AccessoryViewsMoveIntoTheTitleBarWithTheirChildren) {
    rt::Window& w = makeWindow(1000, 600);
    Accessories a(w);
    showWindow();
    EXPECT_TRUE(strip()->isHidden()) << "no strip until the title bar is asked for";
    const QRect frameBefore = topOf(w)->geometry();

    objc::Id right = accessory(2, objc::viewHandle(&a.right));
    objc::Id left = accessory(1, objc::viewHandle(&a.left));
    objc::send(native(), "setTitleVisibility:", 1);
    objc::send(native(), "addTitlebarAccessoryViewController:", right);
    objc::send(native(), "addTitlebarAccessoryViewController:", left);
    objc::release(right); // the window keeps them
    objc::release(left);

    ASSERT_FALSE(strip()->isHidden());
    ASSERT_TRUE(waitFor([&] { return strip()->isVisible() && strip()->width() == 1000; }));
    EXPECT_EQ(widgetOf(a.left)->parentWidget(), strip());
    EXPECT_EQ(widgetOf(a.right)->parentWidget(), strip());
    EXPECT_EQ(strip()->accessories(TitleBar::Left), std::vector<QWidget*>{widgetOf(a.left)});
    EXPECT_EQ(strip()->accessories(TitleBar::Right), std::vector<QWidget*>{widgetOf(a.right)});
    // The children came along, where they were in their canvases.
    EXPECT_EQ(widgetOf(a.icon0)->parentWidget(), widgetOf(a.left));
    EXPECT_EQ(widgetOf(a.icon1)->pos(), QPoint(78, -2));
    EXPECT_EQ(widgetOf(a.count)->parentWidget(), widgetOf(a.right));
    EXPECT_TRUE(widgetOf(a.count)->isVisible());

    // Left after the window buttons, right at the right end, both in the top row.
    const QRect l = widgetOf(a.left)->geometry(), r = widgetOf(a.right)->geometry();
    EXPECT_EQ(l.top(), 0);
    EXPECT_GT(l.left(), strip()->fullScreenButton()->geometry().right());
    EXPECT_EQ(l.size(), QSize(400, 35));
    EXPECT_EQ(r.right(), strip()->width() - 1);
    EXPECT_EQ(r.size(), QSize(500, 35));
    EXPECT_GE(strip()->height(), 35);

    // The strip lies between the menu bar and the content, which keeps its size.
    EXPECT_EQ(contentOf(w)->mapTo(topOf(w), QPoint(0, 0)).y(),
              strip()->mapTo(topOf(w), QPoint(0, 0)).y() + strip()->height());
    EXPECT_EQ(w.width(), 1000);
    EXPECT_EQ(w.height(), 600);
    EXPECT_EQ(topOf(w)->geometry().topLeft(), frameBefore.topLeft());

    // A wider window keeps the right accessory at the right end.
    resizeContent(1200, 600);
    ASSERT_TRUE(waitFor([&] { return strip()->width() == 1200; }));
    EXPECT_EQ(widgetOf(a.right)->geometry().right(), 1199);
    EXPECT_EQ(widgetOf(a.left)->geometry().left(), l.left());
}

TEST_F(NativeWindowTest, TitleVisibilityAndTheStripTitle) {
    rt::Window& w = makeWindow();
    showWindow();
    EXPECT_EQ(objc::send(native(), "titleVisibility").asInt(), 0);
    w.setTitle("名称未設定");
    objc::send(native(), "setTitleVisibility:", 1);
    EXPECT_FALSE(strip()->isHidden());
    EXPECT_FALSE(strip()->titleVisible());
    EXPECT_EQ(strip()->title(), QStringLiteral("名称未設定"));
    objc::send(native(), "setTitleVisibility:", 0);
    EXPECT_TRUE(strip()->isHidden()) << "a plain title bar is the window manager's";
    objc::send(native(), "setTitlebarAppearsTransparent:", true);
    EXPECT_TRUE(objc::send(native(), "titlebarAppearsTransparent").asBool());
    EXPECT_FALSE(strip()->isHidden());
    EXPECT_TRUE(strip()->transparent());
}

TEST_F(NativeWindowTest, StyleMaskRoundTripAndFullSizeContent) {
    rt::Window& w = makeWindow(500, 300);
    showWindow();
    objc::Id win = native();
    EXPECT_EQ(objc::send(win, "styleMask").asInt(), 1 | 2 | 4 | 8);

    // As a window modifies its title bar: transparent, full-size content, title hidden.
    objc::send(win, "setTitlebarAppearsTransparent:", true);
    const std::int64_t mask = objc::send(win, "styleMask").asInt();
    objc::send(win, "setStyleMask:", mask | 0x8000);
    objc::send(win, "setTitleVisibility:", 1);
    EXPECT_EQ(objc::send(win, "styleMask").asInt(), 0x8000 | 15);
    EXPECT_TRUE(WindowChrome::fullSizeContent(w));
    ASSERT_TRUE(waitFor([&] { return strip()->isVisible(); }));
    // The content reaches under the strip; the window keeps its frame.
    EXPECT_TRUE(waitFor([&] {
        return contentOf(w)->mapTo(topOf(w), QPoint(0, 0)) ==
               strip()->mapTo(topOf(w), QPoint(0, 0));
    }));
    EXPECT_EQ(w.height(), 300 + strip()->height());
    EXPECT_EQ(contentOf(w)->height(), 300 + strip()->height());

    // The buttons follow the closable, miniaturizable and resizable bits.
    objc::send(win, "setStyleMask:", 1 | 8);
    EXPECT_TRUE(strip()->closeButton()->isHidden());
    EXPECT_TRUE(strip()->minimiseButton()->isHidden());
    EXPECT_FALSE(strip()->zoomButton()->isHidden());
    EXPECT_FALSE(WindowChrome::fullSizeContent(w));
    EXPECT_FALSE(WindowChrome::frameless(w));
    objc::send(win, "setStyleMask:", 0);
    EXPECT_TRUE(WindowChrome::frameless(w));
    EXPECT_TRUE(topOf(w)->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(waitFor([&] { return w.visible(); })) << "the window stays on screen";
    objc::send(win, "setStyleMask:", 15);
    EXPECT_FALSE(topOf(w)->windowFlags() & Qt::FramelessWindowHint);
}

TEST_F(NativeWindowTest, TheRepresentedFileGivesTheTitle) {
    rt::Window& w = makeWindow();
    objc::send(native(), "setTitleWithRepresentedFilename:", "/home/someone/デスクトップ/");
    EXPECT_EQ(w.title(), "デスクトップ");
    EXPECT_EQ(objc::send(native(), "representedFilename").asString(),
              "/home/someone/デスクトップ/");
    objc::send(native(), "setTitleWithRepresentedFilename:", "/");
    EXPECT_EQ(w.title(), "/");
}

// The window's own background at a point of its body, as the window draws it.
QColor backgroundAt(const rt::Window& w, QPoint contentPoint) {
    QWidget* top = topOf(w);
    const QPixmap shot = top->grab();
    return shot.toImage().pixelColor(contentOf(w)->mapTo(top, contentPoint));
}

TEST_F(NativeWindowTest, SeeThroughBackgroundAndItsWayBack) {
    rt::Window& w = makeWindow(300, 200);
    showWindow();
    objc::Id win = native();
    EXPECT_TRUE(objc::send(win, "isOpaque").asBool());
    EXPECT_DOUBLE_EQ(
        objc::send(objc::send(win, "backgroundColor").asId(), "alphaComponent").asDouble(), 1.0);

    objc::send(win, "setBackgroundColor:", white(0.3));
    objc::send(win, "setOpaque:", false);
    EXPECT_FALSE(objc::send(win, "isOpaque").asBool());
    EXPECT_NEAR(objc::send(objc::send(win, "backgroundColor").asId(), "alphaComponent").asDouble(),
                0.3, 1e-3);
    ASSERT_TRUE(rt::platform::compositingAvailable()) << "the offscreen platform keeps alpha";
    EXPECT_TRUE(WindowChrome::seeThrough(w));
    ASSERT_TRUE(waitFor([&] { return w.visible(); })) << "the window is still on screen";
    EXPECT_TRUE(topOf(w)->testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_NEAR(backgroundAt(w, {150, 100}).alpha(), 77, 2);

    objc::send(win, "setBackgroundColor:", white(0.0));
    EXPECT_EQ(backgroundAt(w, {150, 100}).alpha(), 0);

    // Opaque again: white, whatever the colour's alpha.
    objc::send(win, "setOpaque:", true);
    EXPECT_FALSE(WindowChrome::seeThrough(w));
    EXPECT_EQ(backgroundAt(w, {150, 100}), QColor(Qt::white));
    objc::send(win, "setBackgroundColor:", white(1.0));
    EXPECT_EQ(backgroundAt(w, {150, 100}), QColor(Qt::white));
}

TEST_F(NativeWindowTest, MiniaturizeZoomAndFullScreenBySelector) {
    rt::Window& w = makeWindow();
    showWindow();
    objc::Id win = native();
    objc::send(win, "zoom:", objc::Id{});
    EXPECT_TRUE(objc::send(win, "isZoomed").asBool());
    objc::send(win, "zoom:", objc::Id{});
    EXPECT_FALSE(objc::send(win, "isZoomed").asBool());
    objc::send(win, "toggleFullScreen:", objc::Id{});
    EXPECT_TRUE(w.fullScreen());
    EXPECT_TRUE(objc::send(win, "styleMask").asInt() & (1 << 14));
    objc::send(win, "toggleFullScreen:", objc::Id{});
    EXPECT_FALSE(w.fullScreen());
    EXPECT_FALSE(objc::send(win, "styleMask").asInt() & (1 << 14));
    objc::send(win, "miniaturize:", objc::Id{});
    EXPECT_TRUE(objc::send(win, "isMiniaturized").asBool());
    EXPECT_TRUE(w.isMinimized());
    objc::send(win, "deminiaturize:", objc::Id{});
    EXPECT_FALSE(w.isMinimized());
}

TEST_F(NativeWindowTest, TheStripButtonsActOnTheWindow) {
    rt::Window& w = makeWindow();
    int asked = 0;
    w.CancelClose = [&](bool) {
        ++asked;
        return true; // stays open
    };
    objc::send(native(), "setTitleVisibility:", 1);
    showWindow();
    strip()->zoomButton()->click();
    EXPECT_TRUE(waitFor([&] { return w.isMaximized(); }));
    strip()->zoomButton()->click();
    EXPECT_TRUE(waitFor([&] { return !w.isMaximized(); }));
    strip()->closeButton()->click();
    EXPECT_TRUE(waitFor([&] { return asked == 1; }));
    EXPECT_TRUE(w.visible());
    strip()->minimiseButton()->click();
    EXPECT_TRUE(waitFor([&] { return w.isMinimized(); }));
}

TEST_F(NativeWindowTest, AnsweredObjects) {
    rt::Window& w = makeWindow(320, 240);
    showWindow();
    objc::Id win = native();
    EXPECT_EQ(objc::send(win, "undoManager").asId(), appkit::undoManagerForWindow(&w));
    EXPECT_NE(objc::send(win, "undoManager").asId(), nullptr);
    objc::Id content = objc::send(win, "contentView").asId();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(objc::send(content, "frame").asRect().width, 320);
    EXPECT_EQ(objc::send(content, "window").asId(), win);
    EXPECT_EQ(objc::send(win, "contentView").asId(), content) << "the same view each time";
    EXPECT_GE(objc::send(win, "frame").asRect().height, 240);
    objc::send(win, "setTabbingMode:", 2);
    EXPECT_EQ(objc::send(win, "tabbingMode").asInt(), 2);
    objc::send(win, "setMovableByWindowBackground:", true);
    EXPECT_TRUE(w.movableByBackground());

    rt::Canvas canvas;
    canvas.embedIn(w);
    objc::Id view = objc::viewHandle(&canvas);
    EXPECT_EQ(objc::viewHandle(&canvas), view);
    EXPECT_EQ(objc::send(view, "superview").asId(), content);
    EXPECT_EQ(objc::viewHandle(nullptr), nullptr);
}

} // namespace
