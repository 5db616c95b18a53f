// The sixty menu bindings in their order, dispatch to the window that bound them, and the enabling
// step with its table of states.

#include "WindowTestSupport.h"
#include "support/EventLoop.h"

#include "app/GlobalModule.h"
#include "app/Pictures.h"
#include "menus/MainMenuBar.h"
#include "platform/runtime/controls/Canvas.h"
#include "platform/runtime/kernel/Clipboard.h"
#include "platform/runtime/controls/Label.h"
#include "platform/runtime/kernel/MenuBar.h"
#include "platform/runtime/controls/TextArea.h"

#include "app/Startup.h"
#include "support/UserInput.h"
#include "platform/runtime/kernel/Application.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include <QGuiApplication>
#include <QKeySequence>

#include <algorithm>
#include <functional>
#include <map>

class MainWindowMenus : public WindowTest {
protected:
    rt::MenuItem& item(const std::string& name) {
        rt::MenuItem* found = TheMainMenuBar().find(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    rt::MenuItem& item(const std::string& name, std::int64_t index) {
        rt::MenuItem* found = TheMainMenuBar().find(name, index);
        EXPECT_NE(found, nullptr) << name << index;
        return *found;
    }
    // The application object with the program's menu bar, as start-up makes it.
    static rt::Application* applicationWithMenuBar() {
        if (rt::Application::instance() == nullptr) _NewAppInstance();
        rt::Application* app = rt::Application::instance();
        if (app) app->setMenuBar(&TheMainMenuBar());
        return app;
    }
};

TEST_F(MainWindowMenus, SixtyNamesAreBoundInTheirOrder) {
    auto w = makeWindow();
    const std::vector<std::string> expected = {
        "EditFind",          "FileSave",       "FileSaveAs",    "HelpAbout",
        "FilePdf",           "EditRedo",       "EditUndo",      "TextLink",
        "TextTable",         "TextList",       "TextSpace",     "Orientation",
        "TextSize",          "FontName",       "TextStyle",     "TextColor",
        "FileText",          "FileHTML",       "EditYank",      "TextDictRegist",
        "GoogleTranslate",   "FileClose",      "FileDaving",    "SpeachOff",
        "FilePropatie",      "SpeachCrip",     "FilePrint",     "Speachfile",
        "SpeachOn",          "SpeachCripfile", "FontPanelOpen", "OpenColorPanel",
        "DisplayZoom",       "Ruler",          "Style",         "EditPastePlain",
        "WindowFullScreen",  "WindowTabBar",   "DisplayRooler", "BackColor",
        "EditAuto",          "EditSmert",      "EditWord",      "KeyBordViewer",
        "FileNew",           "WindowLS",       "WindowToDock",  "EJTranslate",
        "proverbDictionary", "JEDictionary",   "EEDictionary",  "JJDictionary",
        "DJDictionary",      "EJDictionary",   "KJDictionary",  "MJDictionary",
        "WJDictionary",      "KKDictionary",   "MacDictionary", "MMDictionary"};
    EXPECT_EQ(w->menuHandlers().names(), expected);
}

TEST_F(MainWindowMenus, AChosenItemReachesTheHandlerOfTheWindowThatBoundIt) {
    auto a = makeWindow();
    auto b = makeWindow();
    GlobalModule::zoomValue = 1.0;
    // An item array handler receives the chosen member's index.
    EXPECT_TRUE(a->menuHandlers().invoke(item("DisplayZoom", 1)));
    EXPECT_DOUBLE_EQ(GlobalModule::zoomValue, 1.1);
    EXPECT_EQ(a->BarText(1)->text(), "1.1");
    EXPECT_EQ(b->BarText(1)->text(), "1") << "only the window the command went through";
    EXPECT_TRUE(b->menuHandlers().invoke(item("DisplayZoom", 2)));
    EXPECT_DOUBLE_EQ(GlobalModule::zoomValue, 1.0);
    EXPECT_TRUE(b->menuHandlers().invoke(item("DisplayZoom", 0)));
    EXPECT_EQ(b->BarText(1)->text(), "1");

    // Print answers that it did not handle the command, whether or not there is text.
    EXPECT_FALSE(a->menuHandlers().invoke(item("FilePrint")));
    // Switches through the menu act on the window's flags and its own text view.
    const double futterTop = a->FutterCanvas()->top(), leftHeight = a->LeftCanvas()->height();
    EXPECT_TRUE(a->menuHandlers().invoke(item("WindowTabBar")));
    EXPECT_FALSE(a->InspectorBarFlag);
    EXPECT_TRUE(b->InspectorBarFlag);
    EXPECT_FALSE(objc::send(a->textView(), "usesInspectorBar").asBool());
    EXPECT_TRUE(objc::send(b->textView(), "usesInspectorBar").asBool());
    EXPECT_EQ(a->FutterCanvas()->top(), futterTop + 26);
    EXPECT_EQ(a->LeftCanvas()->height(), leftHeight + 26);
    EXPECT_TRUE(a->menuHandlers().invoke(item("WindowTabBar")));
    EXPECT_TRUE(objc::send(a->textView(), "usesInspectorBar").asBool());
    EXPECT_EQ(a->FutterCanvas()->top(), futterTop);
    EXPECT_EQ(a->LeftCanvas()->height(), leftHeight);
    // The ruler command hides the ruler shown since Open, then shows it again.
    EXPECT_TRUE(a->menuHandlers().invoke(item("DisplayRooler")));
    EXPECT_FALSE(a->ShowRolerFlag);
    EXPECT_FALSE(objc::send(a->textView(), "isRulerVisible").asBool());
    EXPECT_EQ(a->RollerCanvas()->backdrop(), Pictures::RoolerSize2());
    EXPECT_TRUE(a->menuHandlers().invoke(item("DisplayRooler")));
    EXPECT_TRUE(a->ShowRolerFlag);
    EXPECT_TRUE(objc::send(a->textView(), "isRulerVisible").asBool());
    EXPECT_EQ(a->RollerCanvas()->backdrop(), Pictures::RoolerSize());
}

TEST_F(MainWindowMenus, ZoomStopsAtItsBounds) {
    auto w = makeWindow();
    GlobalModule::zoomValue = 2.5;
    w->_DisplayZoom_Action(1);
    EXPECT_DOUBLE_EQ(GlobalModule::zoomValue, 2.5);
    GlobalModule::zoomValue = 0.4;
    w->_DisplayZoom_Action(2);
    EXPECT_DOUBLE_EQ(GlobalModule::zoomValue, 0.4);
    EXPECT_EQ(w->BarText(1)->text(), "0.4");
}

TEST_F(MainWindowMenus, NamesWithoutAMenuItemAreBoundAndDoNoHarm) {
    auto w = makeWindow();
    for (const char* name : {"HelpAbout", "FileDaving", "OpenColorPanel", "EditSmert",
                             "proverbDictionary", "EditAuto"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(w->menuHandlers().has(name));
    }
    EXPECT_EQ(TheMainMenuBar().find("HelpAbout"), nullptr);
    EXPECT_TRUE(w->_EditSmert_Action());
    EXPECT_TRUE(w->SmartFlag) << "the Open step left it False; the switch inverts it";
}

// The enabling step runs after the update has put every item in its default state; the names are
// those the step touches.
class MainWindowEnabling : public MainWindowMenus {
protected:
    void defaultStates() {
        for (const char* name : {"EditUndo", "EditRedo", "FileSave", "FileText", "SpeachOn",
                                 "SpeachOff", "Speachfile", "SpeachCripfile"})
            item(name).setEnabled(false);
        item("FilePdf").setEnabled(true);
        item("SpeachCrip").setEnabled(true);
        item("FileSaveAs").setEnabled(false);
        item("DisplayZoom", 1).setEnabled(false);
        item("EditPastePlain").setEnabled(true);
    }
    std::string enabledItems() {
        std::string out;
        for (const char* name :
             {"EditUndo", "EditRedo", "FileSave", "FileText", "FilePdf", "SpeachOn", "SpeachOff",
              "Speachfile", "SpeachCrip", "SpeachCripfile"})
            if (item(name).enabled()) out += std::string(out.empty() ? "" : " ") + name;
        return out;
    }
};

TEST_F(MainWindowEnabling, TableOfStates) {
    auto w = makeWindow(true);
    struct Case {
        const char* what;
        std::string text;
        bool changed;
        std::string clipboard;
        std::string enabled;
    } cases[] = {
        {"fresh, empty, unchanged", "", false, "", "FilePdf SpeachCrip"},
        {"text", "本文", false, "", "FilePdf SpeachOn SpeachOff Speachfile SpeachCrip"},
        {"changed, empty", "", true, "", "FileSave FileText FilePdf SpeachCrip"},
        {"clipboard text", "", false, "写し", "FilePdf SpeachCrip SpeachCripfile"},
        {"all", "本文", true, "写し",
         "FileSave FileText FilePdf SpeachOn SpeachOff Speachfile SpeachCrip SpeachCripfile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w->MainTextArea()->setText(c.text); // a new undo history: nothing to undo
        w->textChangFlag = c.changed;
        if (c.clipboard.empty())
            QGuiApplication::clipboard()->clear();
        else
            rt::Clipboard::setText(c.clipboard);
        defaultStates();
        w->Event_EnableMenuItems();
        EXPECT_EQ(enabledItems(), c.enabled);
        // Whatever the document, it may be saved under another name and its text enlarged.
        EXPECT_TRUE(item("FileSaveAs").enabled());
        EXPECT_TRUE(item("DisplayZoom", 1).enabled());
        EXPECT_EQ(item("EditPastePlain").enabled(), !c.clipboard.empty());
    }
}

TEST_F(MainWindowEnabling, UndoAndRedoFollowTheUndoManagerBothWays) {
    auto w = makeWindow(true);
    w->MainTextArea()->setFocus();
    w->MainTextArea()->setSelText("打った文字");
    defaultStates();
    w->Event_EnableMenuItems();
    EXPECT_TRUE(item("EditUndo").enabled());
    EXPECT_FALSE(item("EditRedo").enabled());

    EXPECT_TRUE(w->_EditUndo_Action());
    EXPECT_EQ(w->MainTextArea()->text(), "");
    item("EditUndo").setEnabled(true); // the step also disables
    w->Event_EnableMenuItems();
    EXPECT_FALSE(item("EditUndo").enabled());
    EXPECT_TRUE(item("EditRedo").enabled());

    EXPECT_TRUE(w->_EditRedo_Action());
    EXPECT_EQ(w->MainTextArea()->text(), "打った文字");
}

// The word-input aid offers the document's words that complete the letters before the caret;
// the one chosen takes their place. With no longer word there is nothing to choose.
TEST_F(MainWindowEnabling, TheWordInputAidCompletesFromTheDocumentsWords) {
    auto w = makeWindow(true);
    w->MainTextArea()->setFocus();
    w->MainTextArea()->setSelText("apple applet banana app");
    EXPECT_TRUE(w->_EditWord_Action());
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    QStringList offered;
    for (QAction* a : menu->actions())
        offered << a->text();
    EXPECT_EQ(offered, QStringList({"apple", "applet"}));
    menu->actions().at(1)->trigger();
    menu->close();
    EXPECT_EQ(w->MainTextArea()->text(), "apple applet banana applet");

    w->MainTextArea()->setSelText(" zebra");
    EXPECT_TRUE(w->_EditWord_Action());
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    EXPECT_EQ(w->MainTextArea()->text(), "apple applet banana applet zebra");
}

// After Esc the menu bar holds the keyboard focus while the user goes on from menu to menu: the
// Edit menu's Select All and Find still serve the text the user was editing.
TEST_F(MainWindowMenus, SelectAllAndFindServeTheTextWhileTheMenuBarHoldsTheFocus) {
    rt::Application* app = applicationWithMenuBar();
    ASSERT_NE(app, nullptr);
    auto w = makeWindow(true);
    auto* top = static_cast<QMainWindow*>(w->platformWidget());
    top->activateWindow();
    w->MainTextArea()->setText("本文の文字");
    w->MainTextArea()->setFocus();
    auto* bar = qobject_cast<QMenuBar*>(top->menuWidget());
    ASSERT_NE(bar, nullptr);
    ASSERT_FALSE(bar->actions().isEmpty());
    QMenu* fileMenu = bar->actions().front()->menu();
    ASSERT_NE(fileMenu, nullptr);
    const struct {
        const char* what;
        QWidget* focus;  // where the focus is when the Edit menu is made ready
        QMenu* openMenu; // a menu that is open meanwhile (the user slides over from it)
    } cases[] = {{"the text", nullptr, nullptr},
                 {"the menu bar", bar, nullptr},
                 {"sliding over from the File menu", nullptr, fileMenu},
                 {"the menu bar, sliding over", bar, fileMenu}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.focus) c.focus->setFocus(Qt::MenuBarFocusReason);
        if (c.openMenu) c.openMenu->popup(top->mapToGlobal(QPoint(10, 10)));
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < 2000 &&
               (c.openMenu ? !c.openMenu->isVisible()
                           : c.focus ? QApplication::focusWidget() != c.focus
                                     : !w->MainTextArea()->hasFocus()))
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        item("EditSelectAll").setEnabled(false);
        item("EditFind").setEnabled(false);
        app->updateMenus();
        EXPECT_TRUE(item("EditSelectAll").enabled());
        EXPECT_TRUE(item("EditFind").enabled());
        if (c.openMenu) c.openMenu->hide();
        top->activateWindow();
        w->MainTextArea()->setFocus();
        QApplication::processEvents();
    }
}

// Keys as the user presses them: Ctrl+Alt+V pastes plain text through the menu item; Super+V,
// which the desktop keeps, reaches no item; with nothing on the clipboard the item stands
// disabled and the selected text stays.
TEST_F(MainWindowMenus, PlainPasteAnswersCtrlAltVAndNotTheSuperKey) {
    rt::Application* app = applicationWithMenuBar();
    ASSERT_NE(app, nullptr);
    auto w = makeWindow(true);
    static_cast<QWidget*>(w->platformWidget())->activateWindow();
    w->MainTextArea()->setFocus();
    QElapsedTimer clock;
    clock.start();
    while (!w->MainTextArea()->hasFocus() && clock.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    const struct {
        Qt::KeyboardModifiers modifiers;
        const char* clipboard; // empty: the clipboard holds nothing
        const char* text;      // after the press
    } cases[] = {{Qt::MetaModifier, "平文", "選んだ文"},
                 {Qt::ControlModifier | Qt::AltModifier, "平文", "平文"},
                 {Qt::ControlModifier | Qt::AltModifier, "", "選んだ文"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clipboard);
        w->MainTextArea()->setText("選んだ文");
        w->MainTextArea()->selectAll();
        if (*c.clipboard)
            rt::Clipboard::setText(c.clipboard);
        else
            QGuiApplication::clipboard()->clear();
        app->updateMenus();
        EXPECT_EQ(item("EditPastePlain").enabled(), item("EditPaste").enabled());
        EXPECT_EQ(item("EditPastePlain").enabled(), *c.clipboard != 0);
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_V, c.modifiers);
        QApplication::sendEvent(target, &override);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_V, c.modifiers);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_V, c.modifiers);
        QApplication::sendEvent(target, &release);
        EXPECT_EQ(w->MainTextArea()->text(), c.text) << int(c.modifiers);
    }
}

