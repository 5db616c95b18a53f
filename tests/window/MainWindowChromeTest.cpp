// Moving the window by its body, the quick second click, the see-through mode and the background
// that a resize re-applies.

#include "WindowTestSupport.h"

#include "platform/runtime/kernel/Ticks.h"

#include <QCoreApplication>

class MainWindowChrome : public WindowTest {
protected:
    static bool drawsBackground(objc::Id view) {
        return objc::send(view, "drawsBackground").asBool();
    }
    static double backgroundAlpha(MainWindow& w) {
        const objc::Id color = objc::send(w.nativeWindow(), "backgroundColor").asId();
        return objc::send(color, "alphaComponent").asDouble();
    }
    static bool opaque(MainWindow& w) { return objc::send(w.nativeWindow(), "isOpaque").asBool(); }
};

TEST_F(MainWindowChrome, DraggingTheBodyMovesTheWindowByTheMouseDistance) {
    auto w = makeWindow(true);
    w->setBounds(100, 120, 1000, 900);
    QCoreApplication::processEvents();
    const double left = w->left(), top = w->top(), width = w->width(), height = w->height();
    EXPECT_TRUE(w->Event_MouseDown(200, 300)) << "the drag and release come to the window";
    EXPECT_EQ(w->XX, 200);
    EXPECT_EQ(w->YY, 300);
    w->Event_MouseDrag(240, 310);
    QCoreApplication::processEvents();
    EXPECT_EQ(w->left(), left + 40);
    EXPECT_EQ(w->top(), top + 10);
    EXPECT_EQ(w->width(), width);
    EXPECT_EQ(w->height(), height);
    EXPECT_EQ(w->XX, 200) << "not updated during the drag";
}

TEST_F(MainWindowChrome, EachPressRemembersItsTick) {
    auto w = makeWindow();
    const std::int64_t before = rt::ticks();
    w->Event_MouseDown(1, 2);
    EXPECT_GE(w->windowclick, before);
    EXPECT_LE(w->windowclick, rt::ticks());
}

TEST_F(MainWindowChrome, SeeThroughSwitchesTheViewsBackgroundsAndAResizeKeepsTheMode) {
    auto w = makeWindow(true);
    ASSERT_TRUE(drawsBackground(w->scrollView()));
    ASSERT_TRUE(drawsBackground(w->textView()));

    w->MakeWindowTransparent();
    EXPECT_TRUE(w->TranspearentFlag);
    EXPECT_FALSE(drawsBackground(w->scrollView()));
    EXPECT_FALSE(drawsBackground(w->textView()));
    EXPECT_NEAR(backgroundAlpha(*w), 0.3, 0.01);
    EXPECT_FALSE(opaque(*w));

    w->Event_Resized();
    EXPECT_TRUE(w->TranspearentFlag) << "a resize does not change the mode";
    EXPECT_FALSE(drawsBackground(w->textView()));
    EXPECT_NEAR(backgroundAlpha(*w), 0.0, 0.01) << "fully clear after a resize";

    w->MakeWindowTransparent();
    EXPECT_FALSE(w->TranspearentFlag);
    EXPECT_TRUE(drawsBackground(w->scrollView()));
    EXPECT_TRUE(drawsBackground(w->textView()));
    EXPECT_NEAR(backgroundAlpha(*w), 1.0, 0.01);
    EXPECT_TRUE(opaque(*w));

    // Not see-through: a resize changes nothing.
    w->TextAreaTransparent(false);
    w->Event_Resized();
    EXPECT_FALSE(drawsBackground(w->textView()));
    w->TextAreaTransparent(true);
    EXPECT_TRUE(drawsBackground(w->scrollView()));
    EXPECT_TRUE(drawsBackground(w->textView()));
}

