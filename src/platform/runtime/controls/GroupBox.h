#pragma once
// A group box: a frame with an optional caption that holds other controls (they are embedded with
// the box as their parent). Radio buttons inside one box form a group of their own.

#include "platform/runtime/controls/Control.h"

#include <string>

namespace rt {

class GroupBox : public Control {
public:
    explicit GroupBox(std::optional<std::int64_t> index = std::nullopt);
    ~GroupBox() override;

    const std::string& caption() const { return caption_; }
    void setCaption(const std::string& caption); // empty: a frame without a caption

    const std::string& textFont() const { return fontName_; }
    void setTextFont(const std::string& name);
    float textSize() const { return fontSize_; }
    void setTextSize(float size);

private:
    void applyFont();
    std::string caption_;
    std::string fontName_ = "System";
    float fontSize_ = 0;
};

} // namespace rt
