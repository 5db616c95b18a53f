#pragma once
// Draws the markers of the list items whose numbers the text view shows itself (a list that
// starts at 7, the later parts of a long list): Qt's layout numbers each list from 1 and draws
// nothing for these items, and this paints "7." where Qt would have painted "1.".

#include <QTextBlock>

class QPainter;
class QPalette;
class QRectF;
class QTextDocument;

namespace richtext {

class ListNumbering;

// The painter is in document coordinates; `clip` is the part of the document being painted.
// Answers the first paragraph below it. Parts painted one below the other (pages) pass that on
// as `from`: the walk starts there instead of at the paragraph the layout's hit test finds,
// which Qt's layout looks for from the start of the text; they also pass one numbering of the
// document for all of them, as a numbering reads the document's lists once (the document must not
// change in between).
QTextBlock paintOwnListMarkers(QPainter& painter, const QTextDocument& document,
                               const QRectF& clip, const QPalette& palette,
                               const QTextBlock& from = QTextBlock());
QTextBlock paintOwnListMarkers(QPainter& painter, const QTextDocument& document,
                               const QRectF& clip, const QPalette& palette,
                               const QTextBlock& from, ListNumbering& numbering);

} // namespace richtext
