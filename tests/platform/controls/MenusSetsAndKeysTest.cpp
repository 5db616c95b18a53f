// Contextual menus over a canvas (built by the program, answered by the script or shown for real),
// control sets, and the keyboard's held keys.
#include "ControlsFixture.h"

#include "platform/runtime/controls/BevelButton.h"
#include "platform/runtime/controls/Canvas.h"
#include "platform/runtime/controls/ControlSet.h"
#include "platform/runtime/controls/TextField.h"
#include "platform/runtime/graphics/Picture.h"
#include "platform/runtime/kernel/Keyboard.h"
#include "platform/runtime/kernel/MenuItem.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include <cstdlib>
#include <string>

namespace {

using namespace controls_test;

void askForMenu(const rt::Control& c, QPoint at = {5, 6}) {
    QWidget* w = widgetOf(c);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
    QApplication::sendEvent(w, &event);
}

// The colour menu of the icon bar: eight items with icons, the one at `checked` marked.
bool addColours(rt::MenuItem& base, int checked) {
    const char* captions[] = {"白",     "淡灰色", "灰色",   "淡黄色",
                              "淡緑色", "淡青色", "淡赤色", "淡黒色"};
    for (int i = 0; i < 8; ++i) {
        auto item = std::make_shared<rt::MenuItem>("", captions[i]);
        item->setIcon(std::make_shared<rt::Picture>(16, 16));
        item->setChecked(i == checked);
        base.addChild(item);
    }
    return false;
}

class MenusSetsAndKeysTest : public ControlsTest {
protected:
    void SetUp() override {
        makeWindow();
        canvas = std::make_unique<rt::Canvas>(4);
        canvas->setBounds(148, 1, 26, 26);
        canvas->embedIn(*window);
        showWindow();
    }
    std::unique_ptr<rt::Canvas> canvas;
};

TEST_F(MenusSetsAndKeysTest, ContextualMenuShowsWhatTheHandlerAddedAndReportsTheChoice) {
    struct Request {
        int x = -1, y = -1;
    } request;
    canvas->ConstructContextualMenu = [&](rt::MenuItem& base, int x, int y) {
        EXPECT_EQ(base.count(), 0u) << "every request starts with an empty base";
        request = {x, y};
        return addColours(base, 2);
    };
    std::vector<std::string> chosen;
    canvas->ContextualMenuAction = [&](rt::MenuItem& item) {
        chosen.push_back(item.text());
        return false;
    };

    rt::ContextualMenuScript::chooseNext("淡黄色");
    askForMenu(*canvas, {5, 6});
    EXPECT_EQ(request.x, 5);
    EXPECT_EQ(request.y, 6);
    EXPECT_EQ(chosen, (std::vector<std::string>{"淡黄色"}));
    const auto& shown = rt::ContextualMenuScript::shown();
    ASSERT_EQ(shown.size(), 1u);
    ASSERT_EQ(shown[0].size(), 8u);
    int checks = 0;
    for (const auto& item : shown[0]) {
        EXPECT_TRUE(item.hasIcon) << item.caption;
        checks += item.checked;
    }
    EXPECT_EQ(checks, 1);
    EXPECT_TRUE(shown[0][2].checked);

    // Dismissed, or nothing the script names: no action.
    rt::ContextualMenuScript::dismissNext();
    askForMenu(*canvas);
    rt::ContextualMenuScript::chooseNext("紫");
    askForMenu(*canvas);
    EXPECT_EQ(chosen.size(), 1u);
    EXPECT_EQ(shown.size(), 3u);
}

TEST_F(MenusSetsAndKeysTest, AnEmptyBaseShowsNoMenu) {
    int constructed = 0, acted = 0;
    canvas->ConstructContextualMenu = [&](rt::MenuItem&, int, int) {
        ++constructed;
        return false;
    };
    canvas->ContextualMenuAction = [&](rt::MenuItem&) { return ++acted, false; };
    rt::ContextualMenuScript::chooseNext("白");
    askForMenu(*canvas);
    EXPECT_EQ(constructed, 1);
    EXPECT_EQ(acted, 0);
    EXPECT_TRUE(rt::ContextualMenuScript::shown().empty());
}

TEST_F(MenusSetsAndKeysTest, TheRealMenuCarriesCaptionsIconsAndTheCheckMark) {
    rt::ContextualMenuScript::reset(); // a real pop-up this time
    canvas->ConstructContextualMenu = [&](rt::MenuItem& base, int, int) {
        addColours(base, 1);
        base.addChild(std::make_shared<rt::MenuItem>("", "-"));
        auto zoom = std::make_shared<rt::MenuItem>("", "文字を拡大 & 縮小");
        zoom->setEnabled(false);
        base.addChild(zoom);
        return false;
    };
    std::string chosen;
    canvas->ContextualMenuAction = [&](rt::MenuItem& item) {
        chosen = item.text();
        return true;
    };
    struct Seen {
        QStringList texts;
        QList<bool> checked, icons, enabled;
        int separators = 0;
    } seen;
    bool closed = false;
    // Looks at the menu once it is up, then chooses the third colour.
    std::function<void()> inspect = [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) {
            QTimer::singleShot(20, inspect);
            return;
        }
        QAction* third = nullptr;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator()) {
                ++seen.separators;
                continue;
            }
            seen.texts << a->text();
            seen.checked << a->isChecked();
            seen.icons << !a->icon().isNull();
            seen.enabled << a->isEnabled();
            if (seen.texts.size() == 3) third = a;
        }
        closed = true;
        // Chosen from the keyboard, as a person could.
        menu->setActiveAction(third);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(menu, &enter);
    };
    QTimer::singleShot(20, inspect);
    askForMenu(*canvas);
    ASSERT_TRUE(closed);
    ASSERT_EQ(seen.texts.size(), 9);
    EXPECT_EQ(seen.texts[1], QString::fromUtf8("淡灰色"));
    EXPECT_EQ(seen.texts[8], QString::fromUtf8("文字を拡大 && 縮小"))
        << "no mnemonic made of \"&\"";
    EXPECT_EQ(seen.checked,
              (QList<bool>{false, true, false, false, false, false, false, false, false}));
    EXPECT_EQ(seen.icons.count(true), 8);
    EXPECT_FALSE(seen.enabled[8]);
    EXPECT_EQ(seen.separators, 1);
    EXPECT_EQ(chosen, "灰色");
}

