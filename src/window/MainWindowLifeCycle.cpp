// The window's life: the Open step that prepares a new window once, the backdrop that every paint
// builds again, the close question, Close (book titles into the settings, then quit), activation
// (Japanese input source, clipboard poll) and files dropped on the window.

#include "window/MainWindow.h"

#include "app/GlobalModule.h"
#include "documents/FileTypes1.h"
#include "documents/RichTextFiles.h"
#include "platform/runtime/kernel/Application.h"
#include "platform/runtime/controls/BevelButton.h"
#include "platform/runtime/controls/Canvas.h"
#include "platform/runtime/windows/Dialogs.h"
#include "platform/runtime/kernel/DragItem.h"
#include "platform/runtime/files/FolderItem.h"
#include "platform/runtime/graphics/Graphics.h"
#include "platform/runtime/controls/Label.h"
#include "platform/runtime/graphics/Picture.h"
#include "platform/runtime/controls/TextArea.h"
#include "platform/runtime/kernel/Timer.h"
#include "window/WindowText.h"

using windowtext::colorOf;
using windowtext::nameBeforeFirstDot;
using windowtext::numberText;

void MainWindow::Event_Open() {
    const objc::Id window = nativeWindow();

    // The Desktop folder becomes the represented file; the window keeps its own title, which
    // stays "Velmarin" until a document is opened (the save dialog and the duplicate read it).
    const std::string ownTitle = title();
    setTitleWithFilename();
    setTitle(ownTitle);
    objc::send(window, "setTitleVisibility:", 1);

    // The two title-bar accessories: the title and status labels at the right, the icon bar at
    // the left. The native window keeps the controllers for its whole life.
    const objc::Id accessoryClass =
        GlobalModule::NSClassFromString("NSTitlebarAccessoryViewController");
    const objc::Id right = GlobalModule::Init(GlobalModule::Alloc(accessoryClass));
    const objc::Id left = GlobalModule::Init(GlobalModule::Alloc(accessoryClass));
    objc::send(right, "setLayoutAttribute:", 2);
    objc::send(left, "setLayoutAttribute:", 1);
    objc::send(right, "setView:", nativeViewOf(TabRightCanvas()));
    objc::send(window, "addTitlebarAccessoryViewController:", right);
    objc::send(left, "setView:", nativeViewOf(TabLeftCanvas()));
    objc::send(window, "addTitlebarAccessoryViewController:", left);
    objc::release(right); // the window holds them now
    objc::release(left);

    const objc::Id text = textView();
    objc::send(text, "setUsesInspectorBar:", true);
    ShowRoler();
    ShowFind();

    objc::send(text, "setRichText:", true);
    objc::send(text, "setImportsGraphics:", true);
    objc::send(text, "setUsesFontPanel:", true);
    objc::send(text, "setAutomaticTextReplacementEnabled:", true);
    objc::send(text, "setAutomaticSpellingCorrectionEnabled:", true);
    SetSmart();
    SetAuto();

    objc::send(text, "setDelegate:", objc::Id{});
    objc::send(text, "setAllowsUndo:", true);
    objc::send(text, "setSelectedRange:", "{0, 0}");

    WindowMaskColor = colorOf(256, 256, 256, 0);
    BuildBackdrop(true);

    SetFont();
    acceptFileDrop(FileTypes1::Any().name);

    zoom(GlobalModule::zoomValue);
    BarText(1)->setText(numberText(GlobalModule::zoomValue));

    objc::send(text, "setAllowsDocumentBackgroundColorChange:", true);
    const objc::Id scroll = scrollView();
    objc::send(scroll, "setHasHorizontalScroller:", true);
    objc::send(objc::send(scroll, "horizontalScroller").asId(), "setFloatValue:", 1.0);
    objc::send(objc::send(scroll, "verticalScroller").asId(), "setFloatValue:", 1.0);

    objc::send(window, "setTabbingMode:", 2); // no tabs
    GlobalModule::KeyScript(1);

    selectHBB = 0;
    LBList();
    bookHead(0)->setValue(true);
    bookBody(0)->setValue(true);
}

// Backdrop and mask of the window's size; the Open form and the Paint form differ in the mask's
// picture and colour only.
void MainWindow::BuildBackdrop(bool openForm) {
    const int w = int(width()), h = int(height());
    auto back = std::make_shared<rt::Picture>(w, h);
    {
        rt::Graphics g(*back);
        g.setDrawingColor(colorOf(256, 256, 256, 0));
        g.fillRoundRect(0, 0, w, h, 0, 15);
    }
    auto mask = std::make_shared<rt::Picture>(w, h);
    {
        rt::Graphics g(*mask);
        g.setDrawingColor(openForm ? colorOf(100, 100, 100, 0) : WindowMaskColor);
        g.fillRoundRect(0, 0, w, h, 0, 15);
    }
    back->setMask(mask);
    WindowBack = back;
    WindowMask = mask;
    setBackdrop(back);
}

