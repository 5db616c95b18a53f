// The Edit menu: undo and redo, the standard edit items, plain paste, kill and yank, word input,
// find, the spelling, substitution and case submenus, and the keyboard viewer.

#include "menus/MainMenuBar.h"
#include "menus/MenuTable.h"

using namespace menus;

namespace {

const MenuRow editTitle[] = {
    {"EditMenu", none, "編集", "", yes},
};

const MenuRow editMenu[] = {
    {"EditUndo", none, "取り消す", "Cmd+Z", yes},
    {"EditRedo", none, "やり直す", "Cmd+Shift+Z", yes},
    {"Separator0", 1, "-", "", yes},
    {"EditCut", none, "カット", "Cmd+X", yes},
    {"EditCopy", none, "コピー", "Cmd+C", yes},
    {"EditPaste", none, "ペースト", "Cmd+V", yes},
    {"EditPastePlain", none, "ペースト(簡易テキスト)", "Control+V", yes},
    {"EditClear", none, "削除", "", yes},
    {"EditSelectAll", none, "すべてを選択...", "Cmd+A", yes},
    {"Separator1", none, "-", "", yes},
    // "キル", U+3000, "^ K", three U+3000, two ASCII blanks, "ヤンク".
    {"EditYank", none, "キル\u3000^ K\u3000\u3000\u3000  ヤンク", "Control+Y", yes},
    {"Separator2", none, "-", "", yes},
    {"EditWord", none, "単語入力補助", "Option+esc", yes},
    {"EditFind", none, "...を検索する", "Cmd+F", yes, ItemClass::SubMenuItem},
    {"Separator3", none, "-", "", yes},
    {"EditSpelMenu", none, "スペルと文法", "", yes},
    {"EditAuto", none, "自動置換", "", yes},
    {"EditChange", none, "変換", "", yes},
    {"Separator4", none, "-", "", yes},
    {"KeyBordViewer", none, "キーボードビューア", "", yes},
    {"UntitledSeparator", none, "-", "", yes},
};

const MenuRow spellMenu[] = {
    {"EditSpell", none, "スペルと文法を表示", "", yes},
    {"EditChecksoon", none, "書類をすぐチェック", "", yes},
    {"EditSpellcheck", none, "入力中にスペルチェック", "", yes},
    {"EditSpellGrammer", none, "スペルと文法をチェック", "", yes},
    {"EditSpellAuto", none, "スペルを自動的に修正", "", yes},
};

const MenuRow autoMenu[] = {
    {"EditAutoShow", none, "自動置換を表示", "", yes},
    {"UntitledSeparator1", none, "-", "", yes},
    {"EditSmertCopy", none, "スマートコピー/ペースト", "", yes},
    {"EditSmertDash", none, "スマート引用符", "", yes},
    {"EditSmertLink", none, "スマートリンク", "", yes},
    {"EditData", none, "データ検出", "", yes},
    {"EditText", none, "テキスト置換", "", yes},
};

const MenuRow changeMenu[] = {
    {"EditLargeText", none, "大文字にする", "", yes},
    {"EditSmallText", none, "小文字にする", "", yes},
    {"EditTextHeadLarge", none, "語頭を大文字にする", "", yes},
};

} // namespace

void MainMenuBar::Untitled1() {
    buildItems(*this, {}, editTitle);
    buildItems(*this, {"EditMenu"}, editMenu);
    buildItems(*this, {"EditMenu", "EditSpelMenu"}, spellMenu);
    buildItems(*this, {"EditMenu", "EditAuto"}, autoMenu);
    buildItems(*this, {"EditMenu", "EditChange"}, changeMenu);
}
