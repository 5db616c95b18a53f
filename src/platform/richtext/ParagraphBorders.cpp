/*
 * Keeps paragraph borders as custom properties of a block format and paints them around laid-out
 * text. setParagraphBorders and paragraphBorders share one set of property ids, and the presence
 * of a width property is what marks a format as bordered. When painting, paintParagraphBorders
 * walks the paragraphs in view and uses bordersJoin to merge neighbours with equal borders into
 * one box. For each paragraph it passes the text rectangle, the gap to the joined paragraph above
 * and whether the box ends there to drawParagraphBorders, which turns them into lines.
 */
#include "platform/richtext/ParagraphBorders.h"

#include "platform/richtext/TextLengths.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace richtext {

namespace {

// Per side (top, left, bottom, right): the width, then the style, then the colour; then the
// spacing.
constexpr int kWidth = QTextFormat::UserProperty + 0x5310;
// Each group has four ids, one per side, so the bottom side (2) uses kWidth + 2, kWidth + 6 and
// kWidth + 10. The groups must not overlap.
constexpr int kStyle = kWidth + 4;
constexpr int kColor = kWidth + 8;
constexpr int kSpacing = kWidth + 12;

// The order here must match the order of the property ids. The pointer leads into b, so b must
// outlive it, and side must be 0 to 3, as nothing checks it.
BorderLine* sides(ParagraphBorders& b, int side) {
    BorderLine* all[] = {&b.top, &b.left, &b.bottom, &b.right};
    return all[side];
}

void drawLine(QPainter& painter, const QLineF& line, const BorderLine& b, double scale,
              const QColor& textColor) {
    const double width = b.width * scale;
    QPen pen(b.color.isValid() ? b.color : textColor);
    // Qt's default square cap would run half a pen width past both ends, but the callers have
    // already extended the lines to the corners.
    pen.setCapStyle(Qt::FlatCap);
    switch (b.style) {
    case QTextFrameFormat::BorderStyle_Dotted: pen.setStyle(Qt::DotLine); break;
    case QTextFrameFormat::BorderStyle_Dashed: pen.setStyle(Qt::DashLine); break;
    case QTextFrameFormat::BorderStyle_DotDash: pen.setStyle(Qt::DashDotLine); break;
    case QTextFrameFormat::BorderStyle_DotDotDash: pen.setStyle(Qt::DashDotDotLine); break;
    default: break;
    }
    if (b.style == QTextFrameFormat::BorderStyle_Double) {
        // Two lines of a third of the width each, a third apart.
        pen.setWidthF(width / 3);
        painter.setPen(pen);
        // A unit vector at right angles to the line; the lower bound avoids dividing by zero for a
        // line without length. With a width of 3, two lines of 1 are centred at -1 and +1, leaving
        // 1 clear between them and 3 overall.
        const QPointF normal = QPointF(-line.dy(), line.dx()) / std::max(1e-9, line.length());
        painter.drawLine(line.translated(normal * width / 3));
        painter.drawLine(line.translated(-normal * width / 3));
        return;
    }
    pen.setWidthF(width);
    painter.setPen(pen);
    painter.drawLine(line);
}

} // namespace

ParagraphBorders paragraphBorders(const QTextBlockFormat& format) {
    ParagraphBorders b;
    if (!hasParagraphBorders(format)) return b;
    for (int side = 0; side < 4; ++side) {
        BorderLine& line = *sides(b, side);
        // A side without a width property reads as 0, so one bordered side is enough to fill the
        // whole structure.
        line.width = format.doubleProperty(kWidth + side);
        if (format.hasProperty(kStyle + side))
            line.style = QTextFrameFormat::BorderStyle(format.intProperty(kStyle + side));
        // A missing colour reads as an invalid one, which drawLine replaces with the text colour.
        line.color = format.colorProperty(kColor + side);
    }
    b.spacing = format.doubleProperty(kSpacing);
    return b;
}

bool hasParagraphBorders(const QTextBlockFormat& format) {
    for (int side = 0; side < 4; ++side)
        if (format.hasProperty(kWidth + side)) return true;
    return false;
}

