// The translation and dictionary menu: each item is the single member of an item array of its own,
// the indexes running 0 to 10 from top to bottom.

#include "menus/MainMenuBar.h"
#include "menus/MenuTable.h"

using namespace menus;

namespace {

const MenuRow toolTitle[] = {
    {"toolMenu", none, " 翻訳/辞書", "", yes},
};

const MenuRow toolMenu[] = {
    {"EJTranslate", 0, "日本語⇄その他の言語(DeepL翻訳)", "Cmd+J", yes},
    {"JEDictionary", 1, "和英辞書(Weblio和英辞書)", "Cmd+E", yes},
    {"EJDictionary", 2, "英和辞書(Weblio英和辞書)", "Cmd+E", yes},
    {"EEDictionary", 3, "英英辞書(ロングマン英英辞書)", "", yes},
    {"JJDictionary", 4, "国語辞書(weblio日本国語大辞典)", "", yes},
    {"KJDictionary", 5, "広辞苑(Sora無料検索、広辞苑)", "", yes},
    {"DJDictionary", 6, "大辞泉(weblio大辞泉)", "", yes},
    {"MJDictionary", 7, "南光堂医学辞典(Sora無料検索、医学)", "", yes},
    {"WJDictionary", 8, "百科事典(ウィキペディア)", "", yes},
    {"KKDictionary", 9, "ことわざ辞典(故事ことわざ慣用句辞典)", "", yes},
    {"MMDictionary", 10, "医学用語辞典(翻訳インターネット)", "", yes},
};

} // namespace

void MainMenuBar::Untitled5() {
    buildItems(*this, {}, toolTitle);
    buildItems(*this, {"toolMenu"}, toolMenu);
}
