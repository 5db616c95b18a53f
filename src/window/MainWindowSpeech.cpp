// Reading aloud and the system tools run through the resource scripts; the help book.

#include "window/MainWindow.h"

#include "app/App.h"
#include "app/GlobalModule.h"
#include "app/ResourceScripts.h"
#include "platform/runtime/kernel/Clipboard.h"
#include "platform/runtime/windows/Dialogs.h"
#include "platform/runtime/files/FolderItem.h"
#include "platform/runtime/files/ScriptTextArgument.h"
#include "platform/runtime/controls/TextArea.h"
#include "platform/runtime/kernel/Text.h"

#include <string>
#include <string_view>

namespace {

// A script that fails says why in a message; otherwise the command would seem to do nothing.
void say(const std::string& text) {
    const rt::ScriptTextArgument parameter(text);
    const std::string error = ResourceScripts::Say({parameter.value(), GlobalModule::selectVoice});
    if (!error.empty()) rt::messageBox("読み上げできませんでした。\n" + error);
}

void saySave(const std::string& text, const rt::FolderItem& file) {
    const rt::ScriptTextArgument parameter(text);
    const std::string error =
        ResourceScripts::SaySave({parameter.value(), GlobalModule::selectVoice, file.nativePath()});
    if (!error.empty()) rt::messageBox("音声ファイルを作成できませんでした。\n" + error);
}

// The sound file's suggested name: the document's name with the sound file's ending in place of
// a document ending ("報告書.rtf" -> "報告書.aiff"), so that the file is known for what it is.
std::string soundFileName(const std::string& documentName) {
    if (rt::endsWithIgnoringCase(documentName, ".aiff")) return documentName;
    for (std::string_view ending : {".rtfd", ".rtf", ".txt"})
        if (documentName.size() > ending.size() && rt::endsWithIgnoringCase(documentName, ending))
            return documentName.substr(0, documentName.size() - ending.size()) + ".aiff";
    return documentName + ".aiff";
}

// The sound file's place: a save dialog that opens on the Desktop, shown as a sheet on the window.
// No item when cancelled.
rt::FolderItem askSoundFile(rt::SaveDialog& dialog, rt::Window* window) {
    dialog.initialFolder = rt::specialFolder(rt::SpecialFolderKind::Desktop);
    return dialog.showModalWithin(window);
}

} // namespace

// The text view speaks through the same scripts, in their default voice.
void MainWindow::SpeakTextArea() {
    objc::send(textView(), "startSpeaking:", MainTextArea()->text());
}

void MainWindow::SpeakStop() {
    objc::send(textView(), "stopSpeaking:", objc::Id{});
}

// The help book is opened in the one help viewer, as from the Help menu.
void MainWindow::Help() {
    ShowHelpBook();
}

// A tool the desktop lacks is said so (the script names the package that brings it), rather than
// the menu seeming to do nothing.
bool MainWindow::_KeyBordViewer_Action() {
    const std::string error = ResourceScripts::KeyBordOpen({});
    if (!error.empty()) rt::messageBox(error);
    return true;
}

bool MainWindow::_TextDictRegist_Action() {
    const std::string error = ResourceScripts::DicRegistration({});
    if (!error.empty()) rt::messageBox(error);
    return true;
}

bool MainWindow::_SpeachOn_Action() {
    rt::TextArea& area = *MainTextArea();
    if (const std::string selected = area.selText(); !selected.empty())
        say(selected);
    else if (const std::string text = area.text(); !text.empty())
        say(text);
    return true;
}

bool MainWindow::_SpeachCrip_Action() {
    say(rt::Clipboard::hasText() ? rt::Clipboard::text() : std::string());
    return true;
}

bool MainWindow::_SpeachOff_Action() {
    ResourceScripts::StopSay({});
    return true;
}

// The prompt tells what there is to record when the dialog opens; the text is read again once it
// has closed, as the document may have changed meanwhile.
bool MainWindow::_Speachfile_Action() {
    rt::SaveDialog dialog;
    rt::TextArea& area = *MainTextArea();
    if (!area.selText().empty())
        dialog.promptText = "選択文で音声ファイル作成(.aiff)";
    else if (!area.text().empty())
        dialog.promptText = "書類全文で音声ファイル作成(.aiff)";
    else
        dialog.promptText = "データーがありません。";
    dialog.suggestedFileName = soundFileName(title());
    const rt::FolderItem file = askSoundFile(dialog, this);
    if (!file) return true;
    if (const std::string selected = area.selText(); !selected.empty())
        saySave(selected, file);
    else if (const std::string text = area.text(); !text.empty())
        saySave(text, file);
    return true;
}

// Records the clipboard as it is when the command is chosen, whatever it holds once the dialog
// has closed.
bool MainWindow::_SpeachCripfile_Action() {
    rt::SaveDialog dialog;
    dialog.title = "クリップボードで音声ファイル作成";
    dialog.suggestedFileName = "名称未設定.aiff";
    const std::string text = rt::Clipboard::hasText() ? rt::Clipboard::text() : std::string();
    const rt::FolderItem file = askSoundFile(dialog, this);
    if (!file) return true;
    saySave(text, file);
    return true;
}
