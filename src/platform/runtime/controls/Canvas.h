#pragma once
// A canvas: an area the program draws on. It paints nothing of its own unless it is made opaque or
// given a backdrop picture (drawn at its top-left corner, at the picture's own size); its Paint
// event draws over that. It reports the mouse, asks for contextual menus, never takes the
// keyboard focus, and may hold child controls (placed with embedIn(window, canvas)).

#include "platform/runtime/kernel/ContextualMenu.h"
#include "platform/runtime/controls/Control.h"

#include <functional>
#include <memory>

namespace rt {

class Graphics;
class Picture;

class Canvas : public Control {
public:
    explicit Canvas(std::optional<std::int64_t> index = std::nullopt);
    ~Canvas() override;

    const std::shared_ptr<Picture>& backdrop() const { return backdrop_; }
    void setBackdrop(std::shared_ptr<Picture> picture); // redraws the canvas

    // A transparent canvas (the default) shows what lies beneath wherever it draws nothing; an
    // opaque one first fills itself with the window's background colour.
    bool transparent() const { return transparent_; }
    void setTransparent(bool on);

    void invalidate(); // redraw at the next chance
    void refresh();    // redraw now

    // Events. Coordinates are the canvas's own, from its top-left corner.
    std::function<void(Graphics& g)> Paint;
    // A press of any mouse button. True claims it: MouseDrag follows while the button is held and
    // MouseUp when it is let go; false lets it go with nothing further. Without a handler the press
    // goes on to what lies beneath (the window's body).
    std::function<bool(int x, int y)> MouseDown;
    std::function<void(int x, int y)> MouseDrag;
    std::function<void(int x, int y)> MouseUp;
    std::function<void()> MouseEnter;
    std::function<void()> MouseExit;
    ContextualMenu::Construct ConstructContextualMenu;
    ContextualMenu::Action ContextualMenuAction;

private:
    friend class CanvasWidget;
    std::shared_ptr<Picture> backdrop_;
    bool transparent_ = true;
};

} // namespace rt
