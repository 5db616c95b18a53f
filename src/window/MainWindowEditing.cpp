// The text view's switches that the window's Open step and its icon bar use (ruler and inspector
// bar, find bar, automatic and smart features, the font list, zoom, the panels), and the editing
// commands of the menus as far as they reach the text view so far.

#include "window/MainWindow.h"

#include "app/GlobalModule.h"
#include "app/Pictures.h"
#include "app/ResourceScripts.h"
#include "menus/MainMenuBar.h"
#include "platform/runtime/Application.h"
#include "platform/runtime/Canvas.h"
#include "platform/runtime/Clipboard.h"
#include "platform/runtime/Dialogs.h"
#include "platform/runtime/FolderItem.h"
#include "platform/runtime/Label.h"
#include "platform/runtime/MenuItem.h"
#include "platform/runtime/Text.h"
#include "platform/runtime/TextArea.h"
#include "window/WindowText.h"

namespace {

// How far the footer moves and the left strip shrinks when the inspector bar comes or goes.
constexpr double InspectorBarHeight = 26;

} // namespace

objc::Id MainWindow::scrollView() const {
    return MainTextArea()->handle();
}

objc::Id MainWindow::textView() const {
    return objc::send(scrollView(), "documentView").asId();
}

objc::Id MainWindow::undoManager() const {
    return objc::send(nativeWindow(), "undoManager").asId();
}

void MainWindow::ShowRoler() {
    const objc::Id text = textView();
    if (!InspectorBarFlag) {
        objc::send(text, "setUsesInspectorBar:", true);
        objc::send(text, "setRulerVisible:", true);
        ShowRolerFlag = true;
        InspectorBarFlag = true;
        RollerCanvas()->setBackdrop(Pictures::RoolerSize());
        FutterCanvas()->setTop(FutterCanvas()->top() - InspectorBarHeight);
        LeftCanvas()->setHeight(LeftCanvas()->height() - InspectorBarHeight);
        return;
    }
    if (ShowRolerFlag) {
        RollerCanvas()->setBackdrop(Pictures::RoolerSize2());
        objc::send(text, "setRulerVisible:", false);
    } else {
        RollerCanvas()->setBackdrop(Pictures::RoolerSize());
        objc::send(text, "setUsesInspectorBar:", true);
        objc::send(text, "setRulerVisible:", true);
    }
    ShowRolerFlag = !ShowRolerFlag;
    MainTextArea()->setFocus();
}

void MainWindow::ShowInspectorBar() {
    const objc::Id text = textView();
    if (InspectorBarFlag) {
        RollerCanvas()->setBackdrop(Pictures::RoolerSize2());
        objc::send(text, "setUsesInspectorBar:", false);
        objc::send(text, "setRulerVisible:", false);
        FutterCanvas()->setTop(FutterCanvas()->top() + InspectorBarHeight);
        LeftCanvas()->setHeight(LeftCanvas()->height() + InspectorBarHeight);
    } else {
        objc::send(text, "setUsesInspectorBar:", true);
        if (ShowRolerFlag) {
            objc::send(text, "setRulerVisible:", true);
            RollerCanvas()->setBackdrop(Pictures::RoolerSize());
        }
        FutterCanvas()->setTop(FutterCanvas()->top() - InspectorBarHeight);
        LeftCanvas()->setHeight(LeftCanvas()->height() - InspectorBarHeight);
    }
    InspectorBarFlag = !InspectorBarFlag;
}

// The flag tells whether the features count as on; the switch sets them to the opposite.
void MainWindow::SetAuto() {
    const objc::Id text = textView();
    const bool on = !AutoFlag;
    objc::send(text, "setContinuousSpellCheckingEnabled:", on);
    objc::send(text, "setAutomaticSpellingCorrectionEnabled:", on);
    objc::send(text, "setAutomaticTextReplacementEnabled:", on);
    AutoFlag = !AutoFlag;
}

