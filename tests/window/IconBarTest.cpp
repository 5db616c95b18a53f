// The icon bar: hover pictures, the command of each icon, and the background-colour and zoom menus
// with their marks, asked for through the contextual-menu request as a secondary click makes it.

#include "WindowTestSupport.h"

#include "app/GlobalModule.h"
#include "app/Pictures.h"
#include "platform/appkit/panels/TextPanels.h"
#include "platform/runtime/controls/Canvas.h"
#include "platform/runtime/kernel/ContextualMenu.h"
#include "platform/runtime/controls/Label.h"
#include "platform/runtime/kernel/MenuItem.h"
#include "platform/runtime/controls/TextArea.h"

#include <QApplication>

#include <functional>
#include <vector>

using rt::ContextualMenuScript;

class IconBar : public WindowTest {
protected:
    // The whole request over icon i: the handlers build the menu, the script picks the caption
    // (empty: dismiss). Answers the items the pop-up showed (none when nothing was appended).
    std::vector<ContextualMenuScript::ShownItem> request(MainWindow& w, int i,
                                                         const std::string& choice = {}) {
        rt::Canvas& icon = *w.BCV(i);
        if (choice.empty())
            ContextualMenuScript::dismissNext();
        else
            ContextualMenuScript::chooseNext(choice);
        const std::size_t before = ContextualMenuScript::shown().size();
        rt::ContextualMenu::request(icon.ConstructContextualMenu, icon.ContextualMenuAction, 1, 1,
                                    0, 0);
        const auto& shown = ContextualMenuScript::shown();
        return shown.size() > before ? shown.back()
                                     : std::vector<ContextualMenuScript::ShownItem>{};
    }
    static std::string checkedCaption(const std::vector<ContextualMenuScript::ShownItem>& items) {
        std::string out;
        for (const auto& item : items)
            if (item.checked) out += (out.empty() ? "" : ",") + item.caption;
        return out;
    }
    static bool panelShown(appkit::TextPanelKind kind) {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* panel = qobject_cast<appkit::TextPanel*>(widget);
                panel && panel->kind() == kind && panel->isVisible())
                return true;
        return false;
    }
    static double magnification(MainWindow& w) {
        QApplication::processEvents();
        return objc::send(w.scrollView(), "magnification").asDouble();
    }
};

TEST_F(IconBar, HoverShowsTheLitPictureAndLeavingTheIdleOne) {
    auto w = makeWindow();
    const std::vector<std::pair<Pictures::PicturePtr, Pictures::PicturePtr>> pictures = {
        {Pictures::RullerB(), Pictures::Ruller()},
        {Pictures::SubBarB(), Pictures::SubBar()},
        {Pictures::AutomB(), Pictures::Autom()},
        {Pictures::SmertB(), Pictures::Smert()},
        {Pictures::TextBackColorB(), Pictures::TextBackColor()},
        {Pictures::TranspearentIconB(), Pictures::TranspearentIcon()},
        {Pictures::ZoomB(), Pictures::Zoom()},
        {Pictures::TableB(), Pictures::Table()},
        {Pictures::LinkB(), Pictures::Link()},
    };
    for (int i = 0; i < 9; ++i) {
        rt::Canvas& icon = *w->BCV(i);
        ASSERT_NE(pictures[i].second, nullptr) << i;
        EXPECT_EQ(icon.backdrop(), pictures[i].first) << "icon " << i << " idle at first";
        icon.MouseEnter();
        EXPECT_EQ(icon.backdrop(), pictures[i].second) << "icon " << i << " under the mouse";
        icon.MouseExit();
        EXPECT_EQ(icon.backdrop(), pictures[i].first) << "icon " << i << " after the mouse left";
    }
}

