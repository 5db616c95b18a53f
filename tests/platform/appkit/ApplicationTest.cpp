// The shared application object, its main menu, its panels, and the window objects of runtime
// windows in the responder chain.

#include "platform/runtime/kernel/Application.h"
#include "support/EventLoop.h"
#include "platform/appkit/kernel/NSApplication.h"
#include "platform/appkit/kernel/NSMenu.h"
#include "platform/appkit/windows/NSWindow.h"
#include "platform/appkit/windows/Printing.h"
#include "platform/objc/Class.h"
#include "platform/objc/Handles.h"
#include "platform/objc/WidgetResponders.h"
#include "platform/runtime/windows/Dialogs.h"
#include "platform/runtime/kernel/MenuBar.h"
#include "platform/runtime/windows/Window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

using objc::Id;
using objc::send;

namespace {

Id sharedApp() {
    return send(objc::NSClassFromString("NSApplication"), "sharedApplication").asId();
}

bool waitFor(const std::function<bool()>& condition) {
    return runEventLoopUntil(condition, 3000);
}

class Application : public ::testing::Test {
  protected:
    void SetUp() override {
        rt::DialogScript::reset();
        app = std::make_unique<rt::Application>();
        app->setVersion({6, 0, 0, 3, 0});
        app->registerAsApplication();
    }
    void TearDown() override {
        appkit::setPageLayoutPresenter({});
        if (QWidget* about = appkit::aboutPanel()) about->close();
        app.reset();
        rt::DialogScript::reset();
    }
    std::unique_ptr<rt::Application> app;
};

} // namespace

TEST_F(Application, SharedApplicationIsOneObject) {
    Id a = sharedApp();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, appkit::NSApplication::sharedApplication());
    EXPECT_EQ(sharedApp(), a);
    EXPECT_TRUE(send(a, "isKindOfClass:", objc::NSClassFromString("NSResponder")).asBool());
    for (const char* s : {"mainMenu", "orderFrontStandardAboutPanel:", "runPageLayout:",
                          "sendAction:to:from:", "targetForAction:to:from:", "keyWindow"})
        EXPECT_TRUE(objc::respondsToSelector(a, objc::NSSelectorFromString(s))) << s;
}

TEST_F(Application, MainMenuShowsTheApplicationsMenuBar) {
    EXPECT_EQ(send(sharedApp(), "mainMenu").asId(), nullptr); // no bar yet
    rt::MenuBar bar;
    rt::MenuItem* help = bar.addChild(std::make_shared<rt::MenuItem>("HelpMenu", "ヘルプ"));
    help->addChild(std::make_shared<rt::MenuItem>("About", "Velmarin について..."));
    app->setMenuBar(&bar);
    Id mainMenu = send(sharedApp(), "mainMenu").asId();
    ASSERT_NE(mainMenu, nullptr);
    EXPECT_EQ(mainMenu, send(sharedApp(), "mainMenu").asId());
    Id helpMenu = send(send(mainMenu, "itemWithTitle:", "ヘルプ").asId(), "submenu").asId();
    Id about = send(helpMenu, "itemWithTitle:", "Velmarin について...").asId();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(static_cast<appkit::NSMenuItem*>(about)->menuItem(), help->child(0));
    app->setMenuBar(nullptr);
    EXPECT_EQ(send(sharedApp(), "mainMenu").asId(), nullptr);
}

TEST_F(Application, AboutPanelShowsNameAndVersionWithoutBlocking) {
    send(sharedApp(), "orderFrontStandardAboutPanel:", nullptr);
    auto* panel = qobject_cast<QMessageBox*>(appkit::aboutPanel());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->isModal());
    EXPECT_EQ(panel->windowTitle().toStdString(), "Velmarin について");
    EXPECT_TRUE(panel->text().contains("Velmarin"));
    EXPECT_TRUE(panel->informativeText().contains("6.0.0"));
    // Asked again, the same panel comes to the front.
    send(sharedApp(), "orderFrontStandardAboutPanel:", nullptr);
    EXPECT_EQ(appkit::aboutPanel(), panel);
}

