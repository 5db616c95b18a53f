#include "platform/runtime/kernel/Keyboard.h"

#include "platform/runtime/controls/ControlSupport.h"
#include "platform/runtime/kernel/X11Server.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <vector>

namespace rt {

namespace {

// The keys held now, as the key presses and releases that reached the application tell it, each
// with the scan code its press came with (0 for a key event that the application made itself).
// A release can be lost (a grab, a window that went away with the focus): the keys are forgotten
// whenever the focus moves to another window, and the display server is asked where it can tell.
class KeyWatch final : public QObject {
public:
    std::map<int, quint32> held;

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            held[key->key()] = key->nativeScanCode();
            break;
        }
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            // A held key repeats as release and press pairs; only the real release counts.
            if (!key->isAutoRepeat()) held.erase(key->key());
            break;
        }
        case QEvent::ApplicationStateChange:
            // Releases made while another application has the focus never arrive.
            if (QGuiApplication::applicationState() != Qt::ApplicationActive) held.clear();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

QPointer<KeyWatch>& keyWatch() {
    static QPointer<KeyWatch> watch;
    return watch;
}

// Virtual key codes of the program's keyboard layout and the keys they stand for here.
int qtKeyOf(int code) {
    static const struct {
        int code;
        int key;
    } keys[] = {
        {0x00, Qt::Key_A},        {0x01, Qt::Key_S},         {0x02, Qt::Key_D},
        {0x03, Qt::Key_F},        {0x04, Qt::Key_H},         {0x05, Qt::Key_G},
        {0x06, Qt::Key_Z},        {0x07, Qt::Key_X},         {0x08, Qt::Key_C},
        {0x09, Qt::Key_V},        {0x0B, Qt::Key_B},         {0x0C, Qt::Key_Q},
        {0x0D, Qt::Key_W},        {0x0E, Qt::Key_E},         {0x0F, Qt::Key_R},
        {0x10, Qt::Key_Y},        {0x11, Qt::Key_T},         {0x12, Qt::Key_1},
        {0x13, Qt::Key_2},        {0x14, Qt::Key_3},         {0x15, Qt::Key_4},
        {0x16, Qt::Key_6},        {0x17, Qt::Key_5},         {0x18, Qt::Key_Equal},
        {0x19, Qt::Key_9},        {0x1A, Qt::Key_7},         {0x1B, Qt::Key_Minus},
        {0x1C, Qt::Key_8},        {0x1D, Qt::Key_0},         {0x1E, Qt::Key_BracketRight},
        {0x1F, Qt::Key_O},        {0x20, Qt::Key_U},         {0x21, Qt::Key_BracketLeft},
        {0x22, Qt::Key_I},        {0x23, Qt::Key_P},         {0x24, Qt::Key_Return},
        {0x25, Qt::Key_L},        {0x26, Qt::Key_J},         {0x27, Qt::Key_Apostrophe},
        {0x28, Qt::Key_K},        {0x29, Qt::Key_Semicolon}, {0x2A, Qt::Key_Backslash},
        {0x2B, Qt::Key_Comma},    {0x2C, Qt::Key_Slash},     {0x2D, Qt::Key_N},
        {0x2E, Qt::Key_M},        {0x2F, Qt::Key_Period},    {0x30, Qt::Key_Tab},
        {0x31, Qt::Key_Space},    {0x32, Qt::Key_QuoteLeft}, {0x33, Qt::Key_Backspace},
        {0x35, Qt::Key_Escape},   {0x36, Qt::Key_Control},   {0x37, Qt::Key_Control},
        {0x38, Qt::Key_Shift},    {0x39, Qt::Key_CapsLock},  {0x3A, Qt::Key_Alt},
        {0x3B, Qt::Key_Meta},     {0x3C, Qt::Key_Shift},     {0x3D, Qt::Key_Alt},
        {0x3E, Qt::Key_Meta},     {0x4C, Qt::Key_Enter},     {0x60, Qt::Key_F5},
        {0x61, Qt::Key_F6},       {0x62, Qt::Key_F7},        {0x63, Qt::Key_F3},
        {0x64, Qt::Key_F8},       {0x65, Qt::Key_F9},        {0x67, Qt::Key_F11},
        {0x6D, Qt::Key_F10},      {0x6F, Qt::Key_F12},       {0x72, Qt::Key_Insert},
        {0x73, Qt::Key_Home},     {0x74, Qt::Key_PageUp},    {0x75, Qt::Key_Delete},
        {0x76, Qt::Key_F4},       {0x77, Qt::Key_End},       {0x78, Qt::Key_F2},
        {0x79, Qt::Key_PageDown}, {0x7A, Qt::Key_F1},        {0x7B, Qt::Key_Left},
        {0x7C, Qt::Key_Right},    {0x7D, Qt::Key_Down},      {0x7E, Qt::Key_Up},
    };
    for (const auto& k : keys)
        if (k.code == code) return k.key;
    return 0;
}

Qt::KeyboardModifier modifierOf(int key) {
    switch (key) {
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    case Qt::Key_Meta:
        return Qt::MetaModifier;
    default:
        return Qt::NoModifier;
    }
}

// The X keysyms of a key: both cases of a letter, the keypad's twin of an editing key. None for
// the modifiers, which are asked of the platform as modifiers.
std::vector<xcb_keysym_t> keysymsOf(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return {xcb_keysym_t(key), xcb_keysym_t(key + 0x20)};
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) return {xcb_keysym_t(key)};
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return {xcb_keysym_t(0xffbe + (key - Qt::Key_F1))};
    switch (key) {
    case Qt::Key_Backspace:
        return {0xff08};
    case Qt::Key_Tab:
        return {0xff09};
    case Qt::Key_Return:
        return {0xff0d};
    case Qt::Key_Escape:
        return {0xff1b};
    case Qt::Key_Enter:
        return {0xff8d};
    case Qt::Key_CapsLock:
        return {0xffe5};
    case Qt::Key_Delete:
        return {0xffff, 0xff9f};
    case Qt::Key_Insert:
        return {0xff63, 0xff9e};
    case Qt::Key_Home:
        return {0xff50, 0xff95};
    case Qt::Key_End:
        return {0xff57, 0xff9c};
    case Qt::Key_PageUp:
        return {0xff55, 0xff9a};
    case Qt::Key_PageDown:
        return {0xff56, 0xff9b};
    case Qt::Key_Left:
        return {0xff51, 0xff96};
    case Qt::Key_Up:
        return {0xff52, 0xff97};
    case Qt::Key_Right:
        return {0xff53, 0xff98};
    case Qt::Key_Down:
        return {0xff54, 0xff99};
    default:
        return {};
    }
}

