#include "platform/appkit/text/FlowLayout.h"

#include "platform/appkit/text/FlowImageHandler.h"
#include "platform/appkit/text/FlowListItem.h"
#include "platform/appkit/text/FlowTableMirror.h"
#include "platform/appkit/text/LineHeight.h"
#include "platform/richtext/ParagraphBorders.h"
#include "platform/richtext/RubyPainter.h"
#include "platform/richtext/TextLengths.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>
#include <QTimerEvent>

#include <algorithm>
#include <climits>
#include <cmath>

namespace appkit {

namespace {

// The root frame's margins, border and padding stand on whole pixels.
double wholePixels(double value) {
    return std::floor(sixtyFourths(value) + 0.5);
}

// An edit lays out at once this many characters of the paragraphs it changed (about 8 ms); the
// rest keep the heights they had (or get estimates) until painting or the background slices reach
// them.
constexpr int kSynchronousEditCharacters = 16000;
constexpr int kSmallDocumentCharacters = FlowLayout::kLaidOutAtOnceCharacters;

// The horizontal alignment as the line breaker needs it: left and right turned for right-to-left
// text unless the alignment is absolute.
Qt::Alignment visualAlignment(Qt::LayoutDirection direction, Qt::Alignment alignment) {
    if (!(alignment & Qt::AlignHorizontal_Mask)) alignment |= Qt::AlignLeft;
    if (!(alignment & Qt::AlignAbsolute) && (alignment & (Qt::AlignLeft | Qt::AlignRight))) {
        if (direction == Qt::RightToLeft) alignment ^= (Qt::AlignLeft | Qt::AlignRight);
        alignment |= Qt::AlignAbsolute;
    }
    return alignment;
}

void fillBackground(QPainter* painter, const QRectF& rect, QBrush brush, const QPointF& origin,
                    const QRectF& gradientRect = QRectF()) {
    painter->save();
    if (brush.style() >= Qt::LinearGradientPattern && brush.style() <= Qt::ConicalGradientPattern) {
        if (!gradientRect.isNull()) {
            QTransform m;
            m.translate(gradientRect.left(), gradientRect.top());
            m.scale(gradientRect.width(), gradientRect.height());
            brush.setTransform(m);
            const_cast<QGradient*>(brush.gradient())->setCoordinateMode(QGradient::LogicalMode);
        }
    } else {
        painter->setBrushOrigin(origin);
    }
    painter->fillRect(rect, brush);
    painter->restore();
}

const QRectF kEverything(QPointF(0, 0), QSizeF(qreal(INT_MAX), qreal(INT_MAX)));

} // namespace

FlowLayout::FlowLayout(QTextDocument* document) : QAbstractTextDocumentLayout(document) {
    registerHandler(QTextFormat::ImageObject, new FlowImageHandler(this));
    const QFontMetricsF metrics(document->defaultFont());
    estimatedLine_ = std::max(1.0, std::ceil(metrics.height()));
    estimatedAdvance_ = std::max(1.0, (metrics.averageCharWidth() + metrics.height()) / 2);
}

FlowLayout::~FlowLayout() = default;

// ---------------------------------------------------------------------------------------------
// Metrics

double FlowLayout::defaultDpi() const {
    return richtext::layoutDpi();
}

// Margins, indents and fixed line heights are in pixels of the default resolution; a paint
// device of another resolution scales them.
double FlowLayout::dpiScale() const {
    const QPaintDevice* device = paintDevice();
    if (!device) return 1;
    return device->logicalDpiY() / defaultDpi();
}

double FlowLayout::marginScale() const {
    const QPaintDevice* device = paintDevice();
    if (!device || device->logicalDpiY() == defaultDpi()) return 1;
    return device->logicalDpiY() / defaultDpi();
}

double FlowLayout::blockIndent(const QTextBlockFormat& format) const {
    double indent = format.indent();
    if (QTextObject* object = document()->objectForFormat(format))
        indent += object->format().toListFormat().indent();
    if (qIsNull(indent)) return 0;
    return sixtyFourths(indent * dpiScale() * document()->indentWidth());
}

void FlowLayout::readFrame() {
    const QTextDocument* doc = document();
    const QSizeF page = doc->pageSize();
    const QTextFrameFormat format = doc->rootFrame()->frameFormat();
    const double scale = dpiScale();
    const double top = wholePixels(format.topMargin() * scale);
    const double bottom = wholePixels(format.bottomMargin() * scale);
    const double left = wholePixels(format.leftMargin() * scale);
    const double right = wholePixels(format.rightMargin() * scale);
    const double border = wholePixels(format.border() * scale);
    const double padding = wholePixels(format.padding() * scale);
    double width = sixtyFourths(format.width().value(std::max(0.0, page.width())));
    if (format.width().type() == QTextLength::FixedLength && paintDevice())
        width = sixtyFourths(width * dpiScale());
    frame_.valid = !page.isNull();
    frame_.left = left + border + padding;
    frame_.contentWidth = width - 2 * (border + padding) - left - right;
    frame_.top = top + border + padding;
    frame_.bottom = border + padding + bottom;
    frame_.marginWidth = 2 * (border + padding) + left + right;
    frame_.leftMargin = left;
    frame_.rightMargin = right;
}

// ---------------------------------------------------------------------------------------------
// Laying out one paragraph

double FlowLayout::gapOf(const QTextBlock& block, const QTextBlockFormat& format) const {
    const QTextBlock previous = block.previous();
    if (!previous.isValid()) return 0;
    double margin = std::max(format.topMargin(), previous.blockFormat().bottomMargin());
    if (margin > 0 && paintDevice()) margin *= dpiScale();
    return sixtyFourths(margin);
}

void FlowLayout::placeAmongTables(Paragraph& p, const QTextBlock& block,
                                  const QTextBlockFormat& format) const {
    const QTextBlock previous = block.previous();
    const bool afterTable = previous.isValid() && tableOf(previous);
    const QTextBlock next = block.next();
    QTextTable* nextTable = next.isValid() ? tableOf(next) : nullptr;
    p.emptyBeforeTable = nextTable && block.length() == 1 &&
                         nextTable->firstPosition() == block.position() + 1 &&
                         !format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth) &&
                         !format.hasProperty(QTextFormat::BackgroundBrush);
    p.emptyAfterTable = afterTable && block.length() == 1;
    // Below a table no margins join: the paragraph starts where the table ends.
    p.gap = afterTable ? 0 : gapOf(block, format);
    if (p.emptyBeforeTable)
        p.gap = sixtyFourths(std::max(
            previous.isValid() && !afterTable ? previous.blockFormat().bottomMargin() : 0.0,
            format.topMargin()));
}

