#include "platform/runtime/controls/CheckBox.h"

#include <QCheckBox>

namespace rt {

CheckBox::CheckBox(std::optional<std::int64_t> index)
    : Button(new QCheckBox, ActionOn::Toggle, index) {}

CheckBox::~CheckBox() = default;

} // namespace rt
