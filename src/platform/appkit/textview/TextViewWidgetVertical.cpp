// Vertical writing in the editor: the VerticalLayout lays the document out in columns and draws
// it; the editor's own text control keeps the document, the cursor, typing, the input method and
// undo, exactly as in horizontal mode. What depends on the layout is done here: painting, scroll
// ranges, mouse positions, the caret's moves and the caret rectangle for the input method.

#include "platform/appkit/textview/TextViewWidget.h"

#include "platform/appkit/textview/TextViewKeyBindings.h"
#include "platform/appkit/text/SliceScheduler.h"
#include "platform/appkit/text/SteppedLayout.h"
#include "platform/appkit/text/VerticalLayout.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QWheelEvent>

#include <climits>
#include <cmath>

namespace appkit {

namespace {
// The idle time after a change before the background shaping goes on.
constexpr int kShapeAfterChangeMilliseconds = 30;
} // namespace

void TextViewWidget::setVertical(bool on) {
    if (on == isVertical()) return;
    if (on) {
        vertical_ = new VerticalLayout(document(), this);
        connect(vertical_, &VerticalLayout::changed, this, [this](double left, double right) {
            // Until the event loop goes on, what the text control reports of the same edit is
            // repainted already.
            ++verticalChanges_;
            if (!verticalJustChanged_) {
                verticalJustChanged_ = true;
                QMetaObject::invokeMethod(
                    this, [this] { verticalJustChanged_ = false; }, Qt::QueuedConnection);
            }
            updateVerticalSpan(left, right);
        });
        connect(vertical_, &VerticalLayout::blockResized, this,
                &TextViewWidget::verticalBlockResized);
        if (!shapeSlices_) {
            // The paragraphs not yet seen are shaped in slices while the event loop is idle.
            shapeSlices_ = new SliceScheduler(
                [this](int milliseconds) {
                    const bool more = vertical_ && vertical_->shapeSome(milliseconds);
                    adjustVerticalScrollBars();
                    return more;
                },
                0, this);
        }
        if (!scaled()) setScaledWiring(true);
        updateVerticalViewSize();
        adjustVerticalScrollBars();
        // A vertical text opens at its first column, at the right.
        horizontalScrollBar()->setValue(horizontalScrollBar()->maximum());
        verticalScrollBar()->setValue(0);
        ensureVerticalCaretVisible();
        shapeSlices_->start();
        // The horizontal layout is not shown: it is laid out again from where it stands when the
        // view turns back, not in the background meanwhile.
        SteppedLayout::hold(document());
    } else {
        shapeSlices_->stop();
        delete vertical_;
        vertical_ = nullptr;
        verticalDrag_ = false;
        SteppedLayout::drive(document());
        if (lineWrapMode() == QTextEdit::WidgetWidth &&
            document()->textWidth() != viewport()->width())
            document()->setTextWidth(viewport()->width());
        if (!scaled()) {
            setScaledWiring(false);
            QMetaObject::invokeMethod(this, "_q_adjustScrollbars", Qt::DirectConnection);
            horizontalScrollBar()->setValue(0);
            ensureCursorVisible();
        } else {
            adjustScaledScrollBars();
            horizontalScrollBar()->setValue(0);
            ensureScaledCursorVisible();
        }
    }
    viewport()->update();
    emit visibleAreaChanged();
}

void TextViewWidget::updateVerticalViewSize() {
    if (!vertical_) return;
    // The columns keep the length of the view at factor 1.0, as lines keep its width.
    vertical_->setViewSize(viewport()->width() / magnification_, viewport()->height());
}

void TextViewWidget::adjustVerticalScrollBars() {
    if (!vertical_) return;
    const QSize port = viewport()->size();
    auto range = [](double content, int page) {
        return static_cast<int>(std::clamp(std::ceil(content) - page, 0.0, INT_MAX / 2.0));
    };
    QScrollBar* h = horizontalScrollBar();
    const int oldMax = h->maximum();
    const int oldValue = h->value();
    setBarSteps(h, range(vertical_->width() * magnification_, port.width()), port.width(),
                std::max(1, static_cast<int>(20 * magnification_)));
    // Held at the right end while it stood there: the text grows to the left.
    if (oldValue == oldMax && oldMax > 0 && h->maximum() > oldMax) h->setValue(h->maximum());
    setBarSteps(verticalScrollBar(), range(vertical_->height() * magnification_, port.height()),
                port.height(), std::max(1, static_cast<int>(fontMetrics().height() * magnification_)));
}

void TextViewWidget::verticalBlockResized(double oldLeft, double growth) {
    // A paragraph that is not wholly right of the view moved what lies right of it by its growth;
    // the view follows, so what it shows stays in place.
    const double viewRight = documentPoint(QPointF(viewport()->width(), 0)).x();
    if (oldLeft >= viewRight) {
        adjustVerticalScrollBars();
        return;
    }
    if (paintingVertical_) {
        if (pendingVerticalShift_ == 0)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    const double shift = pendingVerticalShift_;
                    pendingVerticalShift_ = 0;
                    adjustVerticalScrollBars();
                    QScrollBar* h = horizontalScrollBar();
                    h->setValue(h->value() + static_cast<int>(std::lround(shift * magnification_)));
                },
                Qt::QueuedConnection);
        pendingVerticalShift_ += growth;
        return;
    }
    adjustVerticalScrollBars();
    QScrollBar* h = horizontalScrollBar();
    h->setValue(h->value() + static_cast<int>(std::lround(growth * magnification_)));
}