FlowLayout::LinesBuilt FlowLayout::buildLines(QTextLayout* layout, const QTextBlock& block,
                                              const QTextBlockFormat& format) const {
    const QTextDocument* doc = document();
    const Qt::LayoutDirection direction = block.textDirection();
    const bool rtl = direction == Qt::RightToLeft;
    QTextOption option = doc->defaultTextOption();
    double extraMargin = 0;
    if (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        extraMargin =
            sixtyFourths(QFontMetricsF(block.charFormat().font()).horizontalAdvance(QChar(0x21B5)));
    const double indent = blockIndent(format);
    const double totalLeft = sixtyFourths(format.leftMargin()) + (rtl ? extraMargin : indent);
    const double totalRight = sixtyFourths(format.rightMargin()) + (rtl ? indent : extraMargin);

    option.setTextDirection(direction);
    option.setTabs(format.tabPositions());
    Qt::Alignment align = option.alignment();
    if (format.hasProperty(QTextFormat::BlockAlignment)) align = format.alignment();
    option.setAlignment(visualAlignment(direction, align));
    if (format.nonBreakableLines() || doc->pageSize().width() < 0)
        option.setWrapMode(QTextOption::ManualWrap);
    layout->setTextOption(option);
    const bool wordOrAnywhere = option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;

    const double l = frame_.left + totalLeft;
    const double r = frame_.left + frame_.contentWidth - totalRight;
    const double scaling = marginScale();
    const QTextBlockFormat::LineHeightTypes heightType =
        static_cast<QTextBlockFormat::LineHeightTypes>(format.lineHeightType());
    double y = 0;
    double widest = 0;
    bool first = true;
    const bool ruby = richtext::hasRuby(block); // lines with ruby make room for its readings
    layout->beginLayout();
    for (;;) {
        QTextLine line = layout->createLine();
        if (!line.isValid()) break;
        line.setLeadingIncluded(true);
        double textIndent = 0;
        if (first) {
            textIndent = sixtyFourths(format.textIndent());
            first = false;
        }
        const double left = rtl ? l : l + textIndent;
        const double right = rtl ? r - textIndent : r;
        line.setLineWidth(right - left);
        if (sixtyFourths(line.naturalTextWidth()) > right - left) {
            // A word wider than the line: broken anywhere once, else the line grows to it.
            line.setLineWidth(right - left);
            if (sixtyFourths(line.naturalTextWidth()) > right - left) {
                if (wordOrAnywhere) {
                    option.setWrapMode(QTextOption::WrapAnywhere);
                    layout->setTextOption(option);
                }
                line.setLineWidth(std::max(line.naturalTextWidth(), right - left));
                if (wordOrAnywhere) {
                    option.setWrapMode(QTextOption::WordWrap);
                    layout->setTextOption(option);
                }
            }
        }
        // A line's height counts its leading even where that is negative (pictures); only the
        // paragraph's last line keeps its whole height.
        const double rawHeight = std::ceil(line.ascent() + line.descent() + line.leading());
        const double lineHeight = sixtyFourths(format.lineHeight(rawHeight, scaling));
        const double adjustment =
            lineRaise(heightType, lineHeight, line.ascent(), line.leading(), line.height());
        if (ruby) y += richtext::rubyRoomAbove(block, line);
        line.setPosition(QPointF(left - frame_.left, y - adjustment));
        y += lineHeight;
        widest = std::max(widest, sixtyFourths(line.x() + line.naturalTextWidth()) + totalRight);
    }
    layout->endLayout();
    if (const int lines = layout->lineCount(); lines > 0) {
        const QTextLine last = layout->lineAt(lines - 1);
        const double raw = std::ceil(last.ascent() + last.descent() + last.leading());
        y += sixtyFourths(format.lineHeight(last.height(), scaling)) -
             sixtyFourths(format.lineHeight(raw, scaling));
    }
    return {y, widest};
}

bool FlowLayout::layOut(int index, const QTextBlock& block) const {
    if (QTextTable* table = tableOf(block)) return layOutCell(index, block, table);
    Paragraph& p = paragraphs_[index];
    p.table = nullptr;
    p.emptyBeforeTable = p.emptyAfterTable = false;
    const double oldExtent = p.extent();
    const double oldWidth = p.width;
    const bool wasExact = p.exact;
    p.length = block.length();
    p.exact = true;
    QTextLayout* layout = block.layout();
    if (!block.isVisible()) {
        p.gap = p.height = p.width = 0;
    } else {
        const QTextBlockFormat format = block.blockFormat();
        placeAmongTables(p, block, format);
        const LinesBuilt built = buildLines(layout, block, format);
        if (const int lines = layout->lineCount(); lines > 1) {
            const QTextLine last = layout->lineAt(lines - 1);
            fullLineChars_ += last.textStart();
            fullLines_ += lines - 1;
        }
        p.height = p.emptyBeforeTable || p.emptyAfterTable ? 0 : built.height;
        p.width = built.widest;
        sampleLines_ += layout->lineCount();
        sampleHeight_ += built.height;
    }
    if (!wasExact) pendingChars_ -= p.length;
    if (p.width >= widest_)
        widest_ = p.width;
    else if (oldWidth >= widest_)
        widestDirty_ = true;
    syncExtent(index);
    return p.extent() != oldExtent;
}

// ---------------------------------------------------------------------------------------------
// Tables

QTextTable* FlowLayout::tableOf(const QTextBlock& block) const {
    const QTextFrame* root = document()->rootFrame();
    QTextFrame* frame = document()->frameAt(block.position());
    if (!frame || frame == root) return nullptr;
    // A cell of a nested table belongs to the top-level table: its copy holds the nesting.
    while (frame->parentFrame() && frame->parentFrame() != root) frame = frame->parentFrame();
    auto* table = qobject_cast<QTextTable*>(frame);
    // Whether a table suits a copy is asked when it is copied (syncTable).
    if (!table) emit const_cast<FlowLayout*>(this)->framesAppeared();
    return table;
}

FlowTableMirror* FlowLayout::mirrorOf(QTextTable* table) const {
    const auto it = mirrors_.find(table);
    return it == mirrors_.end() ? nullptr : it->second.get();
}

double FlowLayout::tableTop(QTextTable* table) const {
    const double top = topOf(document()->findBlock(table->firstPosition()).blockNumber());
    // A table that moved by part of a pixel is copied again on the new part.
    const FlowTableMirror* mirror = mirrorOf(table);
    if (mirror && mirror->isCurrent() && mirror->fraction() != top - std::floor(top))
        syncTable(table);
    return top;
}

bool FlowLayout::fillCell(int index, const QTextBlock& block, QTextTable* table,
                          bool first) const {
    Paragraph& p = paragraphs_[index];
    const double oldExtent = p.extent();
    const double oldWidth = p.width;
    if (!p.exact) pendingChars_ -= p.length;
    p.exact = true;
    p.table = table;
    p.emptyBeforeTable = p.emptyAfterTable = false;
    p.length = block.length();
    p.gap = 0;
    const FlowTableMirror* mirror = mirrorOf(table);
    const QRectF frame = mirror ? mirror->frameRect() : QRectF();
    p.height = first ? sixtyFourths(frame.height()) : 0;
    p.width = first ? frame.width() : 0;
    if (mirror) mirror->copyLines(block);
    if (p.width >= widest_)
        widest_ = p.width;
    else if (oldWidth >= widest_)
        widestDirty_ = true;
    syncExtent(index);
    return p.extent() != oldExtent;
}

void FlowLayout::syncTable(QTextTable* table) const {
    if (!inStep()) return;
    // A table too large for a copy goes, with its document, to Qt's layout (a new one, or one
    // that an edit made grow).
    if (!FlowTableMirror::suits(table)) emit const_cast<FlowLayout*>(this)->framesAppeared();
    auto& mirror = mirrors_[table];
    if (!mirror) mirror = std::make_unique<FlowTableMirror>(table);
    const int first = document()->findBlock(table->firstPosition()).blockNumber();
    const double top = topOf(first);
    if (!mirror->rebuild(paintDevice(), top - std::floor(top))) {
        // Left to Qt's layout from now on (FlowLayoutChoice reads the mark).
        document()->setProperty("velmarinFlowRefused", true);
        emit const_cast<FlowLayout*>(this)->framesAppeared();
    }
    const int count = static_cast<int>(paragraphs_.size());
    const int last = document()->findBlock(table->lastPosition()).blockNumber();
    QTextBlock block = document()->findBlockByNumber(first);
    for (int i = first; i <= last && i < count && block.isValid(); ++i, block = block.next()) {
        const double top = topOf(i);
        if (fillCell(i, block, table, i == first)) {
            firstMoved_ = firstMoved_ < 0 ? top : std::min(firstMoved_, top);
        }
    }
    scheduleReport();
}

bool FlowLayout::layOutCell(int index, const QTextBlock& block, QTextTable* table) const {
    const FlowTableMirror* mirror = mirrorOf(table);
    if (!mirror || !mirror->isCurrent()) {
        const double before = paragraphs_[index].extent();
        syncTable(table);
        scheduleReport();
        return paragraphs_[index].extent() != before;
    }
    return fillCell(index, block, table, block.position() == table->firstPosition());
}

void FlowLayout::estimate(int index, const QTextBlock& block) const {
    Paragraph& p = paragraphs_[index];
    p.length = block.length();
    const double perLine =
        fullLines_ >= 8 ? fullLineChars_ / fullLines_
                        : std::floor(std::max(1.0, frame_.contentWidth) / estimatedAdvance_);
    const double lineHeight = sampleLines_ >= 8 ? sampleHeight_ / sampleLines_ : estimatedLine_;
    const double lines = std::max(1.0, std::ceil((p.length - 1) / std::max(1.0, perLine)));
    p.gap = 0;
    p.height = sixtyFourths(lines * lineHeight);
    p.width = 0;
    syncExtent(index);
}

void FlowLayout::reestimatePending() {
    if (extents_.estimatedCount() <= 0) return;
    const int count = static_cast<int>(paragraphs_.size());
    int index = 0;
    for (QTextBlock block = document()->begin(); block.isValid() && index < count;
         block = block.next(), ++index)
        if (!paragraphs_[index].exact) estimate(index, block);
}

bool FlowLayout::inStep() const {
    return !waitsForWhole_ && document()->blockCount() == static_cast<int>(paragraphs_.size());
}

void FlowLayout::ensureExact(int index, const QTextBlock& block) const {
    // Between a change and its report (the document's watchers run first) the index may not
    // match the paragraphs yet: nothing is laid out into it then.
    if (paragraphs_[index].exact || !inStep()) return;
    const double top = topOf(index);
    if (layOut(index, block)) {
        firstMoved_ = firstMoved_ < 0 ? top : std::min(firstMoved_, top);
    }
    scheduleReport();
}

void FlowLayout::syncExtent(int index) const {
    const Paragraph& p = paragraphs_[index];
    extents_.setExtent(index, p.extent());
    extents_.setKnown(index, p.exact);
}

// ---------------------------------------------------------------------------------------------
// The index of heights

double FlowLayout::topOf(int index) const {
    return frame_.top + extents_.start(index);
}

double FlowLayout::layoutY(int index) const {
    return topOf(index) + paragraphs_[index].gap;
}

int FlowLayout::indexAt(double y) const {
    const int count = static_cast<int>(paragraphs_.size());
    if (count == 0) return -1;
    // The last paragraph that starts at or above y: the index finds it, and the tops as topOf
    // gives them settle a y that falls on one.
    int found = extents_.lastStartingAtOrBefore(y - frame_.top);
    while (found > 0 && topOf(found) > y)
        --found;
    while (found < count - 1 && topOf(found + 1) <= y)
        ++found;
    return found;
}

void FlowLayout::place(int index, const QTextBlock& block) const {
    const Paragraph& p = paragraphs_[index];
    if (p.table) return; // a cell's layout stands where its table's copy puts it
    QTextLayout* layout = block.layout();
    QPointF at(frame_.left, layoutY(index));
    if (p.emptyAfterTable) {
        QTextTable* table = tableOf(block.previous());
        if (const FlowTableMirror* mirror = table ? mirrorOf(table) : nullptr) {
            const QRectF frame = mirror->frameRect();
            at = QPointF(frame.right(),
                         tableTop(table) + frame.height() - layout->boundingRect().height());
        }
    }
    if (layout->position() != at) layout->setPosition(at);
}

double FlowLayout::totalHeight() const {
    return topOf(static_cast<int>(paragraphs_.size())) + frame_.bottom;
}

double FlowLayout::contentWidth() const {
    if (widestDirty_) {
        widest_ = 0;
        for (const Paragraph& p : paragraphs_)
            widest_ = std::max(widest_, p.width);
        widestDirty_ = false;
    }
    return widest_;
}

// ---------------------------------------------------------------------------------------------
// Changes

bool FlowLayout::resetAll(bool keepHeights, double oldWidth) {
    readFrame();
    QTextDocument* doc = document();
    const int count = doc->blockCount();
    // Heights of a width near the new one are better estimates than any other.
    const double ratio = frame_.contentWidth > 0 ? oldWidth / frame_.contentWidth : 0;
    const bool keep = keepHeights && static_cast<int>(paragraphs_.size()) == count &&
                      ratio > 0.8 && ratio < 1.25;
    fullLineChars_ = fullLines_ = sampleLines_ = sampleHeight_ = 0;
    // The tables' copies are made again as their tables are laid out (dropping hundreds of them
    // at once would hold the window).
    for (auto it = mirrors_.begin(); it != mirrors_.end();) {
        if (!it->second->table()) {
            it = mirrors_.erase(it);
        } else {
            it->second->invalidate();
            ++it;
        }
    }
    if (!keep) paragraphs_.assign(count, Paragraph());
    extents_.reset(count);
    pendingChars_ = 0;
    nextPending_ = 0;
    widestDirty_ = true;
    int index = 0;
    for (QTextBlock block = doc->begin(); block.isValid() && index < count;
         block = block.next(), ++index) {
        Paragraph& p = paragraphs_[index];
        p.exact = false;
        if (keep)
            p.length = block.length();
        else
            estimate(index, block);
        syncExtent(index);
        pendingChars_ += p.length;
    }
    return keep;
}

void FlowLayout::spliceChange(int from, int charsAdded) {
    QTextDocument* doc = document();
    QTextBlock first = doc->findBlock(from);
    QTextBlock last = doc->findBlock(from + charsAdded);
    if (!last.isValid()) last = doc->lastBlock();
    if (!first.isValid()) return relayOutWhole(true, frame_.contentWidth);
    // Paragraphs that came or went (a table among them, maybe) change how their neighbours sit:
    // an empty paragraph before or after a table, margins that join or no longer do. Those
    // neighbours are laid out again too.
    const int count = doc->blockCount();
    const int delta = count - static_cast<int>(paragraphs_.size());
    if (delta != 0) {
        if (first.previous().isValid()) first = first.previous();
        if (last.next().isValid()) last = last.next();
    }
    const int f = first.blockNumber();
    const int l = std::max(f, last.blockNumber());
    const int oldLast = l - delta; // the old number of the last paragraph the change touched
    if (oldLast < f - 1 || oldLast >= static_cast<int>(paragraphs_.size()))
        return relayOutWhole(false, 0);

    const double top = topOf(f);
    double oldExtent = 0;
    for (int i = f; i <= oldLast; ++i) {
        const Paragraph& p = paragraphs_[i];
        oldExtent += p.extent();
        if (!p.exact) pendingChars_ -= p.length;
        if (p.width >= widest_) widestDirty_ = true;
    }
    // The same paragraphs, changed in place (a format over a range): what they measured stands
    // for their height until they are laid out again.
    std::vector<Paragraph> before;
    if (delta == 0) before.assign(paragraphs_.begin() + f, paragraphs_.begin() + oldLast + 1);
    // The changed paragraphs start afresh in place; only a change in their number moves the
    // ones after them.
    const int removedCount = oldLast - f + 1;
    const int addedCount = l - f + 1;
    std::fill(paragraphs_.begin() + f, paragraphs_.begin() + f + std::min(removedCount, addedCount),
              Paragraph());
    if (removedCount > addedCount)
        paragraphs_.erase(paragraphs_.begin() + f + addedCount,
                          paragraphs_.begin() + f + removedCount);
    else if (addedCount > removedCount)
        paragraphs_.insert(paragraphs_.begin() + f + removedCount, addedCount - removedCount,
                           Paragraph());
    extents_.splice(f, removedCount, addedCount); // new paragraphs wait until laid out
    nextPending_ = std::min(nextPending_, f);

    for (auto it = mirrors_.begin(); it != mirrors_.end();)
        it = it->second->table() ? std::next(it) : mirrors_.erase(it);
    // The copies of the tables the change reached are copied again.
    const int changeEnd = last.position() + last.length();
    for (auto& [table, mirror] : mirrors_)
        if (table->lastPosition() >= first.position() && table->firstPosition() <= changeEnd)
            mirror->invalidate();
    QTextBlock block = first;
    for (int i = f; i <= l && block.isValid(); ++i, block = block.next()) {
        paragraphs_[i].length = block.length();
        pendingChars_ += block.length();
    }
    block = first;
    int budget = kSynchronousEditCharacters;
    for (int i = f; i <= l && block.isValid(); ++i, block = block.next()) {
        Paragraph& p = paragraphs_[i];
        if (p.exact) continue; // a cell its table's copy laid out already
        if (budget > 0) {
            budget -= block.length();
            layOut(i, block);
        } else if (!before.empty() && before[i - f].exact) {
            const Paragraph& was = before[i - f];
            p.gap = was.gap;
            p.height = was.height;
            p.width = was.width;
            syncExtent(i);
        } else {
            estimate(i, block);
        }
    }
    // A table the change reached but none of its cells (the paragraph before it changed, say).
    std::vector<QTextTable*> stale;
    for (const auto& [table, mirror] : mirrors_)
        if (!mirror->isCurrent()) stale.push_back(table);
    for (QTextTable* table : stale) syncTable(table);
    double newExtent = 0;
    for (int i = f; i <= l; ++i)
        newExtent += paragraphs_[i].extent();
    const bool moved = newExtent != oldExtent;
    if (extents_.estimatedCount() > 0 && !held_) slices_.start();
    const QSizeF size = documentSize();
    if (size != lastReported_) {
        lastReported_ = size;
        emit documentSizeChanged(size);
    }
    const QRectF lines = !moved && f == l && delta == 0 ? changedLines(f, first) : QRectF();
    edited_.block = -1;
    if (!lines.isEmpty())
        emit update(lines);
    else
        emit update(moved ? QRectF(0, top, qreal(INT_MAX), qreal(INT_MAX))
                          : QRectF(0, top, qreal(INT_MAX), std::max(1.0, newExtent)));
}

std::vector<FlowLayout::LineShape> FlowLayout::linesOf(const QTextBlock& block) {
    std::vector<LineShape> lines;
    const QTextLayout* layout = block.layout();
    if (!layout) return lines;
    lines.reserve(static_cast<std::size_t>(layout->lineCount()));
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        lines.push_back({line.textStart(), line.textLength(), line.y(), line.height()});
    }
    return lines;
}

