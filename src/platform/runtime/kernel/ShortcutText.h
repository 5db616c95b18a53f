#pragma once
// The shortcut notation of menu items ("Cmd+Shift+S", "Option+esc", "Cmd-3") turned into key
// combinations that are free on a Linux desktop, and the combinations a key press may stand for.

#include <QKeyCombination>
#include <QList>
#include <optional>
#include <string_view>

class QKeyEvent;

namespace rt::platform {

// Cmd -> Ctrl, Option -> Alt, Shift -> Shift, Control -> Ctrl+Alt (the Super key is the
// desktop's); Alt+Esc, which window managers take, becomes Alt+/, and a key the desktop keeps with
// Ctrl+Alt (T, L, D, Delete, Backspace, Tab, Esc, F1-F12) takes Ctrl+Shift. A modifier word is followed by
// "+" or "-". Keys: A-Z (either case), 0-9, ".", ",", "+", "-", "/", F1-F12, "esc". Anything else:
// none.
std::optional<QKeyCombination> parseShortcut(std::string_view text);

// The text shown beside the caption in a menu ("Ctrl+Shift+S"); empty when the text is no shortcut.
QString shortcutDisplayText(std::string_view text);

// A key press as the combinations it can mean. Layouts put some symbols on shifted keys ("+" is
// Shift+= on a US keyboard, Shift+; on a Japanese one): the press of such a symbol also stands for
// the combination without Shift, and a shifted "." or "," or "-" (">", "<", "_" on US keyboards)
// also for the unshifted key with Shift. Keypad keys count as the main keys.
QList<QKeyCombination> keyCombinationsOf(const QKeyEvent& event);

} // namespace rt::platform
