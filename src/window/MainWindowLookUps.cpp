// Looking words up on the web, in the look-up sheet over the window.

#include "window/MainWindow.h"

#include "commands/LookUpServices.h"
#include "commands/TranslateWindow.h"
#include "platform/runtime/controls/HTMLViewer.h"
#include "platform/runtime/controls/TextArea.h"
#include "platform/runtime/kernel/Clipboard.h"
#include "platform/runtime/windows/Dialogs.h"

#include <cmath>
#include <string>

using LookUpServices::Service;

namespace {

// The selection; else the clipboard's text; else a text saying that there is none. The word is
// taken as it stands: not trimmed, line breaks included.
std::string wordToLookUp(const MainWindow& window) {
    std::string word = window.MainTextArea()->selText();
    if (!word.empty()) return word;
    word = rt::Clipboard::text();
    if (!word.empty()) return word;
    return "テキストがありません";
}

// Loads the address into the sheet and shows it over the window until its close button. A width
// is the window's width minus 50 when given; the sheet keeps its width otherwise.
bool showInSheet(MainWindow& window, const std::string& address, bool followWindowWidth) {
    TranslateWindow& sheet = TranslateWindow::instance();
    if (followWindowWidth) sheet.setWidth(std::floor(window.width()) - 50);
    sheet.TranslateViwe()->loadURL(address);
    sheet.showModalWithin(&window);
    return true;
}

// The address that looks the word up. Only the first part of a word too long to send is looked
// up, and the user is told so first.
std::string addressFor(Service service, const std::string& word) {
    if (LookUpServices::WordToSend(word).size() < word.size())
        rt::messageBox("調べる語が長すぎるため、最初の" +
                       std::to_string(LookUpServices::kWordCharacterLimit) + "文字だけを調べます。");
    return LookUpServices::AddressFor(service, word);
}

bool lookUp(MainWindow& window, Service service) {
    return showInSheet(window, addressFor(service, wordToLookUp(window)), true);
}

} // namespace

bool MainWindow::_GoogleTranslate_Action() {
    return showInSheet(*this, LookUpServices::TranslatorStartPage(), false);
}

bool MainWindow::_EJTranslate_Action(std::int64_t) {
    return lookUp(*this, Service::MachineTranslator);
}

bool MainWindow::_proverbDictionary_Action() {
    // The selection only: with none, the translator's Japanese start page.
    const std::string selection = MainTextArea()->selText();
    return showInSheet(*this,
                       selection.empty() ? LookUpServices::TranslatorJapaneseStartPage()
                                         : addressFor(Service::WebTranslator, selection),
                       true);
}

bool MainWindow::_JEDictionary_Action(std::int64_t) {
    return lookUp(*this, Service::EnglishJapanese);
}

bool MainWindow::_EEDictionary_Action(std::int64_t) {
    return lookUp(*this, Service::EnglishEnglish);
}

bool MainWindow::_JJDictionary_Action(std::int64_t) {
    return lookUp(*this, Service::EncyclopedicSearch);
}

bool MainWindow::_DJDictionary_Action(std::int64_t) {
    return lookUp(*this, Service::Japanese);
}

bool MainWindow::_EJDictionary_Action(std::int64_t) {
    return lookUp(*this, Service::EnglishJapanese);
}

bool MainWindow::_KJDictionary_Action(std::int64_t) {
    return lookUp(*this, Service::FreeDictionary);
}

bool MainWindow::_MJDictionary_Action(std::int64_t) {
    return lookUp(*this, Service::FreeDictionary);
}

bool MainWindow::_WJDictionary_Action(std::int64_t) {
    return lookUp(*this, Service::Encyclopedia);
}

bool MainWindow::_KKDictionary_Action(std::int64_t) {
    return lookUp(*this, Service::Proverbs);
}

bool MainWindow::_MacDictionary_Action() {
    return lookUp(*this, Service::WordDictionary);
}

bool MainWindow::_MMDictionary_Action(std::int64_t) {
    return lookUp(*this, Service::WordDictionary);
}
