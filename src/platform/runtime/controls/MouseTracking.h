#pragma once
// How a canvas and a window's body pass the mouse to the program. A press goes to MouseDown, whose
// true claims it: MouseDrag and MouseUp then follow until the button is let go or a contextual menu
// takes the mouse. Owner is any runtime object with those handlers and the contextual-menu pair.

#include "platform/runtime/controls/ControlSupport.h"
#include "platform/runtime/kernel/ContextualMenu.h"

#include <QContextMenuEvent>
#include <QMouseEvent>

namespace rt::platform {

class MouseTracking {
public:
    bool tracking() const { return tracking_; }
    void stop() { tracking_ = false; }

    template <class Owner> void press(Owner& owner, const QMouseEvent& event) {
        tracking_ = false;
        if (!owner.MouseDown) return;
        const QPoint p = event.position().toPoint();
        tracking_ = guardedResult(false, [&] { return owner.MouseDown(p.x(), p.y()); });
    }

    // False while no press is claimed: the move is none of the owner's business.
    template <class Owner> bool drag(Owner& owner, const QMouseEvent& event) {
        if (!tracking_) return false;
        const QPoint p = event.position().toPoint();
        if (owner.MouseDrag) guarded([&] { owner.MouseDrag(p.x(), p.y()); });
        return true;
    }

    // False while no press is claimed, as for drag.
    template <class Owner> bool release(Owner& owner, const QMouseEvent& event) {
        if (!tracking_) return false;
        tracking_ = false;
        const QPoint p = event.position().toPoint();
        if (owner.MouseUp) guarded([&] { owner.MouseUp(p.x(), p.y()); });
        return true;
    }

    // Opens the owner's contextual menu, or ignores the event where it has none.
    template <class Owner> void contextMenu(Owner* owner, QContextMenuEvent& event) {
        if (!owner || !owner->ConstructContextualMenu) {
            event.ignore();
            return;
        }
        tracking_ = false; // the menu takes the mouse from here on
        // Copies: the handlers may be rebound while the menu is open.
        const ContextualMenu::Construct construct = owner->ConstructContextualMenu;
        const ContextualMenu::Action action = owner->ContextualMenuAction;
        ContextualMenu::request(construct, action, event.pos().x(), event.pos().y(),
                                event.globalPos().x(), event.globalPos().y());
        event.accept();
    }

private:
    bool tracking_ = false;
};

} // namespace rt::platform
