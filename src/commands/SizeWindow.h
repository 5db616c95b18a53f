#pragma once
// The font-size sheet: a digit-only size field between "サイズ" and "ポイント", and the buttons
// "キャンセル" (index 0) and "OK" (index 1). OK gives the typed size to the selection of the front
// document window; キャンセル only closes. One sheet exists at a time; closing it ends it, so every
// showing starts again from "14".

#include "platform/runtime/controls/ControlSet.h"
#include "platform/runtime/windows/Window.h"

#include <memory>
#include <string>

namespace rt {
class Label;
class PushButton;
class TextField;
} // namespace rt

class SizeWindow : public rt::Window {
public:
    SizeWindow();
    ~SizeWindow() override;

    // The sheet, made when first asked for and made anew once the last one has closed.
    static SizeWindow& instance();

    // ---- Building
    void Layout();
    void CreateControls();

    // ---- Controls
    rt::Label* Label1() const { return label1_.get(); }
    rt::Label* Label2() const { return label2_.get(); }
    rt::TextField* TextSize() const { return textSize_.get(); }
    rt::PushButton* PB(std::int64_t index) const;

    // ---- Handlers
    // True refuses the key: only the digits 0 to 9 reach the field.
    bool TextSize_KeyDown(rt::TextField& field, const std::string& key);
    void PB_Action(rt::PushButton& button);
    void PB_Open(rt::PushButton& button);

private:
    void _CreateControls0();

    std::unique_ptr<rt::Label> label1_;
    std::unique_ptr<rt::Label> label2_;
    std::unique_ptr<rt::TextField> textSize_;
    rt::ControlSet<rt::PushButton> pb_;
};
