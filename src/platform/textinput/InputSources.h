#pragma once
// Keyboard input sources: switching between the Japanese input method and the plain keyboard
// layout of the running input-method framework (ibus or fcitx5). When neither runs, every call
// does nothing and answers at once. No call waits more than a fraction of a second for an answer.

#include <string>

namespace textinput {

enum class Framework { None, IBus, Fcitx5 };

// The framework that runs now (ibus is asked first).
Framework runningFramework();

// Selects the first installed Japanese input method (ibus: mozc-jp, anthy, kkc; fcitx5: mozc,
// anthy, kkc); answers whether one was selected.
bool selectJapaneseInputSource();
// Selects the plain keyboard layout: ibus: the xkb engine that was active before the Japanese one
// was selected, else the US layout; fcitx5: the first input method of the current group (its
// keyboard layout). Answers whether it was selected.
bool selectASCIICapableInputSource();

// Where the frameworks are looked for, for tests: the folder of ibus's address files (normally
// $XDG_CONFIG_HOME/ibus/bus) and the address of the session bus that fcitx5 serves on. An empty
// text means "not there". clearLocationOverrides() goes back to the user's own.
void overrideLocations(const std::string& ibusBusFolder, const std::string& sessionBusAddress);
void clearLocationOverrides();

namespace detail {

// The address and the daemon's process id from one of ibus's address files; an empty address when
// the text holds none.
struct IBusAddress {
    std::string address;
    long pid = 0;
};
IBusAddress parseIBusAddressFile(const std::string& text);

} // namespace detail

} // namespace textinput
