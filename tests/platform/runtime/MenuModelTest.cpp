#include "platform/runtime/kernel/MenuBar.h"
#include "platform/runtime/kernel/MenuHandlers.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using rt::MenuBar;
using rt::MenuChange;
using rt::MenuItem;

std::shared_ptr<MenuItem> item(const std::string& name, const std::string& text = "x") {
    return std::make_shared<MenuItem>(name, text);
}

std::shared_ptr<MenuItem> member(const std::string& name, std::int64_t index,
                                 const std::string& text) {
    auto m = item(name, text);
    m->setIndex(index);
    return m;
}

// A small bar: File (New, Voice 0..1 in a submenu), Format (StyleMenu submenu, FontName 0,
// Separator0 2).
struct SmallBar {
    MenuBar bar;
    MenuItem* file;
    MenuItem* voices;
    MenuItem* format;
    MenuItem* style;
    SmallBar() {
        file = bar.addChild(item("FileMenu", "ファイル"));
        file->addChild(item("FileNew", "新規"));
        file->addChild(member("Separator0", 0, "-"));
        voices = file->addChild(item("FileVoice", "音声変更"));
        voices->addChild(member("Voice", 0, "Kyoko"));
        voices->addChild(member("Voice", 1, "Otoya"));
        format = bar.addChild(item("StyleMenu", "フォーマット"));
        style = format->addChild(item("StyleMenu", "テキストスタイル"));
        style->addChild(member("TextStyle", 0, "標準"));
        format->addChild(member("FontName", 0, "フォント"));
        format->addChild(member("Separator0", 2, "-"));
    }
};

TEST(MenuModel, ChildrenKeepOrderAndParent) {
    SmallBar t;
    ASSERT_EQ(t.file->count(), 3u);
    EXPECT_EQ(t.file->child(0)->name(), "FileNew");
    EXPECT_EQ(t.file->child(2), t.voices);
    EXPECT_EQ(t.file->child(3), nullptr);
    EXPECT_EQ(t.voices->parent(), t.file);
    EXPECT_EQ(t.voices->child(1)->root(), &t.bar);
    EXPECT_TRUE(t.file->child(1)->isSeparator());
    EXPECT_TRUE(t.file->child(1)->hasIndex());
    EXPECT_FALSE(t.file->child(0)->hasIndex());
    EXPECT_EQ(t.file->child(0)->index(), -1);

    t.file->insertChild(0, item("FileOpen", "開く..."));
    EXPECT_EQ(t.file->child(0)->name(), "FileOpen");
    t.file->insertChild(99, item("FileQuit", "終了")); // past the end appends
    EXPECT_EQ(t.file->child(t.file->count() - 1)->name(), "FileQuit");
    t.file->removeChild(std::size_t(0));
    EXPECT_EQ(t.file->child(0)->name(), "FileNew");
    t.file->removeChild(std::size_t(42)); // nothing there: nothing happens
    EXPECT_EQ(t.file->count(), 4u);
}

TEST(MenuModel, ChildLookUpSearchesDirectChildrenOnly) {
    SmallBar t;
    // The Format menu and its submenu share the name: a child look-up from the menu finds the
    // submenu, a look-up from the bar finds the menu.
    EXPECT_EQ(t.bar.child("StyleMenu"), t.format);
    EXPECT_EQ(t.format->child("StyleMenu"), t.style);
    EXPECT_EQ(t.style->child("StyleMenu"), nullptr);
    EXPECT_EQ(t.bar.child("FileNew"), nullptr);
    EXPECT_EQ(t.file->child("filenew"), t.file->child(0)); // names ignore letter case
}

TEST(MenuModel, FindsByNameAndByNameAndIndexAnywhere) {
    SmallBar t;
    EXPECT_EQ(t.bar.find("Voice", 1)->text(), "Otoya");
    EXPECT_EQ(t.bar.find("Voice", 0)->text(), "Kyoko");
    EXPECT_EQ(t.bar.find("Voice", 2), nullptr);
    EXPECT_EQ(t.bar.find("Voice")->text(), "Kyoko"); // first in tree order
    EXPECT_EQ(t.bar.find("StyleMenu"), t.format);
    EXPECT_EQ(t.bar.find("FileNew", 0), nullptr); // no index: not an array member
    EXPECT_EQ(t.bar.find("Calculator"), nullptr);
    EXPECT_EQ(t.bar.find("Separator0", 2)->parent(), t.format);
    EXPECT_EQ(t.bar.findAll("Separator0").size(), 2u);
    EXPECT_EQ(t.bar.totalCount(), 11u);
}

TEST(MenuModel, InstallArrayMemberContinuesTheArrayInPlace) {
    SmallBar t;
    MenuItem* one = t.bar.installArrayMember(item("FontName", "Noto Sans"));
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->index(), 1);
    EXPECT_EQ(one->parent(), t.format);
    EXPECT_EQ(t.format->child(2), one); // right after member 0, before the separator
    MenuItem* two = t.bar.installArrayMember(item("fontname", "Noto Serif"));
    EXPECT_EQ(two->index(), 2);
    EXPECT_EQ(t.format->child(3), two);
    EXPECT_EQ(t.format->child(4)->name(), "Separator0");
    EXPECT_EQ(t.bar.find("FontName", 2), two);

    // Members spread over several menus: the new one follows the highest index.
    MenuItem* sep = t.bar.installArrayMember(item("Separator0", "-"));
    EXPECT_EQ(sep->index(), 3);
    EXPECT_EQ(sep->parent(), t.format);

    // No member yet: not placed.
    const std::size_t before = t.bar.totalCount();
    EXPECT_EQ(t.bar.installArrayMember(item("Nothing", "?")), nullptr);
    EXPECT_EQ(t.bar.installArrayMember(nullptr), nullptr);
    EXPECT_EQ(t.bar.totalCount(), before);
}

