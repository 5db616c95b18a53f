// The menu bar as built: its shape, every menu's items in order, the fields of the items, classes,
// icons and the names that must not be there.

#include "MenuTestSupport.h"

#include "app/Pictures.h"
#include "app/SubMenuItem.h"
#include "menus/MainMenuBar.h"
#include "menus/MenuTable.h"
#include "platform/runtime/graphics/Picture.h"
#include "platform/runtime/kernel/ShortcutText.h"
#include "platform/runtime/kernel/Text.h"

#include <QKeySequence>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

using menutest::at;
using menutest::childNames;
using menutest::descendants;
using menutest::label;

namespace {

// One bar for these tests: building it is the code under test, and no test here changes it. Kept
// to the end of the process, like the program's own bar.
const MainMenuBar& bar() {
    static const MainMenuBar* const built = new MainMenuBar();
    return *built;
}

std::size_t countWithTitle(const rt::MenuItem& menu) {
    return descendants(menu).size() + 1;
}

std::size_t separators(const std::vector<rt::MenuItem*>& items) {
    return std::size_t(std::count_if(items.begin(), items.end(),
                                     [](const rt::MenuItem* item) { return item->isSeparator(); }));
}

} // namespace

TEST(MainMenuBar, HoldsEightMenusAnd233ItemsOf38SeparatorsAnd187Others) {
    EXPECT_EQ(childNames(bar()),
              "FileMenu EditMenu StyleMenu DisplayMenu ClipbordMenu toolMenu WindowMenu HelpMenu");
    const std::vector<std::string> captions = {"ファイル",   "編集",       "フォーマット",
                                               "表示",       "コピー履歴", " 翻訳/辞書",
                                               "ウインドウ", "ヘルプ"};
    ASSERT_EQ(bar().count(), captions.size());
    for (std::size_t i = 0; i < captions.size(); ++i) {
        const rt::MenuItem* menu = bar().child(i);
        EXPECT_EQ(menu->text(), captions[i]) << menu->name();
        EXPECT_TRUE(menu->autoEnable()) << menu->name();
        EXPECT_EQ(menu->shortcut(), "") << menu->name();
        EXPECT_FALSE(menu->hasIndex()) << menu->name();
    }

    const auto all = descendants(bar());
    EXPECT_EQ(all.size(), 233u);
    EXPECT_EQ(bar().totalCount(), 233u);
    EXPECT_EQ(separators(all), 38u);
    EXPECT_EQ(all.size() - 8 - separators(all), 187u);

    struct Expected {
        const char* menu;
        std::size_t items, separators;
    };
    const Expected perMenu[] = {
        {"FileMenu", 50, 10},   {"EditMenu", 37, 7}, {"StyleMenu", 117, 19}, {"DisplayMenu", 9, 2},
        {"ClipbordMenu", 1, 0}, {"toolMenu", 12, 0}, {"WindowMenu", 3, 0},   {"HelpMenu", 4, 0},
    };
    for (const Expected& expected : perMenu) {
        const rt::MenuItem* menu = bar().child(expected.menu);
        ASSERT_NE(menu, nullptr) << expected.menu;
        EXPECT_EQ(countWithTitle(*menu), expected.items) << expected.menu;
        EXPECT_EQ(separators(descendants(*menu)), expected.separators) << expected.menu;
    }

    // The Format menu: its own item, 8 submenu titles, 19 separators, 89 other items.
    const rt::MenuItem* format = bar().child("StyleMenu");
    std::size_t titles = 0;
    for (std::size_t i = 0; i < format->count(); ++i)
        titles += format->child(i)->count() > 0 ? 1 : 0;
    EXPECT_EQ(titles, 8u);
}

