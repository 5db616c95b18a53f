#pragma once
// The look-up sheet: a web viewer above a close button, shown over a document window by the
// look-up commands. One sheet serves the whole application; the close button empties the viewer
// and hides the sheet, which stays, with its width, for the next look-up.

#include "platform/runtime/windows/Window.h"

#include <memory>

namespace rt {
class HTMLViewer;
class PushButton;
} // namespace rt

class TranslateWindow : public rt::Window {
public:
    // The sheet, made on first use (its Open loads the web translator's start page).
    static TranslateWindow& instance();
    // The sheet when it was made, else nullptr; makes nothing.
    static TranslateWindow* existing();

    rt::PushButton* ClosePB() const { return closePB_.get(); }
    rt::HTMLViewer* TranslateViwe() const { return translateViwe_.get(); }

    void Layout();
    void CreateControls();
    void _CreateControls0();

    void ClosePB_Action();
    void ClosePB_Open();
    void TranslateViwe_Open();
    void Event_Activate();
    void Event_Open();
    void Event_Close();

private:
    TranslateWindow();
    ~TranslateWindow() override;
    std::unique_ptr<rt::PushButton> closePB_;
    std::unique_ptr<rt::HTMLViewer> translateViwe_;
};
