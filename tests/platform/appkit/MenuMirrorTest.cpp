// NSMenu and NSMenuItem as a view of the runtime's menu tree, found by title the way the program's
// menu look-up walks it: the parent's native menu, itemWithTitle: with the caption less its first
// "&", then submenu.

#include "platform/appkit/kernel/NSMenu.h"
#include "platform/objc/Runtime.h"
#include "platform/runtime/kernel/MenuBar.h"

#include <gtest/gtest.h>

#include <memory>

using objc::Id;
using objc::send;

namespace {

std::shared_ptr<rt::MenuItem> item(const char* name, const char* text) {
    return std::make_shared<rt::MenuItem>(name, text);
}

class MenuMirror : public ::testing::Test {
  protected:
    void SetUp() override {
        bar = std::make_unique<rt::MenuBar>();
        file = bar->addChild(item("FileMenu", "ファイル"));
        open = file->addChild(item("FileOpen", "開く..."));
        save = file->addChild(item("FileSave", "&Save"));
        ampersands = file->addChild(item("Both", "A&&B"));
        separator = file->addChild(item("Sep", "-"));
        first = file->addChild(item("First", "Dup"));
        second = file->addChild(item("Second", "Dup"));
        voices = file->addChild(item("FileVoice", "音声変更"));
        voices->addChild(item("Voice", "日本語女(Kyoko)"));
        history = bar->addChild(item("ClipbordMenu", "コピー履歴")); // a menu built empty
        mainMenu = appkit::NSMenu::of(bar.get());
    }

    Id find(Id menu, const char* title) { return send(menu, "itemWithTitle:", title).asId(); }
    rt::MenuItem* runtimeItem(Id nativeItem) {
        return static_cast<appkit::NSMenuItem*>(nativeItem)->menuItem();
    }

    std::unique_ptr<rt::MenuBar> bar;
    rt::MenuItem *file, *open, *save, *ampersands, *separator, *first, *second, *voices, *history;
    Id mainMenu = nullptr;
};

} // namespace

TEST_F(MenuMirror, ItemsAreFoundByTheirShownTitleThroughTheTree) {
    ASSERT_NE(mainMenu, nullptr);
    EXPECT_EQ(send(mainMenu, "numberOfItems").asInt(), 2);
    Id fileItem = find(mainMenu, "ファイル");
    ASSERT_NE(fileItem, nullptr);
    EXPECT_EQ(send(fileItem, "title").asString(), "ファイル");
    Id fileMenu = send(fileItem, "submenu").asId();
    ASSERT_NE(fileMenu, nullptr);
    EXPECT_EQ(send(fileMenu, "title").asString(), "ファイル");
    EXPECT_EQ(send(fileMenu, "numberOfItems").asInt(), 7);
    EXPECT_EQ(runtimeItem(find(fileMenu, "開く...")), open);

    // Two levels down: the item array member inside a submenu.
    Id voiceMenu = send(find(fileMenu, "音声変更"), "submenu").asId();
    ASSERT_NE(voiceMenu, nullptr);
    EXPECT_EQ(runtimeItem(find(voiceMenu, "日本語女(Kyoko)")), voices->child(0));
    EXPECT_EQ(send(voiceMenu, "supermenu").asId(), fileMenu);
}

TEST_F(MenuMirror, TitlesLeaveOutTheFirstAmpersandOnly) {
    Id fileMenu = appkit::NSMenu::of(file);
    struct Case {
        const char* title;
        rt::MenuItem* expected;
    } cases[] = {
        {"Save", save},                         // "&Save" is shown as Save
        {"&Save", nullptr},                     // the caption as written is not the title
        {"A&B", ampersands},                    // of "A&&B" one "&" stays
        {"AB", nullptr},     {"開く", nullptr}, // exact comparison, no prefix match
        {"-", nullptr},                         // a separator shows no title
        {"", separator},
    };
    for (const Case& c : cases) {
        Id found = find(fileMenu, c.title);
        EXPECT_EQ(found ? runtimeItem(found) : nullptr, c.expected) << c.title;
    }
    EXPECT_EQ(appkit::nativeTitle(*save), "Save");
}