QRectF FlowLayout::changedLines(int index, const QTextBlock& block) const {
    if (edited_.block != index || edited_.lines.empty() || paragraphs_[index].table ||
        paragraphs_[index].emptyAfterTable || !paragraphs_[index].exact)
        return {};
    const std::vector<LineShape> now = linesOf(block);
    const std::vector<LineShape>& before = edited_.lines;
    if (now.empty()) return {};
    // Lines before the edit that break where they did hold the same text; so do lines after it
    // that start as far behind it as before, at the same height.
    const std::size_t common = std::min(now.size(), before.size());
    std::size_t first = 0;
    while (first < common && now[first] == before[first] &&
           now[first].start + now[first].length <= edited_.from)
        ++first;
    const int shift = edited_.added - edited_.removed;
    std::size_t same = 0; // lines at the end that are the same
    while (same < common - first) {
        const LineShape& a = now[now.size() - 1 - same];
        const LineShape& b = before[before.size() - 1 - same];
        if (a.start < edited_.from + edited_.added || b.start < edited_.from + edited_.removed ||
            a.start != b.start + shift || a.length != b.length || a.y != b.y ||
            a.height != b.height)
            break;
        ++same;
    }
    if (first >= now.size() - same) return {};
    const double top = now[first].y;
    const double bottom = now[now.size() - 1 - same].y + now[now.size() - 1 - same].height;
    // A little beyond the lines, for what is drawn past them (underlines, italic overhang).
    constexpr double kSpill = 2;
    return QRectF(0, layoutY(index) + top - kSpill, qreal(INT_MAX), bottom - top + 2 * kSpill);
}

