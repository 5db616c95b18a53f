#include "platform/runtime/controls/PushButton.h"

#include "platform/runtime/windows/Window.h"

#include <QPushButton>
#include <QApplication>
#include <QShortcut>

#include <functional>

namespace rt {

namespace {
QPushButton* buttonOf(const Control& c) {
    return static_cast<QPushButton*>(c.platformWidget());
}

bool canAnswer(const QPushButton* button) {
    return button->isEnabled() && button->isVisible();
}

// Each marked cancel button keeps its mark; the order of marking decides which one answers.
std::uint64_t nextCancelMark() {
    static std::uint64_t counter = 0;
    return ++counter;
}

// A window-wide key. Two cancel buttons both hold an Escape shortcut: the key is then ambiguous to
// Qt and arrives on one of them, which passes it on to the button that answers.
QShortcut* keyFor(QPushButton* button, const QKeySequence& key, const std::function<void()>& press) {
    auto* shortcut = new QShortcut(key, button);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setEnabled(false);
    QObject::connect(shortcut, &QShortcut::activated, button, press);
    QObject::connect(shortcut, &QShortcut::activatedAmbiguously, button, press);
    return shortcut;
}
// Watches every key as it arrives: whether a pop-up list was open when it was pressed. The list
// closes on Return or Esc and the key then reaches the window too, where it must press nothing.
class PopUpKeyWatch final : public QObject {
public:
    bool cameToPopUp = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::ShortcutOverride:
        case QEvent::KeyPress:
            // Closing, the list hands the same key on to the window: the press stays the list's
            // until the key is released.
            if (QApplication::activePopupWidget()) cameToPopUp = true;
            break;
        case QEvent::KeyRelease:
            if (!QApplication::activePopupWidget()) cameToPopUp = false;
            break;
        default: break;
        }
        return false;
    }
};

bool keyCameToAPopUp() {
    static PopUpKeyWatch* watch = [] {
        auto* w = new PopUpKeyWatch;
        if (QCoreApplication::instance()) {
            w->setParent(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(w);
        }
        return w;
    }();
    return watch->cameToPopUp || QApplication::activePopupWidget() != nullptr;
}

} // namespace

PushButton::PushButton(std::optional<std::int64_t> index)
    : Button(new QPushButton, ActionOn::Click, index) {
    QPushButton* w = buttonOf(*this);
    w->setAutoDefault(false);
    const auto pressAnswering = [this](bool cancel) {
        return [this, cancel] {
            // A key that came while a pop-up list (a pop-up menu's rows) was open is the list's.
            if (keyCameToAPopUp()) return;
            if (PushButton* target = answering(cancel)) buttonOf(*target)->click();
        };
    };
    keyCameToAPopUp(); // starts watching the keys
    returnKey_ = keyFor(w, QKeySequence(Qt::Key_Return), pressAnswering(false));
    enterKey_ = keyFor(w, QKeySequence(Qt::Key_Enter), pressAnswering(false));
    escapeKey_ = keyFor(w, QKeySequence(Qt::Key_Escape), pressAnswering(true));
}

PushButton::~PushButton() = default;

// Two buttons of one window answering the same key would make the key ambiguous: the mark moves.
void PushButton::setDefault(bool on) {
    if (on && window())
        for (Control* c : window()->controls())
            if (auto* other = dynamic_cast<PushButton*>(c);
                other && other != this && other->default_)
                other->setDefault(false);
    default_ = on;
    buttonOf(*this)->setDefault(on);
    applyKeys();
}

void PushButton::setCancel(bool on) {
    if (on && !cancel_) cancelMarked_ = nextCancelMark();
    cancel_ = on;
    applyKeys();
}

void PushButton::applyKeys() {
    static_cast<QShortcut*>(returnKey_)->setEnabled(default_);
    static_cast<QShortcut*>(enterKey_)->setEnabled(default_);
    static_cast<QShortcut*>(escapeKey_)->setEnabled(cancel_);
}

PushButton* PushButton::answering(bool cancel) const {
    if (!window()) {
        const bool marked = cancel ? cancel_ : default_;
        return marked && canAnswer(buttonOf(*this)) ? const_cast<PushButton*>(this) : nullptr;
    }
    PushButton* best = nullptr;
    for (Control* c : window()->controls()) {
        auto* b = dynamic_cast<PushButton*>(c);
        if (!b || !(cancel ? b->cancel_ : b->default_) || !canAnswer(buttonOf(*b))) continue;
        if (!best || (cancel && b->cancelMarked_ > best->cancelMarked_)) best = b;
    }
    return best;
}

void PushButton::push() {
    if (buttonOf(*this)->isEnabled()) buttonOf(*this)->click();
}

} // namespace rt