// A menu opened with a click on its title and closed with Esc gives the keyboard back to the
// text: typing goes on in the document, and the Edit menu still serves the text.
TEST_F(MainWindowMenus, EscapeFromAMenuGivesTheKeysBackToTheText) {
    rt::Application* app = applicationWithMenuBar();
    ASSERT_NE(app, nullptr);
    auto w = makeWindow(true);
    auto* top = static_cast<QMainWindow*>(w->platformWidget());
    top->activateWindow();
    editText(*w, "本文");
    auto* bar = qobject_cast<QMenuBar*>(top->menuWidget());
    ASSERT_NE(bar, nullptr);
    auto waitUntil = [](const std::function<bool()>& done) { return runEventLoopUntil(done); };
    for (int menu : {3, 1}) { // 表示, then 編集
        SCOPED_TRACE(menu);
        QAction* title = bar->actions().at(menu);
        const QPoint at = bar->actionGeometry(title).center();
        QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &release);
        ASSERT_TRUE(waitUntil([&] { return title->menu()->isVisible(); }));
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(title->menu(), &esc);
        ASSERT_TRUE(waitUntil([&] { return !title->menu()->isVisible(); }));
        EXPECT_TRUE(waitUntil([&] { return top->focusWidget() == documentEditor(*w); }))
            << "the keys stay with "
            << (top->focusWidget() ? top->focusWidget()->metaObject()->className() : "nothing");
        item("EditSelectAll").setEnabled(false);
        app->updateMenus();
        EXPECT_TRUE(item("EditSelectAll").enabled());
    }
    typeKeys(*w, "と続き");
    EXPECT_EQ(w->MainTextArea()->text(), "本文と続き");
}

