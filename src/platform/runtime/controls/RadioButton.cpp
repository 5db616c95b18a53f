#include "platform/runtime/controls/RadioButton.h"

#include "platform/runtime/controls/ControlSupport.h"

#include <QRadioButton>

namespace rt {

namespace {
QRadioButton* radioOf(const Control& c) {
    return static_cast<QRadioButton*>(c.platformWidget());
}
} // namespace

RadioButton::RadioButton(std::optional<std::int64_t> index) : Control(new QRadioButton, index) {
    QRadioButton* w = radioOf(*this);
    w->setAutoExclusive(true); // the group is the buttons with the same parent
    QObject::connect(w, &QAbstractButton::toggled, w, [this](bool on) {
        if (on && Action) platform::guarded([this] { Action(); });
    });
    applyFont();
    platform::watchKeyboard();
}

RadioButton::~RadioButton() = default;

void RadioButton::setCaption(const std::string& caption) {
    caption_ = caption;
    radioOf(*this)->setText(
        QString::fromStdString(caption).replace(QLatin1Char('&'), QLatin1String("&&")));
}

void RadioButton::applyFont() {
    radioOf(*this)->setFont(platform::controlFont(fontName_, fontSize_));
}
void RadioButton::setTextFont(const std::string& name) {
    fontName_ = name;
    applyFont();
}
void RadioButton::setTextSize(float size) {
    fontSize_ = std::max(0.0f, size);
    applyFont();
}

bool RadioButton::value() const {
    return radioOf(*this)->isChecked();
}

void RadioButton::setValue(bool on) {
    QRadioButton* w = radioOf(*this);
    if (on || !w->isChecked()) {
        w->setChecked(on);
        return;
    }
    // The platform keeps the checked member of an exclusive group checked; the program may
    // still turn it off.
    w->setAutoExclusive(false);
    w->setChecked(false);
    w->setAutoExclusive(true);
}

} // namespace rt
