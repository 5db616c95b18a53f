#include "menus/FontName.h"

#include "platform/runtime/kernel/Application.h"

#include <memory>

FontName::FontName() {
    setName("FontName");
    setAutoEnable(true);
    setIndex(0); // replaced by the next free index when the bar installs the item
    setText("フォント");
    setVisible(true);
    setShortcut("");
}

FontName* FontName::Create() {
    rt::Application* app = rt::Application::instance();
    if (app == nullptr) throw MenuError("FontName: there is no application object");
    rt::MenuBar* bar = app->menuBar();
    if (bar == nullptr) throw MenuError("FontName: the application has no menu bar");
    std::shared_ptr<FontName> item(new FontName());
    FontName* installed = item.get();
    // Without a member to follow the bar does not take the item; it would be lost with the
    // shared pointer, so that is a failure rather than an answer of an item nobody holds.
    if (bar->installArrayMember(std::move(item)) == nullptr)
        throw MenuError("FontName: the menu bar holds no member of the item array FontName");
    return installed;
}
