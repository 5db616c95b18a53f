#include "RuntimeFixture.h"

#include "platform/runtime/kernel/NativeMenuBar.h"
#include "platform/runtime/graphics/Picture.h"

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

namespace {

using runtime_test::item;
using runtime_test::waitFor;

QMenuBar* barOf(rt::Window& w) {
    return qobject_cast<QMenuBar*>(static_cast<QMainWindow*>(w.platformWidget())->menuWidget());
}

QStringList titles(const QList<QAction*>& actions) {
    QStringList list;
    for (QAction* a : actions)
        list << (a->isSeparator() ? QStringLiteral("-") : a->text());
    return list;
}

class NativeBar : public runtime_test::RuntimeTest {
protected:
    NativeBar() {
        file = bar.addChild(item("FileMenu", "ファイル"));
        fileNew = file->addChild(item("FileNew", "新規", true, "Cmd+N"));
        file->addChild(item("Separator1", "-"));
        voices = file->addChild(item("FileVoice", "音声変更"));
        voices->addChild(item("Voice", "Kyoko"))->setIndex(0);
        save = file->addChild(item("FileSaveAs", "別名で保存...", false, "Cmd+Shift+S"));
        edit = bar.addChild(item("EditMenu", "編集"));
    }

    rt::platform::NativeMenuBar* view() { return rt::platform::NativeMenuBar::forBar(&bar); }
    QAction* action(const rt::MenuItem* i) { return view()->actionFor(i); }
    QMenu* menu(const rt::MenuItem* i) { return view()->menuFor(i); }

