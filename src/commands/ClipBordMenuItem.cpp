#include "commands/ClipBordMenuItem.h"

#include "platform/runtime/controls/TextArea.h"
#include "platform/runtime/windows/Window.h"
#include "window/MainWindow.h"

bool ClipBordMenuItem::Event_Action() {
    // A sheet or the settings dialog in front takes nothing.
    if (auto* window = dynamic_cast<MainWindow*>(rt::Window::frontWindow()))
        window->MainTextArea()->setSelText(tag());
    return true;
}