// Every menu and submenu, its items in order: this is the whole tree as the builders lay it.
TEST(MainMenuBar, EveryMenuHoldsItsItemsInTableOrder) {
    struct Menu {
        std::vector<std::string> path;
        const char* names;
    };
    const Menu menus[] = {
        {{"FileMenu"},
         "FileNew FileOpen Separator0#0 FileClose FileSave FileSaveAs Separator1 FileText FilePdf "
         "FileHTML Separator1 FileVoice FileSpeach VoiceOverUtility VoiceøverOnOff Separator2 "
         "FilePropatie FilePageSetup FilePrint Separator3 FileQuit"},
        {{"FileMenu", "FileVoice"},
         "Voice#0 Voice#1 UntitledItem0 Voice#2 Voice#3 Voice#4 Voice#5 UntitledItem1 Voice#6 "
         "Voice#7 UntitledItem Voice#8 Voice#9 Voice#10 Voice#11 Voice#12 UntitledItem41 "
         "Voice#13 Voice#14 Voice#15 Voice#16 Voice#17"},
        {{"FileMenu", "FileSpeach"},
         "SpeachOn SpeachOff SpeachCrip UntitledItem2 Speachfile SpeachCripfile"},
        {{"EditMenu"},
         "EditUndo EditRedo Separator0#1 EditCut EditCopy EditPaste EditPastePlain EditClear "
         "EditSelectAll Separator1 EditYank Separator2 EditWord EditFind Separator3 EditSpelMenu "
         "EditAuto EditChange Separator4 KeyBordViewer UntitledSeparator"},
        {{"EditMenu", "EditSpelMenu"},
         "EditSpell EditChecksoon EditSpellcheck EditSpellGrammer EditSpellAuto"},
        {{"EditMenu", "EditAuto"},
         "EditAutoShow UntitledSeparator1 EditSmertCopy EditSmertDash EditSmertLink EditData "
         "EditText"},
        {{"EditMenu", "EditChange"}, "EditLargeText EditSmallText EditTextHeadLarge"},
        {{"StyleMenu"},
         "FontMenu SizeMenu StyleMenu ColorMenu Separator0#2 BackColorMenu StyieParagraph "
         "EnchordMenu Separator1 TextTools Separator2 FormatText FormatNoEditable FormatPagesize "
         "FormatHaifon Separator2 TextTable TextList TextSpace TextLink Separator3 Orientation "
         "TextDictRegist"},
        {{"StyleMenu", "FontMenu"},
         "FontPanelOpen FontBook Separator0#6 Separator1 Separator1 FontName#0"},
        {{"StyleMenu", "SizeMenu"},
         "TextSize#0 TextSize#1 TextSize#2 TextSize#3 TextSize#4 TextSize#5 TextSize#6 TextSize#7 "
         "TextSize#8 TextSize#9 TextSize#10 TextSize#11 UntitledItem1 TextSize#12 TextSize#13 "
         "UntitledItem21 TextSize#14"},
        {{"StyleMenu", "StyleMenu"},
         "TextStyle#0 Separator0#7 TextStyle#1 TextStyle#2 TextStyle#3 TextStyle#4 TextStyle#5 "
         "TextStyle#6 TextStyle#7"},
        {{"StyleMenu", "ColorMenu"},
         "TextColor#0 TextColor#1 TextColor#2 TextColor#3 TextColor#4 TextColor#5 TextColor#6 "
         "TextColor#7 TextColor#8 TextColor#9 TextColor#10 TextColor#11 TextColor#12 "
         "Separator0#8 TextColor#13 Separator0#9 TextColor#14 UntitledItem3"},
        {{"StyleMenu", "BackColorMenu"},
         "BackColor#0 BackColor#1 BackColor#2 BackColor#3 BackColor#4 BackColor#5 BackColor#6 "
         "BackColor#7 BackColor#8"},
        {{"StyleMenu", "StyieParagraph"},
         "Leftside CenterSide Bothside RightSide UntitledItem71 Ruler#0 Ruler#1 Ruler#2 "
         "ParagraphSpace UntitledItem42 StyleKerning StyleLigature StyleBaseline StyleOld "
         "UntitledItem81 Style#0 Style#1 Style#2"},
        {{"StyleMenu", "EnchordMenu"},
         "ShowEncode#0 ShowEncode#1 ShowEncode#2 ShowEncode#3 UntitledSeparator3 ShowEncode#4 "
         "ShowEncode#5"},
        {{"StyleMenu", "TextTools"},
         "MacDictionary Caluculator Preview iBooks ColorMeter UntitledItem43 Acssebility "
         "UntitledSeparator0 GoogleTranslate"},
        {{"DisplayMenu"},
         "WindowTabBar DisplayRooler Separator0#3 DisplayZoom#0 DisplayZoom#1 DisplayZoom#2 "
         "Separator1 WindowFullScreen"},
        {{"ClipbordMenu"}, ""},
        {{"toolMenu"},
         "EJTranslate#0 JEDictionary#1 EJDictionary#2 EEDictionary#3 JJDictionary#4 "
         "KJDictionary#5 DJDictionary#6 MJDictionary#7 WJDictionary#8 KKDictionary#9 "
         "MMDictionary#10"},
        {{"WindowMenu"}, "WindowLS#0 WindowToDock#1"},
        {{"HelpMenu"}, "Help About Prefarance"},
    };
    std::size_t submenus = 0;
    for (const Menu& menu : menus) {
        const rt::MenuItem* item = at(bar(), menu.path);
        ASSERT_NE(item, nullptr) << rt::join(menu.path, "/");
        EXPECT_EQ(childNames(*item), menu.names) << rt::join(menu.path, "/");
        submenus += menu.path.size() > 1 ? 1 : 0;
    }
    // Below the top-level menus, no item outside the listed submenus has children.
    std::size_t withChildren = 0;
    for (const rt::MenuItem* item : descendants(bar()))
        withChildren += item->parent() != &bar() && item->count() > 0 ? 1 : 0;
    EXPECT_EQ(withChildren, submenus);
}

