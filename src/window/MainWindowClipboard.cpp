// The clipboard history: the poller of the clipboard timer.

#include "window/MainWindow.h"

#include "app/GlobalModule.h"
#include "app/Pictures.h"
#include "app/ResourceScripts.h"
#include "menus/MainMenuBar.h"
#include "platform/runtime/Clipboard.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/FolderItem.h"
#include "platform/runtime/Label.h"
#include "platform/runtime/MenuItem.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/TextArea.h"
#include "window/WindowText.h"

// A text copied anywhere joins the head of the clipboard history once, when it first shows on a
// tick (letter case ignored in the comparison).
void MainWindow::ClipBordTimer_Action(rt::Timer&) {
    if (!rt::Clipboard::hasText()) return;
    const std::string text = rt::Clipboard::text();
    if (rt::equalsIgnoringCase(text, GlobalModule::ClipBordText)) return;
    GlobalModule::ClipBordText = text;
    GlobalModule::ClipBordTexts.insert(GlobalModule::ClipBordTexts.begin(), text);
}
