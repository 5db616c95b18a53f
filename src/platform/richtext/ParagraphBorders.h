// Lines around a paragraph (RTF's \brdrt, \brdrl, \brdrb, \brdrr and \box), kept on its block
// format. Neither Qt's layout nor the text view's know them, so they are drawn beside the text:
// around the paragraph's lines between its indents, the space between text and line outside that,
// and a run of paragraphs with the same borders as one box (its sides go through the spacing
// between them; the top line is drawn above the first, the bottom line below the last).
#pragma once

#include <QColor>
#include <QRectF>
#include <QTextFormat>

class QPainter;
class QTextBlock;
class QTextBlockFormat;
class QTextDocument;

namespace richtext {

struct BorderLine {
    double width = 0; // layout units; 0: no line
    QTextFrameFormat::BorderStyle style = QTextFrameFormat::BorderStyle_Solid;
    QColor color;     // invalid: the text's colour
    bool drawn() const { return width > 0 && style != QTextFrameFormat::BorderStyle_None; }
    bool operator==(const BorderLine&) const = default;
};

struct ParagraphBorders {
    BorderLine top, left, bottom, right;
    double spacing = 0; // layout units between the text and the lines
    bool any() const { return top.drawn() || left.drawn() || bottom.drawn() || right.drawn(); }
    bool operator==(const ParagraphBorders&) const = default;
};

ParagraphBorders paragraphBorders(const QTextBlockFormat& format);
bool hasParagraphBorders(const QTextBlockFormat& format);
void setParagraphBorders(QTextBlockFormat& format, const ParagraphBorders& borders);

// Whether two paragraphs, one below the other, make one box.
bool bordersJoin(const QTextBlockFormat& above, const QTextBlockFormat& below);

// The rectangle between the paragraph's indents over its lines, as its layout placed them.
QRectF paragraphTextRect(const QTextBlock& block);

// Draws the borders of one paragraph of a run. `text`: the paragraph's text rectangle, in the
// painter's units; `gapAbove`: the space between it and the paragraph above when that one is of
// the run (the sides go up through it), else negative. The sides stay between `left` and `right`
// (the page's or the view's edges), nearer the text where the spacing leaves no room. `scale`:
// the painter's units per layout unit.
struct BorderPlace {
    QRectF text;
    double gapAbove = -1;
    bool lastOfRun = true;
    double left = 0, right = 0;
};
void drawParagraphBorders(QPainter& painter, const ParagraphBorders& borders,
                          const BorderPlace& place, double scale, const QColor& textColor);

// Whether any paragraph of the document has borders.
bool hasParagraphBorders(const QTextDocument& document);

// The borders of the document's paragraphs (those of its top level) that meet `view`, as Qt's
// layout of the document placed them.
void paintParagraphBorders(QPainter& painter, const QTextDocument& document, const QRectF& view,
                           const QColor& textColor);

} // namespace richtext
