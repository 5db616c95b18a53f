#pragma once
// Contextual menus of controls and windows. A control raises ConstructContextualMenu with an empty
// base item when the user asks for a contextual menu over it (a secondary click, the menu key);
// the items the handler appends to the base are shown as a pop-up menu at the mouse, with their
// icons and check marks, and the chosen item is handed to ContextualMenuAction. A base left empty
// shows no menu.

#include <functional>
#include <string>
#include <vector>

namespace rt {

class MenuItem;

class ContextualMenu {
public:
    // The events' shapes: construct receives the base item and the position of the request in the
    // control's own coordinates; action receives the chosen item. Their results report whether the
    // event was handled; the menu shows what the base holds either way.
    using Construct = std::function<bool(MenuItem& base, int x, int y)>;
    using Action = std::function<bool(MenuItem& chosen)>;

    // The whole request: raises construct with a new base item, shows its items at the screen
    // point (screenX, screenY) and, when one is chosen, raises action with it; an item class with
    // an action of its own then runs that action when the handler did not answer true. Answers
    // whether an item was chosen.
    static bool request(const Construct& construct, const Action& action, int x, int y, int screenX,
                        int screenY);

    // Shows the items of base as a pop-up menu at the screen point and waits for the choice: the
    // chosen item (enabled, not a separator or submenu title), or nullptr when the menu was
    // dismissed or base is empty.
    static MenuItem* popUp(MenuItem& base, int screenX, int screenY);
};

// Tests answer pop-up menus beforehand instead of a person. While scripting is on, or an answer is
// queued, no menu appears: each pop-up takes the next answer (choose the first item, depth first,
// with that caption; or dismiss), and an unanswered one is dismissed. Every pop-up is recorded.
class ContextualMenuScript {
public:
    struct ShownItem {
        std::string caption; // "-" for a separator
        int depth = 0;       // 0 for the base's own items, 1 inside their submenus, ...
        bool checked = false, enabled = true, hasIcon = false;
    };

    static void enable(bool on);
    static void chooseNext(const std::string& caption);
    static void dismissNext();
    // Clears the answers and the record and switches scripting off.
    static void reset();
    // The visible items of each pop-up shown so far, in their order.
    static const std::vector<std::vector<ShownItem>>& shown();
};

} // namespace rt