TEST_F(Application, PageLayoutEditsTheSharedPrinter) {
    QPrinter* asked = nullptr;
    int calls = 0;
    appkit::setPageLayoutPresenter([&](QPrinter& printer, QWidget*) {
        asked = &printer;
        ++calls;
        return true;
    });
    send(sharedApp(), "runPageLayout:", nullptr);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(asked, &appkit::sharedPrinter());
    // The action travels the chain to the application like any other.
    EXPECT_TRUE(send(sharedApp(), "sendAction:to:from:",
                     objc::NSSelectorFromString("runPageLayout:"), nullptr, nullptr)
                    .asBool());
    EXPECT_EQ(calls, 2);
}

TEST_F(Application, PageLayoutShowsARealDialogUnlessDialogsAreScripted) {
    rt::DialogScript::enable(true);
    send(sharedApp(), "runPageLayout:", nullptr); // returns at once, nothing shown
    rt::DialogScript::enable(false);
    bool seen = false;
    QTimer::singleShot(50, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        seen = modal && modal->inherits("QPageSetupDialog");
        if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    });
    send(sharedApp(), "runPageLayout:", nullptr);
    EXPECT_TRUE(seen);
}

TEST_F(Application, WindowObjectsOfRuntimeWindowsJoinTheChain) {
    rt::Window window;
    window.setTitle("minutes");
    Id native = objc::windowHandle(&window);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(objc::windowHandle(&window), native);
    EXPECT_EQ(objc::windowHandle(nullptr), nullptr);
    EXPECT_EQ(send(native, "title").asString(), "minutes");
    send(native, "setTitle:", "議事録");
    EXPECT_EQ(window.title(), "議事録");
    EXPECT_FALSE(send(native, "isMovableByWindowBackground").asBool());
    send(native, "setMovableByWindowBackground:", true);
    EXPECT_TRUE(static_cast<appkit::NSWindow*>(native)->isMovableByWindowBackground());

    // A text field with a responder inside the window: the chain runs from it to the window.
    auto* top = static_cast<QWidget*>(window.platformWidget())->window();
    send(native, "makeKeyAndOrderFront:", nullptr);
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == top; }));
    EXPECT_TRUE(send(native, "isKeyWindow").asBool());
    EXPECT_EQ(send(sharedApp(), "keyWindow").asId(), native);
    EXPECT_EQ(send(native, "firstResponder").asId(), native); // no responder of a view yet
    auto* field = new QLineEdit(top);
    Id fieldResponder = send(objc::NSClassFromString("NSResponder"), "new").asId();
    objc::attachResponder(field, fieldResponder);
    field->show();
    field->setFocus();
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == field; }));
    EXPECT_EQ(send(native, "firstResponder").asId(), fieldResponder);
    EXPECT_EQ(send(fieldResponder, "nextResponder").asId(), native);
    auto chain = appkit::NSApplication::sharedApplication()->responderChain();
    ASSERT_EQ(chain.size(), 3u);
    EXPECT_EQ(chain[0], fieldResponder);
    EXPECT_EQ(chain[1], native);
    EXPECT_EQ(chain[2], sharedApp());
    objc::release(fieldResponder);
}

TEST_F(Application, AWindowObjectOutlivesItsWindowHarmlessly) {
    Id native = nullptr;
    {
        rt::Window window;
        native = objc::retain(objc::windowHandle(&window));
        EXPECT_EQ(static_cast<appkit::NSWindow*>(native)->window(), &window);
    }
    EXPECT_EQ(static_cast<appkit::NSWindow*>(native)->window(), nullptr);
    EXPECT_EQ(send(native, "title").asString(), "");
    send(native, "setTitle:", "x");
    send(native, "makeKeyAndOrderFront:", nullptr);
    EXPECT_FALSE(send(native, "isKeyWindow").asBool());
    objc::release(native);
}
