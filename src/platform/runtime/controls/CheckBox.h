#pragma once
// A check box: a caption and a value, ticked or not. Action is raised whenever the value changes,
// by a click or by the program.

#include "platform/runtime/controls/Button.h"

namespace rt {

class CheckBox : public Button {
public:
    explicit CheckBox(std::optional<std::int64_t> index = std::nullopt);
    ~CheckBox() override;

    bool value() const { return checked(); }
    void setValue(bool ticked) { setChecked(ticked); }
};

} // namespace rt
