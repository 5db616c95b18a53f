#pragma once
// A push button: a caption in its own font and size; a click raises Action. A window may mark one
// button as its default button (Return presses it; drawn as the default) and one as its cancel
// button (Escape presses it); marking a button takes the mark from the window's other buttons, so
// the one marked last answers the key.

#include "platform/runtime/controls/Control.h"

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
    std::string caption_;
    std::string fontName_ = "System";
    float fontSize_ = 0;
    bool default_ = false;
    bool cancel_ = false;
    void* returnKey_ = nullptr; // the shortcuts, owned by the widget
    void* escapeKey_ = nullptr;
};

} // namespace rt
