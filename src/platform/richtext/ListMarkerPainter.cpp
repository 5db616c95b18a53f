#include "platform/richtext/ListMarkerPainter.h"

#include "platform/richtext/ListNumbering.h"
#include "platform/richtext/PaintedBlocks.h"
#include "platform/richtext/RichTextProperties.h"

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

namespace richtext {

namespace {

// As the layout places its own markers, a blank's width before the first line's text, or where
// the item's marker offset says (but never nearer the text than a blank); centred on the line's
// font height.
void paintMarker(QPainter& painter, const QTextBlock& block, const QRectF& blockRect,
                 ListNumbering& numbering, const QPalette& palette) {
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0) return;
    const QTextCharFormat charFormat = QTextCursor(block).charFormat();
    QFont font = charFormat.font();
    if (painter.device()) font = QFont(font, painter.device());
    const QFontMetricsF metrics(font);
    const QTextListFormat list = block.textList()->format();
    // Numbers and bullets of the list's own are text; Qt's bullets are shapes.
    const bool numbered = isNumberedStyle(list.style()) || hasMarkerOfItsOwn(list);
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
    const QTextBlockFormat format = block.blockFormat();
    if (format.hasProperty(ListMarkerOffset)) {
        // The offset is a fixed length: a marker of larger text would reach its text, so it
        // keeps a blank before the text at least.
        const double offset = format.doubleProperty(ListMarkerOffset);
        if (leftToRight) r.moveLeft(std::min(at.x() + offset, at.x() - blank - size.width()));
        else r.moveRight(std::max(at.x() - offset, at.x() + blank + size.width()));
    }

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

} // namespace

QTextBlock paintOwnListMarkers(QPainter& painter, const QTextDocument& document,
                               const QRectF& clip, const QPalette& palette,
                               const QTextBlock& from) {
    ListNumbering numbering(&document); // reads the lists only if an item asks for its number
    return paintOwnListMarkers(painter, document, clip, palette, from, numbering);
}

QTextBlock paintOwnListMarkers(QPainter& painter, const QTextDocument& document,
                               const QRectF& clip, const QPalette& palette,
                               const QTextBlock& from, ListNumbering& numbering) {
    return forEachPaintedBlock(
        document, clip,
        [&](const QTextBlock& block, const QRectF& rect) {
            if (drawsOwnListMarker(block)) paintMarker(painter, block, rect, numbering, palette);
        },
        from);
}

} // namespace richtext
