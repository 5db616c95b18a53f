// The document list and the book shelf as the window wires them, saving through the save dialog
// with the save question that guards a changed document, and the File menu commands.

#include "window/MainWindow.h"

#include "app/GlobalModule.h"
#include "documents/FileTypes1.h"
#include "documents/RichTextFiles.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/BevelButton.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/FolderItem.h"
#include "platform/runtime/Label.h"
#include "platform/runtime/ListBox.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/TextArea.h"
#include "platform/runtime/TextField.h"
#include "window/WindowText.h"

using windowtext::bookFolderName;

namespace {

const std::string PackageEnding = ".RTFD";

// The folder of a book inside "DataBase" beside the application.
rt::FolderItem bookFolder(const std::string& folderName) {
    return rt::Application::applicationFolder().child("DataBase").child(folderName);
}

} // namespace

// ---- The document list

void MainWindow::LB0_Open(rt::ListBox& list) {
    list.acceptFileDrop(""); // every file
    selectDB = bookFolderName(0);
    list.setEnableDrag(true);
    list.setEnableDragReorder(true);
    list.setColumnAlignment(0, rt::TextAlignment::Center);
}

// The documents of the current book: its packages, listed without their ending, sorted.
void MainWindow::LBList() {
    rt::ListBox& list = *LB0();
    list.deleteAllRows();
    for (const rt::FolderItem& item : bookFolder(selectDB).children()) {
        const std::string name = item.name();
        if (rt::endsWithIgnoringCase(name, PackageEnding))
            list.addRow(name.substr(0, name.size() - PackageEnding.size()));
    }
    list.setSortedColumn(0);
    list.setColumnSortDirection(0, rt::ListBox::SortDirection::Ascending);
    list.sort();
    if (list.rowCount() > 0) list.setListIndex(0);
}

// Opening, moving and dragging documents come with the document list's own commands.
void MainWindow::LB0_DoubleClick(rt::ListBox&) {}
bool MainWindow::LB0_DragRow(rt::ListBox&, rt::DragItem&, std::int64_t) {
    return false;
}
void MainWindow::LB0_DropObject(rt::ListBox&, rt::DragItem&, rt::DragAction) {}
bool MainWindow::LB0_KeyDown(rt::ListBox&, const std::string&) {
    return true;
}
bool MainWindow::LB0_CellBackgroundPaint(rt::ListBox&, rt::Graphics&, std::int64_t, std::int64_t) {
    return false;
}
bool MainWindow::LB0_MouseDown(rt::ListBox&, std::int64_t, std::int64_t) {
    return false;
}
void MainWindow::LB0_MouseDrag(rt::ListBox&, std::int64_t, std::int64_t) {}
void MainWindow::LB0_MouseUp(rt::ListBox&, std::int64_t, std::int64_t) {}
void MainWindow::LB0_Change(rt::ListBox&) {}

// ---- The book shelf

void MainWindow::bookBody_Open(rt::BevelButton& button) {
    const std::size_t i = std::size_t(button.index());
    const std::vector<std::string>& titles = GlobalModule::bookTitles;
    const bool titled = i < titles.size() && !titles[i].empty();
    button.setCaption(titled ? titles[i] : bookFolderName(button.index()));
}

// Choosing a book: its two buttons pressed and all others released, its documents listed, its
// folder the place where the open and save dialogs start.
void MainWindow::bookBody_Action(rt::BevelButton& button) {
    if (bookTitleEditing) return;
    const std::int64_t i = button.index();
    for (std::int64_t j = 0; j < std::int64_t(BookCount); ++j) {
        bookHead(j)->setValue(false);
        bookBody(j)->setValue(false);
    }
    bookHead(i)->setValue(true);
    bookBody(i)->setValue(true);
    selectDB = bookFolderName(i);
    LBList(); // selects the first row
    GlobalModule::initialFolderItem = bookFolder(selectDB);
}

// Starts editing book i's title in its field; the caption stays empty until the edit ends.
void MainWindow::bookHead_Action(rt::BevelButton& button) {
    if (bookTitleEditing) return;
    const std::int64_t i = button.index();
    selectHBB = i;
    rt::TextField& field = *bookTF(i);
    field.setVisible(true);
    bookBody(i)->setCaption("");
    if (GlobalModule::bookTitles.size() < BookCount) GlobalModule::bookTitles.resize(BookCount);
    GlobalModule::bookTitles[std::size_t(i)] = field.text();
    field.setFocus();
    bookTitleEditing = true;
}

