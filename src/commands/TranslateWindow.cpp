#include "commands/TranslateWindow.h"

#include "commands/LookUpServices.h"
#include "platform/runtime/controls/HTMLViewer.h"
#include "platform/runtime/controls/PushButton.h"
#include "platform/runtime/files/FolderItem.h"

namespace {

TranslateWindow* sheet = nullptr;

// Cookies and cache of the pages shown, kept with the settings between runs.
std::string webStorageFolder() {
    const rt::FolderItem data = rt::specialFolder(rt::SpecialFolderKind::ApplicationData);
    return data ? data.child("Velmarin").child("WebPages").nativePath() : std::string();
}

} // namespace

TranslateWindow& TranslateWindow::instance() {
    // Never closed by the program: it lives as long as the application.
    if (!sheet) sheet = new TranslateWindow;
    return *sheet;
}

TranslateWindow* TranslateWindow::existing() {
    return sheet;
}

TranslateWindow::TranslateWindow() {
    Layout();
    CreateControls();
    Activate = [this] { Event_Activate(); };
    Open = [this] { Event_Open(); };
    Close = [this] { Event_Close(); };
    openControls();
}

TranslateWindow::~TranslateWindow() {
    if (sheet == this) sheet = nullptr;
}

void TranslateWindow::Layout() {
    setTitle("翻訳");
    setBounds(left(), top(), 800, 500);
    // Locked: the user neither resizes nor closes it; the look-ups still set its width.
    setResizable(false);
    setHasCloseBox(false);
}

void TranslateWindow::CreateControls() {
    _CreateControls0();
}

void TranslateWindow::_CreateControls0() {
    closePB_ = std::make_unique<rt::PushButton>();
    closePB_->setName("ClosePB");
    closePB_->setCaption(" 閉じる");
    closePB_->setBounds(676, 472, 80, 22);
    closePB_->setAnchors(rt::AnchorRight | rt::AnchorBottom);
    closePB_->setDefault(true);
    closePB_->embedIn(*this);
    closePB_->Action = [this] { ClosePB_Action(); };
    closePB_->Open = [this] { ClosePB_Open(); };

    rt::HTMLViewer::setStorageFolder(webStorageFolder());
    translateViwe_ = std::make_unique<rt::HTMLViewer>();
    translateViwe_->setName("TranslateViwe");
    translateViwe_->setBounds(0, 0, 800, 470);
    translateViwe_->setAnchors(rt::AnchorAll);
    translateViwe_->embedIn(*this);
    translateViwe_->Open = [this] { TranslateViwe_Open(); };

    // The viewer's own edit items: while it has the focus they act on the page.
    struct EditItem {
        const char* name;
        void (rt::HTMLViewer::*command)();
    };
    static constexpr EditItem kEditItems[] = {
        {"EditClear", &rt::HTMLViewer::clear},   {"EditCopy", &rt::HTMLViewer::copy},
        {"EditCut", &rt::HTMLViewer::cut},       {"EditPaste", &rt::HTMLViewer::paste},
        {"EditSelectAll", &rt::HTMLViewer::selectAll},
    };
    for (const EditItem& item : kEditItems)
        addMenuHandler(item.name, [this, command = item.command] {
            if (!translateViwe_->hasFocus()) return false;
            (translateViwe_.get()->*command)();
            return true;
        });
}

void TranslateWindow::ClosePB_Action() {
    translateViwe_->loadURL("about:blank");
    hide();
}

void TranslateWindow::ClosePB_Open() {}

void TranslateWindow::TranslateViwe_Open() {}

void TranslateWindow::Event_Activate() {}

void TranslateWindow::Event_Open() {
    translateViwe_->loadURL(LookUpServices::TranslatorStartPage());
}

void TranslateWindow::Event_Close() {}
