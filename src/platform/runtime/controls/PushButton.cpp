#include "platform/runtime/controls/PushButton.h"

#include "platform/runtime/controls/ControlSupport.h"
#include "platform/runtime/windows/Window.h"

#include <QPushButton>
#include <QShortcut>

#include <algorithm>

namespace rt {

namespace {
QPushButton* buttonOf(const Control& c) {
    return static_cast<QPushButton*>(c.platformWidget());
}

// A window-wide key that presses the button.
QShortcut* keyFor(QPushButton* button, const QKeySequence& key) {
    auto* shortcut = new QShortcut(key, button);
    shortcut->setContext(Qt::WindowShortcut);
    shortcut->setEnabled(false);
    QObject::connect(shortcut, &QShortcut::activated, button, [button] {
        if (button->isEnabled() && button->isVisible()) button->click();
    });
    return shortcut;
}
} // namespace

PushButton::PushButton(std::optional<std::int64_t> index) : Control(new QPushButton, index) {
    QPushButton* w = buttonOf(*this);
    w->setAutoDefault(false);
    returnKey_ = keyFor(w, QKeySequence(Qt::Key_Return));
    escapeKey_ = keyFor(w, QKeySequence(Qt::Key_Escape));
    QObject::connect(w, &QAbstractButton::clicked, w, [this] {
        if (Action) platform::guarded([this] { Action(); });
    });
    applyFont();
    platform::watchKeyboard();
}

PushButton::~PushButton() = default;

void PushButton::setCaption(const std::string& caption) {
    caption_ = caption;
    // "&" doubled: a caption marks no keyboard shortcut.
    buttonOf(*this)->setText(
        QString::fromStdString(caption).replace(QLatin1Char('&'), QLatin1String("&&")));
}

void PushButton::applyFont() {
    buttonOf(*this)->setFont(platform::controlFont(fontName_, fontSize_));
}

void PushButton::setTextFont(const std::string& name) {
    fontName_ = name;
    applyFont();
}

void PushButton::setTextSize(float size) {
    fontSize_ = std::max(0.0f, size);
    applyFont();
}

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
    if (on && window())
        for (Control* c : window()->controls())
            if (auto* other = dynamic_cast<PushButton*>(c);
                other && other != this && other->cancel_)
                other->setCancel(false);
    cancel_ = on;
    applyKeys();
}

void PushButton::applyKeys() {
    static_cast<QShortcut*>(returnKey_)->setEnabled(default_);
    static_cast<QShortcut*>(escapeKey_)->setEnabled(cancel_);
}

void PushButton::push() {
    if (buttonOf(*this)->isEnabled()) buttonOf(*this)->click();
}

} // namespace rt
