#pragma once
// A label: a line (or, multi-line, a block) of text in one font, size, style and colour, aligned
// in its frame. It never takes the keyboard focus; a transparent label shows what lies beneath.
// A single line that is wider than its frame is never cut: the label grows on the side its
// alignment leaves free (to the right when flush left, to the left when flush right, both ways
// when centred) as far as its parent reaches and no other control of its parent lies there;
// otherwise it keeps its frame and shows the whole text as its tooltip, or, when it must show its
// text whole (a number), draws it smaller until it fits. A shorter text gives back the frame the
// label was given.

#include "platform/runtime/graphics/Color.h"
#include "platform/runtime/controls/Control.h"
#include "platform/runtime/controls/TextFontSettings.h"
#include "platform/runtime/controls/TextAlignment.h"

#include <optional>
#include <string>

namespace rt {

class Label : public Control, public BoldTextFontSettings {
public:
    explicit Label(std::optional<std::int64_t> index = std::nullopt);
    ~Label() override;

    const std::string& text() const { return text_; }
    void setText(const std::string& text);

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

    bool keepsTextWhole() const { return keepsTextWhole_; }
    void setKeepsTextWhole(bool on); // smaller type, never a cut text, where the label cannot grow

    // Makes the frame fit the text (see above); the label also does this itself whenever its text
    // or font changes and when it is shown.
    void fitText();

private:
    struct Frame {
        double left, width;
    };
    void applyFont() override;
    bool roomFor(const Frame& frame) const;
    void setFitTooltip(bool on);
    std::optional<Frame> designFrame_; // the frame code gave the label
    std::optional<Frame> fittedFrame_; // the frame fitText gave it, while it holds
    bool fitTooltip_ = false;          // the tooltip is the text that did not fit
    bool keepsTextWhole_ = false;
    void* showWatcher_ = nullptr;
    std::string text_;
    bool italic_ = false, underline_ = false;
    Color textColor_ = Color::fromRGB(0x000000);
    TextAlignment alignment_ = TextAlignment::Default;
    bool transparent_ = true, multiline_ = false, selectable_ = false;
};

} // namespace rt
