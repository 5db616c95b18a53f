// The clipboard history: the poller of the clipboard timer.

#include "window/MainWindow.h"

#include "app/GlobalModule.h"
#include "commands/ClipboardHistory.h"
#include "platform/runtime/kernel/Clipboard.h"
#include "platform/runtime/kernel/Text.h"

// A text copied anywhere joins the head of the clipboard history once, when it first shows on a
// tick (letter case ignored in the comparison). The menu is made anew on every tick, whether or
// not anything was recorded.
void MainWindow::ClipBordTimer_Action(rt::Timer&) {
    if (rt::Clipboard::hasText()) {
        const std::string text = rt::Clipboard::text();
        if (!rt::equalsIgnoringCase(text, GlobalModule::ClipBordText)) {
            GlobalModule::ClipBordText = text;
            GlobalModule::ClipBordTexts.insert(GlobalModule::ClipBordTexts.begin(), text);
        }
    }
    GlobalModule::ClipBordMenuMake();
}
