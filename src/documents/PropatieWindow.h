#pragma once
// The document-properties sheet: six labelled fields (owner, affiliation, copyright, title,
// subject, comment) and the close button. The fields only take typing: nothing fills or reads them
// and nothing is kept, so closing drops what was typed. One sheet exists at a time; a closed one is
// replaced by a fresh, empty one the next time it is asked for.

#include "platform/runtime/controls/ControlSet.h"
#include "platform/runtime/windows/Window.h"

#include <cstdint>
#include <memory>

namespace rt {
class Label;
class PushButton;
class TextField;
} // namespace rt

class PropatieWindow : public rt::Window {
public:
    static constexpr std::size_t kFieldCount = 6;

    PropatieWindow();
    ~PropatieWindow() override;

    // The sheet, made when first asked for and made anew once the last one has closed.
    static PropatieWindow& instance();

    rt::Label* TextLabel(std::int64_t index) const;
    rt::TextField* TF(std::int64_t index) const;
    rt::PushButton* PB() const { return pb_.get(); }

    // The close button's click: closes the sheet.
    void PB_Action();

private:
    rt::ControlSet<rt::Label> textLabel_;
    rt::ControlSet<rt::TextField> tf_;
    std::unique_ptr<rt::PushButton> pb_;
};
