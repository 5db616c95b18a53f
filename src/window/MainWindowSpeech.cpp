// Reading aloud and the system tools run through the resource scripts.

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

namespace {

// The sound file's place, asked for in a save dialog that opens on the Desktop; no item when
// cancelled.
rt::FolderItem askSoundFile() {
    rt::SaveDialog dialog;
    dialog.initialFolder = rt::specialFolder(rt::SpecialFolderKind::Desktop);
    return dialog.showModal();
}

} // namespace

bool MainWindow::_KeyBordViewer_Action() {
    ResourceScripts::KeyBordOpen({});
    return true;
}

bool MainWindow::_TextDictRegist_Action() {
    ResourceScripts::DicRegistration({});
    return true;
}

bool MainWindow::_SpeachOn_Action() {
    rt::TextArea& area = *MainTextArea();
    if (area.selLength() > 0)
        ResourceScripts::Say({area.selText(), GlobalModule::selectVoice});
    else if (const std::string text = area.text(); !text.empty())
        ResourceScripts::Say({text, GlobalModule::selectVoice});
    return true;
}

bool MainWindow::_SpeachCrip_Action() {
    ResourceScripts::Say({rt::Clipboard::text(), GlobalModule::selectVoice});
    return true;
}

bool MainWindow::_SpeachOff_Action() {
    ResourceScripts::StopSay({});
    return true;
}

bool MainWindow::_Speachfile_Action() {
    const rt::FolderItem file = askSoundFile();
    if (!file) return true;
    rt::TextArea& area = *MainTextArea();
    const std::string text = area.selLength() > 0 ? area.selText() : area.text();
    ResourceScripts::SaySave({text, GlobalModule::selectVoice, file.nativePath()});
    return true;
}

bool MainWindow::_SpeachCripfile_Action() {
    const rt::FolderItem file = askSoundFile();
    if (!file) return true;
    ResourceScripts::SaySave({rt::Clipboard::text(), GlobalModule::selectVoice, file.nativePath()});
    return true;
}