namespace {

enum class Kind { Item, SubMenuItem, Quit, ApplicationMenu };

struct Row {
    std::vector<std::string> path; // the menu that holds the item
    const char* name;
    std::int64_t index; // -1: no index
    const char* caption;
    const char* shortcut;
    bool autoEnable;
    Kind kind = Kind::Item;
};

const rt::MenuItem* member(const rt::MenuItem& menu, const Row& row) {
    for (std::size_t i = 0; i < menu.count(); ++i) {
        const rt::MenuItem* item = menu.child(i);
        if (item->name() == row.name && item->index() == row.index &&
            item->hasIndex() == (row.index >= 0))
            return item;
    }
    return nullptr;
}

Kind kindOf(const rt::MenuItem& item) {
    if (dynamic_cast<const SubMenuItem*>(&item) != nullptr) return Kind::SubMenuItem;
    if (item.role() == rt::MenuItemRole::Quit) return Kind::Quit;
    if (item.role() == rt::MenuItemRole::ApplicationMenu) return Kind::ApplicationMenu;
    return Kind::Item;
}

} // namespace

TEST(MainMenuBar, ItemsCarryTheirCaptionsShortcutsMarksAndClasses) {
    const std::vector<std::string> file = {"FileMenu"}, voice = {"FileMenu", "FileVoice"},
                                   speach = {"FileMenu", "FileSpeach"}, edit = {"EditMenu"},
                                   autoMenu = {"EditMenu", "EditAuto"}, format = {"StyleMenu"},
                                   fonts = {"StyleMenu", "FontMenu"},
                                   sizes = {"StyleMenu", "SizeMenu"},
                                   styles = {"StyleMenu", "StyleMenu"},
                                   colors = {"StyleMenu", "ColorMenu"},
                                   back = {"StyleMenu", "BackColorMenu"},
                                   paragraph = {"StyleMenu", "StyieParagraph"},
                                   encoding = {"StyleMenu", "EnchordMenu"},
                                   tools = {"StyleMenu", "TextTools"}, display = {"DisplayMenu"},
                                   lookup = {"toolMenu"}, window = {"WindowMenu"},
                                   help = {"HelpMenu"};
    const Row rows[] = {
        {file, "FileNew", -1, "新規", "Cmd+N", true},
        {file, "FileOpen", -1, "開く...", "Cmd+O", true},
        {file, "Separator0", 0, "-", "", true},
        {file, "FileSave", -1, "保存...", "Cmd+S", false},
        {file, "FileSaveAs", -1, "別名で保存...", "Cmd+Shift+S", false},
        {file, "FileText", -1, "簡易テキストで書き出す...", "", false},
        {file, "FilePdf", -1, "PDFとして書き出す...", "", true},
        {file, "FileHTML", -1, "HTMLをテキストで開く...", "", true},
        {file, "FileVoice", -1, "音声変更", "", true},
        {file, "FileSpeach", -1, "スピーチ", "", true},
        {file, "VoiceOverUtility", -1, "VoiceOverユーテイリティ", "", true},
        {file, "VoiceøverOnOff", -1, "VoiceoverOn/Off", "Cmd+F5", true},
        {file, "FilePropatie", -1, "プロパティを表示", "Cmd+Option+P", true},
        {file, "FilePageSetup", -1, "ページ設定...", "Cmd+Shift+P", true},
        {file, "FilePrint", -1, "プリント...", "Cmd+P", true},
        {file, "FileQuit", -1, "終了", "Cmd+Q", true, Kind::Quit},
        {voice, "Voice", 0, "日本語男(Otoya)", "", true},
        {voice, "Voice", 1, "日本語女(Kyoko)", "", true},
        {voice, "UntitledItem0", -1, "-", "", false},
        {voice, "Voice", 2, "英語男(Alex)", "", true},
        {voice, "Voice", 3, "英語男(Tom)", "", true},
        {voice, "Voice", 4, "英語女(Samansa)", "", true},
        {voice, "Voice", 5, "英語女(Susan)", "", true},
        {voice, "Voice", 6, "中国語(Ting-Ting)", "", true},
        {voice, "Voice", 7, "韓国(Yuna)", "", true},
        {voice, "Voice", 8, "フランス男(Tomas)", "", true},
        {voice, "Voice", 9, "フランス女(Audrey)", "", true},
        {voice, "Voice", 10, "ドイツ男(Markus)", "", true},
        {voice, "Voice", 11, "イタリア男(Luca)", "", true},
        {voice, "Voice", 12, "イタリア女(Alice)", "", true},
        {voice, "Voice", 13, "スペイン男(Jorge)", "", true},
        {voice, "Voice", 14, "ポルトガル女(Joana)", "", true},
        {voice, "Voice", 15, "ロシヤ男(Yuri)", "", true},
        {voice, "Voice", 16, "ロシヤ女(Milena)", "", true},
        {voice, "Voice", 17, "アラビア語(Maged)", "", true},
        {speach, "SpeachOn", -1, "読み上げ開始", "Cmd+Shift+O", false},
        {speach, "SpeachOff", -1, "読み上げ停止", "Cmd+Shift+S", false},
        {speach, "SpeachCrip", -1, "クリップボードを読む", "Cmd+Shift+C", true},
        {speach, "Speachfile", -1, "音声ファイル作成(.aiff)", "", false},
        {speach, "SpeachCripfile", -1, "クリップボード音声作成(.aiff)", "", false},
        {edit, "EditUndo", -1, "取り消す", "Cmd+Z", true},
        {edit, "EditRedo", -1, "やり直す", "Cmd+Shift+Z", true},
        {edit, "EditPastePlain", -1, "ペースト(簡易テキスト)", "Control+V", true},
        {edit, "EditClear", -1, "削除", "", true},
        {edit, "EditSelectAll", -1, "すべてを選択...", "Cmd+A", true},
        {edit, "EditYank", -1, "キル\u3000^ K\u3000\u3000\u3000  ヤンク", "Control+Y", true},
        {edit, "EditWord", -1, "単語入力補助", "Option+esc", true},
        {edit, "EditFind", -1, "...を検索する", "Cmd+F", true, Kind::SubMenuItem},
        {edit, "EditAuto", -1, "自動置換", "", true},
        {edit, "KeyBordViewer", -1, "キーボードビューア", "", true},
        {edit, "UntitledSeparator", -1, "-", "", true},
        {autoMenu, "EditSmertCopy", -1, "スマートコピー/ペースト", "", true},
        {format, "Separator1", -1, "-", "", true},
        {format, "TextTools", -1, "Appleツールズ", "", true},
        {format, "FormatHaifon", -1, "行末ハイフォン処理をしない", "", true},
        {format, "Orientation", -1, "縦書きに変更", "", true},
        {format, "TextDictRegist", -1, "ユーザー辞書登録", "Shift+Control+N", true},
        {fonts, "FontPanelOpen", -1, "フォントパネルを開く", "", true},
        {fonts, "FontBook", -1, "フォントブック", "", true},
        {fonts, "Separator1", -1, "全てのフォント", "", true},
        {fonts, "FontName", 0, "フォント", "", true},
        {sizes, "TextSize", 0, "9\u3000ポイント", "", true},
        {sizes, "TextSize", 11, "192", "", true},
        {sizes, "TextSize", 12, "大きく", "Cmd++", true},
        {sizes, "TextSize", 13, "小さく", "Cmd+-", true},
        {sizes, "TextSize", 14, "その他...", "", true},
        {styles, "TextStyle", 0, "レギュラー", "Cmd+T", true},
        {styles, "TextStyle", 3, "フォントアンダーライン", "Cmd+U", true},
        {styles, "TextStyle", 7, "あけ文字", "", true},
        {colors, "TextColor", 0, "黒", "", true},
        {colors, "TextColor", 1, "赤", "", true},
        {colors, "TextColor", 2, "緑", "", true},
        {colors, "TextColor", 3, "青", "", true},
        {colors, "TextColor", 4, "シアン", "", true},
        {colors, "TextColor", 5, "マジェンタ", "", true},
        {colors, "TextColor", 6, "イエロー", "", true},
        {colors, "TextColor", 7, "水色", "", true},
        {colors, "TextColor", 8, "紫", "", true},
        {colors, "TextColor", 9, "茶色", "", true},
        {colors, "TextColor", 10, "オレンジ", "", true},
        {colors, "TextColor", 11, "灰色", "", true},
        {colors, "TextColor", 12, "淡い灰色", "", true},
        {colors, "TextColor", 13, "その他", "", true},
        {colors, "TextColor", 14, "スタイル背景色", "", true},
        {back, "BackColor", 0, "白", "", true},
        {back, "BackColor", 7, "淡黒色", "", true},
        {back, "BackColor", 8, "透明", "", true},
        {paragraph, "Ruler", 0, "ルーラーを表示", "", true},
        {paragraph, "StyleOld", -1, "文字の形状(古字)", "", true},
        {paragraph, "Style", 0, "スタイルパネル開く", "", true},
        {encoding, "ShowEncode", 5, "西欧(MacRoman)", "", true},
        {tools, "Caluculator", -1, "計算機", "", true},
        {tools, "iBooks", -1, "i ブックス", "", true},
        {tools, "Acssebility", -1, "アクセビリティ", "", true},
        {tools, "GoogleTranslate", -1, "Google翻訳", "", true},
        {display, "WindowTabBar", -1, "タブバーを表示/隠す", "", true},
        {display, "DisplayRooler", -1, "ルーラーを表示/隠す", "", true},
        {display, "DisplayZoom", 0, "実際のサイズ", "Cmd+0", true},
        {display, "DisplayZoom", 1, "文字を拡大", "Cmd+Shift+.", false},
        {display, "DisplayZoom", 2, "文字を縮小", "Cmd+Shift+,", true},
        {display, "WindowFullScreen", -1, "フルスクリーンにする", "Cmd+Shift+F", true},
        {lookup, "EJTranslate", 0, "日本語⇄その他の言語(DeepL翻訳)", "Cmd+J", true},
        {lookup, "JEDictionary", 1, "和英辞書(Weblio和英辞書)", "Cmd+E", true},
        {lookup, "EJDictionary", 2, "英和辞書(Weblio英和辞書)", "Cmd+E", true},
        {lookup, "EEDictionary", 3, "英英辞書(ロングマン英英辞書)", "", true},
        {lookup, "JJDictionary", 4, "国語辞書(weblio日本国語大辞典)", "", true},
        {lookup, "KJDictionary", 5, "広辞苑(Sora無料検索、広辞苑)", "", true},
        {lookup, "DJDictionary", 6, "大辞泉(weblio大辞泉)", "", true},
        {lookup, "MJDictionary", 7, "南光堂医学辞典(Sora無料検索、医学)", "", true},
        {lookup, "WJDictionary", 8, "百科事典(ウィキペディア)", "", true},
        {lookup, "KKDictionary", 9, "ことわざ辞典(故事ことわざ慣用句辞典)", "", true},
        {lookup, "MMDictionary", 10, "医学用語辞典(翻訳インターネット)", "", true},
        {window, "WindowLS", 0, "拡大/縮小", "Cmd+M", true},
        {window, "WindowToDock", 1, "ウインドウをしまう...", "Cmd+T", true},
        {help, "Help", -1, "Velmarinヘルプ", "", true},
        {help, "About", -1, "Velmarin について...", "", true, Kind::ApplicationMenu},
        {help, "Prefarance", -1, "環境設定...", "Cmd+,", true, Kind::ApplicationMenu},
    };
    for (const Row& row : rows) {
        const std::string where =
            rt::join(row.path, "/") + " " + row.name + "#" + std::to_string(row.index);
        const rt::MenuItem* menu = at(bar(), row.path);
        ASSERT_NE(menu, nullptr) << where;
        const rt::MenuItem* item = member(*menu, row);
        ASSERT_NE(item, nullptr) << where;
        EXPECT_EQ(item->text(), row.caption) << where;
        EXPECT_EQ(item->shortcut(), row.shortcut) << where;
        EXPECT_EQ(item->autoEnable(), row.autoEnable) << where;
        EXPECT_EQ(kindOf(*item), row.kind) << where;
    }
}

