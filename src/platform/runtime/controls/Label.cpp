#include "platform/runtime/controls/Label.h"

#include "platform/runtime/controls/ControlSupport.h"
#include "platform/runtime/controls/TabPanel.h"
#include "platform/runtime/windows/Window.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>

#include <cmath>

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

// The other controls of a window exist by the time the label is shown: it fits its text then.
class ShowWatcher : public QObject {
public:
    ShowWatcher(QLabel* widget, Label* label) : QObject(widget), label_(label) {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Show) label_->fitText();
        return false;
    }

private:
    Label* label_;
};

double textWidth(const QFont& font, const std::string& text) {
    return std::ceil(QFontMetricsF(font).horizontalAdvance(QString::fromStdString(text)));
}

} // namespace

Label::Label(std::optional<std::int64_t> index) : Control(makeLabel(), index) {
    applyFont();
    setTextColor(textColor_);
    showWatcher_ = new ShowWatcher(labelOf(*this), this);
    platform::watchKeyboard();
}

Label::~Label() = default;

void Label::setText(const std::string& text) {
    text_ = text;
    labelOf(*this)->setText(QString::fromStdString(text));
    fitText();
}

void Label::applyFont() {
    labelOf(*this)->setFont(
        platform::controlFont(fontName_, fontSize_, bold_, italic_, underline_));
    fitText();
}

void Label::setKeepsTextWhole(bool on) {
    keepsTextWhole_ = on;
    applyFont();
}

// The frame may take the room when it stays inside the parent and meets no other shown control of
// the same parent (on a tab panel: of the same tab) where it is wider than the given frame.
bool Label::roomFor(const Frame& frame) const {
    const Control* parent = parentControl();
    const double parentLeft = parent ? parent->left() : 0;
    const double parentRight = parent ? parent->left() + parent->width() : window()->width();
    if (frame.left < parentLeft || frame.left + frame.width > parentRight) return false;
    const auto* panel = dynamic_cast<const TabPanel*>(parent);
    const std::int64_t tab = panel ? panel->tabOf(*this) : -1;
    const double given = designFrame_->left, givenRight = given + designFrame_->width;
    const double top = this->top(), bottom = top + height();
    for (const Control* other : window()->controls()) {
        if (other == this || other->parentControl() != parent || !other->visible()) continue;
        if (panel && panel->tabOf(*other) != tab) continue;
        if (other->top() >= bottom || other->top() + other->height() <= top) continue;
        const double l = other->left(), r = l + other->width();
        const bool inLeftStrip = l < given && r > frame.left;
        const bool inRightStrip = r > givenRight && l < frame.left + frame.width;
        if (inLeftStrip || inRightStrip) return false;
    }
    return true;
}

void Label::setFitTooltip(bool on) {
    if (on) {
        if (tooltip().empty() || fitTooltip_) setTooltip(text_);
        fitTooltip_ = tooltip() == text_;
    } else if (fitTooltip_) {
        setTooltip({});
        fitTooltip_ = false;
    }
}

void Label::fitText() {
    if (multiline_ || window() == nullptr) return;
    QLabel* label = labelOf(*this);
    const Frame now{left(), width()};
    // Code that moved or sized the label gave it a new frame to start from.
    if (!designFrame_ || !fittedFrame_ || fittedFrame_->left != now.left ||
        fittedFrame_->width != now.width)
        designFrame_ = now;
    const Frame given = *designFrame_;
    const auto place = [&](const Frame& frame) {
        if (frame.left != now.left || frame.width != now.width)
            setBounds(frame.left, top(), frame.width, height());
        fittedFrame_ = frame;
    };

    const QFont font = platform::controlFont(fontName_, fontSize_, bold_, italic_, underline_);
    label->setFont(font);
    const double needed = textWidth(font, text_);
    if (needed <= given.width) {
        place(given);
        setFitTooltip(false);
        return;
    }
    const double extra = needed - given.width;
    double grownLeft = given.left;
    if (alignment_ == TextAlignment::Right)
        grownLeft -= extra;
    else if (alignment_ == TextAlignment::Center)
        grownLeft -= std::ceil(extra / 2);
    const Frame grown{grownLeft, needed};
    if (roomFor(grown)) {
        place(grown);
        setFitTooltip(false);
        return;
    }
    place(given);
    if (keepsTextWhole_ && font.pointSizeF() > 0) {
        // Type a little smaller each step until the text fits the frame.
        QFont smaller = font;
        for (qreal size = font.pointSizeF(); size > 1 && textWidth(smaller, text_) > given.width;) {
            size = std::max<qreal>(1, size - 0.25);
            smaller.setPointSizeF(size);
        }
        label->setFont(smaller);
        setFitTooltip(false);
        return;
    }
    setFitTooltip(true);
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
    fitText();
}

void Label::setTransparent(bool on) {
    transparent_ = on;
    labelOf(*this)->setAutoFillBackground(!on);
}

void Label::setMultiline(bool on) {
    multiline_ = on;
    labelOf(*this)->setWordWrap(on);
    setAlignment(alignment_);
    fitText();
}

void Label::setSelectable(bool on) {
    selectable_ = on;
    labelOf(*this)->setTextInteractionFlags(on ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);
    labelOf(*this)->setFocusPolicy(Qt::NoFocus);
}

} // namespace rt
