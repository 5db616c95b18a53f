// The menu look-up behind the menu tree, the native bridges, and the find item that goes to the
// first responder.

#include "app/App.h"
#include "app/GlobalModule.h"
#include "app/Startup.h"
#include "app/SubMenuItem.h"
#include "menus/MainMenuBar.h"
#include "platform/appkit/kernel/NSResponder.h"
#include "platform/objc/Class.h"
#include "platform/objc/WidgetResponders.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <memory>

using namespace GlobalModule;
using objc::Id;
using objc::send;

namespace {

rt::MenuBar& bar() { return *TheApp()->menuBar(); }
rt::MenuItem* item(const char* name) { return bar().find(name); }

class MenuBridge : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TheApp()) _NewAppInstance();
    }
};

} // namespace

TEST_F(MenuBridge, ParentOfAnItem) {
    EXPECT_EQ(GetParentOf(item("FileMenu")), &bar());
    EXPECT_EQ(GetParentOf(item("FileNew")), item("FileMenu"));
    EXPECT_EQ(GetParentOf(VoiceItem(3)), item("FileVoice"));
    EXPECT_EQ(GetParentOf(&bar()), nullptr);
    EXPECT_EQ(GetParentOf(nullptr), nullptr);
    rt::MenuItem loose("Loose", "外");
    EXPECT_EQ(GetParentOf(&loose), nullptr);
}

TEST_F(MenuBridge, NativeMenusAndItemsFoundByTitle) {
    EXPECT_EQ(GetNSMenu(&bar()), MainMenu());
    EXPECT_NE(MainMenu(), nullptr);

    const Id fileMenu = GetNSMenu(item("FileMenu"));
    ASSERT_NE(fileMenu, nullptr);
    EXPECT_EQ(send(fileMenu, "title").asString(), "ファイル");
    const Id newItem = GetNSMenuItem(item("FileNew"));
    ASSERT_NE(newItem, nullptr);
    EXPECT_EQ(send(newItem, "title").asString(), "新規");
    EXPECT_EQ(GetNSMenuItem(item("FileNew")), newItem) << "the same native item every time";

    const Id voiceMenu = GetNSMenu(item("FileVoice"));
    EXPECT_EQ(send(GetNSMenuItem(VoiceItem(8)), "title").asString(), "フランス男(Tomas)");
    EXPECT_EQ(send(voiceMenu, "numberOfItems").asInt(), std::int64_t(item("FileVoice")->count()));

    rt::MenuItem loose("Loose", "外");
    EXPECT_EQ(GetNSMenuItem(&loose), nullptr);
    EXPECT_EQ(GetNSMenu(&loose), nullptr);
    EXPECT_EQ(GetNSMenuItem(nullptr), nullptr);
}

TEST_F(MenuBridge, TitlesLoseOnlyTheirFirstAmpersand) {
    rt::MenuItem* help = item("HelpMenu");
    struct Case {
        const char* caption;
        const char* nativeTitle;
    };
    const Case cases[] = {{"保存&する", "保存する"}, {"A&&B", "A&B"}, {"&x&y", "x&y"}};
    for (const auto& c : cases) {
        rt::MenuItem* added = help->addChild(std::make_shared<rt::MenuItem>("AmpTest", c.caption));
        const Id native = GetNSMenuItem(added);
        ASSERT_NE(native, nullptr) << c.caption;
        EXPECT_EQ(send(native, "title").asString(), c.nativeTitle);
        help->removeChild(added);
    }
}

TEST_F(MenuBridge, ClassAndSelectorLookUpAndNilMessaging) {
    EXPECT_EQ(NSClassFromString("NoSuchClassAnywhere"), nullptr);
    EXPECT_EQ(send(NSClassFromString("NoSuchClassAnywhere"), "sharedApplication").asId(), nullptr);
    EXPECT_EQ(NSApp(), send(NSClassFromString("NSApplication"), "sharedApplication").asId());
    EXPECT_EQ(NSSelectorFromString("print:"), NSSelectorFromString("print:"));
    const Id window = NSNew(NSClassFromString("NSWindow"));
    SetMovableWindow(window);
    EXPECT_TRUE(send(window, "isMovableByWindowBackground").asBool());
    objc::release(window);
    SetMovableWindow(nullptr); // nothing happens
    EXPECT_EQ(Init(Alloc(nullptr)), nullptr);
}

