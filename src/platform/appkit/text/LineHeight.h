#pragma once
// The rules of line height that the flow layout shares with Qt's own layout, as pure functions.

#include <QTextBlockFormat>

namespace appkit {

// Qt's text layout counts in 64ths of a pixel, cutting off what a real number has beyond; heights
// cut the same way add up exactly as there.
double sixtyFourths(double value);

// How far a line stands above the place the lines before it leave for it, for the paragraph's
// kind of line height, as Qt's layout sets it: a fixed height puts four fifths of itself above
// the baseline (in whole 64ths), whatever the font's ascent and leading; a least height lets a
// taller line keep its own height, reaching up by what it has more; other kinds put the line's
// top there. `lineHeight` is the paragraph's height for the line, `naturalHeight` the line's own.
double lineRaise(QTextBlockFormat::LineHeightTypes type, double lineHeight, double ascent,
                 double leading, double naturalHeight);

} // namespace appkit