void setParagraphBorders(QTextBlockFormat& format, const ParagraphBorders& borders) {
    // All 13 ids go first, so that a side, style or colour from earlier borders does not survive
    // in the format.
    for (int id = kWidth; id <= kSpacing; ++id) format.clearProperty(id);
    ParagraphBorders b = borders;
    for (int side = 0; side < 4; ++side) {
        const BorderLine& line = *sides(b, side);
        // A side that is not drawn leaves no property, so borders without a drawn side make
        // hasParagraphBorders answer false.
        if (!line.drawn()) continue;
        format.setProperty(kWidth + side, line.width);
        if (line.style != QTextFrameFormat::BorderStyle_Solid)
            format.setProperty(kStyle + side, int(line.style));
        if (line.color.isValid()) format.setProperty(kColor + side, line.color);
    }
    if (b.any() && b.spacing != 0) format.setProperty(kSpacing, b.spacing);
}

// Both formats must have borders, or two plain paragraphs would count as joined. The margins must
// match because the sides of one box have to line up; the first-line indent may differ, since
// paragraphTextRect leaves it out.
bool bordersJoin(const QTextBlockFormat& above, const QTextBlockFormat& below) {
    return hasParagraphBorders(above) && hasParagraphBorders(below) &&
           paragraphBorders(above) == paragraphBorders(below) &&
           above.leftMargin() == below.leftMargin() && above.rightMargin() == below.rightMargin();
}

// The text's rectangle in document coordinates, or a null one when there are no lines. The left
// edge comes from the second line, which has no first-line indent. A single line has the indent
// taken off instead: an x of 30 with a textIndent of 20 gives 10.
QRectF paragraphTextRect(const QTextBlock& block) {
    const QTextLayout* layout = block.layout();
    if (!layout || layout->lineCount() == 0) return {};
    const QTextLine first = layout->lineAt(0);
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    // Lines span the width between the indents; the first one starts after its own indent.
    const double left = layout->lineCount() > 1 ? layout->lineAt(1).x()
                                                : first.x() - block.blockFormat().textIndent();
    const double right = first.x() + first.width();
    const QPointF at = layout->position();
    // An indent reaching past the right edge gives a width of zero rather than a negative one.
    return QRectF(QPointF(at.x() + std::min(left, right), at.y() + first.y()),
                  QPointF(at.x() + right, at.y() + last.y() + last.height()));
}

// A negative gapAbove starts a box with a top line. Zero or more means the paragraph continues the
// box above: it gets no top line, and its sides start that much higher to bridge the gap.
void drawParagraphBorders(QPainter& painter, const ParagraphBorders& b, const BorderPlace& place,
                          double scale, const QColor& textColor) {
    const QRectF& text = place.text;
    const double gapAbove = place.gapAbove;
    const bool lastOfRun = place.lastOfRun;
    if (!b.any() || text.isNull()) return;
    painter.save();
    const double spacing = b.spacing * scale;
    // The line's centre lies outside the text by the spacing and half the line's width, but is
    // pulled in to stay within place.left, though not into the text. With text at 10, spacing 4
    // and width 2 it is 5; a place.left of 8 moves it to 9, and one of 12 to 10.
    const double left = std::max(text.left() - spacing - b.left.width * scale / 2,
                                 std::min(text.left(), place.left + b.left.width * scale / 2));
    const double right = std::min(text.right() + spacing + b.right.width * scale / 2,
                                  std::max(text.right(), place.right - b.right.width * scale / 2));
    const double top = gapAbove >= 0 ? text.top() - gapAbove : text.top();
    const double bottom = text.bottom();
    // The corners: the sides run to the outer edges of the top and bottom lines.
    const double topEdge = gapAbove >= 0 ? top : top - b.top.width * scale / 2;
    const double bottomEdge = lastOfRun ? bottom + b.bottom.width * scale / 2 : bottom;
    // The line reaches half a side's width beyond the side's centre to fill the corner: a left
    // side of width 2 centred at 5 makes it start at 4.
    if (gapAbove < 0 && b.top.drawn())
        drawLine(painter, QLineF(left - b.left.width * scale / 2, top,
                                 right + b.right.width * scale / 2, top),
                 b.top, scale, textColor);
    if (lastOfRun && b.bottom.drawn())
        drawLine(painter, QLineF(left - b.left.width * scale / 2, bottom,
                                 right + b.right.width * scale / 2, bottom),
                 b.bottom, scale, textColor);
    if (b.left.drawn())
        drawLine(painter, QLineF(left, topEdge, left, bottomEdge), b.left, scale, textColor);
    if (b.right.drawn())
        drawLine(painter, QLineF(right, topEdge, right, bottomEdge), b.right, scale, textColor);
    painter.restore();
}

