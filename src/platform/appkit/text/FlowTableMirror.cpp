#include "platform/appkit/text/FlowTableMirror.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>

namespace appkit {

namespace {

// The copy takes its pictures from the real document.
class MirrorDocument : public QTextDocument {
public:
    explicit MirrorDocument(QTextDocument* real) : real_(real) {}

protected:
    QVariant loadResource(int type, const QUrl& name) override {
        return real_ ? real_->resource(type, name) : QVariant();
    }

private:
    QPointer<QTextDocument> real_;
};

// The cells of a table and of every table nested in it; frames in cells count as one cell.
int cellsWithin(const QTextFrame* frame) {
    const auto* table = qobject_cast<const QTextTable*>(frame);
    int cells = table ? table->rows() * table->columns() : 1;
    for (const QTextFrame* child : frame->childFrames()) cells += cellsWithin(child);
    return cells;
}

} // namespace

bool FlowTableMirror::suits(QTextTable* table) {
    constexpr int kMostCells = 4096;
    constexpr int kMostCharacters = 200000;
    return table->lastPosition() - table->firstPosition() <= kMostCharacters &&
           cellsWithin(table) <= kMostCells;
}

FlowTableMirror::FlowTableMirror(QTextTable* table) : table_(table) {}

FlowTableMirror::~FlowTableMirror() = default;

bool FlowTableMirror::rebuild(QPaintDevice* device, double fraction, double textWidth) {
    current_ = false;
    fraction_ = fraction;
    if (!table_) return false;
    QTextDocument* real = table_->document();
    copy_ = std::make_unique<MirrorDocument>(real);
    if (device) copy_->documentLayout()->setPaintDevice(device);
    copy_->setDefaultFont(real->defaultFont());
    copy_->setDefaultTextOption(real->defaultTextOption());
    copy_->setIndentWidth(real->indentWidth());
    copy_->setUseDesignMetrics(real->useDesignMetrics());
    QTextFrameFormat root = real->rootFrame()->frameFormat();
    root.clearBackground(); // the real document's own paint draws it
    copy_->rootFrame()->setFrameFormat(root);
    copy_->setPageSize(real->pageSize());
    if (textWidth >= 0) copy_->setTextWidth(textWidth + root.leftMargin() + root.rightMargin());

    QTextCursor range(real);
    range.setPosition(table_->firstPosition() - 1);
    range.setPosition(table_->lastPosition() + 1, QTextCursor::KeepAnchor);
    QTextCursor(copy_.get()).insertFragment(QTextDocumentFragment(range));
    QTextTable* copied = nullptr;
    for (QTextFrame* frame : copy_->rootFrame()->childFrames())
        if ((copied = qobject_cast<QTextTable*>(frame))) break;
    if (!copied || copied->rows() != table_->rows() || copied->columns() != table_->columns() ||
        copied->lastPosition() - copied->firstPosition() !=
            table_->lastPosition() - table_->firstPosition())
        return false;
    copyFirst_ = copied->firstPosition();
    copied_ = copied;
    if (fraction > 0) {
        QTextCursor above(copy_.get());
        QTextBlockFormat lowered = above.blockFormat();
        lowered.setTopMargin(fraction);
        above.setBlockFormat(lowered);
    }

    // The input method's pre-edit text of a cell is laid out with it.
    const QTextBlock end = real->findBlock(table_->lastPosition()).next();
    for (QTextBlock b = real->findBlock(realFirst()); b.isValid() && b != end; b = b.next()) {
        const QTextLayout* layout = b.layout();
        if (layout->preeditAreaText().isEmpty()) continue;
        const QTextBlock mirrored = copyBlock(b);
        mirrored.layout()->setPreeditArea(layout->preeditAreaPosition(), layout->preeditAreaText());
        mirrored.layout()->setFormats(layout->formats());
        copy_->markContentsDirty(mirrored.position(), mirrored.length());
    }
    (void)copy_->documentLayout()->documentSize(); // Qt's layout finishes on this question
    // Qt answers a table's frame rectangle moved by its first cell's place; the size is right.
    // The table stands below the copy's first paragraph, empty and hidden in its border (at the
    // root frame's top), and the copy's last paragraph, empty too, beside its bottom right.
    const QSizeF size = copy_->documentLayout()->frameBoundingRect(copied).size();
    const QTextBlock first = copy_->begin();
    const QTextBlock last = copy_->lastBlock();
    if (first.length() != 1 || last.length() != 1) return false;
    const double top = first.layout()->position().y() +
                       static_cast<int>(std::max(0.0, first.blockFormat().topMargin()) * 64) / 64.0;
    frame_ = QRectF(QPointF(last.layout()->position().x() - size.width(), top), size);
    current_ = true;
    return true;
}

int FlowTableMirror::realFirst() const {
    return table_ ? table_->firstPosition() : 0;
}

int FlowTableMirror::toCopy(int position) const {
    const int realFirst_ = realFirst();
    const int last = table_ ? table_->lastPosition() : realFirst_;
    const int copyLast = copyFirst_ + (last - realFirst_);
    if (position < realFirst_) return std::max(0, copyFirst_ - 1);
    if (position > last) return std::min(copy_->characterCount() - 1, copyLast + 1);
    return position - realFirst_ + copyFirst_;
}

int FlowTableMirror::fromCopy(int position) const {
    const int realFirst_ = realFirst();
    const int last = table_ ? table_->lastPosition() : realFirst_;
    return std::clamp(position - copyFirst_ + realFirst_, realFirst_ - 1, last + 1);
}

QTextBlock FlowTableMirror::copyBlock(const QTextBlock& block) const {
    return copy_->findBlock(toCopy(block.position()));
}

QRectF FlowTableMirror::blockRect(const QTextBlock& block, double top) const {
    if (!current_) return QRectF();
    return copy_->documentLayout()->blockBoundingRect(copyBlock(block)).translated(
        0, top - frame_.top());
}

void FlowTableMirror::copyLines(const QTextBlock& block) const {
    if (!current_) return;
    const QTextLayout* from = copyBlock(block).layout();
    QTextLayout* to = block.layout();
    to->setTextOption(from->textOption());
    to->beginLayout();
    for (int i = 0; i < from->lineCount(); ++i) {
        const QTextLine source = from->lineAt(i);
        QTextLine line = to->createLine();
        if (!line.isValid()) break;
        line.setLeadingIncluded(true);
        line.setLineWidth(source.width());
        if (line.textLength() != source.textLength())
            line.setNumColumns(source.textLength(), source.width());
        line.setPosition(source.position());
    }
    to->endLayout();
    to->setPosition(from->position());
}

void FlowTableMirror::draw(QPainter* painter,
                           const QAbstractTextDocumentLayout::PaintContext& context,
                           double top) const {
    if (!current_ || !table_) return;
    const double dy = top - frame_.top();
    const int realFirst_ = realFirst();
    QAbstractTextDocumentLayout::PaintContext c;
    c.palette = context.palette;
    c.clip = context.clip.isValid() ? (context.clip.translated(0, -dy) & frame_) : frame_;
    if (c.clip.isEmpty()) return;
    const int last = table_->lastPosition();
    c.cursorPosition = context.cursorPosition;
    if (c.cursorPosition >= 0)
        c.cursorPosition = (c.cursorPosition >= realFirst_ && c.cursorPosition <= last)
                               ? toCopy(c.cursorPosition)
                               : -1;
    for (const QAbstractTextDocumentLayout::Selection& s : context.selections) {
        QTextCursor mirrored(copy_.get());
        if (!s.cursor.hasSelection()) {
            const int at = s.cursor.position();
            if (at < realFirst_ || at > last) continue;
            mirrored.setPosition(toCopy(at));
        } else {
            mirrored.setPosition(toCopy(s.cursor.anchor()));
            mirrored.setPosition(toCopy(s.cursor.position()), QTextCursor::KeepAnchor);
        }
        c.selections.append({mirrored, s.format});
    }
    painter->save();
    painter->translate(0, dy);
    painter->setClipRect(frame_, Qt::IntersectClip);
    copy_->documentLayout()->draw(painter, c);
    painter->restore();
}

int FlowTableMirror::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy,
                             double top) const {
    if (!current_ || !table_) return -1;
    const int hit =
        copy_->documentLayout()->hitTest(point - QPointF(0, top - frame_.top()), accuracy);
    return hit < 0 ? -1 : fromCopy(hit);
}