TEST(MainMenuBar, OnlyTheListedItemsHaveTheAutoEnableMarkClearOrAClassOfTheirOwn) {
    std::set<std::string> clear, quit, applicationMenu, subMenuItems;
    for (const rt::MenuItem* item : descendants(bar())) {
        if (!item->autoEnable()) clear.insert(label(*item));
        switch (kindOf(*item)) {
        case Kind::Quit:
            quit.insert(label(*item));
            break;
        case Kind::ApplicationMenu:
            applicationMenu.insert(label(*item));
            break;
        case Kind::SubMenuItem:
            subMenuItems.insert(label(*item));
            break;
        case Kind::Item:
            break;
        }
        // Fields no builder sets keep their fresh state.
        EXPECT_TRUE(item->visible()) << label(*item);
        EXPECT_FALSE(item->checked()) << label(*item);
        EXPECT_EQ(item->tag(), "") << label(*item);
        if (item->isSeparator() || item->count() > 0) {
            EXPECT_EQ(item->shortcut(), "") << label(*item);
        }
    }
    EXPECT_EQ(clear, (std::set<std::string>{"FileSave", "FileSaveAs", "FileText", "UntitledItem0",
                                            "SpeachOn", "SpeachOff", "Speachfile", "SpeachCripfile",
                                            "DisplayZoom#1"}));
    EXPECT_EQ(quit, std::set<std::string>{"FileQuit"});
    EXPECT_EQ(applicationMenu, (std::set<std::string>{"About", "Prefarance"}));
    EXPECT_EQ(subMenuItems, std::set<std::string>{"EditFind"});
}

