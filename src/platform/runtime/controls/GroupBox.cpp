#include "platform/runtime/controls/GroupBox.h"

#include "platform/runtime/controls/ControlSupport.h"

#include <QGroupBox>

namespace rt {

namespace {
QGroupBox* boxOf(const Control& c) {
    return static_cast<QGroupBox*>(c.platformWidget());
}
} // namespace

GroupBox::GroupBox(std::optional<std::int64_t> index) : Control(new QGroupBox, index) {
    boxOf(*this)->setFlat(false);
    applyFont();
}

GroupBox::~GroupBox() = default;

void GroupBox::setCaption(const std::string& caption) {
    caption_ = caption;
    boxOf(*this)->setTitle(
        QString::fromStdString(caption).replace(QLatin1Char('&'), QLatin1String("&&")));
}

void GroupBox::applyFont() {
    boxOf(*this)->setFont(platform::controlFont(fontName_, fontSize_));
}
} // namespace rt