std::optional<FlowTableMirror::Span> FlowTableMirror::cellContent(int row, int column) const {
    if (!current_ || !copied_) return std::nullopt;
    const QTextTableCell cell = copied_->cellAt(row, column);
    if (!cell.isValid()) return std::nullopt;
    const QTextBlock block = copy_->findBlock(cell.firstPosition());
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0) return std::nullopt;
    // Qt gives a paragraph's lines the cell's width less the paragraph's margins and indents
    // (the indents on the side the paragraph's text starts from); its last line has the text
    // indent only when it is the first as well.
    const QTextLine line = layout->lineAt(layout->lineCount() - 1);
    const double origin = copy_->documentLayout()->blockBoundingRect(block).left() -
                          layout->boundingRect().left();
    const QTextBlockFormat format = block.blockFormat();
    const double indent = format.indent() * copy_->indentWidth() +
                          (layout->lineCount() == 1 ? format.textIndent() : 0);
    const bool rightToLeft = block.textDirection() == Qt::RightToLeft;
    const QTextFrameFormat root = copy_->rootFrame()->frameFormat();
    const double textLeft = root.leftMargin() + root.border() + root.padding();
    Span span;
    span.left = origin + line.x() - format.leftMargin() - (rightToLeft ? 0 : indent) - textLeft;
    span.right = origin + line.x() + line.width() + format.rightMargin() +
                 (rightToLeft ? indent : 0) - textLeft;
    return span;
}

} // namespace appkit
