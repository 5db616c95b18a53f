#pragma once
// A radio button: a caption and a value. Radio buttons that share a parent (the window's content
// area, a group box, a tab panel) form one group: turning one on turns the others off. Action is
// raised whenever the button is turned on, by a click or by the program; turning it off raises
// nothing.

#include "platform/runtime/controls/Control.h"

#include <functional>
#include <string>

namespace rt {

class RadioButton : public Control {
public:
    explicit RadioButton(std::optional<std::int64_t> index = std::nullopt);
    ~RadioButton() override;

    const std::string& caption() const { return caption_; }
    void setCaption(const std::string& caption);

    const std::string& textFont() const { return fontName_; }
    void setTextFont(const std::string& name); // "System": the desktop's font
    float textSize() const { return fontSize_; }
    void setTextSize(float size); // points; 0: the desktop's size

    bool value() const;
    // On turns the other buttons of the group off; off leaves the group with none on.
    void setValue(bool on);

    std::function<void()> Action;

private:
    void applyFont();
    std::string caption_;
    std::string fontName_ = "System";
    float fontSize_ = 0;
};

} // namespace rt