// Whether the X server has the key down now (the keymap query, over the keyboard's mapping of
// key codes to keysyms); nothing where the platform is not X11 or the key has no keysym here.
std::optional<bool> x11KeyDown(int key) {
    namespace x11 = platform::x11;
    xcb_connection_t* connection = x11::connection();
    const std::vector<xcb_keysym_t> keysyms = keysymsOf(key);
    if (!connection || keysyms.empty()) return std::nullopt;
    auto getSetup = x11::function<decltype(&xcb_get_setup)>("xcb_get_setup");
    auto getMapping =
        x11::function<decltype(&xcb_get_keyboard_mapping)>("xcb_get_keyboard_mapping");
    auto getMappingReply =
        x11::function<decltype(&xcb_get_keyboard_mapping_reply)>("xcb_get_keyboard_mapping_reply");
    auto mappingKeysyms = x11::function<decltype(&xcb_get_keyboard_mapping_keysyms)>(
        "xcb_get_keyboard_mapping_keysyms");
    auto queryKeymap = x11::function<decltype(&xcb_query_keymap)>("xcb_query_keymap");
    auto queryKeymapReply =
        x11::function<decltype(&xcb_query_keymap_reply)>("xcb_query_keymap_reply");
    if (!getSetup || !getMapping || !getMappingReply || !mappingKeysyms || !queryKeymap ||
        !queryKeymapReply)
        return std::nullopt;
    const xcb_setup_t* setup = getSetup(connection);
    if (!setup || setup->max_keycode < setup->min_keycode) return std::nullopt;
    const xcb_keycode_t first = setup->min_keycode;
    const int count = setup->max_keycode - first + 1;
    // Both questions go out before either answer is awaited: one round trip.
    const xcb_get_keyboard_mapping_cookie_t mappingAsked =
        getMapping(connection, first, std::uint8_t(count));
    const xcb_query_keymap_cookie_t keymapAsked = queryKeymap(connection);
    xcb_get_keyboard_mapping_reply_t* mapping = getMappingReply(connection, mappingAsked, nullptr);
    xcb_query_keymap_reply_t* keymap = queryKeymapReply(connection, keymapAsked, nullptr);
    std::optional<bool> down;
    if (mapping && keymap) {
        down = false;
        const xcb_keysym_t* table = mappingKeysyms(mapping);
        const int perCode = mapping->keysyms_per_keycode;
        for (int code = first; code < first + count && !*down; ++code) {
            if (!(keymap->keys[code / 8] & (1u << (code % 8)))) continue;
            for (int i = 0; i < perCode && !*down; ++i)
                for (xcb_keysym_t wanted : keysyms)
                    if (table[(code - first) * perCode + i] == wanted) down = true;
        }
    }
    std::free(mapping);
    std::free(keymap);
    return down;
}

bool held(int key) {
    const QPointer<KeyWatch>& watch = keyWatch();
    std::optional<quint32> seen; // the scan code of the press the watch saw
    if (watch)
        if (const auto it = watch->held.find(key); it != watch->held.end()) seen = it->second;
    // A key event the application made itself never reached the server: the watch alone knows it.
    if (seen == 0u) return true;
    if (const std::optional<bool> down = x11KeyDown(key)) {
        if (!*down && seen) watch->held.erase(key); // its release was lost
        return *down;
    }
    if (seen) return true;
    const Qt::KeyboardModifier modifier = modifierOf(key);
    if (modifier == Qt::NoModifier || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return false;
    return QGuiApplication::queryKeyboardModifiers().testFlag(modifier);
}

} // namespace

bool Keyboard::AsyncKeyDown(int keyCode) {
    watch();
    const int key = qtKeyOf(keyCode);
    return key != 0 && held(key);
}

bool Keyboard::AsyncShiftKey() {
    return held(Qt::Key_Shift);
}
bool Keyboard::AsyncCommandKey() {
    return held(Qt::Key_Control);
}
bool Keyboard::AsyncOptionKey() {
    return held(Qt::Key_Alt);
}
bool Keyboard::AsyncControlKey() {
    return held(Qt::Key_Meta);
}

void Keyboard::watch() {
    QCoreApplication* app = QCoreApplication::instance();
    QPointer<KeyWatch>& w = keyWatch();
    if (!app || w) return;
    w = new KeyWatch;
    w->setParent(app); // goes with the application
    app->installEventFilter(w);
    if (auto* gui = qobject_cast<QGuiApplication*>(app))
        QObject::connect(gui, &QGuiApplication::focusWindowChanged, w,
                         [watch = w.data()] { watch->held.clear(); });
}

void Keyboard::reset() {
    if (keyWatch()) keyWatch()->held.clear();
}

} // namespace rt

namespace rt::platform {

void watchKeyboard() {
    Keyboard::watch();
}

} // namespace rt::platform
