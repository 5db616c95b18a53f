#pragma once
// The state of the keyboard as the program asks for it: whether one key is held down at this
// moment, the key named by its virtual key code (the codes of the keyboard layout the program was
// written for: 0x33 the Delete key left of the digits' row end, that is Backspace here; 0x75 the
// forward-delete key; letters, digits, Return, Tab, Space, Escape, the arrows and the modifiers).

namespace rt {

class Keyboard {
public:
    // Whether the key with that virtual key code is down now. The modifier keys are asked of the
    // platform directly; other keys are asked of the display server where it can tell (X11), and
    // are otherwise known from the key presses and releases that reached the application since the
    // focus last moved to one of its windows (a key held while another window had the focus is not
    // seen, and a release lost on the way is forgotten at the next such move). Unknown codes
    // answer false.
    static bool AsyncKeyDown(int keyCode);

    // Shift, Control (the program's command key), Alt (option) and Meta (control) held now.
    static bool AsyncShiftKey();
    static bool AsyncCommandKey();
    static bool AsyncOptionKey();
    static bool AsyncControlKey();

    // Starts watching key presses for AsyncKeyDown; every control does it when made, so the watch
    // runs before the first window takes keys. Safe to call again.
    static void watch();
    // Forgets every key held (also done whenever the focus moves to another window).
    static void reset();
};

} // namespace rt