void FlowLayout::relayOutWhole(bool keepHeights, double oldWidth, bool edited) {
    waitsForWhole_ = false;
    const bool kept = resetAll(keepHeights, oldWidth);
    // After an edit of the whole text the heights it had stand in until the slices reach each
    // paragraph (painting lays out what it shows): a short text laid out at once would hold the
    // window for about as long as laying out 64,000 characters takes.
    if (document()->characterCount() <= kSmallDocumentCharacters && !(edited && kept)) {
        finish();
    } else if (!kept) {
        // A first slice shows what the paragraphs are like, for better estimates of the rest.
        layOutSlice(SliceScheduler::kSliceMilliseconds / 4);
        reestimatePending();
    }
    if (extents_.estimatedCount() > 0 && !held_) slices_.start();
    firstMoved_ = -1;
    const QSizeF size = documentSize();
    if (size != lastReported_) {
        lastReported_ = size;
        emit documentSizeChanged(size);
    }
    emit update(kEverything);
}

void FlowLayout::documentChanged(int from, int charsRemoved, int charsAdded) {
    QTextDocument* doc = document();
    // With the document's layout switched off (a large edit, a new document) nothing is laid
    // out; switching it on again reports the whole document, and its layouts are cleared then.
    if (!doc->isLayoutEnabled()) {
        waitsForWhole_ = true;
        return;
    }
    // What the layout had of the paragraphs the change covers is gone, as in Qt's layout.
    QTextBlock block = doc->findBlock(from);
    edited_.block = -1;
    if (block.isValid() && from + charsAdded < block.position() + block.length() &&
        block.layout() && block.layout()->lineCount() > 0 && !tableOf(block)) {
        edited_.block = block.blockNumber();
        edited_.from = from - block.position();
        edited_.removed = charsRemoved;
        edited_.added = charsAdded;
        edited_.lines = linesOf(block);
    }
    QTextBlock end = doc->findBlock(std::max(0, from + charsAdded - 1));
    if (end.isValid()) end = end.next();
    for (; block.isValid() && block != end; block = block.next())
        block.clearLayout();

    const bool wasValid = frame_.valid;
    const double oldWidth = frame_.contentWidth;
    readFrame();
    if (!frame_.valid) {
        paragraphs_.clear();
        extents_.reset(0);
        pendingChars_ = 0;
        return;
    }
    const bool whole = charsRemoved == 0 && charsAdded == doc->characterCount();
    if (whole || !wasValid || waitsForWhole_) {
        // Edited while the layout was off (a large edit): its paragraphs are the same ones.
        relayOutWhole(wasValid, oldWidth, waitsForWhole_ && wasValid && !whole);
        return;
    }
    spliceChange(from, charsAdded);
}

