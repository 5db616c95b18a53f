#pragma once
// A top-level window of the runtime: title, frame, showing (plain, application-modal, as a sheet
// over another window), closing with its question, menu handlers bound by item name, and its
// events: the body's paint, mouse and contextual-menu events, files dropped on it, activation,
// resizing. The body is the content area wherever no control takes the event. A backdrop picture is
// drawn on the body under the controls, and a mask picture gives the window its outline. Full
// screen, maximising and minimising; a placement for the first showing.

#include "platform/runtime/kernel/ContextualMenu.h"
#include "platform/runtime/kernel/MenuHandlers.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {

class Control;
class DragItem;
class Graphics;
class MenuBar;
class Picture;
enum class DragAction;

namespace platform {
class WindowChrome;
}

class Window {
public:
    Window();
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Windows from front to back.
    static std::vector<Window*> windows();
    static Window* frontWindow();

    std::string title() const;
    void setTitle(const std::string& title);

    double left() const;
    double top() const;
    double width() const;
    double height() const;
    void setBounds(double left, double top, double width, double height);
    void setWidth(double width);
    void setHeight(double height);
    void setMinimumSize(double width, double height);
    // Whether the user can change the window's size; the code's own changes apply either way.
    bool resizable() const;
    void setResizable(bool on);
    // Without a close box the desktop offers no way to close the window (its button, its close
    // key); close() still closes it, so does the application's quit.
    bool hasCloseBox() const;
    void setHasCloseBox(bool on);

    // Where the window first appears when shown: Default keeps its bounds; ParentWindow centres it
    // over the front window (over the main screen when there is none); MainScreen and
    // ParentWindowScreen centre it on that screen; Stagger places it below and right of the front
    // window.
    enum class Placement {
        Default = 0,
        ParentWindow = 1,
        MainScreen = 2,
        ParentWindowScreen = 3,
        Stagger = 4
    };
    Placement placement() const;
    void setPlacement(Placement placement);

    bool fullScreen() const;
    void setFullScreen(bool on); // leaving it returns to the window's state before
    bool isMaximized() const;
    bool isMinimized() const;
    void maximize();
    void minimize();
    void restore(); // back from maximised or minimised

    void show();
    void showModal();                     // application-modal; returns when the window closes
    void showModalWithin(Window* parent); // a sheet over parent; returns when it closes
    void hide();
    bool visible() const;
    // Runs CancelClose (true keeps the window open), then Close; answers whether it closed.
    bool close();
    // Closed windows leave the window list; showing one again opens it anew.
    bool isClosed() const;

    // The tree shown at the top of the window; without one of its own the window shows the
    // application's. Sheets and modal windows show none.
    void setMenuBar(MenuBar* bar);
    MenuBar* menuBar() const { return menuBar_; }
    MenuBar* shownMenuBar() const; // the tree the window shows now, or nullptr
    void addMenuHandler(const std::string& name, MenuHandlerTable::Plain handler);
    void addMenuHandler(const std::string& name, MenuHandlerTable::Indexed handler);
    const MenuHandlerTable& menuHandlers() const { return handlers_; }

    // Events.
    std::function<void()> Open;
    std::function<bool(bool appQuitting)> CancelClose;
    std::function<void()> Close;
    std::function<void()> Activate;
    std::function<void()> Deactivate;
    std::function<void()> EnableMenuItems;
    std::function<void()> Resizing; // each step of a change of size, before Resized
    std::function<void()> Resized;
    std::function<void()> ScaleFactorChanged; // moved to a screen of another pixel ratio
    // Draws over the backdrop, in the content area's coordinates.
    std::function<void(Graphics& g)> Paint;
    // A press of any mouse button on the body. True claims it: MouseDrag follows while the button
    // is held and MouseUp when it is let go; without a handler, or with false, nothing follows
    // (a window movable by its background then moves with the mouse).
    std::function<bool(int x, int y)> MouseDown;
    std::function<void(int x, int y)> MouseDrag;
    std::function<void(int x, int y)> MouseUp;
    // Files of a registered type dropped on the body: the item holds the admitted files only.
    std::function<void(DragItem& item, DragAction action)> DropObject;
    ContextualMenu::Construct ConstructContextualMenu;
    ContextualMenu::Action ContextualMenuAction;

    // Registers the file type by name for drops on the window ("Any", or any type whose Mac type
    // is "????", admits every file; an empty name too).
    void acceptFileDrop(const std::string& typeName);

    // Drawn at the body's top-left corner under the controls; nothing clears it but another
    // picture (nullptr: none). A picture that carries a mask of its own is drawn through it, and
    // that mask also gives the window its outline.
    const std::shared_ptr<Picture>& backdrop() const;
    void setBackdrop(std::shared_ptr<Picture> picture);
    // The window's outline over the content area: what the mask picture has drawn on (alpha above
    // 0) belongs to the window, the rest of the picture's area does not; beyond the picture the
    // window stays whole. A mask with nothing drawn leaves the whole window, so that a window can
    // never vanish by its mask. nullptr removes the outline.
    const std::shared_ptr<Picture>& mask() const;
    void setMask(std::shared_ptr<Picture> mask);

    // Whether pressing the body where no handler claims the press moves the window.
    bool movableByBackground() const;
    void setMovableByBackground(bool on);

    // The controls in the order they were placed (Control::embedIn). openControls raises their
    // Open events in that order and then the window's own Open: a window class calls it at the end
    // of its construction, so a window is fully open when its constructor returns.
    const std::vector<Control*>& controls() const { return controls_; }
    void addControl(Control* control) { controls_.push_back(control); }
    void openControls();

    // The platform's widget behind this window (the native layer's business); controls are placed
    // in its content area.
    void* platformWidget() const;
    void* contentWidget() const;

protected:
    friend class platform::WindowChrome;
    struct Impl;
    std::unique_ptr<Impl> impl_;

private:
    MenuBar* menuBar_ = nullptr;
    MenuHandlerTable handlers_;
    std::vector<Control*> controls_;
};

} // namespace rt
