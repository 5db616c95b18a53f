// Windows and sheets stay inside the screen's available area when they are shown or resized,
// whatever size the code gives them. ctest runs these tests again on laptop-sized screens
// (1366x768, 1280x720: the offscreen platform's screen set by a configuration file).

#include "RuntimeFixture.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QTimer>

namespace {

using runtime_test::waitFor;

QMainWindow* widgetOf(rt::Window& w) {
    return static_cast<QMainWindow*>(w.platformWidget());
}

QRect availableArea() {
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// The window with the window manager's frame around it lies inside the area.
::testing::AssertionResult inside(rt::Window& w, const QRect& area) {
    const QRect frame = widgetOf(w)->frameGeometry();
    if (area.contains(frame)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x"
           << frame.height() << " leaves the area " << area.width() << "x" << area.height();
}

class FitsTheScreen : public runtime_test::RuntimeTest {
protected:
    FitsTheScreen() { bar.addChild(runtime_test::item("FileMenu", "ファイル")); }
};

TEST_F(FitsTheScreen, AWindowLargerThanTheScreenIsMadeSmallerAndMovedOnItWhenShown) {
    const QRect area = availableArea();
    struct Case {
        const char* what;
        QRect bounds; // content bounds relative to the area's top-left
    } cases[] = {
        {"taller", {40, 40, 600, area.height() + 200}},
        {"wider and taller", {0, 0, area.width() + 300, area.height() + 300}},
        {"off the bottom right", {area.width() - 100, area.height() - 50, 400, 300}},
        {"above and left of the screen", {-500, -400, 300, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rt::Window& w = newWindow();
        const QRect b = c.bounds.translated(area.topLeft());
        w.setBounds(b.x(), b.y(), b.width(), b.height());
        w.show();
        ASSERT_TRUE(waitFor([&] { return w.visible(); }));
        EXPECT_TRUE(inside(w, area));
        // What fits is left as it was.
        if (b.width() < area.width() - 50) {
            EXPECT_EQ(w.width(), b.width());
        }
        w.close();
    }
}

TEST_F(FitsTheScreen, AWindowThatFitsKeepsItsBounds) {
    rt::Window& w = newWindow();
    const QRect area = availableArea();
    w.setBounds(area.x() + 100, area.y() + 120, 400, 300);
    w.show();
    ASSERT_TRUE(waitFor([&] { return w.visible(); }));
    EXPECT_EQ(w.left(), area.x() + 100);
    EXPECT_EQ(w.top(), area.y() + 120);
    EXPECT_EQ(w.width(), 400);
    EXPECT_EQ(w.height(), 300);
}

TEST_F(FitsTheScreen, AShownWindowResizedBeyondTheScreenStaysOnIt) {
    rt::Window& w = shownWindow();
    const QRect area = availableArea();
    w.setBounds(area.x() + 50, area.y() + 60, 500, 400);
    w.setHeight(area.height() * 2);
    EXPECT_TRUE(inside(w, area));
    w.setWidth(area.width() * 2);
    EXPECT_TRUE(inside(w, area));
    w.setBounds(area.right() + 100, area.bottom() + 100, 300, 200); // moved off the screen
    EXPECT_TRUE(inside(w, area));
    EXPECT_EQ(w.width(), 300);
    EXPECT_EQ(w.height(), 200);
}

// A window the user cannot resize is held at the size it was fitted to, and still takes a smaller
// size from the code afterwards.
TEST_F(FitsTheScreen, AWindowOfFixedSizeFitsAndThenTakesASmallerSize) {
    rt::Window& w = newWindow();
    w.setResizable(false);
    const QRect area = availableArea();
    w.setBounds(area.x(), area.y(), area.width() + 150, 300);
    w.show();
    ASSERT_TRUE(waitFor([&] { return w.visible(); }));
    EXPECT_TRUE(inside(w, area));
    w.setWidth(400);
    EXPECT_EQ(w.width(), 400);
    EXPECT_EQ(widgetOf(w)->minimumWidth(), widgetOf(w)->maximumWidth());
}

TEST_F(FitsTheScreen, ASheetTallerThanTheScreenFitsItCentredOverItsWindow) {
    rt::Window& parent = shownWindow();
    const QRect area = availableArea();
    parent.setBounds(area.x() + 40, area.y() + 60, 700, 500);
    rt::Window& sheet = newWindow();
    sheet.setBounds(0, 0, 400, area.height() + 100);
    bool checked = false;
    QTimer::singleShot(0, [&] {
        checked = true;
        EXPECT_TRUE(inside(sheet, area));
        EXPECT_EQ(sheet.width(), 400);
        EXPECT_EQ(sheet.left(), parent.left() + (700 - 400) / 2);
        sheet.close();
    });
    sheet.showModalWithin(&parent);
    EXPECT_TRUE(checked);
}

} // namespace
