#pragma once
// The native window object of a runtime window: the window's place in the responder chain and the
// window settings the program sends by selector: its title and represented file, its title bar
// (title visibility, a transparent title bar, the style mask, accessory views), opacity and
// background colour, minimising, zooming and full screen, moving by the background, and its undo
// manager and content view.

#include "platform/appkit/kernel/NSResponder.h"

#include <cstdint>
#include <string>
#include <vector>

class QWidget;
namespace rt {
class Window;
}

namespace appkit {

class NSColor;
class NSTitlebarAccessoryViewController;

class NSWindow : public NSResponder {
  public:
    // Style mask bits.
    static constexpr std::uint64_t NSWindowStyleMaskBorderless = 0;
    static constexpr std::uint64_t NSWindowStyleMaskTitled = 1 << 0;
    static constexpr std::uint64_t NSWindowStyleMaskClosable = 1 << 1;
    static constexpr std::uint64_t NSWindowStyleMaskMiniaturizable = 1 << 2;
    static constexpr std::uint64_t NSWindowStyleMaskResizable = 1 << 3;
    static constexpr std::uint64_t NSWindowStyleMaskUtilityWindow = 1 << 4;
    static constexpr std::uint64_t NSWindowStyleMaskFullScreen = 1 << 14;
    static constexpr std::uint64_t NSWindowStyleMaskFullSizeContentView = 1 << 15;
    // Title visibility.
    static constexpr std::int64_t NSWindowTitleVisible = 0;
    static constexpr std::int64_t NSWindowTitleHidden = 1;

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

    // Whether pressing the window's body where nothing claims the press moves the window.
    bool isMovableByWindowBackground() const { return movableByBackground_; }
    void setMovableByWindowBackground(bool on);

    // The responder of the focused widget (or of its nearest enclosing widget that has one), else
    // the window itself.
    objc::Id firstResponder() const;

    // The title becomes the file's name (the last part of the path); the path is kept.
    void setTitleWithRepresentedFilename(const std::string& path);
    std::string representedFilename() const { return representedFilename_; }
    void setRepresentedFilename(const std::string& path) { representedFilename_ = path; }

    // The title bar. A hidden title, a transparent title bar or an accessory view give the window
    // its own title-bar strip at the top of its client area; the window manager's frame stays
    // unless the style mask drops the titled bit.
    std::int64_t titleVisibility() const { return titleVisibility_; }
    void setTitleVisibility(std::int64_t visibility);
    bool titlebarAppearsTransparent() const { return titlebarTransparent_; }
    void setTitlebarAppearsTransparent(bool on);
    // Titled, closable, miniaturizable and resizable at first; the full-screen bit is answered
    // while the window is in full screen and cannot be set.
    std::uint64_t styleMask() const;
    void setStyleMask(std::uint64_t mask);
    // The window keeps the controller (and so its view) for its whole life. A controller without
    // a view shows nothing.
    void addTitlebarAccessoryViewController(NSTitlebarAccessoryViewController* controller);
    const std::vector<NSTitlebarAccessoryViewController*>& titlebarAccessoryViewControllers() const {
        return accessories_;
    }
    // Tabs are not offered here; the mode is kept and answered.
    std::int64_t tabbingMode() const { return tabbingMode_; }
    void setTabbingMode(std::int64_t mode) { tabbingMode_ = mode; }

    // An opaque window shows its background colour laid over white; one that is not opaque, with
    // a colour that lets light through, shows what lies behind it where the desktop composites
    // windows (elsewhere it stays opaque and light).
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool on);
    // The colour set last, else the platform's window colour.
    objc::Id backgroundColor() const;
    void setBackgroundColor(NSColor* color);

    void miniaturize(objc::Id sender);
    void deminiaturize(objc::Id sender);
    bool isMiniaturized() const;
    // Maximises the window, or returns it from there.
    void zoom(objc::Id sender);
    bool isZoomed() const;
    void toggleFullScreen(objc::Id sender);

    // The window's undo manager (the one its text views record in).
    objc::Id undoManager() const;
    // The view of the window's content area.
    objc::Id contentView() const;
    // The window on screen with its frame, top-left origin.
    objc::NSRect frame() const;

  private:
    friend void registerWindowClass();
    void detach();
    void applySurface();

    rt::Window* window_ = nullptr;
    bool movableByBackground_ = false;
    std::string representedFilename_;
    std::int64_t titleVisibility_ = NSWindowTitleVisible;
    bool titlebarTransparent_ = false;
    std::uint64_t styleMask_ = NSWindowStyleMaskTitled | NSWindowStyleMaskClosable |
                               NSWindowStyleMaskMiniaturizable | NSWindowStyleMaskResizable;
    std::int64_t tabbingMode_ = 0;
    bool opaque_ = true;
    NSColor* background_ = nullptr;                       // holds a reference
    std::vector<NSTitlebarAccessoryViewController*> accessories_; // each holds a reference
};

void registerWindowClass();

} // namespace appkit