// ---------------------------------------------------------------------------------------------
// The background layout and its reports

void FlowLayout::layOutSlice(int budgetMs) const {
    const int count = static_cast<int>(paragraphs_.size());
    if (extents_.estimatedCount() <= 0 || count == 0) return;
    QElapsedTimer clock;
    clock.start();
    for (int round = 0; round < 2 && extents_.estimatedCount() > 0; ++round) {
        if (nextPending_ >= count) nextPending_ = 0;
        QTextBlock block = document()->findBlockByNumber(nextPending_);
        int i = nextPending_;
        for (; i < count && block.isValid(); ++i, block = block.next()) {
            if (paragraphs_[i].exact) continue;
            ensureExact(i, block);
            if (budgetMs >= 0 && clock.elapsed() >= budgetMs) {
                nextPending_ = i + 1;
                return;
            }
            if (extents_.estimatedCount() <= 0) break;
        }
        nextPending_ = i;
    }
}

bool FlowLayout::backgroundSlice(int milliseconds) const {
    layOutSlice(milliseconds);
    reportTimer_.stop();
    reportChanges();
    return extents_.estimatedCount() > 0;
}

void FlowLayout::finish() const {
    layOutSlice(-1);
}

void FlowLayout::scheduleReport() const {
    if (!reportTimer_.isActive()) reportTimer_.start(0, const_cast<FlowLayout*>(this));
}

