#include "menus/MainMenuBar.h"

#include "app/SubMenuItem.h"
#include "menus/MenuTable.h"

#include <memory>

namespace menus {
namespace {

std::shared_ptr<rt::MenuItem> newItem(ItemClass itemClass) {
    switch (itemClass) {
    case ItemClass::SubMenuItem:
        return std::make_shared<::SubMenuItem>();
    case ItemClass::QuitItem: {
        auto item = std::make_shared<rt::MenuItem>();
        item->setRole(rt::MenuItemRole::Quit);
        return item;
    }
    case ItemClass::ApplicationMenuItem: {
        auto item = std::make_shared<rt::MenuItem>();
        item->setRole(rt::MenuItemRole::ApplicationMenu);
        return item;
    }
    case ItemClass::Item:
        break;
    }
    return std::make_shared<rt::MenuItem>();
}

rt::MenuItem& parentOf(rt::MenuBar& bar, std::initializer_list<const char*> parentPath) {
    rt::MenuItem* parent = &bar;
    for (const char* name : parentPath) {
        rt::MenuItem* next = parent->child(name);
        if (next == nullptr) {
            std::string message = "menu bar: no item named ";
            message.append(name).append(" under ");
            message.append(parent == &bar ? std::string("the bar") : parent->name());
            throw MenuError(message);
        }
        parent = next;
    }
    return *parent;
}

} // namespace

void buildItems(rt::MenuBar& bar, std::initializer_list<const char*> parentPath,
                std::span<const MenuRow> rows) {
    for (const MenuRow& row : rows) {
        auto item = newItem(row.itemClass);
        item->setName(row.name);
        item->setAutoEnable(row.autoEnable);
        if (row.index != none) item->setIndex(row.index);
        item->setText(row.caption);
        item->setVisible(true);
        item->setShortcut(row.shortcut);
        // The picture may be missing from the resources; the item then shows none.
        if (row.icon != nullptr) item->setIcon(row.icon());
        parentOf(bar, parentPath).addChild(std::move(item));
    }
}

} // namespace menus

MainMenuBar::MainMenuBar() {
    Untitled0();
    Untitled1();
    Untitled2();
    Untitled3();
    Untitled4();
    Untitled5();
    Untitled6();
    Untitled7();
}

MainMenuBar& MainMenuBar::instance() {
    // Made on first use and never destroyed: the bar lives until the process ends, and destroying
    // it from a static destructor would tear down its native view after the platform has gone. A
    // constructor that throws leaves the pointer empty, so a half-built bar is never handed out.
    static MainMenuBar* bar = nullptr;
    if (bar == nullptr) bar = new MainMenuBar();
    return *bar;
}

MainMenuBar& TheMainMenuBar() {
    return MainMenuBar::instance();
}