// Every shortcut the menus show, pressed as the user presses it in the document window, reaches
// the item that shows it. Every item is made available for the walk (the window's and the
// application's enabling steps run first, then all items are enabled), each records that it was
// reached, and the quit is answered by the application's question. Only the three keys the menus
// give two items each go to the first of the two.
TEST_F(MainWindowMenus, EveryShownShortcutSentAsAKeyReachesItsOwnItem) {
    rt::Application* app = applicationWithMenuBar();
    ASSERT_NE(app, nullptr);
    auto w = makeWindow(true);
    auto* top = static_cast<QMainWindow*>(w->platformWidget());
    top->activateWindow();
    w->MainTextArea()->setFocus();
    runEventLoopUntil([&] { return w->MainTextArea()->hasFocus(); });
    auto* nativeBar = qobject_cast<QMenuBar*>(top->menuWidget());
    ASSERT_NE(nativeBar, nullptr);

    auto label = [](const rt::MenuItem& item) {
        return item.hasIndex() ? item.name() + "#" + std::to_string(item.index()) : item.name();
    };
    std::string reached;
    struct Restore {
        rt::Application* app;
        std::function<void()> enable = app->EnableMenuItems;
        std::function<bool()> cancelClose = app->CancelClose;
        ~Restore() {
            app->EnableMenuItems = enable;
            app->CancelClose = cancelClose;
        }
    } restore{app};
    std::vector<rt::MenuItem*> all;
    auto everyItem = [&](auto&& self, rt::MenuItem& menu) -> void {
        for (std::size_t i = 0; i < menu.count(); ++i) {
            all.push_back(menu.child(i));
            self(self, *menu.child(i));
        }
    };
    everyItem(everyItem, TheMainMenuBar());
    app->EnableMenuItems = [&, enable = restore.enable] {
        if (enable) enable();
        for (rt::MenuItem* item : all)
            if (!item->isSeparator()) item->setEnabled(true);
    };
    std::string quitItem;
    for (const rt::MenuItem* item : all)
        if (item->role() == rt::MenuItemRole::Quit) quitItem = label(*item);
    app->CancelClose = [&] {
        reached = quitItem;
        return true; // the quit stops at its question
    };

    // The items as the menus show them: the rt tree and the native menus side by side.
    struct Shown {
        rt::MenuItem* item;
        QString keys;
    };
    std::vector<Shown> shown;
    auto walk = [&](auto&& self, rt::MenuItem& menu, const QList<QAction*>& actions) -> void {
        ASSERT_EQ(actions.size(), qsizetype(menu.count())) << menu.name();
        for (std::size_t i = 0; i < menu.count(); ++i) {
            rt::MenuItem& item = *menu.child(i);
            QAction* action = actions[qsizetype(i)];
            if (QMenu* sub = action->menu()) {
                self(self, item, sub->actions());
                continue;
            }
            const qsizetype tab = action->text().indexOf(QLatin1Char('\t'));
            if (tab >= 0 && item.visible() && !item.hasOwnAction())
                shown.push_back({&item, action->text().mid(tab + 1)});
        }
    };
    walk(walk, TheMainMenuBar(), nativeBar->actions());
    // Every item with a shortcut shows one (the clipboard history's entries, hidden while the
    // history is empty, act by themselves).
    const auto withShortcut = std::count_if(all.begin(), all.end(), [](const rt::MenuItem* item) {
        return !item->shortcut().empty() && item->visible() && !item->hasOwnAction();
    });
    ASSERT_EQ(shown.size(), std::size_t(withShortcut));
    ASSERT_GE(shown.size(), 39u);

    std::map<QString, std::string> firstWithKeys, shared;
    for (const Shown& s : shown) {
        const std::string name = label(*s.item);
        if (s.item->role() != rt::MenuItemRole::Quit) {
            if (s.item->hasIndex())
                w->addMenuHandler(s.item->name(), [&reached, n = s.item->name()](std::int64_t i) {
                    reached = n + "#" + std::to_string(i);
                    return true;
                });
            else
                w->addMenuHandler(s.item->name(), [&reached, name] {
                    reached = name;
                    return true;
                });
        }
        const auto [first, fresh] = firstWithKeys.emplace(s.keys, name);
        if (!fresh) shared[s.keys] = first->second + " " + name;
    }
    EXPECT_EQ(shared, (std::map<QString, std::string>{
                          {QStringLiteral("Ctrl+Shift+S"), "FileSaveAs SpeachOff"},
                          {QStringLiteral("Ctrl+E"), "JEDictionary#1 EJDictionary#2"},
                          {QStringLiteral("Ctrl+T"), "TextStyle#0 WindowToDock#1"},
                      }));

    for (const Shown& s : shown) {
        SCOPED_TRACE(label(*s.item) + " " + s.keys.toStdString());
        const QKeySequence sequence = QKeySequence::fromString(s.keys, QKeySequence::NativeText);
        ASSERT_EQ(sequence.count(), 1);
        const QKeyCombination keys = sequence[0];
        reached.clear();
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : top;
        QKeyEvent override(QEvent::ShortcutOverride, keys.key(), keys.keyboardModifiers());
        QApplication::sendEvent(target, &override);
        QKeyEvent press(QEvent::KeyPress, keys.key(), keys.keyboardModifiers());
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, keys.key(), keys.keyboardModifiers());
        QApplication::sendEvent(target, &release);
        EXPECT_EQ(reached, firstWithKeys[s.keys]);
    }
}
