// Ruby readings (see RubyText) drawn small above their base text, for the layouts that set each
// paragraph in its own QTextLayout (the text view's flow layout and Qt's, on screen, in PDF and on
// paper). The vertical layout sets its readings beside the base itself, in the same font.
#pragma once

#include <QFont>
#include <QString>
#include <QTextBlock>

class QPaintDevice;
class QPainter;
class QPalette;
class QPointF;
class QRectF;
class QTextCharFormat;
class QTextDocument;
class QTextLine;

namespace richtext {

// The reading's font: the base's, at the size the field's \* hps switch names (half-points),
// else at half the base's size.
QFont rubyFont(const QTextCharFormat& base, QPaintDevice* device = nullptr);

// Whether the paragraph holds ruby.
bool hasRuby(const QTextBlock& block);

// The room the line needs above its text for the readings of the rubies on it; 0 without any.
double rubyRoomAbove(const QTextBlock& block, const QTextLine& line);

// Where the reading's characters stand, spread over the base's width [left, right) as the
// field's alignment says ("al" from the left, "ar" to the right, "ad" spread out, else centred):
// the start of each character, from the advances of its characters.
QList<double> rubyCharacterPositions(const QTextCharFormat& base, const QList<double>& advances,
                                     double left, double right);

// Draws the readings of the paragraph's rubies, its layout placed at `position` (the layout's own
// position added, as QTextLayout::draw takes it).
void paintBlockRubies(QPainter& painter, const QTextBlock& block, const QPointF& position,
                      const QPalette& palette);

// Draws the readings of the rubies in the part of the document being painted (document
// coordinates). Answers the first paragraph below it, to pass on as `from` as list markers do.
QTextBlock paintRubies(QPainter& painter, const QTextDocument& document, const QRectF& clip,
                       const QPalette& palette, const QTextBlock& from = QTextBlock());

} // namespace richtext