    rt::MenuItem *file, *fileNew, *voices, *save, *edit;
};

TEST_F(NativeBar, MirrorsTheTreeInEveryWindow) {
    rt::Window& one = shownWindow();
    rt::Window& two = shownWindow();
    QMenuBar* b1 = barOf(one);
    QMenuBar* b2 = barOf(two);
    ASSERT_NE(b1, nullptr);
    ASSERT_NE(b2, nullptr);
    ASSERT_NE(b1, b2);
    EXPECT_EQ(titles(b1->actions()), (QStringList{"ファイル", "編集"}));
    EXPECT_EQ(b1->actions(), b2->actions()); // one logical bar: the same menus in both
    EXPECT_EQ(one.shownMenuBar(), &bar);

    QMenu* fileMenu = b1->actions()[0]->menu();
    ASSERT_NE(fileMenu, nullptr);
    EXPECT_EQ(titles(fileMenu->actions()),
              (QStringList{"新規\tCtrl+N", "-", "音声変更", "別名で保存...\tCtrl+Shift+S"}));
    EXPECT_TRUE(fileMenu->actions()[1]->isSeparator());
    ASSERT_NE(fileMenu->actions()[2]->menu(), nullptr); // an item with children is a submenu
    EXPECT_EQ(titles(fileMenu->actions()[2]->menu()->actions()), QStringList{"Kyoko"});
    EXPECT_TRUE(fileMenu->actions()[1]->text().isEmpty()); // no "-" drawn as a section title
    // A menu of the bar is a menu even while it holds nothing (the clipboard history at start).
    ASSERT_NE(b1->actions()[1]->menu(), nullptr);
    EXPECT_TRUE(b1->actions()[1]->menu()->actions().isEmpty());
    // Qt matches no shortcut itself: several items share some.
    EXPECT_TRUE(action(fileNew)->shortcut().isEmpty());
}

TEST_F(NativeBar, FollowsCaptionCheckEnabledVisibleShortcutAndIcon) {
    rt::Window& w = shownWindow();
    (void)w;
    rt::MenuItem* kyoko = voices->child(0);
    QAction* a = action(kyoko);
    kyoko->setText("Kyoko (日本語)");
    EXPECT_EQ(a->text(), QStringLiteral("Kyoko (日本語)"));
    EXPECT_FALSE(a->isChecked());
    kyoko->setChecked(true);
    EXPECT_TRUE(a->isChecked());
    kyoko->setChecked(false);
    EXPECT_FALSE(a->isChecked());
    EXPECT_FALSE(a->isCheckable()); // no empty box on an unchecked item
    kyoko->setEnabled(false);
    EXPECT_FALSE(a->isEnabled());
    kyoko->setVisible(false);
    EXPECT_FALSE(a->isVisible());
    kyoko->setShortcut("Option+F5");
    EXPECT_EQ(a->text(), QStringLiteral("Kyoko (日本語)\tAlt+F5"));
    auto picture = std::make_shared<rt::Picture>(16, 16);
    kyoko->setIcon(picture);
    EXPECT_FALSE(a->icon().isNull());
    kyoko->setIcon(nullptr);
    EXPECT_TRUE(a->icon().isNull());
    voices->setText("声");
    EXPECT_EQ(menu(voices)->title(), QStringLiteral("声"));
    fileNew->setText("-");
    EXPECT_TRUE(action(fileNew)->isSeparator());
}

TEST_F(NativeBar, FollowsChildrenAddedInsertedAndRemoved) {
    rt::Window& w = shownWindow();
    QMenu* fileMenu = menu(file);
    file->insertChild(0, item("FileOpen", "開く..."));
    file->addChild(item("FileQuit", "終了", true, "Cmd+Q"));
    EXPECT_EQ(titles(fileMenu->actions()),
              (QStringList{"開く...", "新規\tCtrl+N", "-", "音声変更",
                           "別名で保存...\tCtrl+Shift+S", "終了\tCtrl+Q"}));
    file->removeChild(std::size_t(1));
    file->removeChild(file->child("FileSaveAs"));
    EXPECT_EQ(titles(fileMenu->actions()),
              (QStringList{"開く...", "-", "音声変更", "終了\tCtrl+Q"}));
    EXPECT_EQ(action(fileNew), nullptr); // dropped with its item

    // The font list grows member by member.
    rt::MenuItem* fontMenu = edit->addChild(item("FontMenu", "全てのフォント"));
    fontMenu->addChild(item("FontName", "フォント"))->setIndex(0);
    for (int i = 1; i <= 50; ++i)
        bar.installArrayMember(item("FontName", "Font " + std::to_string(i)));
    EXPECT_EQ(menu(fontMenu)->actions().size(), 51);
    EXPECT_EQ(menu(fontMenu)->actions().last()->text(), QStringLiteral("Font 50"));

    // A new top-level menu reaches the bars of all windows.
    rt::Window& later = shownWindow();
    bar.insertChild(1, item("StyleMenu", "フォーマット"))->addChild(item("TextSize", "9"));
    for (rt::Window* win : {&w, &later})
        EXPECT_EQ(titles(barOf(*win)->actions()),
                  (QStringList{"ファイル", "フォーマット", "編集"}));

    // An item that gains a child becomes a submenu title, and back.
    rt::MenuItem* open = file->child(0);
    open->addChild(item("Recent", "最近"));
    ASSERT_NE(fileMenu->actions()[0]->menu(), nullptr);
    EXPECT_EQ(titles(fileMenu->actions()[0]->menu()->actions()), QStringList{"最近"});
    open->removeChild(std::size_t(0));
    EXPECT_EQ(fileMenu->actions()[0]->menu(), nullptr);
    EXPECT_EQ(fileMenu->actions()[0]->text(), QStringLiteral("開く..."));

    // Clearing a menu and building it again (the clipboard history does so every second).
    for (int round = 0; round < 3; ++round) {
        while (edit->count() > 0)
            edit->removeChild(std::size_t(0));
        for (int i = 0; i < 10; ++i)
            edit->addChild(item("ClipBordMenuItem", "entry " + std::to_string(i), true,
                                "Cmd-" + std::to_string(i)));
    }
    EXPECT_EQ(menu(edit)->actions().size(), 10);
    EXPECT_EQ(menu(edit)->actions()[3]->text(), QStringLiteral("entry 3\tCtrl+3"));
}

TEST_F(NativeBar, OpeningAMenuUpdatesTheEnabledStates) {
    shownWindow();
    app.addMenuHandler("FileNew", rt::MenuHandlerTable::Plain([] { return true; }));
    fileNew->setEnabled(false);
    save->setEnabled(true);
    Q_EMIT menu(file)->aboutToShow();
    EXPECT_TRUE(action(fileNew)->isEnabled());
    EXPECT_FALSE(action(save)->isEnabled());
}

TEST_F(NativeBar, ChoosingAnActionDispatchesItsItem) {
    shownWindow();
    int calls = 0;
    app.addMenuHandler("FileNew", rt::MenuHandlerTable::Plain([&] {
                           ++calls;
                           fileNew->setChecked(false);
                           return true;
                       }));
    app.updateMenus();
    action(fileNew)->trigger();
    EXPECT_EQ(calls, 1);
    // The item alone decides its check mark, whatever the platform does on a trigger.
    EXPECT_FALSE(action(fileNew)->isChecked());
    fileNew->setChecked(true);
    action(fileNew)->trigger();
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(action(fileNew)->isChecked());
}

TEST_F(NativeBar, ACommandMayRemoveTheItemThatWasChosen) {
    shownWindow();
    app.addMenuHandler("FileNew", rt::MenuHandlerTable::Plain([&] {
                           file->removeChild(fileNew);
                           return true;
                       }));
    app.updateMenus();
    QAction* a = action(fileNew);
    a->trigger();
    EXPECT_EQ(file->child("FileNew"), nullptr);
    QApplication::processEvents(); // the dropped action goes now
    EXPECT_EQ(menu(file)->actions().size(), 3);
}

TEST_F(NativeBar, AnErrorInACommandIsReportedAndTheLoopGoesOn) {
    shownWindow();
    app.addMenuHandler("FileNew", rt::MenuHandlerTable::Plain(
                                      []() -> bool { throw std::runtime_error("disk on fire"); }));
    app.updateMenus();
    EXPECT_NO_THROW(action(fileNew)->trigger());
    ASSERT_EQ(rt::DialogScript::shown().size(), 1u);
    EXPECT_NE(rt::DialogScript::shown()[0].message.find("disk on fire"), std::string::npos);
}

// --- shortcuts -------------------------------------------------------------------------------

// Records the keys that reach it.
class KeyTarget : public QWidget {
public:
    using QWidget::QWidget;
    std::vector<QKeyCombination> received;

protected:
    void keyPressEvent(QKeyEvent* e) override { received.push_back(e->keyCombination()); }
};

class Shortcuts : public NativeBar {
protected:
    Shortcuts() {
        // Two items carry "Cmd+E", as the look-up menu's two dictionaries do.
        rt::MenuItem* look = bar.addChild(item("toolMenu", " 翻訳/辞書"));
        first = look->addChild(item("JEDictionary", "和英", true, "Cmd+E"));
        first->setIndex(1);
        second = look->addChild(item("EJDictionary", "英和", true, "Cmd+E"));
        second->setIndex(4);
        for (const char* name : {"JEDictionary", "EJDictionary", "FileNew", "FileSaveAs"})
            app.addMenuHandler(name, rt::MenuHandlerTable::Plain([this, name] {
                                   chosen.push_back(name);
                                   return true;
                               }));
    }

