// The Display menu (tab bar, ruler, zoom, full screen) and the clipboard-history menu, whose
// entries the clipboard history adds later.

#include "menus/MainMenuBar.h"
#include "menus/MenuTable.h"

using namespace menus;

namespace {

const MenuRow displayTitle[] = {
    {"DisplayMenu", none, "表示", "", yes},
};

const MenuRow displayMenu[] = {
    {"WindowTabBar", none, "タブバーを表示/隠す", "", yes},
    {"DisplayRooler", none, "ルーラーを表示/隠す", "", yes},
    {"Separator0", 3, "-", "", yes},
    {"DisplayZoom", 0, "実際のサイズ", "Cmd+0", yes},
    {"DisplayZoom", 1, "文字を拡大", "Cmd+Shift+.", no},
    {"DisplayZoom", 2, "文字を縮小", "Cmd+Shift+,", yes},
    {"Separator1", none, "-", "", yes},
    {"WindowFullScreen", none, "フルスクリーンにする", "Cmd+Shift+F", yes},
};

const MenuRow clipboardTitle[] = {
    {"ClipbordMenu", none, "コピー履歴", "", yes},
};

} // namespace

void MainMenuBar::Untitled3() {
    buildItems(*this, {}, displayTitle);
    buildItems(*this, {"DisplayMenu"}, displayMenu);
}

void MainMenuBar::Untitled4() {
    // The title alone: the clipboard history fills it as texts are copied.
    buildItems(*this, {}, clipboardTitle);
}
