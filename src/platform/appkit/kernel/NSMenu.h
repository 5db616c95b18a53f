#pragma once
// The native menus and menu items: a view of the runtime's menu tree by title. An NSMenu shows the
// children of one runtime item (the main menu shows the menu bar's); an NSMenuItem stands for one
// runtime item, titled with its caption as shown (the first "&" removed). The same runtime item
// always gives the same native objects, so what is set on them (tag, target, action) stays.

#include "platform/objc/Class.h"

#include <cstdint>
#include <string>

namespace rt {
class MenuItem;
}

namespace appkit {

class NSMenu;

class NSMenuItem : public objc::Object {
  public:
    static objc::Class* classObject();
    // The native item of a runtime item, made on first use; nullptr for nullptr.
    static NSMenuItem* of(rt::MenuItem* item);

    NSMenuItem() = default;
    ~NSMenuItem() override;

    // nullptr once the runtime item is gone.
    rt::MenuItem* menuItem() const { return item_; }

    std::string title() const;
    bool isSeparatorItem() const;
    bool hasSubmenu() const;
    // The menu of the item's children; nil for an item that is no menu.
    NSMenu* submenu() const;
    // The menu the item is in.
    NSMenu* menu() const;
    bool isEnabled() const;
    bool isHidden() const;
    std::int64_t state() const; // 1 with the check mark, 0 without

    std::int64_t tag() const { return tag_; }
    void setTag(std::int64_t tag) { tag_ = tag; }
    // The target holds no reference.
    objc::Id target() const { return target_; }
    void setTarget(objc::Id target) { target_ = target; }
    objc::Sel action() const { return action_; }
    void setAction(objc::Sel action) { action_ = action; }

  private:
    friend struct MenuNode;
    rt::MenuItem* item_ = nullptr;
    std::int64_t tag_ = 0;
    objc::Id target_ = nullptr;
    objc::Sel action_;
};

class NSMenu : public objc::Object {
  public:
    static objc::Class* classObject();
    // The native menu that shows the children of a runtime item (the menu bar gives the main
    // menu), made on first use; nullptr for nullptr.
    static NSMenu* of(rt::MenuItem* item);

    NSMenu() = default;
    ~NSMenu() override;

    // nullptr once the runtime item is gone.
    rt::MenuItem* menuItem() const { return item_; }

    std::string title() const;
    std::int64_t numberOfItems() const;
    NSMenuItem* itemAtIndex(std::int64_t index) const; // nil outside 0..count-1
    // The first item whose title equals the text exactly; nil when none does.
    NSMenuItem* itemWithTitle(const std::string& title) const;
    std::int64_t indexOfItemWithTitle(const std::string& title) const; // -1 when none
    NSMenu* supermenu() const;

  private:
    friend struct MenuNode;
    rt::MenuItem* item_ = nullptr;
};

// The caption as the native item shows it: the first "&" removed, a separator untitled.
std::string nativeTitle(const rt::MenuItem& item);

void registerMenuClasses();

} // namespace appkit