void TextViewWidget::ensureVerticalCaretVisible() {
    if (!vertical_) return;
    const QRectF r = viewportRect(vertical_->caretRect(textCursor().position(), verticalTrailing_));
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    const int width = viewport()->width();
    const int height = viewport()->height();
    if (r.left() < 0)
        h->setValue(h->value() + static_cast<int>(std::floor(r.left())));
    else if (r.right() > width)
        h->setValue(h->value() + static_cast<int>(std::ceil(r.right() - width)));
    if (r.top() < 0)
        v->setValue(v->value() + static_cast<int>(std::floor(r.top())));
    else if (r.bottom() > height)
        v->setValue(v->value() + static_cast<int>(std::ceil(r.bottom() - height)));
}

void TextViewWidget::updateVerticalCaret() {
    if (!vertical_) return;
    const QRectF r = viewportRect(vertical_->caretRect(textCursor().position(), verticalTrailing_));
    viewport()->update(r.toAlignedRect().adjusted(-2, -2, 2, 2));
}

void TextViewWidget::updateVerticalSpan(double left, double right) {
    // A change over many paragraphs leaves some of them to the slices in the background; the
    // first comes after the change is painted and the input that came meanwhile is handled.
    if (shapeSlices_ && vertical_ && vertical_->hasBackgroundWork())
        shapeSlices_->startAfter(kShapeAfterChangeMilliseconds);
    if (left <= -VerticalLayout::kEverywhere || right >= VerticalLayout::kEverywhere) {
        viewport()->update();
        return;
    }
    // In floating point first: a paragraph can be far wider than an integer rectangle holds.
    const QRectF span = viewportRect(QRectF(left, 0, right - left, 1));
    const QRectF visible =
        QRectF(span.left(), 0, span.width(), viewport()->height()) & QRectF(viewport()->rect());
    if (!visible.isEmpty()) viewport()->update(visible.toAlignedRect().adjusted(-2, 0, 2, 0));
}

void TextViewWidget::verticalCursorMoved() {
    // A caret that moves without a selection before or after repaints its two places only. The
    // old place is kept in layout coordinates: the view may have scrolled since.
    const QTextCursor c = textCursor();
    const QRectF now = vertical_->caretRect(c.position(), verticalTrailing_);
    if (c.hasSelection() || verticalHadSelection_) {
        viewport()->update();
    } else {
        viewport()->update(viewportRect(lastVerticalCaret_).toAlignedRect().adjusted(-2, -2, 2, 2));
        viewport()->update(viewportRect(now).toAlignedRect().adjusted(-2, -2, 2, 2));
    }
    lastVerticalCaret_ = now;
    verticalHadSelection_ = c.hasSelection();
}

void TextViewWidget::moveVerticalCaret(KeyAction move, bool extend) {
    const QTextCursor::MoveMode mode = extend ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    QTextCursor c = textCursor();
    const int position = c.position();
    const int end = document()->characterCount() - 1;
    int target = -1;
    switch (move) {
    case KeyAction::MoveUp: // along the column
        c.movePosition(QTextCursor::PreviousCharacter, mode);
        break;
    case KeyAction::MoveDown:
        c.movePosition(QTextCursor::NextCharacter, mode);
        break;
    case KeyAction::MoveLeft: // the columns follow each other to the left
        target = vertical_->positionInNeighbourColumn(position, 1, verticalTrailing_);
        break;
    case KeyAction::MoveRight:
        target = vertical_->positionInNeighbourColumn(position, -1, verticalTrailing_);
        break;
    case KeyAction::MoveToLineStart:
        target = vertical_->columnStart(position, verticalTrailing_);
        break;
    case KeyAction::MoveToLineEnd:
        target = vertical_->columnEnd(position, verticalTrailing_);
        break;
    case KeyAction::PageDown:
    case KeyAction::PageUp: {
        const int direction = move == KeyAction::PageDown ? -1 : 1;
        const QRectF caret = vertical_->caretRect(position, verticalTrailing_);
        const double x = caret.center().x() + direction * viewport()->width() / magnification_;
        QScrollBar* h = horizontalScrollBar();
        h->setValue(h->value() + direction * viewport()->width());
        target = vertical_->hitTest(
            QPointF(std::clamp(x, 0.0, vertical_->width() - 1), caret.center().y()));
        break;
    }
    default:
        return;
    }
    if (target >= 0) c.setPosition(std::clamp(target, 0, end), mode);
    setTextCursor(c);
    // The end of a column leaves the caret at the end of its column, not at the top of the next.
    if (move == KeyAction::MoveToLineEnd && !verticalTrailing_) {
        updateVerticalCaret();
        verticalTrailing_ = true;
        verticalCursorMoved();
    }
    ensureVerticalCaretVisible();
}

