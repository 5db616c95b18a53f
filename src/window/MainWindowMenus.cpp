// The window's menu bindings (sixty item names, each bound to the handler of its name on this
// window), the window-level commands (About, full screen, maximise, minimise) and the enabling step
// that runs at every menu update while the window is in front.

#include "window/MainWindow.h"

#include "app/GlobalModule.h"
#include "platform/runtime/controls/TextArea.h"
#include "platform/runtime/kernel/Clipboard.h"
#include "platform/runtime/kernel/MenuBar.h"

void MainWindow::AddMenuHandlers() {
    // In this order; names that no item carries are bound like the others.
    addMenuHandler("EditFind", [this] { return _EditFind_Action(); });
    addMenuHandler("FileSave", [this] { return _FileSave_Action(); });
    addMenuHandler("FileSaveAs", [this] { return _FileSaveAs_Action(); });
    addMenuHandler("HelpAbout", [this] { return _HelpAbout_Action(); });
    addMenuHandler("FilePdf", [this] { return _FilePdf_Action(); });
    addMenuHandler("EditRedo", [this] { return _EditRedo_Action(); });
    addMenuHandler("EditUndo", [this] { return _EditUndo_Action(); });
    addMenuHandler("TextLink", [this] { return _TextLink_Action(); });
    addMenuHandler("TextTable", [this] { return _TextTable_Action(); });
    addMenuHandler("TextList", [this] { return _TextList_Action(); });
    addMenuHandler("TextSpace", [this] { return _TextSpace_Action(); });
    addMenuHandler("Orientation", [this] { return _Orientation_Action(); });
    addMenuHandler("TextSize", [this](std::int64_t i) { return _TextSize_Action(i); });
    addMenuHandler("FontName", [this](std::int64_t i) { return _FontName_Action(i); });
    addMenuHandler("TextStyle", [this](std::int64_t i) { return _TextStyle_Action(i); });
    addMenuHandler("TextColor", [this](std::int64_t i) { return _TextColor_Action(i); });
    addMenuHandler("FileText", [this] { return _FileText_Action(); });
    addMenuHandler("FileHTML", [this] { return _FileHTML_Action(); });
    addMenuHandler("EditYank", [this] { return _EditYank_Action(); });
    addMenuHandler("TextDictRegist", [this] { return _TextDictRegist_Action(); });
    addMenuHandler("GoogleTranslate", [this] { return _GoogleTranslate_Action(); });
    addMenuHandler("FileClose", [this] { return _FileClose_Action(); });
    addMenuHandler("FileDaving", [this] { return _FileDaving_Action(); });
    addMenuHandler("SpeachOff", [this] { return _SpeachOff_Action(); });
    addMenuHandler("FilePropatie", [this] { return _FilePropatie_Action(); });
    addMenuHandler("SpeachCrip", [this] { return _SpeachCrip_Action(); });
    addMenuHandler("FilePrint", [this] { return _FilePrint_Action(); });
    addMenuHandler("Speachfile", [this] { return _Speachfile_Action(); });
    addMenuHandler("SpeachOn", [this] { return _SpeachOn_Action(); });
    addMenuHandler("SpeachCripfile", [this] { return _SpeachCripfile_Action(); });
    addMenuHandler("FontPanelOpen", [this] { return _FontPanelOpen_Action(); });
    addMenuHandler("OpenColorPanel", [this] { return _OpenColorPanel_Action(); });
    addMenuHandler("DisplayZoom", [this](std::int64_t i) { return _DisplayZoom_Action(i); });
    addMenuHandler("Ruler", [this](std::int64_t i) { return _Ruler_Action(i); });
    addMenuHandler("Style", [this](std::int64_t i) { return _Style_Action(i); });
    addMenuHandler("EditPastePlain", [this] { return _EditPastePlain_Action(); });
    addMenuHandler("WindowFullScreen", [this] { return _WindowFullScreen_Action(); });
    addMenuHandler("WindowTabBar", [this] { return _WindowTabBar_Action(); });
    addMenuHandler("DisplayRooler", [this] { return _DisplayRooler_Action(); });
    addMenuHandler("BackColor", [this](std::int64_t i) { return _BackColor_Action(i); });
    addMenuHandler("EditAuto", [this] { return _EditAuto_Action(); });
    addMenuHandler("EditSmert", [this] { return _EditSmert_Action(); });
    addMenuHandler("EditWord", [this] { return _EditWord_Action(); });
    addMenuHandler("KeyBordViewer", [this] { return _KeyBordViewer_Action(); });
    addMenuHandler("FileNew", [this] { return _FileNew_Action(); });
    addMenuHandler("WindowLS", [this](std::int64_t i) { return _WindowLS_Action(i); });
    addMenuHandler("WindowToDock", [this](std::int64_t i) { return _WindowToDock_Action(i); });
    addMenuHandler("EJTranslate", [this](std::int64_t i) { return _EJTranslate_Action(i); });
    addMenuHandler("proverbDictionary", [this] { return _proverbDictionary_Action(); });
    addMenuHandler("JEDictionary", [this](std::int64_t i) { return _JEDictionary_Action(i); });
    addMenuHandler("EEDictionary", [this](std::int64_t i) { return _EEDictionary_Action(i); });
    addMenuHandler("JJDictionary", [this](std::int64_t i) { return _JJDictionary_Action(i); });
    addMenuHandler("DJDictionary", [this](std::int64_t i) { return _DJDictionary_Action(i); });
    addMenuHandler("EJDictionary", [this](std::int64_t i) { return _EJDictionary_Action(i); });
    addMenuHandler("KJDictionary", [this](std::int64_t i) { return _KJDictionary_Action(i); });
    addMenuHandler("MJDictionary", [this](std::int64_t i) { return _MJDictionary_Action(i); });
    addMenuHandler("WJDictionary", [this](std::int64_t i) { return _WJDictionary_Action(i); });
    addMenuHandler("KKDictionary", [this](std::int64_t i) { return _KKDictionary_Action(i); });
    addMenuHandler("MacDictionary", [this] { return _MacDictionary_Action(); });
    addMenuHandler("MMDictionary", [this](std::int64_t i) { return _MMDictionary_Action(i); });
}

