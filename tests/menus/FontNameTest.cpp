// The font list: FontName items join the item array FontName after its last member, with the next
// index, and the accessors reach the items of the application's menu bar.

#include "MenuTestSupport.h"

#include "app/App.h"
#include "menus/FontName.h"
#include "menus/MainMenuBar.h"
#include "platform/runtime/kernel/Application.h"

#include <gtest/gtest.h>

using menutest::childNames;

namespace {

// Gives the application a fresh bar for one test and hands the single bar back afterwards.
class FreshMenuBar : public ::testing::Test {
  protected:
    void SetUp() override {
        menutest::ensureApplication();
        app_ = rt::Application::instance();
        ASSERT_NE(app_, nullptr);
        app_->setMenuBar(&bar_);
    }
    void TearDown() override {
        if (app_ != nullptr) app_->setMenuBar(&TheMainMenuBar());
    }
    rt::MenuItem& fontMenu() { return *bar_.child("StyleMenu")->child("FontMenu"); }

    MainMenuBar bar_;
    rt::Application* app_ = nullptr;
};

} // namespace

TEST_F(FreshMenuBar, EachNewFontNameFollowsTheLastMemberWithTheNextIndex) {
    ASSERT_EQ(childNames(fontMenu()), "FontPanelOpen FontBook Separator0#6 Separator1 Separator1 "
                                      "FontName#0");
    FontName* first = FontName::Create();
    FontName* second = FontName::Create();
    FontName* third = FontName::Create();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(childNames(fontMenu()), "FontPanelOpen FontBook Separator0#6 Separator1 Separator1 "
                                      "FontName#0 FontName#1 FontName#2 FontName#3");
    EXPECT_EQ(FontNameItem(1), first);
    EXPECT_EQ(FontNameItem(2), second);
    EXPECT_EQ(FontNameItem(3), third);
    EXPECT_EQ(FontNameItem(4), nullptr);
    for (const FontName* item : {first, second, third}) {
        EXPECT_EQ(item->parent(), &fontMenu());
        EXPECT_EQ(item->text(), "フォント");
        EXPECT_TRUE(item->autoEnable());
        EXPECT_TRUE(item->visible());
        EXPECT_EQ(item->shortcut(), "");
        EXPECT_EQ(item->icon(), nullptr);
        EXPECT_FALSE(item->checked());
    }
    // Member 0 stays the plain item the bar was built with.
    ASSERT_NE(FontNameItem(0), nullptr);
    EXPECT_EQ(dynamic_cast<FontName*>(FontNameItem(0)), nullptr);
    EXPECT_EQ(FontNameItem(0)->text(), "フォント");
    EXPECT_EQ(bar_.totalCount(), 236u);
}

TEST_F(FreshMenuBar, ANewMemberGoesBeforeItemsAppendedAfterTheArray) {
    // A document window appends plain font items at the end of the submenu.
    fontMenu().addChild(std::make_shared<rt::MenuItem>("Mincho", "Mincho"));
    FontName* added = FontName::Create();
    EXPECT_EQ(childNames(fontMenu()), "FontPanelOpen FontBook Separator0#6 Separator1 Separator1 "
                                      "FontName#0 FontName#1 Mincho");
    EXPECT_EQ(fontMenu().child(6), added);
    EXPECT_EQ(added->index(), 1);
}

TEST_F(FreshMenuBar, TheAccessorsReachTheVoicesAndTheClipboardHistoryMenu) {
    const char* voices[] = {"日本語男(Otoya)",    "日本語女(Kyoko)",   "英語男(Alex)",
                            "英語男(Tom)",        "英語女(Samansa)",   "英語女(Susan)",
                            "中国語(Ting-Ting)",  "韓国(Yuna)",        "フランス男(Tomas)",
                            "フランス女(Audrey)", "ドイツ男(Markus)",  "イタリア男(Luca)",
                            "イタリア女(Alice)",  "スペイン男(Jorge)", "ポルトガル女(Joana)",
                            "ロシヤ男(Yuri)",     "ロシヤ女(Milena)",  "アラビア語(Maged)"};
    for (std::int64_t i = 0; i < 18; ++i) {
        rt::MenuItem* item = VoiceItem(i);
        ASSERT_NE(item, nullptr) << i;
        EXPECT_EQ(item->text(), voices[i]) << i;
        EXPECT_EQ(item->parent(), bar_.child("FileMenu")->child("FileVoice")) << i;
    }
    EXPECT_EQ(VoiceItem(18), nullptr);
    EXPECT_EQ(VoiceItem(-1), nullptr);
    ASSERT_NE(ClipbordMenu(), nullptr);
    EXPECT_EQ(ClipbordMenu(), bar_.child("ClipbordMenu"));
    EXPECT_EQ(ClipbordMenu()->count(), 0u);
}

TEST_F(FreshMenuBar, WithoutAMenuBarNothingIsInstalledAndTheFailureIsRaised) {
    app_->setMenuBar(nullptr);
    EXPECT_THROW(FontName::Create(), MenuError);
    EXPECT_THROW(FontNameItem(0), MenuError);
    EXPECT_THROW(VoiceItem(0), MenuError);
    EXPECT_THROW(ClipbordMenu(), MenuError);
    EXPECT_EQ(bar_.totalCount(), 233u);
}

TEST_F(FreshMenuBar, ABarWithoutTheFontListRefusesANewMember) {
    rt::MenuBar empty;
    app_->setMenuBar(&empty);
    EXPECT_THROW(FontName::Create(), MenuError);
    EXPECT_EQ(empty.totalCount(), 0u);
    app_->setMenuBar(&bar_);
}
