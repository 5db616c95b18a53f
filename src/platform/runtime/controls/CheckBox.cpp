#include "platform/runtime/controls/CheckBox.h"

#include "platform/runtime/controls/ControlSupport.h"

#include <QCheckBox>

namespace rt {

namespace {
QCheckBox* boxOf(const Control& c) {
    return static_cast<QCheckBox*>(c.platformWidget());
}
} // namespace

CheckBox::CheckBox(std::optional<std::int64_t> index) : Control(new QCheckBox, index) {
    QCheckBox* w = boxOf(*this);
    QObject::connect(w, &QAbstractButton::toggled, w, [this](bool) {
        if (Action) platform::guarded([this] { Action(); });
    });
    applyFont();
    platform::watchKeyboard();
}

CheckBox::~CheckBox() = default;

void CheckBox::setCaption(const std::string& caption) {
    caption_ = caption;
    boxOf(*this)->setText(
        QString::fromStdString(caption).replace(QLatin1Char('&'), QLatin1String("&&")));
}

void CheckBox::applyFont() {
    boxOf(*this)->setFont(platform::controlFont(fontName_, fontSize_));
}
void CheckBox::setTextFont(const std::string& name) {
    fontName_ = name;
    applyFont();
}
void CheckBox::setTextSize(float size) {
    fontSize_ = std::max(0.0f, size);
    applyFont();
}

bool CheckBox::value() const {
    return boxOf(*this)->isChecked();
}
void CheckBox::setValue(bool ticked) {
    boxOf(*this)->setChecked(ticked);
}

} // namespace rt
