// The document list and the book shelf as the window wires them, saving through the save dialog
// with the save question that guards a changed document, and the File menu commands.

#include "window/MainWindow.h"

#include "app/GlobalModule.h"
#include "documents/FileTypes1.h"
#include "documents/PropatieWindow.h"
#include "documents/RichTextFiles.h"
#include "platform/runtime/kernel/Application.h"
#include "platform/runtime/controls/BevelButton.h"
#include "platform/runtime/windows/Dialogs.h"
#include "platform/runtime/kernel/DragItem.h"
#include "platform/runtime/files/FolderItem.h"
#include "platform/runtime/graphics/Graphics.h"
#include "platform/runtime/kernel/Keyboard.h"
#include "platform/runtime/controls/Label.h"
#include "platform/runtime/controls/ListBox.h"
#include "platform/runtime/graphics/Picture.h"
#include "platform/runtime/files/Streams.h"
#include "platform/runtime/files/TextDecoding.h"
#include "platform/runtime/kernel/Text.h"
#include "platform/runtime/controls/TextArea.h"
#include "platform/runtime/controls/TextField.h"
#include "window/WindowText.h"

#include <algorithm>
#include <any>
#include <exception>
#include <memory>

using windowtext::bookFolderName;

namespace {

const std::string PackageEnding = ".RTFD";

// The Delete key left of the digits' row end (Backspace here), and the forward Delete key, which
// a PC keyboard labels "Delete": either one held turns a double-click into a move to the Trash.
constexpr int kDeleteKeyCode = 51;
constexpr int kForwardDeleteKeyCode = 0x75;

// The folder of a book inside "DataBase" beside the application.
rt::FolderItem bookFolder(const std::string& folderName) {
    return rt::Application::applicationFolder().child("DataBase").child(folderName);
}

// A save into a book whose folder has gone (taken away by hand, or never made) makes the folder
// again first: the save dialog would otherwise start in the folder above, where a package is
// never listed. Answers why the folder cannot be made, or nothing.
std::string remakeBookFolder(const rt::FolderItem& folder) {
    for (std::int64_t i = 0; i < std::int64_t(MainWindow::kBookCount); ++i) {
        if (folder != bookFolder(bookFolderName(i))) continue;
        const std::string error = folder.createAsFolder();
        if (error.empty()) return {};
        return "本のフォルダ「" + folder.name() + "」を作れないため、保存できませんでした。\n" +
               error;
    }
    return {};
}

// Whether the name is the row text followed by the ending, the ending in any letter case: "plan"
// stands for "plan.rtfd" or "plan.RTFD", never for "Plan.RTFD".
bool namesPackageOfRow(const std::string& name, const std::string& row) {
    return name.size() == row.size() + PackageEnding.size() &&
           name.compare(0, row.size(), row) == 0 && rt::endsWithIgnoringCase(name, PackageEnding);
}

// The package a row stands for: the item kept behind the row when the list was filled, which
// holds the name's own bytes (a name need not be UTF-8, while the row shows readable text). A row
// without one finds the book's item named as above; a row text that would name anything but an
// item of the book itself answers no item.
rt::FolderItem documentOfRow(const rt::ListBox& list, int row, const rt::FolderItem& book) {
    const std::string text = list.cell(row, 0); // out of range: no row
    if (const auto* kept = std::any_cast<rt::FolderItem>(&list.rowTag(row))) return *kept;
    if (!book || text.find('/') != std::string::npos || text.find('\0') != std::string::npos)
        return {};
    for (const rt::FolderItem& item : book.children())
        if (namesPackageOfRow(item.name(), text)) return item;
    return book.child(text + PackageEnding);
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
    // A package that an interrupted save left under a hidden name is listed again.
    bookFolder(selectDB).recoverInterruptedPackageSaves();
    for (const rt::FolderItem& item : bookFolder(selectDB).children()) {
        const std::string name = item.name();
        if (!rt::endsWithIgnoringCase(name, PackageEnding)) continue;
        const std::string shown = item.displayName();
        list.addRow(shown.substr(0, shown.size() - PackageEnding.size()));
        list.setRowTag(list.rowCount() - 1, item);
    }
    list.setSortedColumn(0);
    list.setColumnSortDirection(0, rt::ListBox::SortDirection::Ascending);
    list.sort();
    if (list.rowCount() > 0) list.setListIndex(0);
}

// Opens the document of the selected row, or moves it to the Trash while the Delete key is held.
// A changed document is asked about first; the key is read after the answer.
void MainWindow::LB0_DoubleClick(rt::ListBox& list) {
    try {
        if (textChangFlag) {
            switch (AskSaveQuestion()) {
            case SaveAnswer::Save:
                // A save that wrote nothing keeps the changes in the editor: reading the document
                // over them would lose them.
                if (!SaveDocument()) return;
                textChangFlag = false;
                break;
            case SaveAnswer::DontSave:
                textChangFlag = false;
                break;
            case SaveAnswer::Cancel:
                return;
            case SaveAnswer::Other:
                break;
            }
        }
        const rt::FolderItem book = bookFolder(selectDB);
        const rt::FolderItem document = documentOfRow(list, list.listIndex(), book);
        GlobalModule::initialFolderItem = book;
        if (!document) {
            LBList();
            return;
        }

        if (rt::Keyboard::AsyncKeyDown(kDeleteKeyCode) ||
            rt::Keyboard::AsyncKeyDown(kForwardDeleteKeyCode)) {
            list.removeRow(list.listIndex());
            if (document.exists()) document.moveToTrash(); // a refused move leaves it listed
            LBList();
            return;
        }

        // Only a document that was read gives the window its name: the save command offers that
        // name, and a save under it would replace the package with the text still in the editor.
        if (!document.exists()) return;
        if (!GlobalModule::ReadRTFDFromFile(*MainTextArea(), document.nativePath())) {
            rt::messageBox("Sorry, but an error occured.");
            return;
        }
        textCount = std::int64_t(MainTextArea()->length());
        textChangFlag = false;
        const std::string name = document.displayName();
        setTitle(name);
        windowTitle()->setText(windowtext::nameBeforeFirstDot(name));
    } catch (const std::exception&) {
        LBList();
    }
}

// A row dragged out carries its package as a file; the package moves to the Desktop only when
// another program took the drop. A cancelled drag, or one dropped back on this program, moves
// nothing. The row's name is no text: dropped on the text, it would be typed into the document.
bool MainWindow::LB0_DragRow(rt::ListBox& list, rt::DragItem& drag, std::int64_t row) {
    const int height = std::max(1, list.rowHeight());
    auto picture = std::make_shared<rt::Picture>(100, height);
    {
        rt::Graphics g(*picture);
        g.setTextSize(12);
        g.setDrawingColor(rt::Color::fromRGB(0x0000FF)); // pure blue, opaque
        g.drawRect(0, 0, 100, height);
        g.drawString(list.cell(int(row), 0), 10, 10);
    }
    drag.setDragPicture(picture);
    drag.clearText();
    const rt::FolderItem document = documentOfRow(list, int(row), bookFolder(selectDB));
    if (document && document.exists()) drag.addFolderItem(document);
    drag.drag();

    if (drag.outcome() == rt::DragOutcome::DroppedOutside && document && document.exists())
        document.moveTo(rt::specialFolder(rt::SpecialFolderKind::Desktop));
    LBList();
    return true;
}

// A package dropped on the list moves into the current book, keeping its name; an item of that
// name already in the book is never replaced. Only names the list shows are taken ("Report.rtfd",
// any letter case): a folder such as "ReportRTFD" would vanish into the book unlisted.
void MainWindow::LB0_DropObject(rt::ListBox&, rt::DragItem& item, rt::DragAction) {
    if (!item.folderItemAvailable()) return;
    const rt::FolderItem dropped = item.folderItems().front();
    if (!dropped || !rt::endsWithIgnoringCase(dropped.name(), PackageEnding)) return;
    const rt::FolderItem file(dropped.nativePath());
    if (file.exists()) file.moveTo(bookFolder(selectDB));
    LBList();
}
// The list's navigation keys (up, down, Home, End, Page Up, Page Down) move its selection and
// scroll to it, as a list does; every other key is swallowed, so typing in the list does nothing.
bool MainWindow::LB0_KeyDown(rt::ListBox&, const std::string& key) {
    if (key.size() != 1) return true;
    switch (key[0]) {
    case 30: // up
    case 31: // down
    case 1:  // Home
    case 4:  // End
    case 11: // Page Up
    case 12: // Page Down
        return false;
    default:
        return true;
    }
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
    for (std::int64_t j = 0; j < std::int64_t(kBookCount); ++j) {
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
    if (GlobalModule::bookTitles.size() < kBookCount) GlobalModule::bookTitles.resize(kBookCount);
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
    if (GlobalModule::bookTitles.size() < kBookCount) GlobalModule::bookTitles.resize(kBookCount);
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
    if (const std::string error = remakeBookFolder(dialog.initialFolder); !error.empty()) {
        rt::messageBox(error);
        return SaveOutcome::Failed;
    }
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
    // The saved text is the new base of the growth rule, as a loaded one is: otherwise the next
    // tick would mark the document changed again.
    textCount = std::int64_t(MainTextArea()->length());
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

// Run-time errors of a file command (a file that cannot be created, written or read) end the
// command; the user is told what failed and the handler answers that it did not succeed.
template <class F> bool MainWindow::RunFileCommand(F&& command) {
    try {
        command();
        return true;
    } catch (const std::exception& e) {
        rt::messageBox(e.what());
        return false;
    }
}

bool MainWindow::_FileText_Action() {
    return RunFileCommand([this] { SaveText(); });
}
bool MainWindow::_FilePdf_Action() {
    return RunFileCommand([this] { SavePDF(); });
}
bool MainWindow::_FileHTML_Action() {
    return RunFileCommand([this] { OpenHtmlAsText(); });
}

bool MainWindow::_FilePropatie_Action() {
    PropatieWindow::instance().showModalWithin(this);
    return true;
}

// The text as a PDF file; the export goes ahead for an empty text too.
void MainWindow::SavePDF() {
    rt::SaveDialog dialog;
    dialog.filter = FileTypes1::PDF().name;
    dialog.suggestedFileName = title();
    const rt::FolderItem file = dialog.showModalWithin(this);
    if (!file) return;
    const std::string failure = GlobalModule::ExportTextAreaAsPDF(*MainTextArea(), file);
    if (!failure.empty()) rt::messageBox(failure);
}

// The plain text in UTF-8, without styles. The document keeps counting as changed: the export is
// no save of it. An existing file is replaced only once the whole text is written.
void MainWindow::SaveText() {
    rt::SaveDialog dialog;
    dialog.filter = FileTypes1::TEXT().name;
    dialog.suggestedFileName = title();
    const rt::FolderItem file = dialog.showModalWithin(this);
    if (!file) return;
    auto stream = rt::TextOutputStream::create(file);
    // The text as it is shown: list items keep their markers ("1.", "•") and the tab after them.
    stream->write(MainTextArea()->textWithListMarkers());
    stream->close();
}

// A text, HTML, XML or JSON file shown as it stands, markup included, in place of the whole text.
// The window's name, counts and flag stay: the file does not become the document.
void MainWindow::OpenHtmlAsText() {
    rt::OpenDialog dialog;
    dialog.title = "Select a Text file";
    // The Any type adds the dialog's "all files" choice, for .md, .csv or .log files.
    dialog.filter = rt::combineFilters(
        rt::combineFilters(
            rt::combineFilters(rt::combineFilters(FileTypes1::TEXT(), FileTypes1::HTML()),
                               FileTypes1::XML()),
            FileTypes1::JSON()),
        FileTypes1::Any());
    const rt::FolderItem file = dialog.showModal();
    if (!file) return;
    // Replacing a changed document asks first, as every other way of replacing it does.
    if (textChangFlag) {
        const SaveAnswer answer = AskSaveQuestion();
        if (answer == SaveAnswer::Cancel) return;
        if (answer == SaveAnswer::Save && !SaveDocument()) return;
    }
    auto stream = rt::TextInputStream::open(file);
    const std::string bytes = stream->readAll();
    stream->close();
    // Japanese text files come in several encodings; the bytes tell which.
    MainTextArea()->setText(rt::decodeText(bytes).utf8);
}
