#pragma once
// A bevel button of the push style: a caption aligned flush left, centred or flush right, in its
// own font, size and colour, and a value, the pressed state, that the program sets and reads. The
// button looks pressed exactly while its value is true; a click raises Action and leaves the value
// as it is (the program decides what a click means). It never takes the keyboard focus.

#include "platform/runtime/graphics/Color.h"
#include "platform/runtime/controls/Control.h"
#include "platform/runtime/controls/TextFontSettings.h"
#include "platform/runtime/controls/TextAlignment.h"

#include <functional>
#include <string>

namespace rt {

class BevelButton : public Control, public BoldTextFontSettings {
public:
    explicit BevelButton(std::optional<std::int64_t> index = std::nullopt);
    ~BevelButton() override;

    const std::string& caption() const { return caption_; }
    void setCaption(const std::string& caption);
    TextAlignment captionAlignment() const { return alignment_; }
    void setCaptionAlignment(TextAlignment alignment); // Default: centred

    Color textColor() const { return textColor_; }
    void setTextColor(const Color& color);

    bool value() const;
    void setValue(bool pressed);

    // A click (press and release over the button).
    std::function<void()> Action;

private:
    friend class BevelButtonWidget;
    void applyFont() override;
    std::string caption_;
    TextAlignment alignment_ = TextAlignment::Default;
    Color textColor_ = Color::fromRGB(0x000000);
};

} // namespace rt