TEST(MainMenuBar, ThreeShortcutsStandOnTwoItemsEachAndNoOtherIsShared) {
    std::map<std::string, std::vector<std::string>> byShortcut;
    for (const rt::MenuItem* item : descendants(bar()))
        if (!item->shortcut().empty()) byShortcut[item->shortcut()].push_back(label(*item));
    std::map<std::string, std::vector<std::string>> shared;
    for (const auto& [shortcut, items] : byShortcut)
        if (items.size() > 1) shared[shortcut] = items;
    EXPECT_EQ(shared, (std::map<std::string, std::vector<std::string>>{
                          {"Cmd+Shift+S", {"FileSaveAs", "SpeachOff"}},
                          {"Cmd+E", {"JEDictionary#1", "EJDictionary#2"}},
                          {"Cmd+T", {"TextStyle#0", "WindowToDock#1"}},
                      }));
}

TEST(MainMenuBar, StyleMenuUnderStyleMenuIsTheTextStyleSubmenu) {
    const rt::MenuItem* format = bar().child("StyleMenu");
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->text(), "フォーマット");
    const rt::MenuItem* textStyle = format->child("StyleMenu");
    ASSERT_NE(textStyle, nullptr);
    EXPECT_EQ(textStyle->text(), "テキストスタイル");
    EXPECT_EQ(textStyle->count(), 9u);
    // A child look-up goes one level down only: the bar has no direct child TextStyle.
    EXPECT_EQ(bar().child("TextStyle"), nullptr);
}

