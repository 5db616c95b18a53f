#pragma once
// The menus are written as tables of rows, one row per item from top to bottom, and built row by
// row. Used by the builders of MainMenuBar only.

#include "app/Pictures.h"
#include "platform/runtime/kernel/MenuBar.h"

#include <cstdint>
#include <initializer_list>
#include <span>

namespace menus {

// The class of item a row makes.
enum class ItemClass {
    Item,                // a plain item, dispatched by its name
    SubMenuItem,         // sends a text-view action to the first responder
    QuitItem,            // the platform's quit command
    ApplicationMenuItem, // shown where the platform keeps the application's own items
};

// Short words that keep the tables readable.
inline constexpr std::int64_t none = -1; // not a member of an item array
inline constexpr bool yes = true;        // auto-enable mark set
inline constexpr bool no = false;        // auto-enable mark clear

struct MenuRow {
    const char* name;
    std::int64_t index; // none, or the item's index in its array
    const char* caption;
    const char* shortcut; // "" for none
    bool autoEnable;
    ItemClass itemClass = ItemClass::Item;
    Pictures::PicturePtr (*icon)() = nullptr;
};

// Builds the rows in order. Each item gets its name, auto-enable mark, index, caption, visible
// mark, shortcut and icon in this order, and is then added as the last child of its parent. The
// parent is looked up again for every item, starting at the bar and going down the direct
// children named by parentPath (an empty path is the bar itself). A missing parent throws
// MenuError and leaves the items built so far in place.
void buildItems(rt::MenuBar& bar, std::initializer_list<const char*> parentPath,
                std::span<const MenuRow> rows);

} // namespace menus
