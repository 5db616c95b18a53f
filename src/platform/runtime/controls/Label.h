#pragma once
// A label: a line (or, multi-line, a block) of text in one font, size, style and colour, aligned
// in its frame. It never takes the keyboard focus; a transparent label shows what lies beneath.

#include "platform/runtime/graphics/Color.h"
#include "platform/runtime/controls/Control.h"
#include "platform/runtime/controls/TextAlignment.h"

#include <string>

namespace rt {

class Label : public Control {
public:
    explicit Label(std::optional<std::int64_t> index = std::nullopt);
    ~Label() override;

    const std::string& text() const { return text_; }
    void setText(const std::string& text);

    const std::string& textFont() const { return fontName_; }
    void setTextFont(const std::string& name); // "System": the desktop's font
    float textSize() const { return fontSize_; }
    void setTextSize(float size); // points; 0: the desktop's size
    bool bold() const { return bold_; }
    void setBold(bool on);
    bool italic() const { return italic_; }
    void setItalic(bool on);
    bool underline() const { return underline_; }
    void setUnderline(bool on);

    Color textColor() const { return textColor_; }
    void setTextColor(const Color& color);

    TextAlignment alignment() const { return alignment_; }
    void setAlignment(TextAlignment alignment); // Default: flush left

    bool transparent() const { return transparent_; }
    void setTransparent(bool on); // opaque: filled with the window's background colour

    bool multiline() const { return multiline_; }
    void setMultiline(bool on); // breaks the text into lines at the frame's width

    bool selectable() const { return selectable_; }
    void setSelectable(bool on); // the user may select and copy the text with the mouse

private:
    void applyFont();
    std::string text_;
    std::string fontName_ = "System";
    float fontSize_ = 0;
    bool bold_ = false, italic_ = false, underline_ = false;
    Color textColor_ = Color::fromRGB(0x000000);
    TextAlignment alignment_ = TextAlignment::Default;
    bool transparent_ = true, multiline_ = false, selectable_ = false;
};

} // namespace rt
