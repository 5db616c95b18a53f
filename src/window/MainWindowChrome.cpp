// The window's own handling outside the text: moving by the body, minimising on a quick second
// click, the see-through mode and the background re-applied after a resize, and the native title
// bar operations.

#include "window/MainWindow.h"

#include "app/GlobalModule.h"
#include "platform/objc/Handles.h"
#include "platform/runtime/controls/Canvas.h"
#include "platform/runtime/files/FolderItem.h"
#include "platform/runtime/controls/TextArea.h"
#include "platform/runtime/kernel/Ticks.h"

namespace {

// Half a second: a second press on the body sooner than this minimises the window.
constexpr std::int64_t kQuickSecondClickTicks = 30;

objc::Id whiteColor(double alpha) {
    return objc::send(GlobalModule::NSClassFromString("NSColor"),
                      "colorWithCalibratedWhite:alpha:", 1.0, alpha)
        .asId();
}

} // namespace

bool MainWindow::Event_MouseDown(std::int64_t x, std::int64_t y) {
    XX = x;
    YY = y;
    if (rt::ticks() - windowclick < kQuickSecondClickTicks) minimize();
    windowclick = rt::ticks();
    return true; // the drag and the release of this press come to the window
}

// The pressed point stays under the pointer: the window moves by the distance the mouse has
// moved from it, in window coordinates.
void MainWindow::Event_MouseDrag(std::int64_t x, std::int64_t y) {
    setBounds(left() + double(x - XX), top(), width(), height());
    setBounds(left(), top() + double(y - YY), width(), height());
}

void MainWindow::Event_Resized() {
    const objc::Id window = nativeWindow();
    if (fullScreen()) {
        objc::send(window, "setBackgroundColor:", whiteColor(1.0));
        objc::send(window, "setOpaque:", true);
        objc::send(scrollView(), "setDrawsBackground:", true);
        objc::send(textView(), "setDrawsBackground:", true);
    } else if (TranspearentFlag) {
        objc::send(window, "setBackgroundColor:", whiteColor(0.0));
        objc::send(window, "setOpaque:", false);
        objc::send(scrollView(), "setDrawsBackground:", false);
        objc::send(textView(), "setDrawsBackground:", false);
    }
}

void MainWindow::MakeWindowTransparent() {
    if (fullScreen()) return;
    const objc::Id window = nativeWindow();
    if (TranspearentFlag) {
        objc::send(window, "setOpaque:", true);
        objc::send(window, "setBackgroundColor:", whiteColor(1.0));
        objc::send(scrollView(), "setDrawsBackground:", true);
        objc::send(textView(), "setDrawsBackground:", true);
    } else {
        objc::send(window, "setBackgroundColor:", whiteColor(0.3));
        objc::send(window, "setOpaque:", false);
        objc::send(scrollView(), "setDrawsBackground:", false);
        objc::send(textView(), "setDrawsBackground:", false);
    }
    // Last, so that a failure above leaves the mode as it was.
    TranspearentFlag = !TranspearentFlag;
}

void MainWindow::setTitleWithFilename() {
    objc::send(nativeWindow(), "setTitleWithRepresentedFilename:",
               rt::specialFolder(rt::SpecialFolderKind::Desktop).nativePath());
}

void MainWindow::ModifyTitleBar() {
    const objc::Id window = nativeWindow();
    objc::send(window, "setTitlebarAppearsTransparent:", true);
    const std::int64_t mask = objc::send(window, "styleMask").asInt();
    objc::send(window, "setStyleMask:", mask | 0x8000); // full-size content view
    objc::send(window, "setTitleVisibility:", 1);
}

void MainWindow::SendNotification() {
    const objc::Id note =
        GlobalModule::NSNew(GlobalModule::NSClassFromString("NSUserNotification"));
    objc::send(note, "setTitle:", "Hello World");
    objc::send(note, "setInformativeText:", "my message");
    const objc::Id dateClass = GlobalModule::NSClassFromString("NSDate");
    const objc::Id now = objc::send(dateClass, "date").asId();
    objc::send(note, "setDeliveryDate:",
               objc::send(dateClass, "dateWithTimeInterval:sinceDate:", 5.0, now).asId());
    objc::send(note, "setSoundName:", "DefaultSoundName");
    const objc::Id center = objc::send(GlobalModule::NSClassFromString("NSUserNotificationCenter"),
                                       "defaultUserNotificationCenter")
                                .asId();
    objc::send(center, "scheduleNotification:", note);
    objc::release(note);
}

void MainWindow::TextAreaTransparent(bool drawsBackground) {
    objc::send(scrollView(), "setDrawsBackground:", drawsBackground);
    objc::send(textView(), "setDrawsBackground:", drawsBackground);
}

void MainWindow::SetNewWindowTitle() {
    const objc::Id controller = GlobalModule::Init(
        GlobalModule::Alloc(GlobalModule::NSClassFromString("NSTitlebarAccessoryViewController")));
    objc::send(controller, "setLayoutAttribute:", 2);
    objc::send(controller, "setView:", nativeViewOf(TabRightCanvas()));
    objc::send(nativeWindow(), "addTitlebarAccessoryViewController:", controller);
    objc::release(controller); // the window holds it now
}

void MainWindow::WindowToDock() {
    objc::send(nativeWindow(), "miniaturize:", objc::Id{});
}

objc::Id MainWindow::nativeWindow() const {
    return objc::windowHandle(const_cast<MainWindow*>(this));
}
