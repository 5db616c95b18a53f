#include "platform/appkit/text/FlowListItem.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QTextList>

namespace appkit {

void paintListItem(QPainter* painter, const QPalette& palette, const QTextBlock& block,
                   QPaintDevice* device, const QTextCharFormat* selection) {
    const QTextBlockFormat blockFormat = block.blockFormat();
    const QTextCharFormat charFormat = QTextCursor(block).charFormat();
    QFont font(charFormat.font());
    if (device) font = QFont(font, device);
    const QFontMetrics metrics(font);
    auto* list = qobject_cast<QTextList*>(block.document()->objectForFormat(blockFormat));
    if (!list) return;
    int style = list->format().style();
    if (blockFormat.hasProperty(QTextFormat::ListStyle))
        style = blockFormat.intProperty(QTextFormat::ListStyle);

    const QTextLayout* layout = block.layout();
    if (layout->lineCount() == 0) return;
    const QTextLine firstLine = layout->lineAt(0);
    QPointF pos = layout->position().toPoint();
    const Qt::LayoutDirection direction = block.textDirection();
    {
        const QRectF textRect = firstLine.naturalTextRect();
        pos += textRect.topLeft().toPoint();
        if (direction == Qt::RightToLeft) pos.rx() += textRect.width();
    }

    QString itemText;
    QSizeF size;
    switch (style) {
    case QTextListFormat::ListDecimal:
    case QTextListFormat::ListLowerAlpha:
    case QTextListFormat::ListUpperAlpha:
    case QTextListFormat::ListLowerRoman:
    case QTextListFormat::ListUpperRoman:
        itemText = list->itemText(block);
        size.setWidth(metrics.horizontalAdvance(itemText));
        size.setHeight(metrics.height());
        break;
    case QTextListFormat::ListSquare:
    case QTextListFormat::ListCircle:
    case QTextListFormat::ListDisc:
        // Whole pixels, as the metrics give them.
        size.setWidth(metrics.lineSpacing() / 3);
        size.setHeight(size.width());
        break;
    default:
        return;
    }

    QRectF r(pos, size);
    qreal xoff = metrics.horizontalAdvance(QLatin1Char(' '));
    if (direction == Qt::LeftToRight) xoff = -xoff - size.width();
    r.translate(xoff, (metrics.height() / 2) - (size.height() / 2));

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool marker = blockFormat.marker() != QTextBlockFormat::MarkerType::NoMarker;
    if (selection) {
        painter->setPen(QPen(selection->foreground(), 0));
        if (!marker) painter->fillRect(r, selection->background());
    } else {
        QBrush ink = charFormat.foreground();
        if (ink == Qt::NoBrush) ink = palette.text();
        painter->setPen(QPen(ink, 0));
    }
    const QBrush brush = palette.brush(QPalette::Text);

    if (marker) {
        // A check box: the item's box, crossed when checked.
        const int adjust = metrics.lineSpacing() / 6;
        r.adjust(-adjust, 0, -adjust, 0);
        const QRectF outer = r.adjusted(-adjust, -adjust, adjust, adjust);
        if (selection) painter->fillRect(outer, selection->background());
        if (blockFormat.marker() == QTextBlockFormat::MarkerType::Checked) {
            painter->setPen(QPen(painter->pen().color(), 2));
            painter->drawLine(r.topLeft(), r.bottomRight());
            painter->drawLine(r.topRight(), r.bottomLeft());
            painter->setPen(QPen(painter->pen().color(), 0));
        }
        painter->drawRect(outer);
    }

    switch (style) {
    case QTextListFormat::ListDecimal:
    case QTextListFormat::ListLowerAlpha:
    case QTextListFormat::ListUpperAlpha:
    case QTextListFormat::ListLowerRoman:
    case QTextListFormat::ListUpperRoman: {
        QTextLayout numberLayout(itemText, font, device);
        numberLayout.setCacheEnabled(true);
        QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
        option.setTextDirection(direction);
        numberLayout.setTextOption(option);
        numberLayout.beginLayout();
        QTextLine line = numberLayout.createLine();
        if (line.isValid()) line.setLeadingIncluded(true);
        numberLayout.endLayout();
        numberLayout.draw(painter, QPointF(r.left(), pos.y()));
        break;
    }
    case QTextListFormat::ListSquare:
        if (!marker) painter->fillRect(r, brush);
        break;
    case QTextListFormat::ListCircle:
        if (!marker) {
            painter->setPen(QPen(brush, 0));
            painter->drawEllipse(r.translated(0.5, 0.5)); // on the pixel grid: sharper
        }
        break;
    case QTextListFormat::ListDisc:
        if (!marker) {
            painter->setBrush(brush);
            painter->setPen(Qt::NoPen);
            painter->drawEllipse(r);
        }
        break;
    default:
        break;
    }
    painter->restore();
}

} // namespace appkit