TEST(MainMenuBar, NamesBoundElsewhereButCarriedByNoItemAreAbsent) {
    const char* absent[] = {"Calculator",     "TemplateDelete", "HelpAbout",        "FileDaving",
                            "OpenColorPanel", "EditSmert",      "proverbDictionary"};
    for (const char* name : absent) {
        for (const rt::MenuItem* item : descendants(bar()))
            EXPECT_FALSE(rt::equalsIgnoringCase(item->name(), name)) << name;
        EXPECT_EQ(bar().find(name), nullptr) << name;
    }
}

TEST(MainMenuBar, TheColourItemsCarryTheirSwatchesAndNoOtherItemHasAnIcon) {
    // The swatches must be there to tell a right icon from a missing one.
    ASSERT_NE(Pictures::WhiteB(), nullptr) << "the resource pictures were not found";
    const std::map<std::string, Pictures::PicturePtr> expected = {
        {"TextColor#11", Pictures::Gray()},      {"BackColor#0", Pictures::WhiteB()},
        {"BackColor#1", Pictures::LightGrayB()}, {"BackColor#2", Pictures::GrayB()},
        {"BackColor#3", Pictures::YellowB()},    {"BackColor#4", Pictures::GreenB()},
        {"BackColor#5", Pictures::BlueB()},      {"BackColor#6", Pictures::RedB()},
        {"BackColor#7", Pictures::BlackB()},
    };
    std::map<std::string, Pictures::PicturePtr> found;
    for (const rt::MenuItem* item : descendants(bar()))
        if (item->icon() != nullptr) found[label(*item)] = item->icon();
    EXPECT_EQ(found, expected);
    for (const auto& [item, picture] : expected)
        EXPECT_NE(picture, nullptr) << item;
}