void MainWindow::Event_Paint() {
    BuildBackdrop(false);
}

MainWindow::SaveAnswer MainWindow::AskSaveQuestion() {
    rt::MessageDialog dialog;
    dialog.actionButtonCaption = "保存";
    dialog.cancelButtonVisible = true;
    dialog.alternateButtonVisible = true;
    dialog.alternateButtonCaption = "保存しない";
    dialog.message = "アプリを閉じる前に、変更した書類を保存しますか？";
    dialog.explanation = "保存しない場合は、変更した部分は破棄されます。 ";
    switch (dialog.showModalWithin(this)) {
    case rt::DialogButton::Action:
        return SaveAnswer::Save;
    case rt::DialogButton::Alternate:
        return SaveAnswer::DontSave;
    case rt::DialogButton::Cancel:
        return SaveAnswer::Cancel;
    }
    return SaveAnswer::Other;
}

// True keeps the window open. The same question comes when the window is closed and when the
// application quits.
bool MainWindow::Event_CancelClose(bool) {
    if (!textChangFlag) return false;
    switch (AskSaveQuestion()) {
    case SaveAnswer::Save:
        // A save that wrote nothing (its dialog cancelled, or the write failed) keeps the window
        // and its changes: the user asked for them to be saved.
        if (!SaveDocument()) return true;
        textChangFlag = false;
        return false;
    case SaveAnswer::DontSave:
        return false;
    case SaveAnswer::Cancel:
        return true;
    case SaveAnswer::Other:
        break;
    }
    return false;
}

void MainWindow::Event_Close() {
    // The captions exactly as the buttons show them; a shorter list from the settings grows.
    if (GlobalModule::bookTitles.size() < kBookCount) GlobalModule::bookTitles.resize(kBookCount);
    for (std::int64_t i = 0; i < std::int64_t(kBookCount); ++i)
        GlobalModule::bookTitles[std::size_t(i)] = bookBody(i)->caption();
    EndOfLife();
    if (rt::Application* app = rt::Application::instance()) app->quit();
}

// A closed window's timers stop: nothing of it runs any more.
void MainWindow::EndOfLife() {
    openTimer_->setMode(rt::Timer::Mode::Off);
    clipBordTimer_->setMode(rt::Timer::Mode::Off);
    textCountTimer_->setMode(rt::Timer::Mode::Off);
}

void MainWindow::Event_Activate() {
    GlobalModule::KeyScript(1);
    ClipBordTimer()->setMode(rt::Timer::Mode::Multiple);
}

void MainWindow::Event_Deactivate() {
    ClipBordTimer()->setMode(rt::Timer::Mode::Off);
}

void MainWindow::Event_DropObject(rt::DragItem& item, rt::DragAction) {
    const rt::FolderItem file = item.folderItem();
    if (!file) return;
    OpenDocumentFile(file);
}

bool MainWindow::OpenDocumentFile(const rt::FolderItem& file) {
    // Replacing a changed document asks first, as every other way of replacing it does.
    if (textChangFlag) {
        const SaveAnswer answer = AskSaveQuestion();
        if (answer == SaveAnswer::Cancel) return false;
        if (answer == SaveAnswer::Save && !SaveDocument()) return false;
    }
    // A file the text view cannot read leaves the document, its title and its state as they were,
    // and says so.
    if (!GlobalModule::ReadRTFDFromFile(*MainTextArea(), file.nativePath())) {
        rt::messageBox("「" + file.name() + "」を開けませんでした。");
        return false;
    }
    setTitle(nameBeforeFirstDot(file.name()));
    windowTitle()->setText(title());
    MainTextArea()->setFocus();
    textChangFlag = false;
    textCount = std::int64_t(MainTextArea()->length());
    ShowCounts();
    return true;
}

void MainWindow::Event_MouseUp(std::int64_t, std::int64_t) {}
void MainWindow::Event_Resizing() {}
void MainWindow::Event_ScaleFactorChanged() {}
bool MainWindow::Event_ConstructContextualMenu(rt::MenuItem&, std::int64_t, std::int64_t) {
    return false;
}
bool MainWindow::Event_ContextualMenuAction(rt::MenuItem&) {
    return false;
}