void FlowLayout::reportChanges() const {
    auto* self = const_cast<FlowLayout*>(this);
    const QSizeF size = QSizeF(std::max(frame_.contentWidth, contentWidth()) + frame_.marginWidth,
                               totalHeight());
    if (size != lastReported_) {
        lastReported_ = size;
        emit self->documentSizeChanged(size);
    }
    if (firstMoved_ >= 0) {
        emit self->update(QRectF(0, firstMoved_, qreal(INT_MAX), qreal(INT_MAX)));
        firstMoved_ = -1;
    }
}

void FlowLayout::holdBackground() {
    held_ = true;
    slices_.stop();
}

void FlowLayout::resumeBackground() {
    held_ = false;
    if (extents_.estimatedCount() > 0) slices_.start();
}

void FlowLayout::timerEvent(QTimerEvent* event) {
    if (event->timerId() == reportTimer_.timerId()) {
        reportTimer_.stop();
        reportChanges();
    } else {
        QAbstractTextDocumentLayout::timerEvent(event);
    }
}

// ---------------------------------------------------------------------------------------------
// Questions

QSizeF FlowLayout::documentSize() const {
    if (!frame_.valid) return QSizeF();
    if (extents_.estimatedCount() > 0 && pendingChars_ <= kFinishOnAskCharacters) finish();
    return QSizeF(std::max(frame_.contentWidth, contentWidth()) + frame_.marginWidth,
                  totalHeight());
}

int FlowLayout::pageCount() const {
    const QSizeF page = document()->pageSize();
    if (page.height() < 0) return 1;
    finish();
    return static_cast<int>(std::ceil(documentSize().height() / page.height()));
}

QRectF FlowLayout::frameBoundingRect(QTextFrame* frame) const {
    if (!frame_.valid || frame != document()->rootFrame()) return QRectF();
    return QRectF(QPointF(0, 0), documentSize());
}

QRectF FlowLayout::blockBoundingRect(const QTextBlock& block) const {
    if (!frame_.valid || !block.isValid() || !block.isVisible()) return QRectF();
    const int index = block.blockNumber();
    if (index < 0 || index >= static_cast<int>(paragraphs_.size())) return QRectF();
    if (!inStep()) {
        // A change not reported yet: where the paragraph stood.
        const QTextLayout* layout = block.layout();
        QRectF rect = layout->boundingRect();
        rect.moveTopLeft(layout->position());
        return rect;
    }
    ensureExact(index, block);
    if (QTextTable* table = paragraphs_[index].table) {
        const FlowTableMirror* mirror = mirrorOf(table);
        return mirror && mirror->table() ? mirror->blockRect(block, tableTop(table)) : QRectF();
    }
    place(index, block);
    const QTextLayout* layout = block.layout();
    QRectF rect = layout->boundingRect();
    rect.moveTopLeft(layout->position());
    return rect;
}

namespace {

enum class Hit { Before, After, Inside, Exact };

// Where the point falls in the paragraph, as Qt's layout answers it.
Hit hitParagraph(const QTextBlock& block, const QPointF& point, int* position,
                 QTextLayout** hitLayout, Qt::HitTestAccuracy accuracy) {
    QTextLayout* layout = block.layout();
    QRectF rect = layout->boundingRect();
    rect.translate(layout->position());
    *position = block.position();
    if (point.y() < rect.top()) return Hit::Before;
    if (point.y() > rect.bottom()) {
        *position += block.length();
        return Hit::After;
    }
    const QPointF at = point - layout->position();
    Hit hit = Hit::Inside;
    *hitLayout = layout;
    int offset = 0;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        const QRectF lr = line.naturalTextRect();
        if (lr.top() > at.y()) {
            offset = std::min(offset, line.textStart());
        } else if (lr.bottom() <= at.y()) {
            offset = std::max(offset, line.textStart() + line.textLength());
        } else {
            if (lr.left() <= at.x() && lr.right() >= at.x()) hit = Hit::Exact;
            offset = line.xToCursor(at.x(), accuracy == Qt::ExactHit
                                                ? QTextLine::CursorOnCharacter
                                                : QTextLine::CursorBetweenCharacters);
            break;
        }
    }
    *position += offset;
    return hit;
}

} // namespace

