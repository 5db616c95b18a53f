// The Format menu's ruler and style arrays (show, copy and paste the ruler; the spacing panel,
// copy and paste the font style), the writing direction, and the inspector-bar switch that no
// command reaches. Each sends one message to the text view and checks no reply.

#include "window/MainWindow.h"

#include "platform/runtime/controls/TextArea.h"
#include "platform/runtime/kernel/MenuItem.h"

namespace {

// The text view's layout orientations.
constexpr std::int64_t kHorizontalLayout = 0;
constexpr std::int64_t kVerticalLayout = 1;

} // namespace

void MainWindow::toggleRuler() {
    objc::send(textView(), "toggleRuler:", objc::Id{});
}

void MainWindow::copyRuler() {
    objc::send(textView(), "copyRuler:", objc::Id{});
}

void MainWindow::pasteRuler() {
    objc::send(textView(), "pasteRuler:", objc::Id{});
}

void MainWindow::orderFrontSpacingPanel() {
    objc::send(textView(), "orderFrontSpacingPanel:", objc::Id{});
}

void MainWindow::CopyStyle() {
    objc::send(textView(), "copyFont:", objc::Id{});
}

void MainWindow::PasteStyle() {
    objc::send(textView(), "pasteFont:", objc::Id{});
}

// The mark of Ruler(0) flips on every choice, whatever the ruler's visibility; ShowRolerFlag is
// not touched.
bool MainWindow::_Ruler_Action(std::int64_t index) {
    switch (index) {
    case 0:
        toggleRuler();
        if (rt::MenuItem* item = MenuItemNamed("Ruler", 0)) item->setChecked(!item->checked());
        MainTextArea()->setFocus();
        break;
    case 1:
        copyRuler();
        break;
    case 2:
        pasteRuler();
        break;
    default:
        break;
    }
    return true;
}

bool MainWindow::_Style_Action(std::int64_t index) {
    switch (index) {
    case 0:
        orderFrontSpacingPanel();
        break;
    case 1:
        CopyStyle();
        break;
    case 2:
        PasteStyle();
        break;
    default:
        break;
    }
    return true;
}

// The caption always names the direction the next choice switches to.
bool MainWindow::_Orientation_Action() {
    objc::send(textView(),
               "setLayoutOrientation:", OrientationFlag ? kHorizontalLayout : kVerticalLayout);
    OrientationFlag = !OrientationFlag;
    ShowOrientationCaption();
    return true;
}

// The menu bar is one for all windows: the caption is set again from the front window whenever
// the menus are brought up to date.
void MainWindow::ShowOrientationCaption() {
    if (rt::MenuItem* item = MenuItemNamed("Orientation"))
        item->setText(OrientationFlag ? "横書きに変更" : "縦書きに変更");
}

// Shows or hides the inspector bar alone, by a flag of its own: neither the other flags nor the
// strips follow.
void MainWindow::ShowTabBar() {
    objc::send(textView(), "setUsesInspectorBar:", !TitleBarFlag);
    TitleBarFlag = !TitleBarFlag;
}