TEST(MenuModel, RefusesToMakeAnItemItsOwnDescendant) {
    SmallBar t;
    auto voicesShared =
        std::shared_ptr<MenuItem>(std::shared_ptr<MenuItem>{}, t.voices); // non-owning
    EXPECT_EQ(t.voices->child(0)->addChild(voicesShared), nullptr);
    EXPECT_EQ(t.voices->parent(), t.file);
}

struct Recorder : rt::MenuObserver {
    std::vector<std::pair<std::string, MenuChange>> changes;
    std::vector<const MenuItem*> destroyed;
    void menuItemChanged(MenuItem& item, MenuChange what) override {
        changes.emplace_back(item.name(), what);
    }
    void menuItemDestroyed(MenuItem& item) override { destroyed.push_back(&item); }
};

TEST(MenuModel, ChangesAnywhereReachTheRootsObserver) {
    SmallBar t;
    Recorder r;
    t.bar.setObserver(&r);
    MenuItem* kyoko = t.bar.find("Voice", 0);
    kyoko->setChecked(true);
    kyoko->setChecked(true); // no change, no notice
    kyoko->setText("Kyoko (日本語)");
    kyoko->setEnabled(false);
    kyoko->setShortcut("Cmd+K");
    kyoko->setVisible(false);
    t.voices->addChild(member("Voice", 2, "Kate"));
    t.voices->removeChild(std::size_t(2));
    using P = std::pair<std::string, MenuChange>;
    const std::vector<P> expected{
        {"Voice", MenuChange::Checked},     {"Voice", MenuChange::Caption},
        {"Voice", MenuChange::Enabled},     {"Voice", MenuChange::Shortcut},
        {"Voice", MenuChange::Visible},     {"FileVoice", MenuChange::Children},
        {"FileVoice", MenuChange::Children}};
    EXPECT_EQ(r.changes, expected);

    // A removed item is outside the tree: its changes are nobody's business.
    auto loose = item("Loose");
    t.file->addChild(loose);
    t.file->removeChild(loose.get());
    r.changes.clear();
    loose->setText("changed");
    EXPECT_TRUE(r.changes.empty());

    // Moving an item tells both parents.
    auto moved = item("Moved");
    t.file->addChild(moved);
    r.changes.clear();
    t.format->addChild(moved);
    EXPECT_EQ(r.changes, (std::vector<P>{{"FileMenu", MenuChange::Children},
                                         {"StyleMenu", MenuChange::Children}}));
    EXPECT_EQ(moved->parent(), t.format);
    EXPECT_EQ(t.file->child("Moved"), nullptr);
    t.bar.setObserver(nullptr);
}

TEST(MenuModel, TheObserverLearnsWhenTheTreeDies) {
    Recorder r;
    std::shared_ptr<MenuItem> survivor;
    const MenuItem* barAddress = nullptr;
    {
        auto bar = std::make_unique<MenuBar>();
        barAddress = bar.get();
        survivor = item("Kept");
        bar->addChild(item("Menu"))->addChild(survivor);
        bar->setObserver(&r);
    }
    ASSERT_EQ(r.destroyed.size(), 1u);
    EXPECT_EQ(r.destroyed[0], barAddress);
    // An item held elsewhere outlives the tree, detached.
    EXPECT_EQ(survivor->parent(), nullptr);
    survivor->setText("still fine");
    EXPECT_EQ(survivor->root(), survivor.get());
}

TEST(MenuHandlerTable, BindsByNameIgnoringCaseAndPassesTheIndex) {
    rt::MenuHandlerTable table;
    std::vector<std::string> calls;
    table.bind("FileNew", rt::MenuHandlerTable::Plain([&] {
                   calls.push_back("new");
                   return true;
               }));
    table.bind("Voice", rt::MenuHandlerTable::Indexed([&](std::int64_t i) {
                   calls.push_back("voice " + std::to_string(i));
                   return true;
               }));
    table.bind("FilePrint", rt::MenuHandlerTable::Plain([] { return false; }));
    EXPECT_TRUE(table.has("filenew"));
    EXPECT_FALSE(table.has("FileOpen"));

    MenuItem fileNew("FILENEW", "新規");
    MenuItem voice("Voice", "Otoya");
    voice.setIndex(7);
    MenuItem print("FilePrint", "プリント");
    MenuItem other("FileOpen", "開く");
    EXPECT_TRUE(table.invoke(fileNew));
    EXPECT_TRUE(table.invoke(voice));
    EXPECT_FALSE(table.invoke(print)); // declined
    EXPECT_FALSE(table.invoke(other)); // nothing bound
    EXPECT_EQ(calls, (std::vector<std::string>{"new", "voice 7"}));

    // Binding again replaces in place; the order is that of the first binding.
    table.bind("filenew", rt::MenuHandlerTable::Plain([] { return false; }));
    EXPECT_FALSE(table.invoke(fileNew));
    EXPECT_EQ(table.names(), (std::vector<std::string>{"FileNew", "Voice", "FilePrint"}));
}

} // namespace