TEST_F(MainWindowChrome, BackgroundItemEightIsTheSeeThroughSwitch) {
    auto w = makeWindow();
    EXPECT_TRUE(w->_BackColor_Action(8));
    EXPECT_TRUE(w->TranspearentFlag);
    EXPECT_TRUE(w->_BackColor_Action(8));
    EXPECT_FALSE(w->TranspearentFlag);
}

TEST_F(MainWindowChrome, ASecondPressWithinHalfASecondMinimises) {
    auto w = makeWindow(true);
    w->windowclick = rt::ticks() - 30; // the previous press half a second ago
    w->Event_MouseDown(5, 5);
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->isMinimized());
    w->Event_MouseDown(5, 5); // at once
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->isMinimized());
}

TEST_F(MainWindowChrome, TheTitleBarOperations) {
    auto w = makeWindow(true);
    const objc::Id window = w->nativeWindow();
    // From the Open step: the Desktop as represented file, the title hidden, no tabs.
    EXPECT_EQ(objc::send(window, "representedFilename").asString(), desktop());
    EXPECT_EQ(objc::send(window, "titleVisibility").asInt(), 1);
    EXPECT_EQ(objc::send(window, "tabbingMode").asInt(), 2);
    EXPECT_EQ(w->title(), "Velmarin") << "the window keeps its own title";

    const std::int64_t mask = objc::send(window, "styleMask").asInt();
    w->ModifyTitleBar();
    EXPECT_TRUE(objc::send(window, "titlebarAppearsTransparent").asBool());
    EXPECT_EQ(objc::send(window, "styleMask").asInt(), mask | 0x8000);

    // One more right-hand accessory, and a notification scheduled: neither may fail.
    EXPECT_NO_THROW(w->SetNewWindowTitle());
    EXPECT_NO_THROW(w->SendNotification());

    w->WindowToDock();
    QCoreApplication::processEvents();
    EXPECT_TRUE(objc::send(window, "isMiniaturized").asBool());
}

TEST_F(MainWindowChrome, WindowMenuCommandsActOnTheirOwnWindow) {
    auto a = makeWindow(true);
    auto b = makeWindow(true);
    EXPECT_TRUE(a->_WindowLS_Action(0));
    QCoreApplication::processEvents();
    EXPECT_TRUE(a->isMaximized());
    EXPECT_FALSE(b->isMaximized());
    EXPECT_TRUE(b->_WindowToDock_Action(1));
    QCoreApplication::processEvents();
    EXPECT_TRUE(b->isMinimized());
    EXPECT_FALSE(a->isMinimized());
}

TEST_F(MainWindowChrome, FullScreenTwiceReturnsToTheWindow) {
    auto w = makeWindow(true);
    EXPECT_TRUE(w->_WindowFullScreen_Action());
    QCoreApplication::processEvents();
    EXPECT_TRUE(w->fullScreen());
    // In full screen the see-through switch does nothing.
    w->MakeWindowTransparent();
    EXPECT_FALSE(w->TranspearentFlag);
    EXPECT_TRUE(w->_WindowFullScreen_Action());
    QCoreApplication::processEvents();
    EXPECT_FALSE(w->fullScreen());
}

TEST_F(MainWindowChrome, FullScreenIsOpaqueAndLeavingItBringsSeeThroughBack) {
    auto w = makeWindow(true);
    w->MakeWindowTransparent();
    ASSERT_TRUE(w->TranspearentFlag);
    w->setFullScreen(true);
    QCoreApplication::processEvents();
    w->Event_Resized(); // as the size change raises it
    EXPECT_TRUE(opaque(*w));
    EXPECT_NEAR(backgroundAlpha(*w), 1.0, 0.01);
    EXPECT_TRUE(drawsBackground(w->textView()));
    w->setFullScreen(false);
    QCoreApplication::processEvents();
    w->Event_Resized();
    EXPECT_FALSE(opaque(*w));
    EXPECT_NEAR(backgroundAlpha(*w), 0.0, 0.01);
    EXPECT_FALSE(drawsBackground(w->textView()));
    EXPECT_TRUE(w->TranspearentFlag);
}
