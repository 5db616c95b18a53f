#include "menus/MainMenuBar.h"
#include "platform/runtime/kernel/Application.h"

namespace {

rt::MenuBar& applicationMenuBar(const char* accessor) {
    rt::Application* app = rt::Application::instance();
    if (app == nullptr) throw MenuError(std::string(accessor) + ": there is no application object");
    rt::MenuBar* bar = app->menuBar();
    if (bar == nullptr)
        throw MenuError(std::string(accessor) + ": the application has no menu bar");
    return *bar;
}

} // namespace

rt::MenuItem* FontNameItem(std::int64_t index) {
    return applicationMenuBar("FontName").find("FontName", index);
}

rt::MenuItem* VoiceItem(std::int64_t index) {
    return applicationMenuBar("Voice").find("Voice", index);
}

rt::MenuItem* ClipbordMenu() {
    return applicationMenuBar("ClipbordMenu").find("ClipbordMenu");
}
