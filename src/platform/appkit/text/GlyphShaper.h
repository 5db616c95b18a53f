#pragma once
// Shaping through HarfBuzz for the text view's own layouts. HarfBuzz reads the very font tables
// that Qt draws with (through QRawFont), so the glyph numbers it answers are those of the QRawFont
// and can be drawn as a QGlyphRun. Qt's own shaping knows no vertical direction; this one shapes
// top to bottom with the font's vertical forms and vertical advances, or left to right.

#include <QRawFont>
#include <QString>

#include <cstdint>
#include <vector>

namespace appkit {

struct ShapedGlyph {
    std::uint32_t glyph = 0;
    std::uint32_t cluster = 0; // the UTF-16 index in the shaped text of its first character
    // Pixels, y pointing down. For top-to-bottom shaping the offset is from the pen position on
    // the centre line of the column to the glyph's horizontal origin and the advance runs
    // downward; for left-to-right shaping it is the usual one along the baseline.
    float offsetX = 0;
    float offsetY = 0;
    float advance = 0;
};

// Right to left: the glyphs come from the last cluster to the first, as they are drawn.
enum class ShapeDirection { TopToBottom, LeftToRight, RightToLeft };

// Shapes text[from, from + length) with the rest of the text as context. Thread-unsafe: the
// text view's thread only.
std::vector<ShapedGlyph> shapeRun(const QRawFont& font, const QString& text, int from, int length,
                                  ShapeDirection direction);

} // namespace appkit
