#include "platform/runtime/controls/RadioButton.h"

#include <QRadioButton>

namespace rt {

namespace {
QRadioButton* radioOf(const Control& c) {
    return static_cast<QRadioButton*>(c.platformWidget());
}
} // namespace

RadioButton::RadioButton(std::optional<std::int64_t> index)
    : Button(new QRadioButton, ActionOn::TurnOn, index) {
    radioOf(*this)->setAutoExclusive(true); // the group is the buttons with the same parent
}

RadioButton::~RadioButton() = default;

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
