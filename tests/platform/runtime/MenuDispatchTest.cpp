#include "RuntimeFixture.h"

#include <QLineEdit>
#include <QWidget>

namespace {

using runtime_test::item;
using runtime_test::waitFor;

// An item class with an action of its own, which records and answers as told.
class ActionItem : public rt::MenuItem {
public:
    ActionItem(std::vector<std::string>& log, bool answer)
        : MenuItem("EditFind", "...を検索する"), log_(log), answer_(answer) {
        setAutoEnable(true);
    }
    bool hasOwnAction() const override { return true; }
    bool Event_Action() override {
        log_.push_back("class");
        return answer_;
    }

private:
    std::vector<std::string>& log_;
    bool answer_;
};

// An item that decides its own enabled state.
class SelfEnabling : public rt::MenuItem {
public:
    SelfEnabling(std::vector<std::string>& log, bool on)
        : MenuItem("Own", "own"), log_(log), on_(on) {}
    bool hasOwnEnabling() const override { return true; }
    void Event_EnableMenu() override {
        log_.push_back("item enabling sees " + std::string(enabled() ? "on" : "off"));
        setEnabled(on_);
    }

private:
    std::vector<std::string>& log_;
    bool on_;
};

class MenuDispatch : public runtime_test::RuntimeTest {
protected:
    MenuDispatch() {
        menu = bar.addChild(item("FileMenu", "ファイル"));
        sub = menu->addChild(item("FileVoice", "音声変更"));
        sub->addChild(item("Voice", "Kyoko"))->setIndex(0);
        appItem = menu->addChild(item("FileOpen", "開く..."));
        windowItem = menu->addChild(item("FileNew", "新規"));
        bothItem = menu->addChild(item("MacDictionary", "辞書"));
        unserved = menu->addChild(item("EditSpell", "スペル"));
        autoClear = menu->addChild(item("FileSaveAs", "別名で保存...", false));
        separator = menu->addChild(item("Separator1", "-"));
        quitItem = menu->addChild(item("FileQuit", "終了"));
        quitItem->setRole(rt::MenuItemRole::Quit);
        emptyMenu = bar.addChild(item("ClipbordMenu", "コピー履歴"));
    }

    rt::MenuItem *menu, *sub, *appItem, *windowItem, *bothItem, *unserved, *autoClear, *separator,
        *quitItem, *emptyMenu;
    std::vector<std::string> log;