namespace {

// A responder in the text view's place: takes the find action and validates as told.
struct FindProbe : appkit::NSResponder {
    int finds = 0;
    std::int64_t senderTag = 0;
    bool menuItemValid = true, interfaceItemValid = true;
};

void registerFindProbes() {
    static bool done = false;
    if (done) return;
    done = true;
    auto find = [](FindProbe& p, Id sender) {
        ++p.finds;
        p.senderTag = send(sender, "tag").asInt();
    };
    objc::ClassBuilder<FindProbe>("FindProbeBoth", "NSResponder")
        .method("performFindPanelAction:", find)
        .method("validateMenuItem:", [](FindProbe& p, Id) { return p.menuItemValid; })
        .method("validateUserInterfaceItem:", [](FindProbe& p, Id) { return p.interfaceItemValid; });
    objc::ClassBuilder<FindProbe>("FindProbeMenuOnly", "NSResponder")
        .method("performFindPanelAction:", find)
        .method("validateMenuItem:", [](FindProbe& p, Id) { return p.menuItemValid; });
    objc::ClassBuilder<FindProbe>("FindProbePlain", "NSResponder").method("performFindPanelAction:", find);
}

class FindItem : public MenuBridge {
protected:
    void SetUp() override {
        MenuBridge::SetUp();
        registerFindProbes();
        editor = std::make_unique<QLineEdit>();
        editor->show();
        editor->activateWindow();
        editor->setFocus();
        QElapsedTimer clock;
        clock.start();
        while (QApplication::focusWidget() != editor.get() && clock.elapsed() < 3000)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_EQ(QApplication::focusWidget(), editor.get());
        findItem = dynamic_cast<SubMenuItem*>(item("EditFind"));
        ASSERT_NE(findItem, nullptr);
    }
    void TearDown() override {
        editor.reset();
        objc::release(probe);
    }
    FindProbe* attach(const char* className) {
        probe = static_cast<FindProbe*>(send(NSClassFromString(className), "new").asId());
        objc::attachResponder(editor.get(), probe);
        return probe;
    }
    std::unique_ptr<QLineEdit> editor;
    SubMenuItem* findItem = nullptr;
    FindProbe* probe = nullptr;
};

} // namespace

TEST_F(FindItem, SelectorsByName) {
    EXPECT_EQ(findItem->ActionSelector(), NSSelectorFromString("performFindPanelAction:"));
    SubMenuItem other;
    other.setName("fileprint");
    EXPECT_EQ(other.ActionSelector(), NSSelectorFromString("print:"));
    other.setName("FilePageSetup");
    EXPECT_EQ(other.ActionSelector(), NSSelectorFromString("runPageLayout:"));
    other.setName("EditCopy");
    EXPECT_TRUE(other.ActionSelector().isNil());
}

TEST_F(FindItem, NoResponderDisablesAndTheActionAnswersFalse) {
    findItem->Event_EnableMenu();
    EXPECT_FALSE(findItem->enabled());
    EXPECT_FALSE(findItem->Event_Action());
}

TEST_F(FindItem, TheFocusedResponderTakesTheFindActionWithTagOne) {
    FindProbe* p = attach("FindProbePlain");
    findItem->Event_EnableMenu();
    EXPECT_TRUE(findItem->enabled()) << "a target that validates nothing is enabled";
    const Id native = GetNSMenuItem(findItem);
    EXPECT_EQ(send(native, "action").asSel(), NSSelectorFromString("performFindPanelAction:"));
    EXPECT_EQ(send(native, "target").asId(), nullptr);
    EXPECT_TRUE(findItem->Event_Action());
    EXPECT_EQ(p->finds, 1);
    EXPECT_EQ(p->senderTag, 1);
}

TEST_F(FindItem, EnablingFollowsTheValidators) {
    struct Case {
        const char* probeClass;
        bool menuItem, interfaceItem, enabled;
    };
    const Case cases[] = {
        {"FindProbeBoth", false, true, true},
        {"FindProbeBoth", true, false, true},
        {"FindProbeBoth", false, false, false},
        {"FindProbeMenuOnly", false, true, false},
        {"FindProbeMenuOnly", true, true, true},
    };
    for (const auto& c : cases) {
        objc::release(probe);
        FindProbe* p = attach(c.probeClass);
        p->menuItemValid = c.menuItem;
        p->interfaceItemValid = c.interfaceItem;
        findItem->Event_EnableMenu();
        EXPECT_EQ(findItem->enabled(), c.enabled)
            << c.probeClass << " menu " << c.menuItem << " item " << c.interfaceItem;
    }
}

TEST_F(FindItem, MenuUpdateEnablesTheFindItemThroughTheRuntime) {
    attach("FindProbeMenuOnly")->menuItemValid = false;
    TheApp()->updateMenus();
    EXPECT_FALSE(findItem->enabled());
    probe->menuItemValid = true;
    TheApp()->updateMenus();
    EXPECT_TRUE(findItem->enabled());
}
