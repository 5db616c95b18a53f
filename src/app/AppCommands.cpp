// The application's menu commands and its menu update (the voice check marks).

#include "app/App.h"

#include "app/GlobalModule.h"
#include "app/PrefWindow.h"
#include "app/ResourceScripts.h"
#include "app/VoiceTable.h"
#include "documents/FileTypes1.h"
#include "menus/MainMenuBar.h"
#include "platform/runtime/windows/Dialogs.h"
#include "platform/runtime/files/Shell.h"
#include "platform/runtime/kernel/Text.h"
#include "window/MainWindow.h"

namespace {

// Starts an outside utility by its name. One the desktop lacks is said so, with the package that
// brings it, rather than the menu seeming to do nothing.
void openUtility(const std::string& applicationName) {
    rt::Shell shell;
    shell.execute("open -a \"" + applicationName + "\"");
    if (shell.exitCode() == 0) return;
    std::string message = shell.result();
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r'))
        message.pop_back();
    rt::messageBox(message.empty() ? "「" + applicationName + "」を開けませんでした。" : message);
}

void uncheckAllVoices() {
    for (std::int64_t j = 0; j < std::int64_t(VoiceTable::kVoices.size()); ++j)
        if (rt::MenuItem* item = VoiceItem(j)) item->setChecked(false);
}

} // namespace

bool App::_About_Action() {
    objc::send(GlobalModule::NSApp(), "orderFrontStandardAboutPanel:", objc::Id{});
    return true;
}

// A viewer that cannot be started is said so, rather than the command seeming to do nothing.
void ShowHelpBook() {
    const std::string error = rt::Application::executableFile()
                                  .parent().parent().child("Resources").child("Manuscope.app")
                                  .launch();
    if (!error.empty()) rt::messageBox("ヘルプを開けませんでした。\n" + error);
}

bool App::_Help_Action() {
    ShowHelpBook();
    return true;
}

bool App::_FileOpen_Action() {
    MainWindow& window = TheMainWindow();
    rt::OpenDialog dialog;
    dialog.initialFolder = GlobalModule::initialFolderItem;
    dialog.filter = FileTypes1::All();
    const rt::FolderItem file = dialog.showModalWithin(&window);
    if (!file) return true;
    // A changed document is asked about first, and a file the text view cannot read is reported
    // instead of replacing the document with nothing.
    window.OpenDocumentFile(file);
    return true;
}

// The settings dialog, application-modal; returns once it has closed, and the closed dialog goes
// with its controls (the next command makes a new one).
bool App::_Prefarance_Action() {
    PrefWindow::Instance().showModal();
    PrefWindow::Release();
    return true;
}

bool App::_Calculator_Action() {
    openUtility("Calculator");
    return true;
}

bool App::_ColorMeter_Action() {
    openUtility("Digital Color Meter");
    return true;
}

bool App::_iBooks_Action() {
    openUtility("Font Book");
    return true;
}

bool App::_MacDictionary_Action() {
    openUtility("Dictionary");
    return true;
}

bool App::_Preview_Action() {
    openUtility("Preview");
    return true;
}

bool App::_Voice_Action(std::int64_t index) {
    GlobalModule::selectVoice = std::string(VoiceTable::kVoices.at(std::size_t(index)).name);
    uncheckAllVoices();
    if (rt::MenuItem* item = VoiceItem(index)) item->setChecked(true);
    return true;
}

bool App::_FilePageSetup_Action() {
    objc::send(objc::send(GlobalModule::NSClassFromString("NSApplication"), "sharedApplication").asId(),
               "runPageLayout:", objc::Id{});
    return false;
}

bool App::_FontBook_Action() {
    openUtility("Font Book");
    return true;
}

bool App::_Caluculator_Action() {
    openUtility("Calculator");
    return true;
}

bool App::_VoiceOverUtility_Action() {
    openUtility("VoiceOver Utility");
    return false;
}

bool App::_Acssebility_Action() {
    const std::string error = ResourceScripts::AcsessbilityOpen({});
    if (!error.empty()) rt::messageBox(error);
    return true;
}

bool App::_TemplateDelete_Action() { return true; }

void App::Event_EnableMenuItems() {
    uncheckAllVoices();
    for (std::size_t i = 0; i < VoiceTable::kVoices.size(); ++i) {
        if (rt::equalsIgnoringCase(GlobalModule::selectVoice, VoiceTable::kVoices[i].name)) {
            if (rt::MenuItem* item = VoiceItem(std::int64_t(i))) item->setChecked(true);
            return;
        }
    }
}
