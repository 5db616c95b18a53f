#include "platform/runtime/kernel/ShortcutText.h"

#include "platform/runtime/kernel/Text.h"

#include <QKeyEvent>
#include <QKeySequence>
#include <string>

namespace rt::platform {

namespace {

enum Word : unsigned { Cmd = 1, Shift = 2, Option = 4, Control = 8 };

struct ModifierWord {
    std::string_view word;
    Word modifier;
};

constexpr ModifierWord modifierWords[] = {
    {"Cmd", Cmd},
    {"Shift", Shift},
    {"Option", Option},
    {"Control", Control},
};

// The notation's modifiers on a Linux desktop. Command is Ctrl and Option is Alt; the Super key
// belongs to the desktop (it opens its overview and notification lists), so Control, which a menu
// uses beside Command, becomes Ctrl with Alt: plain paste "Control+V" is Ctrl+Alt+V. Ctrl with
// Shift would not do: "Cmd+Shift+S" and a "Shift+Control+S" would meet on it.
Qt::KeyboardModifiers linuxModifiers(unsigned words) {
    Qt::KeyboardModifiers modifiers;
    if (words & (Cmd | Control)) modifiers |= Qt::ControlModifier;
    if (words & Shift) modifiers |= Qt::ShiftModifier;
    if (words & (Option | Control)) modifiers |= Qt::AltModifier;
    return modifiers;
}

// Keys that desktops keep for themselves with Ctrl+Alt: a terminal (T), the screen lock (L), the
// desktop (D), the session (Delete, Backspace), the window switcher (Tab, Esc) and the virtual
// consoles (the function keys).
bool keptWithCtrlAlt(Qt::Key key) {
    switch (key) {
    case Qt::Key_T:
    case Qt::Key_L:
    case Qt::Key_D:
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
    case Qt::Key_Escape:
        return true;
    default:
        return key >= Qt::Key_F1 && key <= Qt::Key_F12;
    }
}

// Combinations that window managers keep for themselves, and what a menu uses in their place:
// Alt+Esc cycles the windows, so Alt+/ (a word completion in many editors); a key the desktop
// keeps with Ctrl+Alt takes Ctrl+Shift instead of Alt.
QKeyCombination freeOnTheDesktop(QKeyCombination keys) {
    if (keys == QKeyCombination(Qt::AltModifier, Qt::Key_Escape))
        return QKeyCombination(Qt::AltModifier, Qt::Key_Slash);
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    if ((keys.keyboardModifiers() & ctrlAlt) == ctrlAlt && keptWithCtrlAlt(keys.key()))
        return QKeyCombination((keys.keyboardModifiers() & ~Qt::AltModifier) | Qt::ShiftModifier,
                               keys.key());
    return keys;
}

std::optional<Qt::Key> keyOf(std::string_view key) {
    if (key.size() == 1) {
        const char c = key[0];
        if (c >= 'A' && c <= 'Z') return Qt::Key(Qt::Key_A + (c - 'A'));
        if (c >= 'a' && c <= 'z') return Qt::Key(Qt::Key_A + (c - 'a'));
        if (c >= '0' && c <= '9') return Qt::Key(Qt::Key_0 + (c - '0'));
        switch (c) {
        case '.':
            return Qt::Key_Period;
        case ',':
            return Qt::Key_Comma;
        case '+':
            return Qt::Key_Plus;
        case '-':
            return Qt::Key_Minus;
        case '/':
            return Qt::Key_Slash;
        default:
            return std::nullopt;
        }
    }
    if (equalsIgnoringCase(key, "esc")) return Qt::Key_Escape;
    if (key.size() >= 2 && key.size() <= 3 && (key[0] == 'F' || key[0] == 'f')) {
        int n = 0;
        for (char c : key.substr(1)) {
            if (c < '0' || c > '9') return std::nullopt;
            n = n * 10 + (c - '0');
        }
        if (n >= 1 && n <= 12 && key[1] != '0') return Qt::Key(Qt::Key_F1 + (n - 1));
    }
    return std::nullopt;
}

bool isLetterOrDigit(int key) {
    return (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
}

} // namespace

std::optional<QKeyCombination> parseShortcut(std::string_view text) {
    unsigned words = 0;
    for (;;) {
        bool matched = false;
        for (const auto& m : modifierWords) {
            // A word counts as a modifier only when a separator and a key follow it, so "Cmd+-"
            // reads as the key "-" and not as a dangling modifier.
            if (text.size() > m.word.size() + 1 &&
                equalsIgnoringCase(text.substr(0, m.word.size()), m.word) &&
                (text[m.word.size()] == '+' || text[m.word.size()] == '-')) {
                words |= m.modifier;
                text.remove_prefix(m.word.size() + 1);
                matched = true;
                break;
            }
        }
        if (!matched) break;
    }
    const auto key = keyOf(text);
    if (!key) return std::nullopt;
    return freeOnTheDesktop(QKeyCombination(linuxModifiers(words), *key));
}

QString shortcutDisplayText(std::string_view text) {
    const auto combination = parseShortcut(text);
    if (!combination) return {};
    return QKeySequence(*combination).toString(QKeySequence::NativeText);
}

QList<QKeyCombination> keyCombinationsOf(const QKeyEvent& event) {
    QList<QKeyCombination> list;
    const int key = event.key();
    switch (key) {
    case Qt::Key_unknown:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return list;
    default:
        break;
    }
    const Qt::KeyboardModifiers modifiers =
        event.modifiers() &
        (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    list.append(QKeyCombination(modifiers, Qt::Key(key)));
    if (modifiers & Qt::ShiftModifier) {
        if (!isLetterOrDigit(key) && !(key >= Qt::Key_F1 && key <= Qt::Key_F35) &&
            key != Qt::Key_Escape)
            list.append(QKeyCombination(modifiers & ~Qt::ShiftModifier, Qt::Key(key)));
        Qt::Key base = Qt::Key_unknown;
        switch (key) {
        case Qt::Key_Greater:
            base = Qt::Key_Period;
            break;
        case Qt::Key_Less:
            base = Qt::Key_Comma;
            break;
        case Qt::Key_Underscore:
            base = Qt::Key_Minus;
            break;
        default:
            break;
        }
        if (base != Qt::Key_unknown) list.append(QKeyCombination(modifiers, base));
    }
    return list;
}

} // namespace rt::platform
