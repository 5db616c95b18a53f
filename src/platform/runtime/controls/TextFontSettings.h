#pragma once
// The font a control shows its text in, as the program sets it piece by piece: a face name
// ("System": the desktop's font) and a size in points (0: the desktop's size), with bold for the
// controls that have it. Each change goes to the control's widget at once (applyFont).

#include <algorithm>
#include <string>

namespace rt {

class TextFontSettings {
public:
    const std::string& textFont() const { return fontName_; }
    void setTextFont(const std::string& name) {
        fontName_ = name;
        applyFont();
    }
    float textSize() const { return fontSize_; }
    void setTextSize(float size) {
        fontSize_ = std::max(0.0f, size);
        applyFont();
    }

protected:
    TextFontSettings() = default;
    ~TextFontSettings() = default;
    TextFontSettings(const TextFontSettings&) = default;
    TextFontSettings& operator=(const TextFontSettings&) = default;

    // Gives the control's widget the font the settings describe.
    virtual void applyFont() = 0;

    std::string fontName_ = "System";
    float fontSize_ = 0;
};

class BoldTextFontSettings : public TextFontSettings {
public:
    bool bold() const { return bold_; }
    void setBold(bool on) {
        bold_ = on;
        applyFont();
    }

protected:
    bool bold_ = false;
};

} // namespace rt
