#pragma once
// A push button: a caption in its own font and size; a click raises Action. A window may mark one
// button as its default button (Return and the keypad's Enter press it; drawn as the default):
// marking a button takes that mark from the window's other buttons. Any number of buttons may be
// marked as cancel buttons and keep the mark; Escape presses the one marked last among those that
// are enabled and shown.

#include "platform/runtime/controls/Button.h"

#include <cstdint>

namespace rt {

class PushButton : public Button {
public:
    explicit PushButton(std::optional<std::int64_t> index = std::nullopt);
    ~PushButton() override;

    bool isDefault() const { return default_; }
    void setDefault(bool on);
    bool isCancel() const { return cancel_; }
    void setCancel(bool on);

    // As if the user clicked it: raises Action while the button is enabled.
    void push();

private:
    void applyKeys();
    // The window's enabled, shown button that answers a key: the default button, or the cancel
    // button marked last.
    PushButton* answering(bool cancel) const;
    bool default_ = false;
    bool cancel_ = false;
    std::uint64_t cancelMarked_ = 0; // when the cancel mark was set: later marks answer first
    void* returnKey_ = nullptr; // the shortcuts, owned by the widget
    void* enterKey_ = nullptr;
    void* escapeKey_ = nullptr;
};

} // namespace rt
