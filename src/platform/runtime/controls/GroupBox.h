#pragma once
// A group box: a frame with an optional caption that holds other controls (they are embedded with
// the box as their parent). Radio buttons inside one box form a group of their own.

#include "platform/runtime/controls/Control.h"
#include "platform/runtime/controls/TextFontSettings.h"

#include <string>

namespace rt {

class GroupBox : public Control, public TextFontSettings {
public:
    explicit GroupBox(std::optional<std::int64_t> index = std::nullopt);
    ~GroupBox() override;

    const std::string& caption() const { return caption_; }
    void setCaption(const std::string& caption); // empty: a frame without a caption

private:
    void applyFont() override;
    std::string caption_;
};

} // namespace rt
