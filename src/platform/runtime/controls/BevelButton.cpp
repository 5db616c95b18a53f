#include "platform/runtime/controls/BevelButton.h"

#include "platform/runtime/controls/ControlSupport.h"
#include "platform/runtime/controls/FocusReport.h"

#include <QFocusEvent>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>

namespace rt {

class BevelButtonWidget final : public QPushButton {
public:
    BevelButtonWidget() {
        setCheckable(true); // the pressed look of a checked button shows the value
        setFocusPolicy(Qt::NoFocus);
        setAutoDefault(false);
        setDefault(false);
    }
    BevelButton* owner = nullptr;

private:
    platform::FocusReport focus_;

protected:
    // A click never toggles the value: only the program sets it.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override {
        BevelButton* b = owner;
        QPainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text.clear();
        option.icon = QIcon();
        style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
        if (isChecked()) {
            // The style's checked look is faint at these sizes; the pressed value must read at a
            // glance, as the current book's buttons do.
            QColor shade = palette().color(QPalette::Shadow);
            shade.setAlpha(45);
            painter.fillRect(rect().adjusted(1, 1, -1, -1), shade);
        }
        if (!b || b->caption_.empty()) return;
        // The caption is drawn here so that it can stand flush left and fit the small heights the
        // layout gives (the style's own label margins would clip a 13-point button's caption).
        const int margin = std::min(4, std::max(1, width() / 10));
        QRect area = rect().adjusted(margin, 0, -margin, 0);
        if (isDown() || isChecked())
            area.translate(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &option, this),
                           style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &option, this));
        QColor ink = platform::toQColor(b->textColor_);
        if (!isEnabled()) ink = palette().color(QPalette::Disabled, QPalette::ButtonText);
        painter.setPen(ink);
        painter.setFont(font());
        const QString caption = fontMetrics().elidedText(QString::fromStdString(b->caption_),
                                                         Qt::ElideRight, area.width());
        painter.drawText(area,
                         int(platform::toQtAlignment(b->alignment_, Qt::AlignHCenter) |
                             Qt::AlignVCenter | Qt::TextSingleLine),
                         caption);
    }

    void focusOutEvent(QFocusEvent* event) override {
        QPushButton::focusOutEvent(event);
        focus_.focusOut(owner, *event);
    }

    void focusInEvent(QFocusEvent* event) override {
        QPushButton::focusInEvent(event);
        focus_.focusIn(owner);
    }
};

namespace {
BevelButtonWidget* buttonOf(const Control& c) {
    return static_cast<BevelButtonWidget*>(c.platformWidget());
}
} // namespace

BevelButton::BevelButton(std::optional<std::int64_t> index)
    : Control(new BevelButtonWidget, index) {
    BevelButtonWidget* w = buttonOf(*this);
    w->owner = this;
    QObject::connect(w, &QAbstractButton::clicked, w, [this] {
        if (Action) platform::guarded([this] { Action(); });
    });
    applyFont();
    platform::watchKeyboard();
}

BevelButton::~BevelButton() = default;

void BevelButton::setCaption(const std::string& caption) {
    caption_ = caption;
    // Kept as the widget's text too, for accessibility and the platform's own queries.
    // ("&" doubled: a caption marks no keyboard shortcut).
    buttonOf(*this)->setText(
        QString::fromStdString(caption).replace(QLatin1Char('&'), QLatin1String("&&")));
    buttonOf(*this)->update();
}

void BevelButton::setCaptionAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    buttonOf(*this)->update();
}

void BevelButton::applyFont() {
    buttonOf(*this)->setFont(platform::controlFont(fontName_, fontSize_, bold_));
}

void BevelButton::setTextColor(const Color& color) {
    textColor_ = color;
    buttonOf(*this)->update();
}

bool BevelButton::value() const {
    return buttonOf(*this)->isChecked();
}
void BevelButton::setValue(bool pressed) {
    buttonOf(*this)->setChecked(pressed);
}

} // namespace rt