void MainWindow::SetSmart() {
    const objc::Id text = textView();
    const bool on = !SmartFlag;
    objc::send(text, "setAutomaticQuoteSubstitutionEnabled:", on);
    objc::send(text, "setAutomaticDashSubstitutionEnabled:", on);
    objc::send(text, "setSmartInsertDeleteEnabled:", on);
    objc::send(text, "setAutomaticLinkDetectionEnabled:", on);
    SmartFlag = !SmartFlag;
}

void MainWindow::ShowFind() {
    const objc::Id text = textView();
    if (GlobalModule::FindFlag)
        objc::send(text, "setUsesFindPanel:", true);
    else
        objc::send(text, "setUsesFindBar:", true);
    objc::send(text, "setIncrementalSearchingEnabled:", true);
}

// One more complete set of plain items, one per installed font, in the font submenu. The items
// carry no name, so that no look-up by name ever lands on one.
void MainWindow::SetFont() {
    rt::MenuItem* menu = FontMenu();
    if (!menu) return;
    const int fonts = rt::Application::fontCount();
    for (int i = 0; i < fonts; ++i)
        menu->addChild(std::make_shared<rt::MenuItem>(std::string(), rt::Application::font(i)));
}

// The window keeps its size: setting the width to itself makes the text view lay out anew.
void MainWindow::zoom(double magnification) {
    objc::send(objc::send(scrollView(), "animator").asId(), "setMagnification:", magnification);
    setWidth(width());
}

void MainWindow::MakeTable() {
    objc::send(textView(), "orderFrontTablePanel:", objc::Id{});
}

void MainWindow::LinkPanelOpen() {
    objc::send(textView(), "orderFrontLinkPanel:", objc::Id{});
}

// A text copied anywhere joins the head of the clipboard history once, when it first shows on a
// tick (letter case ignored in the comparison).
void MainWindow::ClipBordTimer_Action(rt::Timer&) {
    if (!rt::Clipboard::hasText()) return;
    const std::string text = rt::Clipboard::text();
    if (rt::equalsIgnoringCase(text, GlobalModule::ClipBordText)) return;
    GlobalModule::ClipBordText = text;
    GlobalModule::ClipBordTexts.insert(GlobalModule::ClipBordTexts.begin(), text);
}

// ---- Menu handlers

bool MainWindow::_EditFind_Action() {
    ShowFind();
    return true;
}

bool MainWindow::_EditUndo_Action() {
    objc::send(undoManager(), "undo");
    return true;
}

bool MainWindow::_EditRedo_Action() {
    objc::send(undoManager(), "redo");
    return true;
}

bool MainWindow::_EditYank_Action() {
    objc::send(textView(), "yank:", objc::Id{});
    return true;
}

// The clipboard's text, in the text area's own font and size.
bool MainWindow::_EditPastePlain_Action() {
    rt::TextArea& area = *MainTextArea();
    area.setSelTextFont(area.textFont());
    area.setSelTextSize(area.textSize());
    area.setSelText(rt::Clipboard::text());
    return true;
}

bool MainWindow::_EditWord_Action() {
    return true;
}

bool MainWindow::_EditAuto_Action() {
    SetAuto();
    return true;
}

bool MainWindow::_EditSmert_Action() {
    SetSmart();
    return true;
}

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

namespace {

// The sound file's place, asked for in a save dialog that opens on the Desktop; no item when
// cancelled.
rt::FolderItem askSoundFile() {
    rt::SaveDialog dialog;
    dialog.initialFolder = rt::specialFolder(rt::SpecialFolderKind::Desktop);
    return dialog.showModal();
}

} // namespace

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

bool MainWindow::_FontPanelOpen_Action() {
    // The shared application shows no font panel of its own here; the text view's inspector bar
    // carries the font choice.
    const objc::Id app = GlobalModule::NSApp();
    if (objc::respondsToSelector(app, objc::NSSelectorFromString("orderFrontFontPanel:")))
        objc::send(app, "orderFrontFontPanel:", objc::Id{});
    return true;
}

