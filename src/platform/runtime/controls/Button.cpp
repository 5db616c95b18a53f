#include "platform/runtime/controls/Button.h"

#include "platform/runtime/controls/ControlSupport.h"

#include <QAbstractButton>

#include <algorithm>

namespace rt {

namespace {
QAbstractButton* buttonOf(const Control& c) {
    return static_cast<QAbstractButton*>(static_cast<QWidget*>(c.platformWidget()));
}
} // namespace

Button::Button(void* widget, ActionOn trigger, std::optional<std::int64_t> index)
    : Control(widget, index) {
    QAbstractButton* w = buttonOf(*this);
    const auto raise = [this] {
        if (Action) platform::guarded([this] { Action(); });
    };
    switch (trigger) {
    case ActionOn::Click:
        QObject::connect(w, &QAbstractButton::clicked, w, raise);
        break;
    case ActionOn::Toggle:
        QObject::connect(w, &QAbstractButton::toggled, w, raise);
        break;
    case ActionOn::TurnOn:
        QObject::connect(w, &QAbstractButton::toggled, w, [raise](bool on) {
            if (on) raise();
        });
        break;
    }
    applyFont();
    platform::watchKeyboard();
}

Button::~Button() = default;

void Button::setCaption(const std::string& caption) {
    caption_ = caption;
    // "&" doubled: a caption marks no keyboard shortcut.
    buttonOf(*this)->setText(
        QString::fromStdString(caption).replace(QLatin1Char('&'), QLatin1String("&&")));
}

void Button::applyFont() {
    buttonOf(*this)->setFont(platform::controlFont(fontName_, fontSize_));
}

bool Button::checked() const {
    return buttonOf(*this)->isChecked();
}

void Button::setChecked(bool on) {
    buttonOf(*this)->setChecked(on);
}

} // namespace rt
