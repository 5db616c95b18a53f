#include "platform/runtime/kernel/Keyboard.h"

#include "platform/runtime/controls/ControlSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <set>

namespace rt {

namespace {

// The keys held now, as the key presses and releases that reached the application tell it.
class KeyWatch final : public QObject {
public:
    std::set<int> held;

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            held.insert(key->key());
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

bool held(int key) {
    const QPointer<KeyWatch>& watch = keyWatch();
    if (watch && watch->held.count(key)) return true;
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
