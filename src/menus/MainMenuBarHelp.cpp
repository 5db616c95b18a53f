// The Help menu. About and the settings item are application-menu items: the platform layer decides
// where they are shown; in the tree they stay in this menu.

#include "menus/MainMenuBar.h"
#include "menus/MenuTable.h"

using namespace menus;

namespace {

const MenuRow helpTitle[] = {
    {"HelpMenu", none, "ヘルプ", "", yes},
};

const MenuRow helpMenu[] = {
    {"Help", none, "Velmarinヘルプ", "", yes},
    {"About", none, "Velmarin について...", "", yes, ItemClass::ApplicationMenuItem},
    {"Prefarance", none, "環境設定...", "Cmd+,", yes, ItemClass::ApplicationMenuItem},
};

} // namespace

void MainMenuBar::Untitled7() {
    buildItems(*this, {}, helpTitle);
    buildItems(*this, {"HelpMenu"}, helpMenu);
}
