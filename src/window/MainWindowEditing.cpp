// The text view's switches that the window's Open step and its icon bar use (ruler and inspector
// bar, find bar, automatic and smart features, zoom, the panels), the find panel and the two sets
// of text view settings that no command reaches, and the Edit and Display menus' commands on the
// text view.

#include "window/MainWindow.h"

#include "app/GlobalModule.h"
#include "app/Pictures.h"
#include "app/ResourceScripts.h"
#include "menus/MainMenuBar.h"
#include "platform/objc/Runtime.h"
#include "platform/runtime/kernel/Application.h"
#include "platform/runtime/controls/Canvas.h"
#include "platform/runtime/kernel/Clipboard.h"
#include "platform/runtime/windows/Dialogs.h"
#include "platform/runtime/files/FolderItem.h"
#include "platform/runtime/controls/Label.h"
#include "platform/runtime/kernel/MenuItem.h"
#include "platform/runtime/kernel/Text.h"
#include "platform/runtime/controls/TextArea.h"
#include "window/WindowText.h"

namespace {

// How far the footer moves and the left strip shrinks when the inspector bar comes or goes.
constexpr double kInspectorBarHeight = 26;

} // namespace

objc::Id MainWindow::scrollView() const {
    return MainTextArea()->handle();
}

objc::Id MainWindow::textView() const {
    return objc::send(scrollView(), "documentView").asId();
}

// The document window has no toolbar, so this is nil, which the receivers of the commands take as
// "no sender": a find action without a sender shows the find interface.
objc::Id MainWindow::toolbarItem(std::int64_t index) const {
    const objc::Id window = nativeWindow();
    if (!objc::respondsToSelector(window, objc::NSSelectorFromString("toolbar"))) return nullptr;
    const objc::Id toolbar = objc::send(window, "toolbar").asId();
    const objc::Id items = objc::send(toolbar, "items").asId();
    return objc::send(items, "objectAtIndex:", index).asId();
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
        FutterCanvas()->setTop(FutterCanvas()->top() - kInspectorBarHeight);
        LeftCanvas()->setHeight(LeftCanvas()->height() - kInspectorBarHeight);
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
        FutterCanvas()->setTop(FutterCanvas()->top() + kInspectorBarHeight);
        LeftCanvas()->setHeight(LeftCanvas()->height() + kInspectorBarHeight);
    } else {
        objc::send(text, "setUsesInspectorBar:", true);
        if (ShowRolerFlag) {
            objc::send(text, "setRulerVisible:", true);
            RollerCanvas()->setBackdrop(Pictures::RoolerSize());
        }
        FutterCanvas()->setTop(FutterCanvas()->top() - kInspectorBarHeight);
        LeftCanvas()->setHeight(LeftCanvas()->height() - kInspectorBarHeight);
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

void MainWindow::FindPanel() {
    objc::send(textView(), "performFindPanelAction:", toolbarItem(9));
}

void MainWindow::TextViewSetBase() {}

// Each switch sets all of its features to the opposite of its flag, and then keeps that.
void MainWindow::TextViewSetAuto() {
    const objc::Id text = textView();
    const bool on = !TextViewSetAFlag;
    for (const char* selector :
         {"setAutomaticSpellingCorrectionEnabled:", "setContinuousSpellCheckingEnabled:",
          "setGrammarCheckingEnabled:", "setAutomaticDataDetectionEnabled:",
          "setAutomaticTextReplacementEnabled:", "setAutomaticLinkDetectionEnabled:"})
        objc::send(text, selector, on);
    TextViewSetAFlag = on;
}

void MainWindow::TextViewSetSmert() {
    const objc::Id text = textView();
    const bool on = !TextViewSetSFlag;
    for (const char* selector : {"setAutomaticQuoteSubstitutionEnabled:",
                                 "setAutomaticDashSubstitutionEnabled:",
                                 "setSmartInsertDeleteEnabled:"})
        objc::send(text, selector, on);
    TextViewSetSFlag = on;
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

// The word-input aid: the text view offers the document's words that complete the one typed.
bool MainWindow::_EditWord_Action() {
    objc::send(textView(), "complete:", objc::Id{});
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