    rt::MenuHandlerTable::Plain logs(const std::string& who, bool answer = true) {
        return [this, who, answer] {
            log.push_back(who);
            return answer;
        };
    }
};

TEST_F(MenuDispatch, DefaultEnablingFollowsTheAutoMarkAndWhatServesTheItem) {
    rt::Window& front = shownWindow();
    rt::Window& behind = newWindow(); // not shown: not the front window
    app.addMenuHandler("FileOpen", logs("app"));
    app.addMenuHandler("FileSaveAs", logs("app"));
    app.addMenuHandler("Voice", rt::MenuHandlerTable::Indexed([](std::int64_t) { return true; }));
    front.addMenuHandler("FileNew", logs("window"));
    behind.addMenuHandler("EditSpell", logs("other window"));
    for (auto* i : {appItem, windowItem, unserved, autoClear, quitItem})
        i->setEnabled(!i->enabled()); // whatever they stood at before, the update decides

    app.updateMenus();
    EXPECT_TRUE(appItem->enabled());
    EXPECT_TRUE(windowItem->enabled());
    EXPECT_TRUE(quitItem->enabled()); // served by its class
    EXPECT_TRUE(sub->enabled());      // a submenu title opens its submenu
    EXPECT_TRUE(menu->enabled());
    EXPECT_TRUE(emptyMenu->enabled()); // a menu of the bar, though it holds nothing yet
    EXPECT_TRUE(sub->child(0)->enabled());
    EXPECT_FALSE(unserved->enabled());  // a handler on a window behind does not count
    EXPECT_FALSE(autoClear->enabled()); // mark clear: disabled although a handler is bound

    // The front window's handlers count only while it is in front.
    front.hide();
    app.updateMenus();
    EXPECT_FALSE(windowItem->enabled());
}

TEST_F(MenuDispatch, EnablingStepsRunAfterTheDefaultsInOrder) {
    rt::Window& front = shownWindow();
    auto own = std::make_shared<SelfEnabling>(log, true);
    menu->addChild(own);
    front.EnableMenuItems = [&] {
        log.push_back("window step");
        autoClear->setEnabled(true);
    };
    app.EnableMenuItems = [&] { log.push_back("application step"); };
    app.updateMenus();
    EXPECT_EQ(log, (std::vector<std::string>{"item enabling sees off", "window step",
                                             "application step"}));
    EXPECT_TRUE(own->enabled());
    EXPECT_TRUE(autoClear->enabled()); // an enabling step may enable what the defaults disabled
}

TEST_F(MenuDispatch, ClassActionThenFrontWindowThenApplicationFirstTrueStops) {
    rt::Window& front = shownWindow();
    auto declining = std::make_shared<ActionItem>(log, false);
    menu->addChild(declining);
    front.addMenuHandler("EditFind", logs("window", false));
    app.addMenuHandler("EditFind", logs("app"));
    front.addMenuHandler("MacDictionary", logs("window"));
    app.addMenuHandler("MacDictionary", logs("app"));
    app.updateMenus();

    EXPECT_TRUE(app.dispatch(*declining));
    EXPECT_EQ(log, (std::vector<std::string>{"class", "window", "app"}));

    log.clear();
    EXPECT_TRUE(app.dispatch(*bothItem));
    EXPECT_EQ(log, std::vector<std::string>{
                       "window"}); // the window answered: the application is not asked

    log.clear();
    auto taking = std::make_shared<ActionItem>(log, true);
    menu->addChild(taking);
    app.updateMenus();
    EXPECT_TRUE(app.dispatch(*taking));
    EXPECT_EQ(log, std::vector<std::string>{"class"});
}

TEST_F(MenuDispatch, ArrayHandlersReceiveTheMembersIndex) {
    std::vector<std::int64_t> seen;
    app.addMenuHandler("Voice", rt::MenuHandlerTable::Indexed([&](std::int64_t i) {
                           seen.push_back(i);
                           return true;
                       }));
    auto second = sub->addChild(item("Voice", "Otoya"));
    second->setIndex(1);
    app.updateMenus();
    EXPECT_TRUE(app.dispatch(*second));
    EXPECT_TRUE(app.dispatch(*sub->child(0)));
    EXPECT_EQ(seen, (std::vector<std::int64_t>{1, 0}));
}

TEST_F(MenuDispatch, DisabledItemsSeparatorsAndSubmenuTitlesAreNeverDispatched) {
    app.addMenuHandler("FileSaveAs", logs("save as"));
    app.addMenuHandler("Separator1", logs("separator"));
    app.addMenuHandler("FileVoice", logs("submenu"));
    app.addMenuHandler("ClipbordMenu", logs("empty menu"));
    app.addMenuHandler("EditSpell", logs("hidden"));
    app.updateMenus();
    unserved->setVisible(false);
    for (rt::MenuItem* i : {autoClear, separator, sub, unserved, emptyMenu})
        EXPECT_FALSE(app.dispatch(*i)) << i->name();
    EXPECT_TRUE(log.empty());
    // Nothing bound: dispatched, but nobody answers.
    app.updateMenus();
    EXPECT_FALSE(app.dispatch(*bothItem));
}

TEST_F(MenuDispatch, StandardEditItemsActOnTheFocusedTextControl) {
    rt::Window& w = shownWindow();
    auto* field = new QLineEdit(static_cast<QWidget*>(w.contentWidget()));
    field->setText("コピー元");
    field->show();
    field->setFocus();
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == field; }));
    rt::MenuItem* cut = menu->addChild(item("EditCut", "カット", true, "Cmd+X"));
    rt::MenuItem* selectAll =
        menu->addChild(item("EditSelectAll", "すべてを選択...", true, "Cmd+A"));
    app.updateMenus();
    EXPECT_FALSE(cut->enabled()); // nothing selected
    EXPECT_TRUE(selectAll->enabled());
    EXPECT_TRUE(app.dispatch(*selectAll));
    EXPECT_EQ(field->selectedText(), QStringLiteral("コピー元"));
    app.updateMenus();
    ASSERT_TRUE(cut->enabled());
    EXPECT_TRUE(app.dispatch(*cut));
    EXPECT_TRUE(field->text().isEmpty());
    // A window handler bound to the name comes first (the look-up sheet binds these names).
    w.addMenuHandler("EditSelectAll", logs("window"));
    field->setText("abc");
    app.updateMenus();
    EXPECT_TRUE(app.dispatch(*selectAll));
    EXPECT_EQ(log, std::vector<std::string>{"window"});
    EXPECT_TRUE(field->selectedText().isEmpty());
}