int FlowLayout::hitTest(const QPointF& rawPoint, Qt::HitTestAccuracy accuracy) const {
    const QPointF point(sixtyFourths(rawPoint.x()), sixtyFourths(rawPoint.y()));
    const QTextDocument* doc = document();
    const int count = static_cast<int>(paragraphs_.size());
    // Between a change and its report the index (and the tables it names) may be gone.
    if (!frame_.valid || count == 0 || !inStep()) return accuracy == Qt::ExactHit ? -1 : 0;
    int start = 0;
    if (point.y() >= 0 && point.y() <= totalHeight()) start = std::max(0, indexAt(point.y()) - 1);
    QTextBlock block = doc->findBlockByNumber(start);
    int position = block.position();
    Hit hit = Hit::Before;
    QTextLayout* hitLayout = nullptr;
    const QTextTable* lastTable = nullptr;
    for (int i = start; i < count && block.isValid(); ++i, block = block.next()) {
        ensureExact(i, block);
        const Paragraph& p = paragraphs_[i];
        int at = -1;
        Hit h = Hit::Before;
        if (QTextTable* table = p.table) {
            // A table answers once, as a whole, at its first cell's paragraph.
            if (table == lastTable) continue;
            lastTable = table;
            const FlowTableMirror* mirror = mirrorOf(table);
            if (!mirror || !mirror->table()) continue;
            const double top = tableTop(table);
            const QRectF frame = mirror->frameRect().translated(0, top - mirror->frameRect().top());
            const QPointF relative = point - frame.topLeft();
            if (relative.y() < 0 || relative.x() < 0) {
                at = table->firstPosition() - 1;
            } else if (relative.y() > frame.height() || relative.x() > frame.width()) {
                h = Hit::After;
                at = table->lastPosition() + 1;
            } else {
                at = mirror->hitTest(point, Qt::FuzzyHit, top);
                const bool exact = mirror->hitTest(point, Qt::ExactHit, top) >= 0;
                if (accuracy == Qt::ExactHit && exact) at = mirror->hitTest(point, accuracy, top);
                h = exact ? Hit::Exact : Hit::Inside;
            }
        } else {
            place(i, block);
            h = hitParagraph(block, point, &at, &hitLayout, accuracy);
            // The empty paragraph in a table's border is never the one hit.
            if (h >= Hit::Inside && p.emptyBeforeTable) continue;
        }
        if (h >= Hit::Inside) {
            hit = h;
            position = at;
            break;
        }
        if (h == Hit::After && at > position) {
            position = at;
            hit = h;
        }
        if (h == Hit::Before && at < position) {
            position = at;
            hit = h;
        }
        // The paragraphs below lie lower still: none of them can hold the point. (A table is
        // also passed by a point beside it.)
        if (h == Hit::Before && !p.table) break;
    }
    if (accuracy == Qt::ExactHit && hit < Hit::Exact) return -1;
    int lastPosition = doc->rootFrame()->lastPosition();
    if (hitLayout && !hitLayout->preeditAreaText().isEmpty())
        lastPosition += static_cast<int>(hitLayout->preeditAreaText().size());
    return std::clamp(position, 0, std::max(0, lastPosition));
}

// ---------------------------------------------------------------------------------------------
// Inline objects

void FlowLayout::resizeInlineObject(QTextInlineObject item, int posInDocument,
                                    const QTextFormat& format) {
    const QTextCharFormat f = format.toCharFormat();
    QTextObjectInterface* handler = handlerForObject(f.objectType());
    if (!handler) return;
    const QSizeF size = handler->intrinsicSize(document(), posInDocument, format);
    item.setWidth(size.width());
    switch (f.verticalAlignment()) {
    case QTextCharFormat::AlignMiddle: {
        // Centred on the middle of the text's letters, not on the baseline.
        const QFontMetricsF text(f.font());
        const double shift = (text.ascent() - text.descent()) / 2;
        item.setDescent(size.height() / 2 - shift);
        item.setAscent(size.height() / 2 + shift);
        break;
    }
    default:
        item.setDescent(0);
        item.setAscent(size.height());
    }
}

// ---------------------------------------------------------------------------------------------
// Painting

void FlowLayout::draw(QPainter* painter, const PaintContext& context) {
    if (!frame_.valid || paragraphs_.empty() || !inStep()) return;
    const QRectF& clip = context.clip;
    if (!clip.isValid()) finish();
    const QSizeF size = documentSize();
    const QRectF frameRect(QPointF(0, 0), size);
    if (clip.isValid() && (clip.bottom() < 0 || size.height() < clip.top() || clip.right() < 0 ||
                           size.width() < clip.left()))
        return;

    const QTextFrameFormat rootFormat = document()->rootFrame()->frameFormat();
    const QBrush background = rootFormat.background();
    if (background != Qt::NoBrush) {
        const double border = wholePixels(rootFormat.border() * dpiScale());
        const QPointF origin(frame_.leftMargin + border,
                             wholePixels(rootFormat.topMargin() * dpiScale()) + border);
        QRectF gradientRect;
        if (painter->device()) {
            gradientRect.setWidth(painter->device()->width());
            gradientRect.setHeight(painter->device()->height());
        }
        fillBackground(painter, clip, background, origin, gradientRect);
    }

    // The root frame's bounds less its left and right margins hold the lines.
    const QRectF clipRect = frameRect.adjusted(frame_.leftMargin, 0, -frame_.rightMargin, 0);
    const int count = static_cast<int>(paragraphs_.size());
    // A line may reach above its paragraph's top (fixed line heights): start one earlier.
    const int first = clip.isValid() ? std::max(0, indexAt(clip.top()) - 1) : 0;
    QTextBlock block = document()->findBlockByNumber(first);
    const QTextTable* drawnTable = nullptr;
    QTextBlock caretBeforeTable;
    for (int i = first; i < count && block.isValid(); ++i, block = block.next()) {
        if (clip.isValid() && topOf(i) > clip.bottom()) break;
        ensureExact(i, block);
        const Paragraph& p = paragraphs_[i];
        if (QTextTable* table = p.table) {
            if (table != drawnTable) {
                drawnTable = table;
                const FlowTableMirror* mirror = mirrorOf(table);
                if (mirror && mirror->table()) mirror->draw(painter, context, tableTop(table));
            }
            continue;
        }
        place(i, block);
        drawParagraph(painter, context, block, clipRect, p);
        if (p.emptyBeforeTable && block.contains(context.cursorPosition)) caretBeforeTable = block;
    }
    // The caret in the empty paragraph before a table would lie under the table's border.
    if (caretBeforeTable.isValid()) {
        const QPen oldPen = painter->pen();
        painter->setPen(context.palette.color(QPalette::Text));
        caretBeforeTable.layout()->drawCursor(painter, QPointF(),
                                              context.cursorPosition - caretBeforeTable.position(),
                                              cursorWidth_);
        painter->setPen(oldPen);
    }
}

