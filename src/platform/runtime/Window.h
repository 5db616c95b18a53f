#pragma once
// A top-level window of the runtime: title, frame, showing (plain, application-modal, as a sheet over
// another window), closing with its question, menu handlers bound by item name, and its events.
// Controls, pictures and the native window handle are added by the window layer as it grows.

#include "platform/runtime/MenuHandlers.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {

class Control;
class MenuBar;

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

    void show();
    void showModal();               // application-modal; returns when the window closes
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
    std::function<void()> Resized;

    // The controls in the order they were placed (Control::embedIn). openControls raises their
    // Open events in that order and then the window's own Open: a window class calls it at the end of
    // its construction, so a window is fully open when its constructor returns.
    const std::vector<Control*>& controls() const { return controls_; }
    void addControl(Control* control) { controls_.push_back(control); }
    void openControls();

    // The platform's widget behind this window (the native layer's business); controls are placed
    // in its content area.
    void* platformWidget() const;
    void* contentWidget() const;

protected:
    struct Impl;
    std::unique_ptr<Impl> impl_;

private:
    MenuBar* menuBar_ = nullptr;
    MenuHandlerTable handlers_;
    std::vector<Control*> controls_;
};

} // namespace rt
