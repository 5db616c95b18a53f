// Document operations of the window that no menu command reaches: opening a document through the
// open dialog, saving a copy as a package, printing, the page layout and a URL made of a text.

#include "window/MainWindow.h"

#include "app/GlobalModule.h"
#include "documents/FileTypes1.h"
#include "documents/RichTextFiles.h"
#include "platform/runtime/controls/Label.h"
#include "platform/runtime/controls/TextArea.h"
#include "platform/runtime/files/FileType.h"
#include "platform/runtime/windows/Dialogs.h"
#include "window/WindowText.h"

// A document chosen in the open dialog replaces the text and names the window. A changed document
// is asked about first; a file that cannot be read says so and leaves the document, its name and
// its state as they were, since a window named after the file would offer to save the text still
// in the editor over it. Later dialogs start in the folder that holds the file (a package is a
// folder too, and no document is saved inside one).
void MainWindow::OpenFile() {
    rt::OpenDialog dialog;
    std::string filter = rt::combineFilters(FileTypes1::RTFD(), FileTypes1::Rtf());
    for (const rt::FileType* type :
         {&FileTypes1::TEXT(), &FileTypes1::PDF(), &FileTypes1::HTML(), &FileTypes1::XML()})
        filter = rt::combineFilters(filter, *type);
    dialog.filter = filter;
    const rt::FolderItem file = dialog.showModal();
    if (!file || !file.exists()) return;
    if (textChangFlag) {
        const SaveAnswer answer = AskSaveQuestion();
        if (answer == SaveAnswer::Cancel) return;
        if (answer == SaveAnswer::Save && !SaveDocument()) return;
    }
    if (!GlobalModule::ReadRTFDFromFile(*MainTextArea(), file.nativePath())) {
        rt::messageBox("Sorry, but an error occured.");
        return;
    }
    GlobalModule::initialFolderItem = file.parent();
    GlobalModule::filepath = file.nativePath();
    setTitle(windowtext::nameBeforeFirstDot(file.displayName()));
    windowTitle()->setText(title());
    textCount = std::int64_t(MainTextArea()->length());
    textChangFlag = false;
}

// A copy of the document as a package; the document keeps its state. A write that fails is
// reported, and a changed document stays changed.
void MainWindow::SaveFileAs() {
    rt::SaveDialog dialog;
    dialog.filter = FileTypes1::RTFD().name;
    const rt::FolderItem file = dialog.showModalWithin(this);
    if (!file) return;
    GlobalModule::SaveRTFD(*MainTextArea(), file);
}

// Prints the text also when it is empty.
void MainWindow::Print() {
    objc::send(textView(), "print:", toolbarItem(3));
}

void MainWindow::PageSetup() {
    objc::send(GlobalModule::NSApp(), "runPageLayout:", toolbarItem(2));
}

// The URL is made and not used. Without a URL class in the native layer the class is nil and so
// is the URL.
void MainWindow::OpenPDF(const std::string& text) {
    objc::send(objc::NSClassFromString("NSURL"), "URLWithString:", text);
}
