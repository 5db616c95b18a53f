#include "platform/runtime/controls/Label.h"

#include "platform/runtime/controls/ControlSupport.h"

#include <QLabel>

namespace rt {

namespace {

QLabel* labelOf(const Control& c) {
    return static_cast<QLabel*>(c.platformWidget());
}

QLabel* makeLabel() {
    auto* label = new QLabel;
    label->setFocusPolicy(Qt::NoFocus);
    label->setTextFormat(
        Qt::PlainText); // the program's texts are shown as they are, never as markup
    label->setAutoFillBackground(false);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setMargin(0);
    label->setIndent(0);
    return label;
}

} // namespace

Label::Label(std::optional<std::int64_t> index) : Control(makeLabel(), index) {
    applyFont();
    setTextColor(textColor_);
    platform::watchKeyboard();
}

Label::~Label() = default;

void Label::setText(const std::string& text) {
    text_ = text;
    labelOf(*this)->setText(QString::fromStdString(text));
}

void Label::applyFont() {
    labelOf(*this)->setFont(
        platform::controlFont(fontName_, fontSize_, bold_, italic_, underline_));
}

void Label::setTextFont(const std::string& name) {
    fontName_ = name;
    applyFont();
}
void Label::setTextSize(float size) {
    fontSize_ = std::max(0.0f, size);
    applyFont();
}
void Label::setBold(bool on) {
    bold_ = on;
    applyFont();
}
void Label::setItalic(bool on) {
    italic_ = on;
    applyFont();
}
void Label::setUnderline(bool on) {
    underline_ = on;
    applyFont();
}

void Label::setTextColor(const Color& color) {
    textColor_ = color;
    QLabel* label = labelOf(*this);
    QPalette palette = label->palette();
    // Also when disabled: a label's colour is part of the design.
    palette.setColor(QPalette::WindowText, platform::toQColor(color));
    label->setPalette(palette);
}

void Label::setAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    QLabel* label = labelOf(*this);
    const Qt::Alignment vertical = multiline_ ? Qt::AlignTop : Qt::AlignVCenter;
    label->setAlignment(platform::toQtAlignment(alignment, Qt::AlignLeft) | vertical);
}

void Label::setTransparent(bool on) {
    transparent_ = on;
    labelOf(*this)->setAutoFillBackground(!on);
}

void Label::setMultiline(bool on) {
    multiline_ = on;
    labelOf(*this)->setWordWrap(on);
    setAlignment(alignment_);
}

void Label::setSelectable(bool on) {
    selectable_ = on;
    labelOf(*this)->setTextInteractionFlags(on ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
    labelOf(*this)->setFocusPolicy(Qt::NoFocus);
}

} // namespace rt
