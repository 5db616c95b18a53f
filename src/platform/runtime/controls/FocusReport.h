#pragma once
// GotFocus and LostFocus of a control as the user sees them: a menu or another window taking the
// focus for a while is no loss inside the window, and coming back from one is no new focus.

#include "platform/runtime/controls/Control.h"
#include "platform/runtime/kernel/RuntimeInternal.h"

#include <QFocusEvent>

namespace rt::platform {

class FocusReport {
public:
    // owner may be gone (nullptr): nothing is raised then.
    void focusIn(Control* owner) {
        if (reported_) return; // back from a menu or another window: no change inside
        reported_ = true;
        if (owner && owner->GotFocus) guarded([&] { owner->GotFocus(); });
    }

    void focusOut(Control* owner, const QFocusEvent& event) {
        if (event.reason() == Qt::PopupFocusReason || event.reason() == Qt::ActiveWindowFocusReason)
            return;
        if (!reported_) return;
        reported_ = false;
        if (owner && owner->LostFocus) guarded([&] { owner->LostFocus(); });
    }

private:
    bool reported_ = false; // GotFocus raised and no LostFocus since
};

} // namespace rt::platform
