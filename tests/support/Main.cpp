// Test entry: one QApplication for the whole executable (widgets need it), then GoogleTest. Every
// test starts from the same runtime state whatever the test before it left, so that an executable
// run whole gives what each of its tests gives alone. Plain offscreen runs get a desk-sized screen
// (1920x1200), on which the designed windows fit as designed; ctest runs the tests of fitting a
// small screen again with a laptop-sized one.
#include "platform/runtime/kernel/Application.h"
#include "platform/runtime/kernel/Keyboard.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

class FreshRuntimeState final : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override {
        // A key press sent without its release would stay held into the next test.
        rt::Keyboard::reset();
        // A quit that a test carried out would answer every later test's quit.
        if (rt::Application* app = rt::Application::instance()) app->forgetFinishedQuit();
    }
};

} // namespace

int main(int argc, char** argv) {
    QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    QString screenFile;
    if (platform.isEmpty() || platform == "offscreen") {
        screenFile = QDir::temp().filePath(
            QStringLiteral("velmarin-test-screen-%1.json").arg(QCoreApplication::applicationPid()));
        QFile file(screenFile);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(R"({"screens": [{"name": "desk", "x": 0, "y": 0, "width": 1920, "height": 1200}]})");
            file.close();
            platform = "offscreen:configfile=" + QFile::encodeName(screenFile);
        } else {
            platform = "offscreen";
        }
    }
    qputenv("QT_QPA_PLATFORM", platform);
    QApplication app(argc, argv);
    if (!screenFile.isEmpty()) QFile::remove(screenFile);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshRuntimeState);
    return RUN_ALL_TESTS();
}
