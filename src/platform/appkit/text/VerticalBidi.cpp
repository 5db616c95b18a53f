/*
 * Finds where a paragraph's characters fall on one horizontal line, and shapes rotated text in
 * pieces of a single direction. The flags that bidiPlaces reads from Qt's glyph runs tell
 * shapeRotatedRun where to cut, so both must be given the same text. Without a right-to-left
 * letter the places stay empty, and the run is shaped whole, left to right.
 */
#include "platform/appkit/text/VerticalBidi.h"

#include <QGlyphRun>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>

namespace appkit {

namespace {

bool isRightToLeftLetter(char32_t c) {
    const QChar::Direction d = QChar::direction(c);
    return d == QChar::DirR || d == QChar::DirAL;
}

} // namespace

BidiPlaces bidiPlaces(const QString& text, const QFont& font) {
    BidiPlaces places;
    const int n = static_cast<int>(text.size());
    bool any = false;
    for (int i = 0; i < n && !any; ++i) {
        char32_t c = text.at(i).unicode();
        // A letter stored as a surrogate pair has its direction only as a whole code point; the
        // bound keeps a high half at the end of the text from reading past it.
        if (QChar::isHighSurrogate(c) && i + 1 < n && text.at(i + 1).isLowSurrogate())
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
        any = isRightToLeftLetter(c);
    }
    if (!any) return places;
    QTextLayout layout(text, font);
    QTextOption option;
    // Fixed, so that a paragraph opening with a right-to-left letter is still ordered from the
    // left.
    option.setTextDirection(Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    // Not wrapped: a line ends only where the text breaks it, and lines follow each other as
    // if they stood in one.
    constexpr double kLineWidth = 1e6;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(kLineWidth);
    layout.endLayout();
    places.x.assign(std::size_t(n), 0);
    places.rightToLeft.assign(std::size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        // A character without a glyph of its own (the second of a ligature, a control) stands
        // with the one before it.
        double x = i > 0 ? places.x[std::size_t(i - 1)] : 0;
        char rightToLeft = i > 0 ? places.rightToLeft[std::size_t(i - 1)] : 0;
        for (const QGlyphRun& run : layout.glyphRuns(i, 1)) {
            if (run.positions().isEmpty()) continue;
            // Each line is shifted by the full width of those before it: 12 pixels into the second
            // line gives 1000012, so a later line sorts after an earlier one.
            x = run.positions().front().x() +
                std::max(0, layout.lineForTextPosition(i).lineNumber()) * kLineWidth;
            rightToLeft = run.isRightToLeft() ? 1 : 0;
            break;
        }
        places.x[std::size_t(i)] = x;
        places.rightToLeft[std::size_t(i)] = rightToLeft;
    }
    return places;
}

std::vector<ShapedGlyph> shapeRotatedRun(const QRawFont& font, const QString& text, int from,
                                         int length, const BidiPlaces& places) {
    const int end = from + length;
    // Places that do not reach the end of the run cannot be indexed for it, so it is shaped as if
    // there were none.
    if (places.empty() || end > int(places.rightToLeft.size()))
        return shapeRun(font, text, from, length, ShapeDirection::LeftToRight);
    std::vector<ShapedGlyph> glyphs;
    for (int i = from; i < end;) {
        const char rightToLeft = places.rightToLeft[std::size_t(i)];
        int j = i + 1;
        // Flags 0 0 1 1 0 make three pieces. Each is shaped with the whole text passed along, so
        // clusters remain indices into that text.
        while (j < end && places.rightToLeft[std::size_t(j)] == rightToLeft)
            ++j;
        std::vector<ShapedGlyph> piece =
            shapeRun(font, text, i, j - i,
                     rightToLeft ? ShapeDirection::RightToLeft : ShapeDirection::LeftToRight);
        if (rightToLeft) {
            // HarfBuzz answers right-to-left text from its last cluster to its first.
            std::vector<ShapedGlyph> ordered;
            ordered.reserve(piece.size());
            // Walks back one cluster at a time and copies its glyphs forwards: clusters 5 3 3 0
            // come out as 0 3 3 5, the two glyphs of 3 keeping their drawing order.
            for (std::size_t g = piece.size(); g > 0;) {
                std::size_t start = g - 1;
                while (start > 0 && piece[start - 1].cluster == piece[g - 1].cluster)
                    --start;
                ordered.insert(ordered.end(), piece.begin() + std::ptrdiff_t(start),
                               piece.begin() + std::ptrdiff_t(g));
                g = start;
            }
            piece = std::move(ordered);
        }
        glyphs.insert(glyphs.end(), piece.begin(), piece.end());
        i = j;
    }
    return glyphs;
}

} // namespace appkit