TEST(MainMenuBar, TheSingleInstanceIsMadeOnceAndKept) {
    MainMenuBar& first = TheMainMenuBar();
    EXPECT_EQ(&MainMenuBar::instance(), &first);
    EXPECT_EQ(&TheMainMenuBar(), &first);
    EXPECT_EQ(first.totalCount(), 233u);
}

TEST(MenuTable, AMissingParentStopsTheBuildAndKeepsTheItemsAlreadyAdded) {
    using namespace menus;
    rt::MenuBar target;
    const MenuRow top[] = {{"Top", none, "上", "", yes}};
    const MenuRow rows[] = {{"A", 3, "a", "Cmd+A", no}, {"B", none, "b", "", yes}};
    buildItems(target, {}, top);
    buildItems(target, {"Top"}, rows);
    EXPECT_THROW(buildItems(target, {"Top", "Missing"}, rows), MenuError);
    EXPECT_THROW(buildItems(target, {"Missing"}, rows), MenuError);
    ASSERT_EQ(childNames(target), "Top");
    EXPECT_EQ(childNames(*target.child("Top")), "A#3 B");
    const rt::MenuItem* a = target.child("Top")->child("A");
    EXPECT_EQ(a->text(), "a");
    EXPECT_EQ(a->shortcut(), "Cmd+A");
    EXPECT_FALSE(a->autoEnable());
    EXPECT_FALSE(target.child("Top")->child("B")->hasIndex());
}

