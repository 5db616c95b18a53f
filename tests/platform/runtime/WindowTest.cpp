#include "RuntimeFixture.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>

namespace {

using runtime_test::waitFor;

QMainWindow* widgetOf(rt::Window& w) {
    return static_cast<QMainWindow*>(w.platformWidget());
}
QWidget* contentOf(rt::Window& w) {
    return static_cast<QWidget*>(w.contentWidget());
}

class WindowTest : public runtime_test::RuntimeTest {
protected:
    WindowTest() { bar.addChild(runtime_test::item("FileMenu", "ファイル")); }
};

TEST_F(WindowTest, BoundsAreTheContentAreaBelowTheMenuBar) {
    rt::Window& w = newWindow();
    w.setBounds(100, 120, 500, 300);
    EXPECT_EQ(w.left(), 100);
    EXPECT_EQ(w.top(), 120);
    EXPECT_EQ(w.width(), 500);
    EXPECT_EQ(w.height(), 300);
    w.show();
    ASSERT_TRUE(waitFor([&] { return contentOf(w)->size() == QSize(500, 300); }))
        << contentOf(w)->width() << "x" << contentOf(w)->height();
    EXPECT_GT(widgetOf(w)->height(), 300); // the bar is on top of the content
    EXPECT_EQ(w.height(), 300);
    w.setHeight(250);
    w.setWidth(640);
    EXPECT_TRUE(waitFor([&] { return contentOf(w)->size() == QSize(640, 250); }));
    EXPECT_EQ(w.top(), 120);

    // A window without any bar: the content is the whole window.
    rt::Window& plain = newWindow();
    app.setMenuBar(nullptr);
    plain.setBounds(10, 20, 200, 100);
    EXPECT_EQ(widgetOf(plain)->geometry(), QRect(10, 20, 200, 100));
    EXPECT_EQ(plain.shownMenuBar(), nullptr);
}

TEST_F(WindowTest, TitleAndMinimumSize) {
    rt::Window& w = newWindow();
    w.setTitle("名称未設定");
    EXPECT_EQ(w.title(), "名称未設定");
    w.setMinimumSize(400, 300);
    w.setBounds(0, 0, 100, 100);
    w.show();
    EXPECT_TRUE(
        waitFor([&] { return contentOf(w)->width() >= 400 && contentOf(w)->height() >= 300; }));
}

TEST_F(WindowTest, WindowsAreListedFrontToBack) {
    rt::Window& a = newWindow();
    rt::Window& b = newWindow();
    EXPECT_EQ(rt::Window::frontWindow(), nullptr); // none shown yet
    a.show();
    b.show();
    EXPECT_EQ(rt::Window::windows(), (std::vector<rt::Window*>{&b, &a}));
    EXPECT_EQ(rt::Window::frontWindow(), &b);
    a.show(); // brought to the front again
    EXPECT_EQ(rt::Window::frontWindow(), &a);
    a.hide();
    EXPECT_EQ(rt::Window::frontWindow(), &b);
    EXPECT_EQ(rt::Window::windows(), (std::vector<rt::Window*>{&b, &a})); // hidden, still open
    EXPECT_TRUE(b.close());
    EXPECT_EQ(rt::Window::windows(), std::vector<rt::Window*>{&a});
    EXPECT_EQ(rt::Window::frontWindow(), nullptr);
    b.show(); // a closed window shown again opens anew
    EXPECT_FALSE(b.isClosed());
    EXPECT_EQ(rt::Window::frontWindow(), &b);
}

TEST_F(WindowTest, CloseAsksFirstAndTheWindowStaysWhenRefused) {
    rt::Window& w = shownWindow();
    std::vector<std::string> log;
    bool refuse = true;
    w.CancelClose = [&](bool quitting) {
        log.push_back(quitting ? "asked (quitting)" : "asked");
        return refuse;
    };
    w.Close = [&] {
        log.push_back("closed, still visible: " + std::string(w.visible() ? "yes" : "no"));
    };
    EXPECT_FALSE(w.close());
    EXPECT_TRUE(w.visible());
    // The close box asks the same question.
    widgetOf(w)->close();
    EXPECT_TRUE(w.visible());
    refuse = false;
    EXPECT_TRUE(w.close());
    EXPECT_FALSE(w.visible());
    EXPECT_TRUE(w.close()); // closed already: nothing more is asked
    EXPECT_EQ(log,
              (std::vector<std::string>{"asked", "asked", "asked", "closed, still visible: yes"}));
}

TEST_F(WindowTest, ASheetIsModalOverItsParentAndTheCallWaitsUntilItCloses) {
    rt::Window& parent = shownWindow();
    parent.setBounds(100, 100, 600, 400);
    rt::Window& sheet = newWindow();
    sheet.setBounds(0, 0, 300, 200);
    bool sawSheet = false;
    QTimer::singleShot(0, [&] {
        sawSheet = true;
        EXPECT_TRUE(sheet.visible());
        // Tied to the parent as the platform window's transient parent, never as a child
        // widget: a web view in the sheet would otherwise change how the parent draws for good.
        EXPECT_EQ(widgetOf(sheet)->parentWidget(), nullptr);
        ASSERT_NE(widgetOf(sheet)->windowHandle(), nullptr);
        EXPECT_EQ(widgetOf(sheet)->windowHandle()->transientParent(),
                  widgetOf(parent)->windowHandle());
        EXPECT_EQ(QGuiApplication::modalWindow(), widgetOf(sheet)->windowHandle());
        EXPECT_EQ(widgetOf(sheet)->windowModality(), Qt::WindowModal);
        EXPECT_EQ(sheet.shownMenuBar(), nullptr); // a sheet shows no menu bar
        EXPECT_EQ(sheet.width(), 300);
        EXPECT_EQ(sheet.left(), 100 + (600 - 300) / 2); // centred over the parent's top
        EXPECT_EQ(sheet.top(), parent.top());            // attached below its menu bar
        EXPECT_TRUE(widgetOf(sheet)->windowFlags().testFlag(Qt::FramelessWindowHint))
            << "a sheet has no title bar";
        EXPECT_EQ(rt::Window::frontWindow(), &sheet);
        sheet.close();
    });
    sheet.showModalWithin(&parent);
    EXPECT_TRUE(sawSheet);
    EXPECT_FALSE(sheet.visible());
    EXPECT_EQ(widgetOf(sheet)->parentWidget(), nullptr);
    EXPECT_EQ(widgetOf(sheet)->windowHandle()->transientParent(), nullptr);
    EXPECT_EQ(widgetOf(sheet)->windowModality(), Qt::NonModal);
    EXPECT_FALSE(widgetOf(sheet)->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(rt::Window::frontWindow(), &parent);
}

TEST_F(WindowTest, ModalShowingEndsWhenTheWindowHides) {
    rt::Window& w = newWindow();
    bool wasModal = false;
    QTimer::singleShot(0, [&] {
        wasModal = widgetOf(w)->windowModality() == Qt::ApplicationModal && w.visible();
        w.hide();
    });
    w.showModal();
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(w.visible());
    EXPECT_FALSE(w.isClosed());
    // Shown plainly afterwards, it is an ordinary window with the bar again.
    w.show();
    EXPECT_EQ(widgetOf(w)->windowModality(), Qt::NonModal);
    EXPECT_EQ(w.shownMenuBar(), &bar);
}

TEST_F(WindowTest, DestroyingAWindowDuringItsModalSessionIsSafe) {
    auto doomed = std::make_unique<rt::Window>();
    QTimer::singleShot(0, [&] { doomed.reset(); });
    doomed->showModal();
    EXPECT_EQ(doomed, nullptr);
}

TEST_F(WindowTest, ActivationFollowsTheFocusedWindow) {
    rt::Window& a = newWindow();
    rt::Window& b = newWindow();
    // Per window: the platform decides whether the old window hears of its deactivation before or
    // after the new one hears of its activation.
    std::vector<std::string> logA, logB;
    a.Activate = [&] { logA.push_back("on"); };
    a.Deactivate = [&] { logA.push_back("off"); };
    b.Activate = [&] { logB.push_back("on"); };
    b.Deactivate = [&] { logB.push_back("off"); };
    a.show();
    ASSERT_TRUE(waitFor([&] { return logA == std::vector<std::string>{"on"}; }));
    b.show();
    ASSERT_TRUE(waitFor([&] { return logA.size() == 2 && logB.size() == 1; }));
    QApplication::setActiveWindow(widgetOf(a));
    ASSERT_TRUE(waitFor([&] { return logA.size() == 3 && logB.size() == 2; }));
    EXPECT_EQ(logA, (std::vector<std::string>{"on", "off", "on"}));
    EXPECT_EQ(logB, (std::vector<std::string>{"on", "off"}));
    EXPECT_EQ(rt::Window::frontWindow(), &a);
}

TEST_F(WindowTest, ResizedIsRaisedWhenTheContentChangesSizeOnScreen) {
    rt::Window& w = newWindow();
    int resized = 0;
    w.Resized = [&] { ++resized; };
    w.setWidth(500); // not on screen yet
    EXPECT_EQ(resized, 0);
    w.show();
    waitFor([&] { return w.visible(); });
    QApplication::processEvents();
    const int before = resized;
    w.setWidth(700);
    EXPECT_TRUE(waitFor([&] { return resized > before; }));
}

TEST_F(WindowTest, OpenControlsRaisesTheWindowsOpenLast) {
    rt::Window& w = newWindow();
    std::vector<std::string> log;
    w.Open = [&] { log.push_back("window"); };
    w.openControls();
    EXPECT_EQ(log, std::vector<std::string>{"window"});
}

} // namespace
