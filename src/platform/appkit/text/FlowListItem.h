#pragma once
// The marker of a list item as the flow layout paints it: a bullet (disc, circle, square) or the
// item's number, a blank's width before the first line's text and centred on its font's height.
// Items whose paragraph format sets no list style get none (the view paints those itself).

class QPaintDevice;
class QPainter;
class QPalette;
class QTextBlock;
class QTextCharFormat;

namespace appkit {

// The painter is in document coordinates; the block's layout stands at its place.
// `selection`: the format of a selection that covers the whole item, or null.
void paintListItem(QPainter* painter, const QPalette& palette, const QTextBlock& block,
                   QPaintDevice* device, const QTextCharFormat* selection);

} // namespace appkit