TEST_F(MenusSetsAndKeysTest, ControlSetMembersByIndexWithSharedHandlers) {
    rt::ControlSet<rt::BevelButton> books("bookBody");
    rt::ControlSet<rt::TextField> fields("bookTF");
    for (std::int64_t i : {0, 1, 2, 4, 5, 3, 6, 7, 8, 9}) { // the build's own order
        rt::BevelButton& b = books.create(i);
        b.setBounds(35, 13 * double(i), 92, 13);
        b.embedIn(*window);
        rt::TextField& f = fields.create(i);
        f.setBounds(36, 13 * double(i) + 1, 90, 11);
        f.embedIn(*window, &b);
    }
    EXPECT_EQ(books.size(), 10u);
    for (std::int64_t i = 0; i < 10; ++i) {
        ASSERT_NE(books(i), nullptr) << i;
        EXPECT_EQ(books(i)->index(), i);
        EXPECT_TRUE(books(i)->hasIndex());
        EXPECT_EQ(books(i)->name(), "bookBody");
        EXPECT_EQ(fields(i)->parentControl(), books(i)) << "field i lies in button i";
    }
    for (std::int64_t missing : {-1, 10, 100})
        EXPECT_EQ(books(missing), nullptr) << missing;
    EXPECT_EQ(&books.create(3), books(3)) << "an index is never taken twice";
    EXPECT_EQ(books.size(), 10u);

    std::vector<std::int64_t> clicked;
    books.bindAll(&rt::BevelButton::Action,
                  [&](rt::BevelButton& b) { clicked.push_back(b.index()); });
    std::vector<std::string> keys;
    rt::ControlSet<rt::TextField>::bind(*fields(9), &rt::TextField::KeyDown,
                                        [&](rt::TextField& f, const std::string& key) {
                                            keys.push_back(std::to_string(f.index()) + key);
                                            return false;
                                        });
    static_cast<QAbstractButton*>(widgetOf(*books(9)))->click();
    static_cast<QAbstractButton*>(widgetOf(*books(4)))->click();
    EXPECT_EQ(clicked, (std::vector<std::int64_t>{9, 4}));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(widgetOf(*fields(9)), &press);
    EXPECT_EQ(keys, (std::vector<std::string>{"9\r"}));
}

