#include "WindowTestSupport.h"

#include "app/GlobalModule.h"
#include "documents/FileTypes1.h"
#include "platform/runtime/kernel/ContextualMenu.h"
#include "platform/runtime/kernel/DragItem.h"

#include <filesystem>

void WindowTest::SetUp() {
    TestFolders::SetUp();
    // The pictures come from the bundle's Resources beside the application folder.
    const std::filesystem::path resources =
        std::filesystem::path(applicationFolder()) / "Velmarin" / "Resources";
    std::filesystem::create_directories(resources);
    for (const auto& entry : std::filesystem::directory_iterator(VELMARIN_SOURCE_DIR "/resources"))
        if (entry.path().extension() == ".png")
            std::filesystem::copy_file(entry.path(), resources / entry.path().filename());
    GlobalModule::ResetToFactoryDefaults();
    FileTypes1::_Initialize();
    rt::ContextualMenuScript::reset();
    rt::ContextualMenuScript::enable(true);
    rt::DragScript::reset();
    rt::DragScript::enable(true);
}

void WindowTest::TearDown() {
    // What the test's windows left to deleteLater() goes now, while the fixture still stands.
    runEventLoop(0);
    rt::ContextualMenuScript::reset();
    rt::DragScript::reset();
    GlobalModule::ResetToFactoryDefaults();
    TestFolders::TearDown();
}

std::unique_ptr<MainWindow> WindowTest::makeWindow(bool shown) {
    auto window = std::make_unique<MainWindow>();
    if (shown) {
        window->show();
        runEventLoopUntil([&] { return window->visible(); });
        runEventLoop(10); // the window system's answers to the show (activation, focus) arrive
    }
    return window;
}

std::string WindowTest::bookFolder(int index) const {
    return applicationFolder() + "/DataBase/Books0" + std::to_string(index);
}

std::string WindowTest::rtfOf(const std::string& text) {
    // Non-ASCII characters as \uN escapes (UTF-16 units), as RTF writers spell them.
    std::string body;
    for (const QChar unit : QString::fromStdString(text)) {
        if (unit.unicode() < 0x80) {
            body += char(unit.unicode());
        } else {
            body += "\\u" + std::to_string(std::int16_t(unit.unicode())) + " ";
        }
    }
    return "{\\rtf1\\ansi\\ansicpg1252\\uc0\\deff0{\\fonttbl{\\f0 Helvetica;}}\\f0\\fs24 " + body +
           "}";
}