// --- the quit sequence ------------------------------------------------------------------------

class QuitSequence : public MenuDispatch {
protected:
    void watch(rt::Window& w, const std::string& name, bool refuse = false) {
        w.CancelClose = [this, name, refuse](bool quitting) {
            log.push_back(name + " CancelClose(" + (quitting ? "quitting" : "not quitting") + ")");
            return refuse;
        };
        w.Close = [this, name] { log.push_back(name + " Close"); };
    }
    void watchApp(bool refuse = false) {
        app.CancelClose = [this, refuse] {
            log.push_back("app CancelClose");
            return refuse;
        };
        app.Close = [this] { log.push_back("app Close"); };
    }
};

TEST_F(QuitSequence, ApplicationQuestionThenEachWindowThenApplicationClose) {
    rt::Window& back = shownWindow();
    rt::Window& front = shownWindow();
    watch(back, "back");
    watch(front, "front");
    watchApp();
    app.quit();
    EXPECT_EQ(log, (std::vector<std::string>{"app CancelClose", "front CancelClose(quitting)",
                                             "front Close", "back CancelClose(quitting)",
                                             "back Close", "app Close"}));
    EXPECT_TRUE(app.quitting());
    EXPECT_TRUE(front.isClosed());
    EXPECT_FALSE(front.visible());
    EXPECT_TRUE(rt::Window::windows().empty());
}

TEST_F(QuitSequence, TheApplicationOrAWindowCanStopIt) {
    rt::Window& w = shownWindow();
    watch(w, "window", /*refuse=*/true);
    watchApp(/*refuse=*/true);
    app.quit();
    EXPECT_EQ(log, std::vector<std::string>{"app CancelClose"});
    EXPECT_FALSE(app.quitting());

    log.clear();
    watchApp(false);
    app.quit();
    EXPECT_EQ(log, (std::vector<std::string>{"app CancelClose", "window CancelClose(quitting)"}));
    EXPECT_FALSE(app.quitting());
    EXPECT_TRUE(w.visible());
    EXPECT_FALSE(w.isClosed());
}

TEST_F(QuitSequence, AWindowWhoseCloseAsksToQuitIsNotAskedAgain) {
    rt::Window& document = shownWindow();
    rt::Window& other = shownWindow();
    watch(other, "other");
    watchApp();
    document.CancelClose = [this](bool quitting) {
        log.push_back(std::string("document CancelClose(") +
                      (quitting ? "quitting" : "not quitting") + ")");
        return false;
    };
    // As the document window does: its Close asks the application to quit.
    document.Close = [this] {
        log.push_back("document Close");
        app.quit();
    };
    EXPECT_TRUE(document.close());
    EXPECT_EQ(log, (std::vector<std::string>{"document CancelClose(not quitting)", "document Close",
                                             "app CancelClose", "other CancelClose(quitting)",
                                             "other Close", "app Close"}));
}

TEST_F(QuitSequence, TheQuitItemQuitsThroughTheSameSequence) {
    rt::Window& w = shownWindow();
    watch(w, "window");
    watchApp();
    app.updateMenus();
    EXPECT_TRUE(app.dispatch(*quitItem));
    EXPECT_EQ(log, (std::vector<std::string>{"app CancelClose", "window CancelClose(quitting)",
                                             "window Close", "app Close"}));
}

} // namespace
