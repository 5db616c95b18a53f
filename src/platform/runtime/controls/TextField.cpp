#include "platform/runtime/controls/TextField.h"

#include "platform/runtime/controls/ControlSupport.h"
#include "platform/runtime/controls/FocusReport.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

namespace rt {

class TextFieldWidget final : public QLineEdit {
public:
    TextField* owner = nullptr;
    bool focusRing = true;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        TextField* f = owner;
        if (f && f->KeyDown) {
            const std::string key = platform::keyText(*event);
            if (!key.empty() && platform::guardedResult(false, [&] { return f->KeyDown(key); })) {
                event->accept();
                return;
            }
        }
        QLineEdit::keyPressEvent(event);
    }

    // An input method's committed text passes the field's KeyDown as typed text does: one
    // character at a time, the refused ones left out.
    void inputMethodEvent(QInputMethodEvent* event) override {
        TextField* f = owner;
        if (!f || !f->KeyDown || event->commitString().isEmpty())
            return QLineEdit::inputMethodEvent(event);
        QString kept;
        const QString commit = event->commitString();
        for (qsizetype i = 0; i < commit.size();) {
            const qsizetype length =
                commit.at(i).isHighSurrogate() && i + 1 < commit.size() ? 2 : 1;
            const QString character = commit.mid(i, length);
            const std::string key = character.toStdString();
            if (!platform::guardedResult(false, [&] { return f->KeyDown(key); })) kept += character;
            i += length;
        }
        QInputMethodEvent filtered(event->preeditString(), event->attributes());
        filtered.setCommitString(kept, event->replacementStart(), event->replacementLength());
        QLineEdit::inputMethodEvent(&filtered);
        event->accept();
    }

    void focusInEvent(QFocusEvent* event) override {
        QLineEdit::focusInEvent(event);
        if (focusRing && !hasFrame()) update();
        focus_.focusIn(owner);
    }

    void focusOutEvent(QFocusEvent* event) override {
        QLineEdit::focusOutEvent(event);
        if (focusRing && !hasFrame()) update();
        focus_.focusOut(owner, *event);
    }

    void paintEvent(QPaintEvent* event) override {
        QLineEdit::paintEvent(event);
        // A framed field shows the style's own focus frame; a frameless one gets a ring here.
        if (focusRing && !hasFrame() && hasFocus()) {
            QPainter painter(this);
            QColor ring = palette().color(QPalette::Highlight);
            ring.setAlpha(200);
            painter.setPen(QPen(ring, 2));
            painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
        }
    }

private:
    platform::FocusReport focus_;
};

namespace {
// The platform's own default stops at 32767 characters; a field without a limit takes any text.
constexpr int kNoLimit = 1 << 30;
TextFieldWidget* fieldOf(const Control& c) {
    return static_cast<TextFieldWidget*>(c.platformWidget());
}
} // namespace

TextField::TextField(std::optional<std::int64_t> index) : Control(new TextFieldWidget, index) {
    TextFieldWidget* w = fieldOf(*this);
    w->owner = this;
    w->setFocusPolicy(Qt::StrongFocus);
    w->setAutoFillBackground(true);
    w->setMaxLength(kNoLimit);
    QObject::connect(w, &QLineEdit::textChanged, w, [this] {
        if (TextChange) platform::guarded([this] { TextChange(); });
    });
    applyFont();
    applyColors();
    platform::watchKeyboard();
}

TextField::~TextField() = default;

std::string TextField::text() const {
    return fieldOf(*this)->text().toStdString();
}

void TextField::setText(const std::string& text) {
    fieldOf(*this)->setText(QString::fromStdString(text));
}

void TextField::selectAll() {
    fieldOf(*this)->selectAll();
}

void TextField::setHasBorder(bool on) {
    border_ = on;
    fieldOf(*this)->setFrame(on);
    // Without a frame the text starts at the field's edge, as the layout places it.
    fieldOf(*this)->setTextMargins(0, 0, 0, 0);
    fieldOf(*this)->update();
}

void TextField::applyColors() {
    TextFieldWidget* w = fieldOf(*this);
    QPalette palette = w->palette();
    palette.setColor(QPalette::Base, platform::toQColor(background_));
    palette.setColor(QPalette::Window, platform::toQColor(background_));
    palette.setColor(QPalette::Text, platform::toQColor(textColor_));
    w->setPalette(palette);
}

void TextField::setBackgroundColor(const Color& color) {
    background_ = color;
    applyColors();
}

void TextField::setTextColor(const Color& color) {
    textColor_ = color;
    applyColors();
}

void TextField::setAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    fieldOf(*this)->setAlignment(platform::toQtAlignment(alignment, Qt::AlignLeft) |
                                 Qt::AlignVCenter);
}

void TextField::applyFont() {
    fieldOf(*this)->setFont(platform::controlFont(fontName_, fontSize_, bold_));
}

void TextField::setHasFocusRing(bool on) {
    focusRing_ = on;
    fieldOf(*this)->focusRing = on;
    fieldOf(*this)->update();
}

std::string TextField::hint() const {
    return fieldOf(*this)->placeholderText().toStdString();
}
void TextField::setHint(const std::string& hint) {
    fieldOf(*this)->setPlaceholderText(QString::fromStdString(hint));
}
bool TextField::readOnly() const {
    return fieldOf(*this)->isReadOnly();
}
void TextField::setReadOnly(bool on) {
    fieldOf(*this)->setReadOnly(on);
}

int TextField::maximumCharacters() const {
    const int max = fieldOf(*this)->maxLength();
    return max >= kNoLimit ? 0 : max;
}
void TextField::setMaximumCharacters(int count) {
    fieldOf(*this)->setMaxLength(count > 0 ? std::min(count, kNoLimit) : kNoLimit);
}

} // namespace rt
