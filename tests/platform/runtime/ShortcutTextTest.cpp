#include "platform/runtime/kernel/ShortcutText.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

using rt::platform::keyCombinationsOf;
using rt::platform::parseShortcut;

TEST(ShortcutText, ParsesTheNotation) {
    const struct {
        const char* text;
        QKeyCombination keys;
    } cases[] = {
        {"Cmd+N", Qt::CTRL | Qt::Key_N},
        {"Cmd+Shift+S", Qt::CTRL | Qt::SHIFT | Qt::Key_S},
        {"Cmd+Option+P", Qt::CTRL | Qt::ALT | Qt::Key_P},
        // Control goes to Ctrl with Alt, never to the desktop's Super key, nor to Ctrl+Shift,
        // which Command with Shift has; where the desktop keeps Ctrl+Alt and the key, Ctrl+Shift.
        {"Shift+Control+N", Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_N},
        {"Control+V", Qt::CTRL | Qt::ALT | Qt::Key_V},
        {"Control+Y", Qt::CTRL | Qt::ALT | Qt::Key_Y},
        {"Control+T", Qt::CTRL | Qt::SHIFT | Qt::Key_T},
        {"Control+F2", Qt::CTRL | Qt::SHIFT | Qt::Key_F2},
        {"Cmd+Option+L", Qt::CTRL | Qt::SHIFT | Qt::Key_L},
        {"Option+esc", Qt::ALT | Qt::Key_Slash}, // window managers take Alt+Esc
        {"Option+F4", Qt::ALT | Qt::Key_F4},
        {"Cmd+F5", Qt::CTRL | Qt::Key_F5},
        {"Cmd+F12", Qt::CTRL | Qt::Key_F12},
        {"Cmd++", Qt::CTRL | Qt::Key_Plus},
        {"Cmd+-", Qt::CTRL | Qt::Key_Minus},
        {"Cmd+Shift+.", Qt::CTRL | Qt::SHIFT | Qt::Key_Period},
        {"Cmd+,", Qt::CTRL | Qt::Key_Comma},
        {"Cmd+0", Qt::CTRL | Qt::Key_0},
        {"Cmd-3", Qt::CTRL | Qt::Key_3}, // the dash form binds Command and the digit
        {"Cmd--", Qt::CTRL | Qt::Key_Minus},
    };
    for (const auto& c : cases) {
        const auto parsed = parseShortcut(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.keys) << c.text;
    }
}

TEST(ShortcutText, RefusesWhatIsNoShortcut) {
    for (const char* text : {"", "Cmd+", "Cmd", "Cmd+Shift+", "Cmd+F13", "Cmd+F0", "Cmd+Tab",
                             "Cmd+AB", "Hyper+A", "Cmd+é"})
        EXPECT_FALSE(parseShortcut(text).has_value()) << text;
}

TEST(ShortcutText, ShowsThePlatformsNames) {
    EXPECT_EQ(rt::platform::shortcutDisplayText("Cmd+Shift+S"), QStringLiteral("Ctrl+Shift+S"));
    EXPECT_EQ(rt::platform::shortcutDisplayText("Option+esc"), QStringLiteral("Alt+/"));
    EXPECT_EQ(rt::platform::shortcutDisplayText("Control+V"), QStringLiteral("Ctrl+Alt+V"));
    EXPECT_EQ(rt::platform::shortcutDisplayText("Shift+Control+N"),
              QStringLiteral("Ctrl+Alt+Shift+N"));
    EXPECT_TRUE(rt::platform::shortcutDisplayText("").isEmpty());
}

TEST(ShortcutText, ShiftedSymbolsMatchTheirNotation) {
    // "+" typed with Shift (US and Japanese layouts) is "Cmd++"; ">" is Shift and ".".
    const QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier,
                         "+");
    EXPECT_TRUE(keyCombinationsOf(plus).contains(*parseShortcut("Cmd++")));
    const QKeyEvent keypadPlus(QEvent::KeyPress, Qt::Key_Plus,
                               Qt::ControlModifier | Qt::KeypadModifier, "+");
    EXPECT_TRUE(keyCombinationsOf(keypadPlus).contains(*parseShortcut("Cmd++")));
    const QKeyEvent greater(QEvent::KeyPress, Qt::Key_Greater,
                            Qt::ControlModifier | Qt::ShiftModifier, ">");
    EXPECT_TRUE(keyCombinationsOf(greater).contains(*parseShortcut("Cmd+Shift+.")));
    // A shifted letter stays a shifted letter.
    const QKeyEvent shiftS(QEvent::KeyPress, Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier,
                           "S");
    EXPECT_FALSE(keyCombinationsOf(shiftS).contains(*parseShortcut("Cmd+S")));
    EXPECT_TRUE(keyCombinationsOf(shiftS).contains(*parseShortcut("Cmd+Shift+S")));
    const QKeyEvent control(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_TRUE(keyCombinationsOf(control).isEmpty());
}

} // namespace
