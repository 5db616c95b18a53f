#pragma once
// A radio button: a caption and a value. Radio buttons that share a parent (the window's content
// area, a group box, a tab panel) form one group: turning one on turns the others off. Action is
// raised whenever the button is turned on, by a click or by the program; turning it off raises
// nothing.

#include "platform/runtime/controls/Button.h"

namespace rt {

class RadioButton : public Button {
public:
    explicit RadioButton(std::optional<std::int64_t> index = std::nullopt);
    ~RadioButton() override;

    bool value() const { return checked(); }
    // On turns the other buttons of the group off; off leaves the group with none on.
    void setValue(bool on);
};

} // namespace rt
