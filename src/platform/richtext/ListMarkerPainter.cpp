#include "platform/richtext/ListMarkerPainter.h"

#include "platform/richtext/ListNumbering.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>

#include <algorithm>
#include <optional>

namespace richtext {

namespace {

// As the layout places its own markers: a blank's width before the first line's text, centred
// on the line's font height.
void paintMarker(QPainter& painter, const QTextBlock& block, const QRectF& blockRect,
                 ListNumbering& numbering, const QPalette& palette) {
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0) return;
    const QTextCharFormat charFormat = QTextCursor(block).charFormat();
    QFont font = charFormat.font();
    if (painter.device()) font = QFont(font, painter.device());
    const QFontMetricsF metrics(font);
    const QTextListFormat list = block.textList()->format();
    const bool numbered = isNumberedStyle(list.style());
    const QString text = numbered ? numbering.marker(block) : QString();
    QSizeF size = numbered ? QSizeF(metrics.horizontalAdvance(text), metrics.height())
                           : QSizeF(metrics.lineSpacing() / 3, metrics.lineSpacing() / 3);
    QPointF at = blockRect.topLeft() + layout->lineAt(0).naturalTextRect().topLeft();
    const bool leftToRight = block.textDirection() != Qt::RightToLeft;
    if (!leftToRight) at.rx() += layout->lineAt(0).naturalTextRect().width();
    QRectF r(at, size);
    const qreal blank = metrics.horizontalAdvance(QLatin1Char(' '));
    r.translate(leftToRight ? -blank - size.width() : blank,
                metrics.height() / 2 - size.height() / 2);

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QBrush ink = charFormat.foreground();
    if (ink.style() == Qt::NoBrush) ink = palette.text();
    painter.setPen(QPen(ink, 0));
    if (numbered) {
        painter.setFont(font);
        painter.drawText(QPointF(r.left(), r.top() + metrics.ascent()), text);
    } else if (list.style() == QTextListFormat::ListSquare) {
        painter.fillRect(r, ink);
    } else {
        if (list.style() != QTextListFormat::ListCircle) painter.setBrush(ink);
        painter.drawEllipse(r);
    }
    painter.restore();
}

// A visible paragraph without lines: the layout has not reached it yet.
bool notLaidOut(const QTextBlock& block) {
    return block.isValid() && block.isVisible() && block.layout() &&
           block.layout()->lineCount() == 0;
}

} // namespace

QTextBlock paintOwnListMarkers(QPainter& painter, const QTextDocument& document,
                               const QRectF& clip, const QPalette& palette,
                               const QTextBlock& from) {
    QAbstractTextDocumentLayout* layout = document.documentLayout();
    if (from.isValid() && layout->blockBoundingRect(from).top() > clip.bottom()) return from;
    QTextBlock block = from.isValid() ? from
                                      : document.findBlock(std::max(
                                            0, layout->hitTest(clip.topLeft(), Qt::FuzzyHit)));
    // While the layout is still under way, the nearest hit can be a paragraph the layout has not
    // reached, or one below the painted area (a point in a margin hits past what is laid out, and
    // tables not laid out yet answer as lying after the point): asking for such a paragraph's
    // place would lay all the text above it out at once. From the top then; the layout of the
    // paint reached the painted area.
    if (notLaidOut(block) ||
        (block.isValid() && layout->blockBoundingRect(block).top() > clip.bottom()))
        block = document.begin();
    // The hit may lie in a line below a marker's paragraph start: begin one paragraph earlier.
    if (block.previous().isValid()) block = block.previous();
    std::optional<ListNumbering> numbering;
    for (; block.isValid(); block = block.next()) {
        // Asking for its place would lay out all up to it: the rest lies below the painted area.
        if (notLaidOut(block)) break;
        const QRectF rect = layout->blockBoundingRect(block);
        if (rect.top() > clip.bottom()) return block;
        if (!block.isVisible() || rect.bottom() < clip.top()) continue;
        if (!drawsOwnListMarker(block)) continue;
        if (!numbering) numbering.emplace(&document);
        paintMarker(painter, block, rect, *numbering, palette);
    }
    return block;
}

} // namespace richtext
