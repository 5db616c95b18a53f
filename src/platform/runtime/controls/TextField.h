#pragma once
// A single-line text field: its text, border, background and text colours, alignment, font and a
// focus ring, and the events of typing (KeyDown before a key reaches the field, TextChange after
// the text changed) and of the focus.

#include "platform/runtime/controls/Control.h"
#include "platform/runtime/controls/TextFontSettings.h"
#include "platform/runtime/controls/TextAlignment.h"
#include "platform/runtime/graphics/Color.h"

#include <functional>
#include <string>

namespace rt {

class TextField : public Control, public BoldTextFontSettings {
public:
    explicit TextField(std::optional<std::int64_t> index = std::nullopt);
    ~TextField() override;

    std::string text() const;
    void setText(const std::string& text); // raises TextChange when the text differs
    // Selects the whole text, so that the next typed character replaces it.
    void selectAll();

    bool hasBorder() const { return border_; }
    void setHasBorder(bool on);
    Color backgroundColor() const { return background_; }
    void setBackgroundColor(const Color& color);
    Color textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment alignment() const { return alignment_; }
    void setAlignment(TextAlignment alignment); // Default: flush left

    // A ring in the desktop's highlight colour around the field while it has the keyboard focus.
    bool hasFocusRing() const { return focusRing_; }
    void setHasFocusRing(bool on);

    std::string hint() const; // text shown greyed while the field is empty
    void setHint(const std::string& hint);
    bool readOnly() const;
    void setReadOnly(bool on);
    int maximumCharacters() const; // 0: no limit
    void setMaximumCharacters(int count);

    // Events.
    // A key pressed while the field has the focus, as text (Return is "\r"; see ControlSupport for
    // the other editing keys). True swallows it; false lets the field take it.
    std::function<bool(const std::string& key)> KeyDown;
    std::function<void()> TextChange;

private:
    bool border_ = true, focusRing_ = true;
    Color background_ = Color::fromRGB(0xFFFFFF), textColor_ = Color::fromRGB(0x000000);
    TextAlignment alignment_ = TextAlignment::Default;
    void applyFont() override;
    void applyColors();
};

} // namespace rt
