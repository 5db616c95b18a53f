// Bridges to the native classes: look-up by name, the shared application, and the native menu and
// menu item behind an item of the program's menu tree.

#include "app/GlobalModule.h"

#include "platform/runtime/kernel/Application.h"
#include "platform/runtime/kernel/MenuBar.h"
#include "platform/textinput/InputSources.h"

#include <vector>

namespace GlobalModule {

objc::Sel NSSelectorFromString(const std::string& name) { return objc::NSSelectorFromString(name); }

objc::Id NSClassFromString(const std::string& name) { return objc::NSClassFromString(name); }

objc::Id NSApp() { return objc::send(NSClassFromString("NSApplication"), "sharedApplication").asId(); }

objc::Id MainMenu() { return objc::send(NSApp(), "mainMenu").asId(); }

objc::Id NSNew(objc::Id cls) { return objc::send(cls, "new").asId(); }

objc::Id Alloc(objc::Id cls) { return objc::send(cls, "alloc").asId(); }

objc::Id Init(objc::Id object) { return objc::send(object, "init").asId(); }

void SetMovableWindow(objc::Id window) { objc::send(window, "setMovableByWindowBackground:", true); }

namespace {

rt::MenuItem* applicationMenuBar() {
    rt::Application* app = rt::Application::instance();
    return app ? app->menuBar() : nullptr;
}

// The native title of an item: its caption less the first "&".
std::string nativeTitle(const rt::MenuItem& item) {
    std::string title = item.text();
    if (const auto amp = title.find('&'); amp != std::string::npos) title.erase(amp, 1);
    return title;
}

} // namespace

rt::MenuItem* GetParentOf(rt::MenuItem* item) {
    if (!item) return nullptr;
    rt::MenuItem* root = applicationMenuBar();
    if (!root) return nullptr;
    // Depth first from the bar; the last submenu pushed is searched first.
    std::vector<rt::MenuItem*> stack{root};
    while (!stack.empty()) {
        rt::MenuItem* element = stack.back();
        stack.pop_back();
        for (std::size_t i = 0; i < element->count(); ++i) {
            rt::MenuItem* child = element->child(i);
            if (!child) continue;
            if (child == item) return element;
            if (child->count() > 0) stack.push_back(child);
        }
    }
    return nullptr;
}

objc::Id GetNSMenu(rt::MenuItem* item) {
    if (!item) return nullptr;
    if (item == applicationMenuBar()) return MainMenu();
    rt::MenuItem* parent = GetParentOf(item);
    const objc::Id parentMenu = GetNSMenu(parent);
    const objc::Id nativeItem = objc::send(parentMenu, "itemWithTitle:", nativeTitle(*item)).asId();
    return objc::send(nativeItem, "submenu").asId();
}

objc::Id GetNSMenuItem(rt::MenuItem* item) {
    if (!item) return nullptr;
    const objc::Id parentMenu = GetNSMenu(GetParentOf(item));
    return objc::send(parentMenu, "itemWithTitle:", nativeTitle(*item)).asId();
}

void KeyScript(std::int64_t flag) {
    if (flag != 0)
        textinput::selectJapaneseInputSource();
    else
        textinput::selectASCIICapableInputSource();
}

} // namespace GlobalModule
