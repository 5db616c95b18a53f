// The text area's events, the two live counts in the title bar and the changed flag. A document
// counts as changed from the eleventh key press of the window's life on, or once its text has grown
// by more than 100 characters beyond its length when it was last put in whole; the counts and the
// growth rule follow a once-a-second poll, not every edit. Beside the two rules, every edit the
// text area reports (typing, an input method, paste, cut, delete, a drop, a format change) marks
// the document changed at once, so no change is lost without the save question. The word count of
// the text is here too.

#include "window/MainWindow.h"

#include "app/GlobalModule.h"
#include "platform/runtime/controls/Label.h"
#include "platform/runtime/controls/TextArea.h"
#include "platform/runtime/kernel/Timer.h"

#include <string>

namespace {

// Key presses that leave the changed flag alone: the comparison is made before the count grows.
constexpr std::int64_t kKeyPressesBeforeChange = 9;
// Growth beyond the last loaded length that marks the document changed.
constexpr std::int64_t kGrowthBeforeChange = 100;

} // namespace

// A word ends where a Latin letter or digit is followed by any other character, or by the end of
// the text. Capital letters count as letters. Bytes of characters beyond ASCII are never letters
// here, so walking the UTF-8 bytes walks the characters.
std::int64_t MainWindow::WordCount() const {
    auto wordCharacter = [](unsigned char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    };
    std::int64_t words = 0;
    bool inWord = false;
    for (const unsigned char c : MainTextArea()->text()) {
        const bool now = wordCharacter(c);
        if (inWord && !now) ++words;
        inWord = now;
    }
    return words + (inWord ? 1 : 0);
}

void MainWindow::MainTextArea_Open(rt::TextArea& area) {
    area.setTextSize(float(GlobalModule::sysFontSize));
    area.setTextFont(GlobalModule::sysFontName);
    area.setTextColor(GlobalModule::sysFontColor);
    textCount = std::int64_t(area.length());
    // The base font above is the text area's starting look, not an edit of the document.
    followsEdits_ = true;
}

void MainWindow::MainTextArea_Edited(rt::TextArea&) {
    if (followsEdits_) textChangFlag = true;
}

bool MainWindow::MainTextArea_KeyDown(rt::TextArea&, const std::string&) {
    if (KeyDownCount > kKeyPressesBeforeChange) textChangFlag = true;
    ++KeyDownCount;
    return false; // the key goes on to the text area
}

// BarText(3) takes the number of characters and BarText(5) the number of lines.
void MainWindow::ShowCounts() {
    rt::TextArea& area = *MainTextArea();
    const std::int64_t n = std::int64_t(area.length());
    BarText(5)->setText(std::to_string(area.lineNumAtCharPos(n) + 1));
    BarText(3)->setText(std::to_string(area.length()));
}

void MainWindow::TextCountTimer_Action(rt::Timer&) {
    ShowCounts();
    if (std::int64_t(MainTextArea()->length()) - textCount > kGrowthBeforeChange)
        textChangFlag = true;
}

void MainWindow::OpenTimer_Action(rt::Timer&) {}
void MainWindow::MainTextArea_DropObject(rt::TextArea&) {}
void MainWindow::MainTextArea_EnableMenuItems(rt::TextArea&) {}
bool MainWindow::MainTextArea_ConstructContextualMenu(rt::TextArea&, rt::MenuItem&, std::int64_t,
                                                      std::int64_t) {
    return false;
}
bool MainWindow::MainTextArea_ContextualMenuAction(rt::TextArea&, rt::MenuItem&) {
    return false;
}
void MainWindow::MainTextArea_TextChange(rt::TextArea&) {}
void MainWindow::MainTextArea_SelChange(rt::TextArea&) {}
bool MainWindow::MainTextArea_MouseDown(rt::TextArea&, std::int64_t, std::int64_t) {
    return false;
}
void MainWindow::MainTextArea_MouseMove(rt::TextArea&, std::int64_t, std::int64_t) {}
void MainWindow::MainTextArea_MouseUp(rt::TextArea&, std::int64_t, std::int64_t) {}
