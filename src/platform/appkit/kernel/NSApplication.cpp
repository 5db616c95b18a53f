#include "platform/appkit/kernel/NSApplication.h"

#include "platform/runtime/kernel/EditingFocus.h"

#include "platform/appkit/kernel/NSMenu.h"
#include "platform/appkit/windows/NSWindow.h"
#include "platform/appkit/windows/Printing.h"
#include "platform/objc/WidgetResponders.h"
#include "platform/runtime/kernel/Application.h"
#include "platform/runtime/kernel/MenuBar.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <algorithm>

namespace appkit {

namespace {

QPointer<QMessageBox>& aboutBox() {
    static QPointer<QMessageBox> box;
    return box;
}

QString aboutText(const char* format, const std::string& text) {
    return QString::fromUtf8(format).arg(QString::fromStdString(text).toHtmlEscaped());
}

} // namespace

objc::Class* NSApplication::classObject() {
    static objc::Class* cls = objc::lookUpClass("NSApplication");
    return cls;
}

NSApplication* NSApplication::sharedApplication() {
    static NSApplication* shared = [] {
        auto* app = objc::createInstance<NSApplication>(classObject());
        app->makeImmortal();
        return app;
    }();
    return shared;
}

NSMenu* NSApplication::mainMenu() const {
    rt::Application* app = rt::Application::instance();
    return app && app->menuBar() ? NSMenu::of(app->menuBar()) : nullptr;
}

objc::Id NSApplication::keyWindow() const {
    return NSWindow::ofWidget(QApplication::activeWindow());
}

void NSApplication::orderFrontStandardAboutPanel(objc::Id) {
    QPointer<QMessageBox>& box = aboutBox();
    if (!box) {
        const std::string name = "Velmarin";
        rt::Application* app = rt::Application::instance();
        const std::string version = app ? app->versionText() : std::string();
        box = new QMessageBox(QMessageBox::NoIcon, QString::fromStdString(name + " について"),
                              aboutText("<b>%1</b>", name), QMessageBox::Ok);
        if (!version.empty()) box->setInformativeText(aboutText("バージョン %1", version));
        if (!QApplication::windowIcon().isNull())
            box->setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
        box->setModal(false);
        box->setWindowModality(Qt::NonModal);
        box->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    box->show();
    box->raise();
    box->activateWindow();
}

void NSApplication::runPageLayout(objc::Id) {
    auto* key = dynamic_cast<NSWindow*>(keyWindow());
    runPageLayoutPanel(key ? key->widget() : QApplication::activeWindow());
}

std::vector<objc::Id> NSApplication::responderChain() const {
    std::vector<objc::Id> chain;
    auto add = [&chain](objc::Id r) {
        if (!r || std::find(chain.begin(), chain.end(), r) != chain.end()) return false;
        chain.push_back(r);
        return true;
    };
    if (QWidget* active = rt::platform::editingWindow()) {
        QWidget* focus = rt::platform::editingFocusWidget(active);
        objc::Id r = objc::nearestResponder(focus ? focus : active);
        // Each responder points to the next; a loop ends the walk where it closes.
        static const objc::Sel next = objc::NSSelectorFromString("nextResponder");
        while (r && add(r))
            r = objc::respondsToSelector(r, next) ? objc::send(r, next).asId() : nullptr;
        add(NSWindow::ofWidget(active));
    }
    add(const_cast<NSApplication*>(this));
    return chain;
}

objc::Id NSApplication::targetForAction(objc::Sel action, objc::Id target, objc::Id) const {
    if (!action) return nullptr;
    if (target) return objc::respondsToSelector(target, action) ? target : nullptr;
    for (objc::Id r : responderChain())
        if (objc::respondsToSelector(r, action)) return r;
    return nullptr;
}

bool NSApplication::sendAction(objc::Sel action, objc::Id target, objc::Id sender) {
    objc::Id receiver = targetForAction(action, target, sender);
    if (!receiver) return false;
    if (action.argumentCount() == 0)
        objc::send(receiver, action);
    else
        objc::send(receiver, action, sender);
    return true;
}

QWidget* aboutPanel() {
    return aboutBox().data();
}

void registerApplicationClass() {
    objc::ClassBuilder<NSApplication>("NSApplication", "NSResponder")
        .classMethod("sharedApplication", [] { return NSApplication::sharedApplication(); })
        .method("mainMenu", &NSApplication::mainMenu)
        .method("keyWindow", &NSApplication::keyWindow)
        .method("orderFrontStandardAboutPanel:", &NSApplication::orderFrontStandardAboutPanel)
        .method("runPageLayout:", &NSApplication::runPageLayout)
        .method("sendAction:to:from:", &NSApplication::sendAction)
        .method("targetForAction:to:from:", &NSApplication::targetForAction);
}

} // namespace appkit