// A paragraph of the root frame is one box with the ones above and below it that have the same
// borders; its sides go up through the space above it when the one above is of the box.
void FlowLayout::drawBorders(QPainter* painter, const PaintContext& context,
                             const QTextBlock& block, const Paragraph& paragraph) const {
    using namespace richtext;
    const QTextBlockFormat format = block.blockFormat();
    const QTextBlock previous = block.previous();
    const QTextBlock next = block.next();
    const bool joinsAbove =
        previous.isValid() && !tableOf(previous) && bordersJoin(previous.blockFormat(), format);
    const bool last = !next.isValid() || tableOf(next) || !bordersJoin(format, next.blockFormat());
    drawParagraphBorders(*painter, paragraphBorders(format),
                         {paragraphTextRect(block), joinsAbove ? paragraph.gap : -1, last, 0,
                          documentSize().width()},
                         dpiScale(), context.palette.color(QPalette::Text));
}

void FlowLayout::drawParagraph(QPainter* painter, const PaintContext& context,
                               const QTextBlock& block, const QRectF& clipRect,
                               const Paragraph& paragraph) const {
    const QTextLayout* layout = block.layout();
    QRectF r = layout->boundingRect();
    r.translate(layout->position());
    const QRectF& clip = context.clip;
    if (!block.isVisible() || (clip.isValid() && (r.bottom() < clip.y() || r.top() > clip.bottom())))
        return;

    const QTextBlockFormat format = block.blockFormat();
    const QBrush background = format.background();
    if (background != Qt::NoBrush) {
        QRectF rect = r;
        // Without wrapping the paragraph's rectangle is only as wide as its text.
        if (document()->pageSize().width() <= 0)
            rect.setRight(documentSize().width() - frame_.rightMargin);
        // A rule's colour is its background: it fills only the rule.
        if (!format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth))
            fillBackground(painter, rect, background, r.topLeft());
    }
    if (richtext::hasParagraphBorders(format)) drawBorders(painter, context, block, paragraph);

    QList<QTextLayout::FormatRange> selections;
    const int start = block.position();
    const int length = block.length();
    const QTextCharFormat* selectionFormat = nullptr;
    // The empty paragraph after a table shows no selection.
    for (const Selection& range :
         paragraph.emptyAfterTable ? QList<Selection>() : context.selections) {
        const int from = range.cursor.selectionStart() - start;
        const int to = range.cursor.selectionEnd() - start;
        if (from < length && to > 0 && to > from) {
            QTextLayout::FormatRange o;
            o.start = from;
            o.length = to - from;
            o.format = range.format;
            selections.append(o);
        } else if (!range.cursor.hasSelection() &&
                   range.format.hasProperty(QTextFormat::FullWidthSelection) &&
                   block.contains(range.cursor.position())) {
            // A full-width selection needs only a position: it marks that position's line.
            QTextLayout::FormatRange o;
            const QTextLine line = layout->lineForTextPosition(range.cursor.position() - start);
            o.start = line.textStart();
            o.length = line.textLength();
            if (o.start + o.length == length - 1) ++o.length; // the paragraph's end with it
            o.format = range.format;
            selections.append(o);
        }
        if (from < 0 && to >= 1) selectionFormat = &range.format;
    }

    if (QTextObject* object = document()->objectForFormat(format);
        object && object->format().toListFormat().style() != QTextListFormat::ListStyleUndefined)
        paintListItem(painter, context.palette, block, paintDevice(), selectionFormat);

    const QPen oldPen = painter->pen();
    painter->setPen(context.palette.color(QPalette::Text));
    layout->draw(painter, QPointF(), selections, clip.isValid() ? (clip & clipRect) : clipRect);

    if (!paragraph.emptyBeforeTable &&
        ((context.cursorPosition >= start && context.cursorPosition < start + length) ||
         (context.cursorPosition < -1 && !layout->preeditAreaText().isEmpty()))) {
        int caret = context.cursorPosition;
        if (caret < -1)
            caret = layout->preeditAreaPosition() - (caret + 2);
        else
            caret -= start;
        layout->drawCursor(painter, QPointF(), caret, cursorWidth_);
    }

    if (format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
        const qreal width =
            format.lengthProperty(QTextFormat::BlockTrailingHorizontalRulerWidth).value(r.width());
        const QColor colour =
            format.hasProperty(QTextFormat::BackgroundBrush)
                ? qvariant_cast<QBrush>(format.property(QTextFormat::BackgroundBrush)).color()
                : context.palette.color(QPalette::Inactive, QPalette::WindowText);
        painter->setPen(colour);
        qreal y = r.bottom();
        if (block.length() == 1) y = r.top() + r.height() / 2;
        const qreal middle = r.left() + r.width() / 2;
        painter->drawLine(QLineF(middle - width / 2, y, middle + width / 2, y));
    }
    painter->setPen(oldPen);
}

} // namespace appkit