rt::MenuItem* MainWindow::MenuItemNamed(const std::string& name) const {
    const rt::MenuBar* bar = menuBar();
    return bar ? bar->find(name) : nullptr;
}

rt::MenuItem* MainWindow::MenuItemNamed(const std::string& name, std::int64_t index) const {
    const rt::MenuBar* bar = menuBar();
    return bar ? bar->find(name, index) : nullptr;
}

// Every item already stands in its default state; this step only enables, except undo, redo and
// plain-text paste, which follow the undo manager and the clipboard both ways.
void MainWindow::Event_EnableMenuItems() {
    const objc::Id undoManager = this->undoManager();
    if (rt::MenuItem* item = EditUndo())
        item->setEnabled(objc::send(undoManager, "canUndo").asBool());
    if (rt::MenuItem* item = EditRedo())
        item->setEnabled(objc::send(undoManager, "canRedo").asBool());

    // Saving under another name needs no change: an unchanged document may be saved as a copy.
    if (rt::MenuItem* item = FileSaveAs()) item->setEnabled(true);
    // Enlarging stands beside its neighbours, which follow their handlers: a text made smaller
    // can be made larger again.
    if (rt::MenuItem* item = MenuItemNamed("DisplayZoom", 1)) item->setEnabled(true);

    if (textChangFlag) {
        for (rt::MenuItem* item : {FileSave(), FileText(), FilePdf()})
            if (item) item->setEnabled(true);
    }

    if (!MainTextArea()->text().empty()) {
        for (rt::MenuItem* item : {SpeachOn(), SpeachOff(), Speachfile()})
            if (item) item->setEnabled(true);
    }

    const bool clipboardHasText = rt::Clipboard::hasText();
    if (clipboardHasText)
        if (rt::MenuItem* item = SpeachCripfile()) item->setEnabled(true);
    // Like the standard paste beside it: with nothing to paste, the command would only delete
    // the selection.
    if (rt::MenuItem* item = MenuItemNamed("EditPastePlain")) item->setEnabled(clipboardHasText);

    ShowOrientationCaption();
}

bool MainWindow::_HelpAbout_Action() {
    objc::send(GlobalModule::NSApp(), "orderFrontStandardAboutPanel:", objc::Id{});
    return true;
}

bool MainWindow::_WindowFullScreen_Action() {
    setFullScreen(!fullScreen());
    return true;
}

bool MainWindow::_WindowLS_Action(std::int64_t) {
    maximize();
    return true;
}

// Minimises the window the command was chosen from: every command acts on its own window.
bool MainWindow::_WindowToDock_Action(std::int64_t) {
    minimize();
    return true;
}