    // Delivers a key press as the platform does: the override question first, then the press.
    bool press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QKeyEvent override(QEvent::ShortcutOverride, key, modifiers);
        QApplication::sendEvent(target, &override);
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        return QApplication::sendEvent(target, &press) && press.isAccepted();
    }

    KeyTarget* focusedTarget(rt::Window& w) {
        auto* target = new KeyTarget(static_cast<QWidget*>(w.contentWidget()));
        target->setFocusPolicy(Qt::StrongFocus);
        target->show();
        target->setFocus();
        return target;
    }

    rt::MenuItem *first, *second;
    std::vector<std::string> chosen;
};

TEST_F(Shortcuts, TheFirstEnabledItemWithTheKeyTakesItAndTheKeyGoesNoFurther) {
    rt::Window& w = shownWindow();
    KeyTarget* target = focusedTarget(w);
    press(target, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(chosen, std::vector<std::string>{"JEDictionary"});
    EXPECT_TRUE(target->received.empty());

    // With the first one disabled by the update (its auto mark cleared), the second takes it.
    first->setAutoEnable(false);
    chosen.clear();
    press(target, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(chosen, std::vector<std::string>{"EJDictionary"});

    // Hidden items are passed over too.
    second->setVisible(false);
    chosen.clear();
    press(target, Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(target->received.size(), 1u);
}

TEST_F(Shortcuts, KeysThatNoEnabledItemTakesReachTheFocusedWidget) {
    rt::Window& w = shownWindow();
    KeyTarget* target = focusedTarget(w);
    press(target, Qt::Key_S,
          Qt::ControlModifier | Qt::ShiftModifier); // FileSaveAs: auto mark clear
    press(target, Qt::Key_X, Qt::ControlModifier);  // no item at all
    press(target, Qt::Key_N, Qt::NoModifier);       // typing
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(target->received,
              (std::vector<QKeyCombination>{Qt::CTRL | Qt::SHIFT | Qt::Key_S, Qt::CTRL | Qt::Key_X,
                                            QKeyCombination(Qt::Key_N)}));
    press(target, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(chosen, std::vector<std::string>{"FileNew"});
    EXPECT_EQ(target->received.size(), 3u);
}

TEST_F(Shortcuts, CopyInATextFieldStillCopiesWhenNoItemClaimsIt) {
    rt::Window& w = shownWindow();
    auto* field = new QLineEdit(static_cast<QWidget*>(w.contentWidget()));
    field->setText("abc");
    field->show();
    field->setFocus();
    bar.child("EditMenu")
        ->addChild(item("EditCopy2", "コピー", true, "Cmd+A")); // nothing serves it
    press(field, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field->selectedText(), QStringLiteral("abc")); // the field's own select-all ran
}

TEST_F(Shortcuts, ModalWindowsAndSheetsMatchNoShortcuts) {
    rt::Window& document = shownWindow();
    rt::Window& sheet = newWindow();
    KeyTarget* target = nullptr;
    bool pressed = false;
    QTimer::singleShot(0, [&] {
        target = focusedTarget(sheet);
        press(target, Qt::Key_N, Qt::ControlModifier);
        pressed = true;
        sheet.close();
    });
    sheet.showModalWithin(&document);
    ASSERT_TRUE(pressed);
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(target->received.size(), 1u);
}

} // namespace