// Looks through the formats instead of the paragraphs, which spares a document without borders the
// walk over its blocks.
bool hasParagraphBorders(const QTextDocument& document) {
    const QList<QTextFormat> formats = document.allFormats();
    return std::any_of(formats.begin(), formats.end(), [](const QTextFormat& f) {
        return f.isBlockFormat() && hasParagraphBorders(f.toBlockFormat());
    });
}

void paintParagraphBorders(QPainter& painter, const QTextDocument& document, const QRectF& view,
                           const QColor& textColor) {
    if (!hasParagraphBorders(document)) return;
    const QAbstractTextDocumentLayout* layout = document.documentLayout();
    const QPaintDevice* device = layout->paintDevice();
    // Stored lengths are in units of layoutDpi(), so on a device with twice that resolution a
    // width of 1 is painted 2 wide.
    const double scale = device ? device->logicalDpiY() / layoutDpi() : 1.0;
    const double pageHeight = document.pageSize().height();
    const QTextFrame* root = document.rootFrame();
    // Leaves out paragraphs in tables and other nested frames. It also answers false for the
    // invalid block before the first paragraph or after the last.
    auto topLevel = [&](const QTextBlock& b) {
        return b.isValid() && document.frameAt(b.position()) == root;
    };
    // Without a page height everything is on one page. With a height of 800, 790 and 810 fall on
    // pages 0 and 1.
    auto samePage = [&](double a, double b) {
        return pageHeight <= 0 || std::floor(a / pageHeight) == std::floor(b / pageHeight);
    };
    // From the paragraph above the view's top on.
    QTextBlock block =
        document.findBlock(std::max(0, layout->hitTest(view.topLeft(), Qt::FuzzyHit)));
    if (block.previous().isValid()) block = block.previous();
    for (; block.isValid(); block = block.next()) {
        if (!topLevel(block)) continue;
        const QTextBlockFormat format = block.blockFormat();
        const QRectF text = paragraphTextRect(block);
        if (text.top() > view.bottom() + 1) break;
        if (!hasParagraphBorders(format) || text.bottom() < view.top() - 1) continue;
        // A run of paragraphs is one box; a page break splits it into two.
        const QTextBlock previous = block.previous();
        // Stays -1 for the first paragraph of a box; 0 would already mean joined without a
        // distance.
        double gap = -1;
        if (topLevel(previous) && bordersJoin(previous.blockFormat(), format)) {
            const double above = paragraphTextRect(previous).bottom();
            // If the paragraph above ends at 100 and this one starts at 112, the gap is 12 and the
            // sides are drawn from 100 on.
            if (samePage(above, text.top())) gap = text.top() - above;
        }
        const QTextBlock next = block.next();
        // The same test as for the gap, seen from the other side, so a paragraph that closes its
        // box is followed by one that opens its own. Changing one test without the other would
        // lose a line or draw one inside a box.
        const bool last = !topLevel(next) || !bordersJoin(format, next.blockFormat()) ||
                          !samePage(text.bottom(), paragraphTextRect(next).top());
        drawParagraphBorders(painter, paragraphBorders(format),
                             {text, gap, last, view.left(), view.right()}, scale, textColor);
    }
}

} // namespace richtext
