#pragma once
// A check box: a caption and a value, ticked or not. Action is raised whenever the value changes,
// by a click or by the program.

#include "platform/runtime/controls/Control.h"

#include <functional>
#include <string>

namespace rt {

class CheckBox : public Control {
public:
    explicit CheckBox(std::optional<std::int64_t> index = std::nullopt);
    ~CheckBox() override;

    const std::string& caption() const { return caption_; }
    void setCaption(const std::string& caption);

    const std::string& textFont() const { return fontName_; }
    void setTextFont(const std::string& name); // "System": the desktop's font
    float textSize() const { return fontSize_; }
    void setTextSize(float size); // points; 0: the desktop's size

    bool value() const;
    void setValue(bool ticked);

    std::function<void()> Action;

private:
    void applyFont();
    std::string caption_;
    std::string fontName_ = "System";
    float fontSize_ = 0;
};

} // namespace rt