TEST_F(MenusSetsAndKeysTest, HeldKeysByVirtualKeyCode) {
    rt::TextField field;
    field.setBounds(10, 40, 90, 20);
    field.embedIn(*window);
    QWidget* w = widgetOf(field);
    auto press = [&](int key, bool down, bool repeat = false) {
        QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier,
                        QString(), repeat);
        QApplication::sendEvent(w, &event);
    };
    EXPECT_FALSE(rt::Keyboard::AsyncKeyDown(0x33));
    press(Qt::Key_Backspace, true);
    EXPECT_TRUE(rt::Keyboard::AsyncKeyDown(0x33)) << "0x33 is the delete key left of the digits";
    EXPECT_FALSE(rt::Keyboard::AsyncKeyDown(0x75));
    press(Qt::Key_Backspace, false, true); // a repeat's release: still held
    EXPECT_TRUE(rt::Keyboard::AsyncKeyDown(0x33));
    press(Qt::Key_Backspace, false);
    EXPECT_FALSE(rt::Keyboard::AsyncKeyDown(0x33));

    press(Qt::Key_Delete, true);
    EXPECT_TRUE(rt::Keyboard::AsyncKeyDown(0x75));
    EXPECT_FALSE(rt::Keyboard::AsyncKeyDown(0x33));
    rt::Keyboard::reset();
    EXPECT_FALSE(rt::Keyboard::AsyncKeyDown(0x75));

    press(Qt::Key_A, true);
    EXPECT_TRUE(rt::Keyboard::AsyncKeyDown(0x00));
    press(Qt::Key_A, false);
    for (int unknown : {-1, 0x34, 0x7F, 1000})
        EXPECT_FALSE(rt::Keyboard::AsyncKeyDown(unknown)) << unknown;
}

} // namespace

// On X11 the server is asked: a press whose release was lost counts only while the server has the
// key down, and a key held with xdotool counts with no event seen. Run under Xvfb by
// tests/smoke/held-keys.sh; skipped on other platforms.
TEST(HeldKeysOnX11, TheServerIsAskedAndKeysMadeInsideTheApplicationAreWatched) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "the X server is asked only on X11";
    rt::Keyboard::watch();
    QObject target;
    auto send = [&](QEvent::Type type, int key, quint32 scanCode) {
        QKeyEvent event(type, key, Qt::NoModifier, scanCode, 0, 0);
        QCoreApplication::sendEvent(&target, &event);
    };
    auto xdotool = [](const std::string& action, const char* keysym) {
        return std::system(("xdotool " + action + " " + keysym).c_str());
    };
    // A press that came from the server (its scan code, 22 for BackSpace under Xvfb): the server
    // has the key up, so its lost release cannot keep it held.
    send(QEvent::KeyPress, Qt::Key_Backspace, 22);
    EXPECT_FALSE(rt::Keyboard::AsyncKeyDown(0x33));
    const struct {
        const char* keysym;
        int code;
    } keys[] = {{"BackSpace", 0x33}, {"Delete", 0x75}, {"a", 0x00}, {"Return", 0x24}};
    for (const auto& k : keys) {
        SCOPED_TRACE(k.keysym);
        ASSERT_EQ(xdotool("keydown", k.keysym), 0);
        EXPECT_TRUE(rt::Keyboard::AsyncKeyDown(k.code));
        EXPECT_FALSE(rt::Keyboard::AsyncKeyDown(k.code == 0x33 ? 0x75 : 0x33));
        ASSERT_EQ(xdotool("keyup", k.keysym), 0);
        EXPECT_FALSE(rt::Keyboard::AsyncKeyDown(k.code));
    }
    // A key event the application made itself never reached the server: the watch knows it.
    send(QEvent::KeyPress, Qt::Key_Backspace, 0);
    EXPECT_TRUE(rt::Keyboard::AsyncKeyDown(0x33));
    send(QEvent::KeyRelease, Qt::Key_Backspace, 0);
    EXPECT_FALSE(rt::Keyboard::AsyncKeyDown(0x33));
}