void MainWindow::bookHead_LostFocus(rt::BevelButton& button) {
    rt::TextField& field = *bookTF(button.index());
    field.setVisible(!field.visible());
}

void MainWindow::bookHead_Open(rt::BevelButton&) {
    bookTitleEditing = false;
}

// Return ends the title edit: the typed title, or the book's folder name when none was typed.
bool MainWindow::bookTF_KeyDown(rt::TextField& field, const std::string& key) {
    if (key != "\r") return false;
    const std::int64_t i = field.index();
    const std::string typed = field.text();
    const std::string title = typed.empty() ? bookFolderName(i) : typed;
    bookBody(i)->setCaption(title);
    if (GlobalModule::bookTitles.size() < BookCount) GlobalModule::bookTitles.resize(BookCount);
    GlobalModule::bookTitles[std::size_t(i)] = title;
    if (!typed.empty()) field.setText("");
    field.setVisible(false);
    bookTitleEditing = false;
    return false; // the field sees every key too
}

void MainWindow::bookTF_TextChange(rt::TextField&) {}

// ---- Saving

MainWindow::SaveOutcome MainWindow::SaveFileOutcome() {
    rt::SaveDialog dialog;
    dialog.filter = rt::combineFilters(FileTypes1::RTFD(), FileTypes1::Rtf());
    dialog.suggestedFileName = rt::equalsIgnoringCase(title(), "Velmarin") ? "名称未設定" : title();
    dialog.initialFolder = GlobalModule::initialFolderItem;
    if (MainTextArea()->text().empty()) return SaveOutcome::NothingToSave;
    const rt::FolderItem file = dialog.showModalWithin(this);
    if (!file) return SaveOutcome::Cancelled;
    const std::string name = file.name();
    bool written = false;
    if (rt::endsWithIgnoringCase(name, ".rtf"))
        written = GlobalModule::SaveRTF(*MainTextArea(), file);
    else if (rt::endsWithIgnoringCase(name, ".rtfd"))
        written = GlobalModule::SaveRTFD(*MainTextArea(), file);
    // Nothing written (another ending, or a failed write): the document keeps counting as changed.
    if (!written) return SaveOutcome::Failed;
    textChangFlag = false;
    return SaveOutcome::Written;
}

// True when nothing was attempted (an empty text, or the dialog cancelled).
bool MainWindow::SaveFile() {
    const SaveOutcome outcome = SaveFileOutcome();
    return outcome == SaveOutcome::NothingToSave || outcome == SaveOutcome::Cancelled;
}

bool MainWindow::SaveDocument() {
    const SaveOutcome outcome = SaveFileOutcome();
    return outcome == SaveOutcome::NothingToSave || outcome == SaveOutcome::Written;
}

// ---- File menu commands

// A changed document is asked about first; cancelling, or a save that wrote nothing, keeps it.
bool MainWindow::_FileNew_Action() {
    if (textChangFlag) {
        const SaveAnswer answer = AskSaveQuestion();
        if (answer == SaveAnswer::Cancel) return true;
        if (answer == SaveAnswer::Save && !SaveDocument()) return true;
    }
    MainTextArea()->setText("");
    textCount = std::int64_t(MainTextArea()->length());
    textChangFlag = false;
    MainTextArea()->setFocus();
    return true;
}

bool MainWindow::_FileClose_Action() {
    close();
    return true;
}

bool MainWindow::_FileSave_Action() {
    SaveFile();
    return true;
}

bool MainWindow::_FileSaveAs_Action() {
    SaveFile();
    return true;
}

bool MainWindow::_FilePrint_Action() {
    if (!MainTextArea()->text().empty()) objc::send(textView(), "print:", objc::Id{});
    return false;
}

// A new window with this window's title followed by "コピー" and the whole text pasted in through
// the clipboard. The new window lives on its own, like every document window.
bool MainWindow::_FileDaving_Action() {
    rt::TextArea& area = *MainTextArea();
    area.selectAll();
    area.copy();
    area.setSelStart(0);
    auto* copy = new MainWindow;
    copy->setTitle(title() + "コピー");
    copy->windowTitle()->setText(copy->title());
    copy->MainTextArea()->paste();
    copy->show();
    return true;
}

// The exports, the plain-text import and the properties sheet come with the document commands.
bool MainWindow::_FileText_Action() {
    return true;
}
bool MainWindow::_FilePdf_Action() {
    return true;
}
bool MainWindow::_FileHTML_Action() {
    return true;
}
bool MainWindow::_FilePropatie_Action() {
    return true;
}