// The check goes to the chosen item and leaves the one chosen before, so choosing the same item
// twice leaves it unchecked.
bool MainWindow::_FontName_Action(std::int64_t index) {
    rt::MenuItem* chosen = FontNameItem(index);
    if (chosen) chosen->setChecked(true);
    if (rt::MenuItem* before = FontNameItem(selectFontNo)) before->setChecked(false);
    selectFontNo = index;
    if (!chosen) return true;
    rt::TextArea& area = *MainTextArea();
    if (area.selLength() > 0)
        area.setSelTextFont(chosen->text());
    else
        area.setTextFont(chosen->text());
    return true;
}

bool MainWindow::_TextLink_Action() {
    objc::send(textView(), "orderFrontLinkPanel:", objc::Id{});
    return true;
}

bool MainWindow::_TextTable_Action() {
    MakeTable();
    return true;
}

bool MainWindow::_TextList_Action() {
    objc::send(textView(), "orderFrontListPanel:", objc::Id{});
    return true;
}

bool MainWindow::_TextSpace_Action() {
    objc::send(textView(), "orderFrontSpacingPanel:", objc::Id{});
    return true;
}

bool MainWindow::_WindowTabBar_Action() {
    ShowInspectorBar();
    return true;
}

bool MainWindow::_DisplayRooler_Action() {
    ShowRoler();
    return true;
}

bool MainWindow::_DisplayZoom_Action(std::int64_t index) {
    double& value = GlobalModule::zoomValue;
    if (index == 0) {
        value = 1;
        zoom(value);
    } else if (index == 1 && value < 2.5) {
        value += 0.1;
        zoom(value);
    } else if (index == 2 && value > 0.4) {
        value -= 0.1;
        zoom(value);
    }
    BarText(1)->setText(windowtext::numberText(value));
    return true;
}

// Item 8 is the see-through switch; the fixed background colours come with the format commands.
bool MainWindow::_BackColor_Action(std::int64_t index) {
    if (index == 8) MakeWindowTransparent();
    return true;
}

// The commands below come with the editing and look-up commands; bound now, they do nothing yet.
bool MainWindow::_Orientation_Action() {
    return true;
}
bool MainWindow::_TextSize_Action(std::int64_t) {
    return true;
}
bool MainWindow::_TextStyle_Action(std::int64_t) {
    return true;
}
bool MainWindow::_TextColor_Action(std::int64_t) {
    return true;
}
bool MainWindow::_OpenColorPanel_Action() {
    return true;
}
bool MainWindow::_Ruler_Action(std::int64_t) {
    return true;
}
bool MainWindow::_Style_Action(std::int64_t) {
    return true;
}
bool MainWindow::_GoogleTranslate_Action() {
    return true;
}
bool MainWindow::_EJTranslate_Action(std::int64_t) {
    return true;
}
bool MainWindow::_proverbDictionary_Action() {
    return true;
}
bool MainWindow::_JEDictionary_Action(std::int64_t) {
    return true;
}
bool MainWindow::_EEDictionary_Action(std::int64_t) {
    return true;
}
bool MainWindow::_JJDictionary_Action(std::int64_t) {
    return true;
}
bool MainWindow::_DJDictionary_Action(std::int64_t) {
    return true;
}
bool MainWindow::_EJDictionary_Action(std::int64_t) {
    return true;
}
bool MainWindow::_KJDictionary_Action(std::int64_t) {
    return true;
}
bool MainWindow::_MJDictionary_Action(std::int64_t) {
    return true;
}
bool MainWindow::_WJDictionary_Action(std::int64_t) {
    return true;
}
bool MainWindow::_KKDictionary_Action(std::int64_t) {
    return true;
}
bool MainWindow::_MacDictionary_Action() {
    return true;
}
bool MainWindow::_MMDictionary_Action(std::int64_t) {
    return true;
}
