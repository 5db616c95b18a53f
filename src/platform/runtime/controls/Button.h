#pragma once
// What the check box, the radio button and the push button have in common: a caption shown as it
// stands, in its own font and size, and Action, raised on the button event each kind chooses.

#include "platform/runtime/controls/Control.h"
#include "platform/runtime/controls/TextFontSettings.h"

#include <functional>
#include <string>

namespace rt {

class Button : public Control, public TextFontSettings {
public:
    ~Button() override;

    const std::string& caption() const { return caption_; }
    void setCaption(const std::string& caption);

    std::function<void()> Action;

protected:
    // The platform's button event that raises Action.
    enum class ActionOn {
        Click,  // a click, or the program's push
        Toggle, // any change of the checked state
        TurnOn, // the checked state turning on
    };
    // widget: the platform's button; the control owns it from here on.
    Button(void* widget, ActionOn trigger, std::optional<std::int64_t> index);

    bool checked() const;
    void setChecked(bool on);

private:
    void applyFont() override;
    std::string caption_;
};

} // namespace rt