TEST_F(MenuMirror, OfTwoEqualCaptionsTheFirstIsFound) {
    Id fileMenu = appkit::NSMenu::of(file);
    EXPECT_EQ(runtimeItem(find(fileMenu, "Dup")), first);
    EXPECT_EQ(send(fileMenu, "indexOfItemWithTitle:", "Dup").asInt(), 4);
    EXPECT_EQ(runtimeItem(send(fileMenu, "itemAtIndex:", 5).asId()), second);
    EXPECT_EQ(send(fileMenu, "itemAtIndex:", 7).asId(), nullptr);
    EXPECT_EQ(send(fileMenu, "itemAtIndex:", -1).asId(), nullptr);
}

TEST_F(MenuMirror, TheSameRuntimeItemGivesTheSameNativeObjectsAndKeepsWhatWasSet) {
    Id fileMenu = send(find(mainMenu, "ファイル"), "submenu").asId();
    Id once = find(fileMenu, "開く...");
    Id again = find(send(find(mainMenu, "ファイル"), "submenu").asId(), "開く...");
    EXPECT_EQ(once, again);
    EXPECT_EQ(send(find(mainMenu, "ファイル"), "submenu").asId(), fileMenu);
    EXPECT_EQ(appkit::NSMenu::of(bar.get()), mainMenu);

    EXPECT_EQ(send(once, "tag").asInt(), 0);
    send(once, "setTag:", 1);
    objc::Sel find = objc::NSSelectorFromString("performFindPanelAction:");
    send(once, "setAction:", find);
    send(once, "setTarget:", nullptr);
    Id later = this->find(fileMenu, "開く...");
    EXPECT_EQ(send(later, "tag").asInt(), 1);
    EXPECT_EQ(send(later, "action").asSel(), find);
    EXPECT_EQ(send(later, "target").asId(), nullptr);
    EXPECT_EQ(send(later, "menu").asId(), fileMenu);
}

TEST_F(MenuMirror, OnlyMenusHaveSubmenus) {
    Id fileMenu = appkit::NSMenu::of(file);
    EXPECT_EQ(send(find(fileMenu, "開く..."), "submenu").asId(), nullptr);
    EXPECT_FALSE(send(find(fileMenu, "開く..."), "hasSubmenu").asBool());
    EXPECT_EQ(send(find(fileMenu, ""), "submenu").asId(), nullptr); // the separator
    // A menu of the bar is a menu while still empty.
    Id historyMenu = send(find(mainMenu, "コピー履歴"), "submenu").asId();
    ASSERT_NE(historyMenu, nullptr);
    EXPECT_EQ(send(historyMenu, "numberOfItems").asInt(), 0);
    EXPECT_EQ(find(historyMenu, "anything"), nullptr);
    // The look-up of an item that is not there ends in nil without an error.
    EXPECT_EQ(send(find(fileMenu, "No such"), "submenu").asId(), nullptr);
    EXPECT_EQ(find(send(find(fileMenu, "No such"), "submenu").asId(), "x"), nullptr);
}

TEST_F(MenuMirror, NativeObjectsFollowTheTree) {
    Id openItem = find(appkit::NSMenu::of(file), "開く...");
    open->setText("ファイルを開く...");
    EXPECT_EQ(send(openItem, "title").asString(), "ファイルを開く...");
    EXPECT_EQ(find(appkit::NSMenu::of(file), "開く..."), nullptr);
    EXPECT_EQ(find(appkit::NSMenu::of(file), "ファイルを開く..."), openItem);

    open->setChecked(true);
    open->setEnabled(false);
    EXPECT_EQ(send(openItem, "state").asInt(), 1);
    EXPECT_FALSE(send(openItem, "isEnabled").asBool());

    // A new child shows in its parent's menu; a removed item's native object, still held,
    // answers as an item of no menu.
    voices->addChild(item("Voice", "英語男(Alex)"));
    Id voiceMenu = appkit::NSMenu::of(voices);
    EXPECT_EQ(send(voiceMenu, "numberOfItems").asInt(), 2);
    objc::retain(openItem);
    file->removeChild(open);
    EXPECT_EQ(send(openItem, "title").asString(), "");
    EXPECT_EQ(send(openItem, "submenu").asId(), nullptr);
    EXPECT_EQ(send(openItem, "menu").asId(), nullptr);
    objc::release(openItem);

    // Held menus outlive their tree the same way.
    Id held = objc::retain(appkit::NSMenu::of(voices));
    bar.reset();
    EXPECT_EQ(send(held, "numberOfItems").asInt(), 0);
    EXPECT_EQ(send(held, "itemWithTitle:", "英語男(Alex)").asId(), nullptr);
    objc::release(held);
}
