#include "RuntimeFixture.h"

#include "platform/runtime/files/FolderItem.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

using runtime_test::waitFor;

class ApplicationTest : public runtime_test::RuntimeTest {
protected:
    ~ApplicationTest() override { rt::overrideApplicationFolder(""); }
};

TEST_F(ApplicationTest, VersionText) {
    app.setVersion({6, 0, 0, 0, 0}, {"", "", ""});
    EXPECT_EQ(app.versionText(), "6.0.0");
    EXPECT_EQ(rt::Application::instance(), &app);
}

TEST_F(ApplicationTest, FoldersAroundTheExecutable) {
    // The real layout: bin/<executable> inside the bundle, the bundle inside the application
    // folder.
    const std::string exe = QCoreApplication::applicationFilePath().toStdString();
    EXPECT_EQ(rt::Application::executableFile().nativePath(), exe);
    const std::string bin = QFileInfo(QString::fromStdString(exe)).absolutePath().toStdString();
    const std::string bundle = QFileInfo(QString::fromStdString(bin)).absolutePath().toStdString();
    EXPECT_EQ(rt::Application::bundleFolder().nativePath(), bundle);
    EXPECT_EQ(rt::Application::resourcesFolder().nativePath(), bundle + "/Resources");
    EXPECT_EQ(rt::Application::applicationFolder().nativePath(),
              QFileInfo(QString::fromStdString(bundle)).absolutePath().toStdString());

    // A test's own application folder brings its own bundle layout.
    rt::overrideApplicationFolder("/tmp/velmarin-app");
    EXPECT_EQ(rt::Application::applicationFolder().nativePath(), "/tmp/velmarin-app");
    EXPECT_EQ(rt::Application::bundleFolder().nativePath(), "/tmp/velmarin-app/Velmarin");
    EXPECT_EQ(rt::Application::resourcesFolder().nativePath(),
              "/tmp/velmarin-app/Velmarin/Resources");
    EXPECT_EQ(rt::Application::executableFile().nativePath(),
              "/tmp/velmarin-app/Velmarin/bin/Velmarin");
}

TEST_F(ApplicationTest, InstalledFontsByIndex) {
    const int n = rt::Application::fontCount();
    ASSERT_GT(n, 0);
    EXPECT_FALSE(rt::Application::font(0).empty());
    EXPECT_FALSE(rt::Application::font(n - 1).empty());
    EXPECT_TRUE(rt::Application::font(n).empty());
    EXPECT_TRUE(rt::Application::font(-1).empty());
}

TEST_F(ApplicationTest, RunRaisesOpenInTheLoopAndQuitEndsIt) {
    std::vector<std::string> log;
    app.Open = [&] {
        log.push_back("Open");
        shownWindow().Close = [&] { log.push_back("window Close"); };
        app.quit();
    };
    app.Close = [&] { log.push_back("Close"); };
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"Open", "window Close", "Close"}));
}

TEST_F(ApplicationTest, AStartUpThatFailsBeforeAnyWindowEndsTheLoopWithAReport) {
    app.Open = [] { throw std::runtime_error("settings unreadable"); };
    EXPECT_EQ(app.run(), 1);
    ASSERT_EQ(rt::DialogScript::shown().size(), 1u);
    EXPECT_NE(rt::DialogScript::shown()[0].message.find("settings unreadable"), std::string::npos);
}

TEST_F(ApplicationTest, ActivateAndDeactivateFollowTheApplicationsState) {
    std::vector<std::string> log;
    app.Activate = [&] { log.push_back("on"); };
    app.Deactivate = [&] { log.push_back("off"); };
    auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    // As the platform reports it when the user switches to another program and back.
    const Qt::ApplicationState start = QGuiApplication::applicationState();
    const Qt::ApplicationState other =
        start == Qt::ApplicationActive ? Qt::ApplicationInactive : Qt::ApplicationActive;
    Q_EMIT gui->applicationStateChanged(other);
    Q_EMIT gui->applicationStateChanged(other); // no change: nothing raised
    Q_EMIT gui->applicationStateChanged(start);
    const std::vector<std::string> expected = start == Qt::ApplicationActive
                                                  ? std::vector<std::string>{"off", "on"}
                                                  : std::vector<std::string>{"on", "off"};
    EXPECT_EQ(log, expected);
}

} // namespace
