#include "platform/richtext/PaintedBlocks.h"

#include <QAbstractTextDocumentLayout>
#include <QRectF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace richtext {

namespace {

// A visible paragraph without lines: the layout has not reached it yet.
bool notLaidOut(const QTextBlock& block) {
    return block.isValid() && block.isVisible() && block.layout() &&
           block.layout()->lineCount() == 0;
}

} // namespace

QTextBlock forEachPaintedBlock(const QTextDocument& document, const QRectF& clip,
                               const std::function<void(const QTextBlock&, const QRectF&)>& paint,
                               const QTextBlock& from) {
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    if (from.isValid() && layout->blockBoundingRect(from).top() > clip.bottom()) return from;
    QTextBlock block = from.isValid()
                           ? from
                           : document.findBlock(std::max(0, layout->hitTest(clip.topLeft(),
                                                                             Qt::FuzzyHit)));
    // While the layout is still under way, the nearest hit can be a paragraph the layout has not
    // reached, or one below the painted area (a point in a margin hits past what is laid out, and
    // tables not laid out yet answer as lying after the point): asking for such a paragraph's
    // place would lay all the text above it out at once. From the top then; the layout of the
    // paint reached the painted area.
    if (notLaidOut(block) ||
        (block.isValid() && layout->blockBoundingRect(block).top() > clip.bottom()))
        block = document.begin();
    // The hit may lie in a line below a paragraph's start: begin one paragraph earlier.
    if (block.previous().isValid()) block = block.previous();
    for (; block.isValid(); block = block.next()) {
        // Asking for its place would lay out all up to it: the rest lies below the painted area.
        if (notLaidOut(block)) break;
        const QRectF rect = layout->blockBoundingRect(block);
        if (rect.top() > clip.bottom()) return block;
        if (!block.isVisible() || rect.bottom() < clip.top()) continue;
        paint(block, rect);
    }
    return block;
}

} // namespace richtext
