#pragma once
// A push button: a caption in its own font and size; a click raises Action. A window may mark one
// button as its default button (Return and the keypad's Enter press it; drawn as the default):
// marking a button takes that mark from the window's other buttons. Any number of buttons may be
// marked as cancel buttons and keep the mark; Escape presses the one marked last among those that
// are enabled and shown.

#include "platform/runtime/controls/Control.h"

#include <cstdint>
#include <functional>
#include <string>

namespace rt {

class PushButton : public Control {
public:
    explicit PushButton(std::optional<std::int64_t> index = std::nullopt);
    ~PushButton() override;

    const std::string& caption() const { return caption_; }
    void setCaption(const std::string& caption);

    const std::string& textFont() const { return fontName_; }
    void setTextFont(const std::string& name); // "System": the desktop's font
    float textSize() const { return fontSize_; }
    void setTextSize(float size); // points; 0: the desktop's size

    bool isDefault() const { return default_; }
    void setDefault(bool on);
    bool isCancel() const { return cancel_; }
    void setCancel(bool on);

    // As if the user clicked it: raises Action while the button is enabled.
    void push();

    std::function<void()> Action;

private:
    void applyFont();
    void applyKeys();
    // The window's enabled, shown button that answers a key: the default button, or the cancel
    // button marked last.
    PushButton* answering(bool cancel) const;
    std::string caption_;
    std::string fontName_ = "System";
    float fontSize_ = 0;
    bool default_ = false;
    bool cancel_ = false;
    std::uint64_t cancelMarked_ = 0; // when the cancel mark was set: later marks answer first
    void* returnKey_ = nullptr; // the shortcuts, owned by the widget
    void* enterKey_ = nullptr;
    void* escapeKey_ = nullptr;
};

} // namespace rt
