// The Format menu: the font list, text size, style and colour, the editor's background colour,
// paragraph and style, character encoding, the outside tools, and the document-format, panel and
// writing-direction items.

#include "menus/MainMenuBar.h"
#include "menus/MenuTable.h"

#include <cstring>

using namespace menus;

namespace {

const MenuRow formatTitle[] = {
    {"StyleMenu", none, "フォーマット", "", yes},
};

const MenuRow formatMenu[] = {
    {"FontMenu", none, "全てのフォント", "", yes},
    {"SizeMenu", none, "テキストサイズ", "", yes},
    {"StyleMenu", none, "テキストスタイル", "", yes},
    {"ColorMenu", none, "テキストカラー", "", yes},
    {"Separator0", 2, "-", "", yes},
    {"BackColorMenu", none, "エディタの背景色", "", yes},
    {"StyieParagraph", none, "スタイル/段落", "", yes},
    {"EnchordMenu", none, "文字エンコーディング", "", yes},
    {"Separator1", none, "-", "", yes},
    {"TextTools", none, "Appleツールズ", "", yes},
    {"Separator2", none, "-", "", yes},
    {"FormatText", none, "書類を標準テキストにする", "", yes},
    {"FormatNoEditable", none, "編集不可にする", "", yes},
    {"FormatPagesize", none, "ページサイズで表示", "", yes},
    {"FormatHaifon", none, "行末ハイフォン処理をしない", "", yes},
    {"Separator2", none, "-", "", yes},
    {"TextTable", none, "表作成...", "", yes},
    {"TextList", none, "リスト(詳細)...", "", yes},
    {"TextSpace", none, "スペース(詳細)...", "", yes},
    {"TextLink", none, "リンク作成...", "", yes},
    {"Separator3", none, "-", "", yes},
    {"Orientation", none, "縦書きに変更", "", yes},
    {"TextDictRegist", none, "ユーザー辞書登録", "Shift+Control+N", yes},
};

// The font list starts with member 0 alone; the application adds one member per installed font
// when it opens. "全てのフォント" between the two separators is an ordinary item.
const MenuRow fontMenu[] = {
    {"FontPanelOpen", none, "フォントパネルを開く", "", yes},
    {"FontBook", none, "フォントブック", "", yes},
    {"Separator0", 6, "-", "", yes},
    {"Separator1", none, "全てのフォント", "", yes},
    {"Separator1", none, "-", "", yes},
    {"FontName", 0, "フォント", "", yes},
};

const MenuRow sizeMenu[] = {
    {"TextSize", 0, "9\u3000ポイント", "", yes},
    {"TextSize", 1, "10", "", yes},
    {"TextSize", 2, "12", "", yes},
    {"TextSize", 3, "14", "", yes},
    {"TextSize", 4, "18", "", yes},
    {"TextSize", 5, "24", "", yes},
    {"TextSize", 6, "36", "", yes},
    {"TextSize", 7, "48", "", yes},
    {"TextSize", 8, "72", "", yes},
    {"TextSize", 9, "96", "", yes},
    {"TextSize", 10, "144", "", yes},
    {"TextSize", 11, "192", "", yes},
    {"UntitledItem1", none, "-", "", yes},
    {"TextSize", 12, "大きく", "Cmd++", yes},
    {"TextSize", 13, "小さく", "Cmd+-", yes},
    {"UntitledItem21", none, "-", "", yes},
    {"TextSize", 14, "その他...", "", yes},
};

const MenuRow styleMenu[] = {
    {"TextStyle", 0, "レギュラー", "Cmd+T", yes},
    {"Separator0", 7, "-", "", yes},
    {"TextStyle", 1, "ボールド", "Cmd+B", yes},
    {"TextStyle", 2, "イタリック", "Cmd+I", yes},
    {"TextStyle", 3, "フォントアンダーライン", "Cmd+U", yes},
    {"TextStyle", 4, "アウトライン", "", yes},
    {"TextStyle", 5, "シャドウ", "", yes},
    {"TextStyle", 6, "つめ文字", "", yes},
    {"TextStyle", 7, "あけ文字", "", yes},
};

const MenuRow colorMenu[] = {
    {"TextColor", 0, "黒", "", yes},
    {"TextColor", 1, "赤", "", yes},
    {"TextColor", 2, "緑", "", yes},
    {"TextColor", 3, "青", "", yes},
    {"TextColor", 4, "シアン", "", yes},
    {"TextColor", 5, "マジェンタ", "", yes},
    {"TextColor", 6, "イエロー", "", yes},
    {"TextColor", 7, "水色", "", yes},
    {"TextColor", 8, "紫", "", yes},
    {"TextColor", 9, "茶色", "", yes},
    {"TextColor", 10, "オレンジ", "", yes},
    {"TextColor", 11, "灰色", "", yes, ItemClass::Item, Pictures::Gray},
    {"TextColor", 12, "淡い灰色", "", yes},
    {"Separator0", 8, "-", "", yes},
    {"TextColor", 13, "その他", "", yes},
    {"Separator0", 9, "-", "", yes},
    {"TextColor", 14, "スタイル背景色", "", yes},
    {"UntitledItem3", none, "-", "", yes},
};

const MenuRow backColorMenu[] = {
    {"BackColor", 0, "白", "", yes, ItemClass::Item, Pictures::WhiteB},
    {"BackColor", 1, "淡灰色", "", yes, ItemClass::Item, Pictures::LightGrayB},
    {"BackColor", 2, "灰色", "", yes, ItemClass::Item, Pictures::GrayB},
    {"BackColor", 3, "淡黄色", "", yes, ItemClass::Item, Pictures::YellowB},
    {"BackColor", 4, "淡緑色", "", yes, ItemClass::Item, Pictures::GreenB},
    {"BackColor", 5, "淡青色", "", yes, ItemClass::Item, Pictures::BlueB},
    {"BackColor", 6, "淡赤色", "", yes, ItemClass::Item, Pictures::RedB},
    {"BackColor", 7, "淡黒色", "", yes, ItemClass::Item, Pictures::BlackB},
    {"BackColor", 8, "透明", "", yes},
};

const MenuRow paragraphMenu[] = {
    {"Leftside", none, "左ぞろえ", "", yes},
    {"CenterSide", none, "中央ぞろえ", "", yes},
    {"Bothside", none, "両端ぞろえ", "", yes},
    {"RightSide", none, "右ぞろえ", "", yes},
    {"UntitledItem71", none, "-", "", yes},
    {"Ruler", 0, "ルーラーを表示", "", yes},
    {"Ruler", 1, "ルーラーをコピー", "", yes},
    {"Ruler", 2, "ルーラーをペースト", "", yes},
    {"ParagraphSpace", none, "間隔", "", yes},
    {"UntitledItem42", none, "-", "", yes},
    {"StyleKerning", none, "カーニング(間隔調整)", "", yes},
    {"StyleLigature", none, "リガチャ(連字)", "", yes},
    {"StyleBaseline", none, "ベースライン(基準線)", "", yes},
    {"StyleOld", none, "文字の形状(古字)", "", yes},
    {"UntitledItem81", none, "-", "", yes},
    {"Style", 0, "スタイルパネル開く", "", yes},
    {"Style", 1, "スタイルをコピー", "", yes},
    {"Style", 2, "スタイルをペースト", "", yes},
};

const MenuRow encodingMenu[] = {
    {"ShowEncode", 0, "Unicode(UTF-8)", "", yes}, {"ShowEncode", 1, "日本語(Shift-JIS)", "", yes},
    {"ShowEncode", 2, "日本語(EUC-JP)", "", yes}, {"ShowEncode", 3, "日本語(ISO-2022-JP)", "", yes},
    {"UntitledSeparator3", none, "-", "", yes},   {"ShowEncode", 4, "西欧(ISO-8859-1)", "", yes},
    {"ShowEncode", 5, "西欧(MacRoman)", "", yes},
};

const MenuRow toolsMenu[] = {
    {"MacDictionary", none, "辞書", "", yes},         {"Caluculator", none, "計算機", "", yes},
    {"Preview", none, "プレヴュー", "", yes},         {"iBooks", none, "i ブックス", "", yes},
    {"ColorMeter", none, "ColorMeter", "", yes},      {"UntitledItem43", none, "-", "", yes},
    {"Acssebility", none, "アクセビリティ", "", yes}, {"UntitledSeparator0", none, "-", "", yes},
    {"GoogleTranslate", none, "Google翻訳", "", yes},
};

struct Submenu {
    const char* title;
    std::span<const MenuRow> rows;
};

const Submenu submenus[] = {
    {"FontMenu", fontMenu},           {"SizeMenu", sizeMenu},
    {"StyleMenu", styleMenu},         {"ColorMenu", colorMenu},
    {"BackColorMenu", backColorMenu}, {"StyieParagraph", paragraphMenu},
    {"EnchordMenu", encodingMenu},    {"TextTools", toolsMenu},
};

const Submenu* submenuTitled(const char* name) {
    for (const Submenu& submenu : submenus)
        if (std::strcmp(submenu.title, name) == 0) return &submenu;
    return nullptr;
}

} // namespace

void MainMenuBar::Untitled2() {
    buildItems(*this, {}, formatTitle);
    // Depth first: each submenu title is directly followed by all the items of its submenu, which
    // are found under the bar's child "StyleMenu" (so "テキストスタイル", itself named StyleMenu,
    // is the child StyleMenu of the bar's child StyleMenu).
    for (const MenuRow& row : formatMenu) {
        buildItems(*this, {"StyleMenu"}, std::span(&row, 1));
        if (const Submenu* submenu = submenuTitled(row.name))
            buildItems(*this, {"StyleMenu", submenu->title}, submenu->rows);
    }
}