TEST_F(IconBar, EachPressRunsItsIconsCommandAndIsNeverClaimed) {
    auto w = makeWindow(true);
    const bool ruler = w->ShowRolerFlag, bar = w->InspectorBarFlag, automatic = w->AutoFlag,
               smart = w->SmartFlag, clear = w->TranspearentFlag;
    ASSERT_FALSE(panelShown(appkit::TextPanelKind::Table));
    ASSERT_FALSE(panelShown(appkit::TextPanelKind::Link));
    for (int i = 0; i < 9; ++i) {
        EXPECT_FALSE(w->BCV(i)->MouseDown(3, 4)) << "icon " << i;
    }
    EXPECT_TRUE(panelShown(appkit::TextPanelKind::Table));
    EXPECT_TRUE(panelShown(appkit::TextPanelKind::Link));
    EXPECT_NE(w->ShowRolerFlag, ruler);
    EXPECT_NE(w->InspectorBarFlag, bar);
    EXPECT_NE(w->AutoFlag, automatic);
    EXPECT_NE(w->SmartFlag, smart);
    EXPECT_NE(w->TranspearentFlag, clear);
    EXPECT_EQ(w->ColorMenuIndex, 0) << "icons 4 and 6 act through their menus only";
    EXPECT_EQ(w->zoomMenuIndex, 0);
    EXPECT_DOUBLE_EQ(GlobalModule::zoomValue, 1.0);
    EXPECT_TRUE(ContextualMenuScript::shown().empty()) << "a press opens no menu";
}

TEST_F(IconBar, OnlyIconsFourAndSixHaveMenus) {
    auto w = makeWindow();
    for (int i : {0, 1, 2, 3, 5, 7, 8}) {
        rt::MenuItem base;
        EXPECT_FALSE(w->BCV_ConstructContextualMenu(*w->BCV(i), base, 0, 0));
        EXPECT_EQ(base.count(), 0u) << "icon " << i;
    }
    const auto colours = request(*w, 4);
    ASSERT_EQ(colours.size(), 8u);
    const char* captions[] = {"白",     "淡灰色", "灰色",   "淡黄色",
                              "淡緑色", "淡青色", "淡赤色", "淡黒色"};
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(colours[i].caption, captions[i]);
        EXPECT_TRUE(colours[i].hasIcon) << captions[i];
    }
    EXPECT_EQ(checkedCaption(colours), "白");

    const auto zooms = request(*w, 6);
    ASSERT_EQ(zooms.size(), 3u);
    EXPECT_EQ(zooms[0].caption, "実際のサイズ");
    EXPECT_EQ(zooms[1].caption, "文字を拡大");
    EXPECT_EQ(zooms[2].caption, "文字を縮小");
    for (const auto& item : zooms)
        EXPECT_TRUE(item.hasIcon) << item.caption;
    EXPECT_EQ(checkedCaption(zooms), "実際のサイズ");

    rt::MenuItem base;
    w->BCV_ConstructContextualMenu(*w->BCV(6), base, 0, 0);
    ASSERT_EQ(base.count(), 3u);
    EXPECT_EQ(base.child(std::size_t{0})->icon(), Pictures::ZoomN());
    EXPECT_EQ(base.child(std::size_t{1})->icon(), Pictures::ZoomOut()) << "enlarging shows ZoomOut";
    EXPECT_EQ(base.child(std::size_t{2})->icon(), Pictures::ZoomIn());
}

TEST_F(IconBar, AColourMakesTheTextAreaOpaqueAndKeepsTheSeeThroughFlag) {
    auto w = makeWindow(true);
    w->MakeWindowTransparent();
    ASSERT_TRUE(w->TranspearentFlag);
    ASSERT_FALSE(objc::send(w->textView(), "drawsBackground").asBool());

    request(*w, 4, "淡黄色");
    EXPECT_EQ(w->MainTextArea()->backgroundColor(), rt::Color::fromRGB(0xFFDDAA));
    EXPECT_EQ(w->ColorMenuIndex, 3);
    EXPECT_TRUE(objc::send(w->scrollView(), "drawsBackground").asBool());
    EXPECT_TRUE(objc::send(w->textView(), "drawsBackground").asBool());
    EXPECT_TRUE(w->TranspearentFlag) << "the see-through flag stays";
    EXPECT_EQ(checkedCaption(request(*w, 4)), "淡黄色") << "one mark, on the last choice";

    request(*w, 4, "淡黒色");
    EXPECT_EQ(w->MainTextArea()->backgroundColor(), rt::Color::fromRGB(0x333333));
    EXPECT_EQ(w->ColorMenuIndex, 7);

    // The next press on icon 5 therefore switches the see-through mode off.
    w->BCV(5)->MouseDown(0, 0);
    EXPECT_FALSE(w->TranspearentFlag);
}

