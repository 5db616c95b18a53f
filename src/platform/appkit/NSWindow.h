#pragma once
// The native window object of a runtime window: the window's place in the responder chain and the
// window settings the program sends by selector.

#include "platform/appkit/NSResponder.h"

#include <string>

class QWidget;
namespace rt {
class Window;
}

namespace appkit {

class NSWindow : public NSResponder {
  public:
    static objc::Class* classObject();

    // The window object of a runtime window: made on first use, the same object afterwards, gone
    // with the window. nullptr for nullptr.
    static NSWindow* of(rt::Window* window);
    // The window object of the runtime window whose top-level widget this is, or nullptr.
    static NSWindow* ofWidget(QWidget* topLevel);

    explicit NSWindow(rt::Window* window = nullptr);
    ~NSWindow() override;

    // nullptr once the runtime window is gone.
    rt::Window* window() const { return window_; }
    QWidget* widget() const;

    std::string title() const;
    void setTitle(const std::string& title);
    // Shows the window, raises it and makes it the key window.
    void makeKeyAndOrderFront(objc::Id sender);
    bool isKeyWindow() const;
    bool isVisible() const;

    // Whether dragging the window's background moves the window (the window layer acts on it).
    bool isMovableByWindowBackground() const { return movableByBackground_; }
    void setMovableByWindowBackground(bool on) { movableByBackground_ = on; }

    // The responder of the focused widget (or of its nearest enclosing widget that has one), else
    // the window itself.
    objc::Id firstResponder() const;

  private:
    friend void registerWindowClass();
    void detach();

    rt::Window* window_ = nullptr;
    bool movableByBackground_ = false;
};

void registerWindowClass();

} // namespace appkit
