// Looking words up on the web, in the look-up sheet over the window.

#include "window/MainWindow.h"

#include "app/GlobalModule.h"
#include "app/Pictures.h"
#include "app/ResourceScripts.h"
#include "menus/MainMenuBar.h"
#include "platform/runtime/kernel/Clipboard.h"
#include "platform/runtime/windows/Dialogs.h"
#include "platform/runtime/files/FolderItem.h"
#include "platform/runtime/controls/Label.h"
#include "platform/runtime/kernel/MenuItem.h"
#include "platform/runtime/kernel/Text.h"
#include "platform/runtime/controls/TextArea.h"
#include "window/WindowText.h"

bool MainWindow::_GoogleTranslate_Action() {
    return true;
}

bool MainWindow::_EJTranslate_Action(std::int64_t) {
    return true;
}

bool MainWindow::_proverbDictionary_Action() {
    return true;
}

bool MainWindow::_JEDictionary_Action(std::int64_t) {
    return true;
}

bool MainWindow::_EEDictionary_Action(std::int64_t) {
    return true;
}

bool MainWindow::_JJDictionary_Action(std::int64_t) {
    return true;
}

bool MainWindow::_DJDictionary_Action(std::int64_t) {
    return true;
}

bool MainWindow::_EJDictionary_Action(std::int64_t) {
    return true;
}

bool MainWindow::_KJDictionary_Action(std::int64_t) {
    return true;
}

bool MainWindow::_MJDictionary_Action(std::int64_t) {
    return true;
}

bool MainWindow::_WJDictionary_Action(std::int64_t) {
    return true;
}

bool MainWindow::_KKDictionary_Action(std::int64_t) {
    return true;
}

bool MainWindow::_MacDictionary_Action() {
    return true;
}

bool MainWindow::_MMDictionary_Action(std::int64_t) {
    return true;
}
