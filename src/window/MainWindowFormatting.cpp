// Character formatting of the selection: font, size, style, colour, background.

#include "window/MainWindow.h"

#include "app/GlobalModule.h"
#include "app/Pictures.h"
#include "app/ResourceScripts.h"
#include "menus/MainMenuBar.h"
#include "platform/runtime/kernel/Application.h"
#include "platform/runtime/kernel/Clipboard.h"
#include "platform/runtime/windows/Dialogs.h"
#include "platform/runtime/files/FolderItem.h"
#include "platform/runtime/controls/Label.h"
#include "platform/runtime/kernel/MenuItem.h"
#include "platform/runtime/kernel/Text.h"
#include "platform/runtime/controls/TextArea.h"
#include "window/WindowText.h"

// One more complete set of plain items, one per installed font, in the font submenu. The items
// carry no name, so that no look-up by name ever lands on one.
void MainWindow::SetFont() {
    rt::MenuItem* menu = FontMenu();
    if (!menu) return;
    const int fonts = rt::Application::fontCount();
    for (int i = 0; i < fonts; ++i)
        menu->addChild(std::make_shared<rt::MenuItem>(std::string(), rt::Application::font(i)));
}

bool MainWindow::_FontPanelOpen_Action() {
    // The shared application shows no font panel of its own here; the text view's inspector bar
    // carries the font choice.
    const objc::Id app = GlobalModule::NSApp();
    if (objc::respondsToSelector(app, objc::NSSelectorFromString("orderFrontFontPanel:")))
        objc::send(app, "orderFrontFontPanel:", objc::Id{});
    return true;
}

// The check goes to the chosen item and leaves the one chosen before, so choosing the same item
// twice leaves it unchecked.
bool MainWindow::_FontName_Action(std::int64_t index) {
    rt::MenuItem* chosen = FontNameItem(index);
    if (chosen) chosen->setChecked(true);
    if (rt::MenuItem* before = FontNameItem(selectFontNo)) before->setChecked(false);
    selectFontNo = index;
    if (!chosen) return true;
    rt::TextArea& area = *MainTextArea();
    if (area.selLength() > 0)
        area.setSelTextFont(chosen->text());
    else
        area.setTextFont(chosen->text());
    return true;
}

// Item 8 is the see-through switch; the fixed background colours come with the format commands.
bool MainWindow::_BackColor_Action(std::int64_t index) {
    if (index == 8) MakeWindowTransparent();
    return true;
}

bool MainWindow::_TextSize_Action(std::int64_t) {
    return true;
}

bool MainWindow::_TextStyle_Action(std::int64_t) {
    return true;
}

bool MainWindow::_TextColor_Action(std::int64_t) {
    return true;
}

bool MainWindow::_OpenColorPanel_Action() {
    return true;
}
