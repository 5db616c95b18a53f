#pragma once
// The shared application object: the main menu, the key window, the standard panels, and the
// sending of actions along the responder chain.

#include "platform/appkit/kernel/NSResponder.h"

#include <string>
#include <vector>

class QWidget;

namespace appkit {

class NSMenu;

class NSApplication : public NSResponder {
  public:
    static objc::Class* classObject();
    // The one application object; it lives as long as the process.
    static NSApplication* sharedApplication();

    // The menu that shows the runtime application's menu bar; nil while there is none.
    NSMenu* mainMenu() const;
    // The window object of the active runtime window; nil when none is active.
    objc::Id keyWindow() const;

    // The About panel: the program's name and version. It stays open beside the windows.
    void orderFrontStandardAboutPanel(objc::Id sender);
    // The page set-up panel over the key window, editing the shared printer (Printing.h).
    void runPageLayout(objc::Id sender);

    // With a target: sends the action to it when it responds. With nil: sends it to the first
    // responder along the chain that responds. The action gets the sender as its argument; the
    // answer is whether some object took it.
    bool sendAction(objc::Sel action, objc::Id target, objc::Id sender);
    // The object sendAction would send the action to, or nil.
    objc::Id targetForAction(objc::Sel action, objc::Id target, objc::Id sender) const;

    // The chain an action with no target travels: from the focused widget's responder (of the
    // active window) through the enclosing responders and the window to the application.
    std::vector<objc::Id> responderChain() const;
};

// The About panel once shown (for tests), or nullptr.
QWidget* aboutPanel();

void registerApplicationClass();

} // namespace appkit
