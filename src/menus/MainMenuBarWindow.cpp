// The Window menu: its two items are single-member item arrays with the indexes 0 and 1.

#include "menus/MainMenuBar.h"
#include "menus/MenuTable.h"

using namespace menus;

namespace {

const MenuRow windowTitle[] = {
    {"WindowMenu", none, "ウインドウ", "", yes},
};

const MenuRow windowMenu[] = {
    {"WindowLS", 0, "拡大/縮小", "Cmd+M", yes},
    {"WindowToDock", 1, "ウインドウをしまう...", "Cmd+T", yes},
};

} // namespace

void MainMenuBar::Untitled6() {
    buildItems(*this, {}, windowTitle);
    buildItems(*this, {"WindowMenu"}, windowMenu);
}