TEST_F(IconBar, ZoomStepsStopAtTheirBoundsAndTheLabelFollows) {
    auto w = makeWindow(true);
    auto enlarge = [&] { request(*w, 6, "文字を拡大"); };
    auto shrink = [&] { request(*w, 6, "文字を縮小"); };

    enlarge();
    EXPECT_DOUBLE_EQ(GlobalModule::zoomValue, 1.1);
    EXPECT_NEAR(magnification(*w), 1.1 + 0.01, 1e-9) << "the stored factor plus 0.01";
    EXPECT_EQ(w->zoomMenuIndex, 1);
    EXPECT_EQ(w->BarText(1)->text(), "1.1");

    // Nine more steps reach 2.000000000000001; a further one changes nothing.
    for (int i = 0; i < 9; ++i)
        enlarge();
    EXPECT_EQ(GlobalModule::zoomValue, 2.000000000000001);
    request(*w, 6, "実際のサイズ");
    EXPECT_EQ(GlobalModule::zoomValue, 1.0);
    EXPECT_NEAR(magnification(*w), 1.01, 1e-9);
    EXPECT_EQ(w->zoomMenuIndex, 0);
    GlobalModule::zoomValue = 2.000000000000001;
    enlarge();
    EXPECT_EQ(GlobalModule::zoomValue, 2.000000000000001);
    EXPECT_EQ(w->zoomMenuIndex, 0) << "a refused step leaves the mark";
    EXPECT_EQ(w->BarText(1)->text(), "2") << "the label is rewritten all the same";
    EXPECT_EQ(checkedCaption(request(*w, 6)), "実際のサイズ");

    // From 1.0 seven shrinking steps are taken: the sixth leaves 0.40000000000000013.
    GlobalModule::zoomValue = 1.0;
    for (int i = 0; i < 6; ++i)
        shrink();
    EXPECT_EQ(GlobalModule::zoomValue, 0.40000000000000013);
    shrink();
    EXPECT_EQ(GlobalModule::zoomValue, 0.30000000000000016);
    EXPECT_EQ(w->zoomMenuIndex, 2);
    request(*w, 6, "実際のサイズ");
    GlobalModule::zoomValue = 0.30000000000000016;
    shrink();
    EXPECT_EQ(GlobalModule::zoomValue, 0.30000000000000016);
    EXPECT_EQ(w->zoomMenuIndex, 0);

    // A factor read from the settings beyond the range can only be shrunk.
    GlobalModule::zoomValue = 2.4;
    enlarge();
    EXPECT_EQ(GlobalModule::zoomValue, 2.4);
    shrink();
    EXPECT_DOUBLE_EQ(GlobalModule::zoomValue, 2.3);
}

TEST_F(IconBar, ZoomFactorIsSharedButOnlyTheActingWindowChanges) {
    auto a = makeWindow(true);
    auto b = makeWindow(true);
    request(*a, 6, "文字を拡大");
    request(*b, 6, "文字を拡大");
    EXPECT_DOUBLE_EQ(GlobalModule::zoomValue, 1.2);
    EXPECT_EQ(a->BarText(1)->text(), "1.1");
    EXPECT_EQ(b->BarText(1)->text(), "1.2");
    EXPECT_EQ(a->ColorMenuIndex, 0);
}