void TextViewWidget::verticalMousePress(QMouseEvent* event, bool word) {
    event->accept();
    if (event->button() != Qt::LeftButton) return;
    if (!hasFocus()) setFocus(Qt::MouseFocusReason);
    const int position = vertical_->hitTest(documentPoint(event->position()));
    QTextCursor c = textCursor();
    if (word) {
        c.setPosition(position);
        c.select(QTextCursor::WordUnderCursor);
    } else {
        c.setPosition(position, (event->modifiers() & Qt::ShiftModifier) ? QTextCursor::KeepAnchor
                                                                         : QTextCursor::MoveAnchor);
    }
    setTextCursor(c);
    verticalDrag_ = !word;
}

void TextViewWidget::verticalMouseMove(QMouseEvent* event) {
    event->accept();
    if (!verticalDrag_ || !(event->buttons() & Qt::LeftButton)) return;
    // Dragged past the left or right edge, the view follows the selection.
    QScrollBar* h = horizontalScrollBar();
    if (event->position().x() < 0)
        h->setValue(h->value() - h->singleStep());
    else if (event->position().x() > viewport()->width())
        h->setValue(h->value() + h->singleStep());
    const int position = vertical_->hitTest(documentPoint(event->position()));
    QTextCursor c = textCursor();
    if (c.position() == position) return;
    c.setPosition(position, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

QPointF TextViewWidget::verticalDropPoint(const QPointF& viewportPoint) const {
    QTextCursor c(document());
    c.setPosition(vertical_->hitTest(documentPoint(viewportPoint)));
    return QRectF(QTextEdit::cursorRect(c)).center();
}

void TextViewWidget::wheelEvent(QWheelEvent* event) {
    // The columns follow each other sideways: the wheel turned down goes on to the left.
    const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier));
    if (vertical_ && plain && event->angleDelta().y() != 0 && verticalScrollBar()->maximum() == 0) {
        QScrollBar* h = horizontalScrollBar();
        const int steps = event->angleDelta().y() * QApplication::wheelScrollLines() / 120;
        h->setValue(h->value() + steps * h->singleStep());
        event->accept();
        return;
    }
    QTextEdit::wheelEvent(event);
}

void TextViewWidget::paintVertical(QPaintEvent* event) {
    QPainter p(viewport());
    const QPointF scroll(horizontalScrollBar()->value(), verticalScrollBar()->value());
    p.translate(-scroll);
    p.scale(magnification_, magnification_);
    const QRectF clip = QRectF(QRectF(event->rect()).translated(scroll).topLeft() / magnification_,
                               QSizeF(event->rect().size()) / magnification_);
    p.setClipRect(clip.adjusted(-1, -1, 1, 1));

    VerticalLayout::PaintContext ctx;
    ctx.clip = clip.adjusted(-2, -2, 2, 2);
    ctx.palette = palette();
    const QTextCursor cursor = textCursor();
    if (hasFocus() && caretOn_ &&
        (!isReadOnly() || (textInteractionFlags() & Qt::TextSelectableByKeyboard)))
        ctx.cursorPosition = cursor.position();
    ctx.cursorTrailing = verticalTrailing_;
    for (const QTextEdit::ExtraSelection& extra : extraSelections())
        ctx.selections.append(
            {extra.cursor.selectionStart(), extra.cursor.selectionEnd(), extra.format});
    if (cursor.hasSelection())
        ctx.selections.append({cursor.selectionStart(), cursor.selectionEnd(), selectionFormat()});
    paintingVertical_ = true;
    vertical_->draw(&p, ctx);
    paintingVertical_ = false;
}

} // namespace appkit
