#include "platform/appkit/kernel/NSMenu.h"

#include "platform/runtime/kernel/MenuBar.h"

#include <memory>

namespace appkit {

// What a runtime item carries of the native layer: its native item and the menu of its children,
// each made when first asked for. The runtime item owns the node; when the item goes, the node
// tells both objects that their item is gone and gives up its references.
struct MenuNode {
    NSMenuItem* item = nullptr;
    NSMenu* menu = nullptr;

    ~MenuNode() {
        if (item) {
            item->item_ = nullptr;
            item->release();
        }
        if (menu) {
            menu->item_ = nullptr;
            menu->release();
        }
    }

    static MenuNode& of(rt::MenuItem& runtimeItem) {
        std::shared_ptr<void>& slot = runtimeItem.platformData();
        if (!slot) slot = std::make_shared<MenuNode>();
        return *static_cast<MenuNode*>(slot.get());
    }

    static NSMenuItem* itemOf(rt::MenuItem& runtimeItem) {
        MenuNode& node = of(runtimeItem);
        if (!node.item) {
            node.item = objc::createInstance<NSMenuItem>(NSMenuItem::classObject());
            node.item->item_ = &runtimeItem;
        }
        return node.item;
    }

    static NSMenu* menuOf(rt::MenuItem& runtimeItem) {
        MenuNode& node = of(runtimeItem);
        if (!node.menu) {
            node.menu = objc::createInstance<NSMenu>(NSMenu::classObject());
            node.menu->item_ = &runtimeItem;
        }
        return node.menu;
    }
};

std::string nativeTitle(const rt::MenuItem& item) {
    if (item.isSeparator()) return {};
    std::string title = item.text();
    if (auto amp = title.find('&'); amp != std::string::npos) title.erase(amp, 1);
    return title;
}

// ---------------------------------------------------------------------------------------------

objc::Class* NSMenuItem::classObject() {
    static objc::Class* cls = objc::lookUpClass("NSMenuItem");
    return cls;
}

NSMenuItem* NSMenuItem::of(rt::MenuItem* item) {
    return item ? MenuNode::itemOf(*item) : nullptr;
}

NSMenuItem::~NSMenuItem() = default;

std::string NSMenuItem::title() const {
    return item_ ? nativeTitle(*item_) : std::string();
}

bool NSMenuItem::isSeparatorItem() const {
    return item_ && item_->isSeparator();
}

bool NSMenuItem::hasSubmenu() const {
    if (!item_ || item_->isSeparator()) return false;
    // A menu of the bar is a menu even while it is empty (the clipboard history starts empty).
    return item_->count() > 0 || (item_->parent() && dynamic_cast<rt::MenuBar*>(item_->parent()));
}

NSMenu* NSMenuItem::submenu() const {
    return hasSubmenu() ? MenuNode::menuOf(*item_) : nullptr;
}

NSMenu* NSMenuItem::menu() const {
    return item_ && item_->parent() ? MenuNode::menuOf(*item_->parent()) : nullptr;
}

bool NSMenuItem::isEnabled() const {
    return item_ && item_->enabled();
}

bool NSMenuItem::isHidden() const {
    return !item_ || !item_->visible();
}

std::int64_t NSMenuItem::state() const {
    return item_ && item_->checked() ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------

objc::Class* NSMenu::classObject() {
    static objc::Class* cls = objc::lookUpClass("NSMenu");
    return cls;
}

NSMenu* NSMenu::of(rt::MenuItem* item) {
    return item ? MenuNode::menuOf(*item) : nullptr;
}

NSMenu::~NSMenu() = default;

std::string NSMenu::title() const {
    if (!item_ || dynamic_cast<rt::MenuBar*>(item_)) return {};
    return nativeTitle(*item_);
}

std::int64_t NSMenu::numberOfItems() const {
    return item_ ? static_cast<std::int64_t>(item_->count()) : 0;
}

NSMenuItem* NSMenu::itemAtIndex(std::int64_t index) const {
    if (!item_ || index < 0 || index >= numberOfItems()) return nullptr;
    return NSMenuItem::of(item_->child(static_cast<std::size_t>(index)));
}

std::int64_t NSMenu::indexOfItemWithTitle(const std::string& title) const {
    if (!item_) return -1;
    for (std::size_t i = 0; i < item_->count(); ++i) {
        rt::MenuItem* child = item_->child(i);
        if (child && nativeTitle(*child) == title) return static_cast<std::int64_t>(i);
    }
    return -1;
}

NSMenuItem* NSMenu::itemWithTitle(const std::string& title) const {
    std::int64_t index = indexOfItemWithTitle(title);
    return index < 0 ? nullptr : itemAtIndex(index);
}

NSMenu* NSMenu::supermenu() const {
    return item_ && item_->parent() ? MenuNode::menuOf(*item_->parent()) : nullptr;
}

// ---------------------------------------------------------------------------------------------

void registerMenuClasses() {
    objc::ClassBuilder<NSMenu>("NSMenu", "NSObject")
        .method("title", &NSMenu::title)
        .method("numberOfItems", &NSMenu::numberOfItems)
        .method("itemAtIndex:", &NSMenu::itemAtIndex)
        .method("itemWithTitle:", &NSMenu::itemWithTitle)
        .method("indexOfItemWithTitle:", &NSMenu::indexOfItemWithTitle)
        .method("supermenu", &NSMenu::supermenu);

    objc::ClassBuilder<NSMenuItem>("NSMenuItem", "NSObject")
        .method("title", &NSMenuItem::title)
        .method("isSeparatorItem", &NSMenuItem::isSeparatorItem)
        .method("hasSubmenu", &NSMenuItem::hasSubmenu)
        .method("submenu", &NSMenuItem::submenu)
        .method("menu", &NSMenuItem::menu)
        .method("isEnabled", &NSMenuItem::isEnabled)
        .method("isHidden", &NSMenuItem::isHidden)
        .method("state", &NSMenuItem::state)
        .method("tag", &NSMenuItem::tag)
        .method("setTag:", &NSMenuItem::setTag)
        .method("target", &NSMenuItem::target)
        .method("setTarget:", &NSMenuItem::setTarget)
        .method("action", &NSMenuItem::action)
        .method("setAction:", &NSMenuItem::setAction);
}

} // namespace appkit