namespace {

// A shortcut's notation with its separators and letter case made one: "Cmd-3" and "cmd+3" are
// the same key in the notation.
std::string sameKeyInTheNotation(std::string text) {
    for (char& c : text) {
        if (c == '-' && &c != &text.back()) c = '+';
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

} // namespace

// Every shortcut of the bar, and those the clipboard history gives its entries, on a Linux
// desktop: none is left to the Super key or to a combination that desktops keep for themselves,
// and two items share a key only where the bar itself gives them the same one.
TEST(MainMenuBar, EveryShortcutGetsAKeyOfItsOwnThatTheDesktopLeavesFree) {
    std::vector<std::pair<std::string, std::string>> shortcuts; // item, notation
    for (const rt::MenuItem* item : descendants(bar()))
        if (!item->shortcut().empty()) shortcuts.emplace_back(label(*item), item->shortcut());
    for (int j = 0; j < 10; ++j)
        shortcuts.emplace_back("history#" + std::to_string(j), "Cmd-" + std::to_string(j));

    const QKeyCombination desktops[] = {
        Qt::ALT | Qt::Key_Tab,          Qt::ALT | Qt::Key_Escape,        Qt::ALT | Qt::Key_F1,
        Qt::ALT | Qt::Key_F2,           Qt::ALT | Qt::Key_F4,            Qt::ALT | Qt::Key_F7,
        Qt::ALT | Qt::Key_F8,           Qt::ALT | Qt::Key_F10,           Qt::CTRL | Qt::ALT | Qt::Key_T,
        Qt::CTRL | Qt::ALT | Qt::Key_L, Qt::CTRL | Qt::ALT | Qt::Key_D,  Qt::CTRL | Qt::ALT | Qt::Key_Delete,
        Qt::CTRL | Qt::ALT | Qt::Key_Left, Qt::CTRL | Qt::ALT | Qt::Key_Right,
        Qt::CTRL | Qt::Key_Space,       Qt::SHIFT | Qt::Key_Space, // input-method switches
    };
    std::map<int, std::pair<std::string, std::string>> byKeys;
    for (const auto& [item, notation] : shortcuts) {
        SCOPED_TRACE(item + " " + notation);
        const auto keys = rt::platform::parseShortcut(notation);
        ASSERT_TRUE(keys.has_value());
        EXPECT_FALSE(keys->keyboardModifiers() & Qt::MetaModifier) << "the Super key";
        for (const QKeyCombination taken : desktops) EXPECT_NE(*keys, taken);
        const auto [at, fresh] = byKeys.emplace(keys->toCombined(), std::pair{item, notation});
        if (!fresh) {
            EXPECT_EQ(sameKeyInTheNotation(at->second.second), sameKeyInTheNotation(notation))
                << "shares " << QKeySequence(*keys).toString().toStdString() << " with "
                << at->second.first;
        }
    }
    // The menus show the keys of this desktop.
    const struct {
        const char* notation;
        const char* shown;
    } shown[] = {{"Control+V", "Ctrl+Alt+V"},
                 {"Control+Y", "Ctrl+Alt+Y"},
                 {"Shift+Control+N", "Ctrl+Alt+Shift+N"},
                 {"Option+esc", "Alt+/"},
                 {"Cmd+Option+P", "Ctrl+Alt+P"}};
    for (const auto& s : shown)
        EXPECT_EQ(rt::platform::shortcutDisplayText(s.notation).toStdString(), s.shown);
}
