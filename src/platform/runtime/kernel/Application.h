#pragma once
// The application object: events, version, menu bar, handlers bound by item name, installed fonts,
// the executable and the folders around it, and the event loop. One instance per process; the
// program's own application class derives from it.

#include "platform/runtime/files/FolderItem.h"
#include "platform/runtime/kernel/MenuHandlers.h"

#include <array>
#include <functional>
#include <string>

namespace rt {

class MenuBar;
class MenuItem;
class Window;

class Application {
public:
    Application();
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // The registered application object, or nullptr before registration.
    static Application* instance();
    // Makes this object the application object (accessors and menu dispatch reach it from here on).
    void registerAsApplication();

    // Events, raised by the runtime on the event loop.
    std::function<void()> Open;
    std::function<void()> Close;
    std::function<bool()> CancelClose; // true refuses the quit
    std::function<void()> EnableMenuItems;
    std::function<bool(const std::string& eventClass, const std::string& eventID)> HandleAppleEvent;
    std::function<void()> NewDocument;
    std::function<void(const FolderItem&)> OpenDocument;
    std::function<void()> Activate;
    std::function<void()> Deactivate;

    // Version: major, minor, bug, stage, non-release; and the three version texts.
    void setVersion(std::array<int, 5> numbers, std::array<std::string, 3> texts = {});
    const std::array<int, 5>& versionNumbers() const { return version_; }
    std::string versionText() const; // "6.0.0"

    void setMenuBar(MenuBar* bar); // the bar stays owned by its own accessor
    MenuBar* menuBar() const { return menuBar_; }

    void addMenuHandler(const std::string& name, MenuHandlerTable::Plain handler);
    void addMenuHandler(const std::string& name, MenuHandlerTable::Indexed handler);
    const MenuHandlerTable& menuHandlers() const { return handlers_; }

    // Menu update: every item to its default state (auto-enable mark set and served by a handler or
    // its class: enabled; otherwise disabled), then the front window's step, then the application's.
    void updateMenus();
    // Dispatch of a chosen item: its class action, then the front window's handlers, then the
    // application's; the first that answers true ends it. Disabled items, separators and submenu
    // titles are not dispatched.
    bool dispatch(MenuItem& item);

    // Runs the event loop (raising Open first) until quit; returns the exit status.
    int run();
    // Asks to quit: CancelClose, then each window's close question and Close, then Close of the
    // application, then the loop ends.
    void quit();
    bool quitting() const { return quitting_; }
    // A quit that ended no loop (outside run(), as in a test) stays answered, so that the windows
    // it closed do not ask again; once that is over, this lets the next quit be heard.
    void forgetFinishedQuit();

    // Installed font families, in the platform's order.
    static int fontCount();
    static std::string font(int index);

    // The executable; the bundle (parent of the executable's folder); the folder holding the bundle,
    // or, where the user cannot write that folder (an installed program), the user's data folder
    // Velmarin/ with DataBase/Books00 ... Books09 made in it when missing; the bundle's Resources
    // folder. With the application folder overridden (a test), the bundle
    // is its child "Velmarin" with bin/Velmarin and Resources inside, as in the real layout.
    static FolderItem executableFile();
    static FolderItem bundleFolder();
    static FolderItem applicationFolder();
    static FolderItem resourcesFolder();

private:
    std::array<int, 5> version_{};
    std::array<std::string, 3> versionTexts_;
    MenuBar* menuBar_ = nullptr;
    MenuHandlerTable handlers_;
    bool quitting_ = false;
};

// Creates the platform's application (before any window, picture or font is touched) with
// high-resolution support on. Process arguments are not passed on.
void initialiseRuntime();

} // namespace rt
