#pragma once
// Right-to-left writing in vertical text. Hebrew and Arabic lie rotated in a column as Latin does,
// and read as a horizontal line shows them, turned: their letters run right to left along the
// rotated run (from the foot of the column up), numbers within them left to right, as the
// bidirectional algorithm orders a line. Qt's layout of the paragraph as one horizontal line
// gives that order; within a column the characters stand in it.

#include "platform/appkit/text/GlyphShaper.h"

#include <QFont>
#include <QRawFont>
#include <QString>

#include <algorithm>
#include <vector>

namespace appkit {

// Where each character of a paragraph stands across it laid out as one horizontal line from
// left to right, and which characters run right to left. Empty for a paragraph with nothing
// written right to left: its characters stand in their own order.
struct BidiPlaces {
    std::vector<double> x;         // per UTF-16 index of the text
    std::vector<char> rightToLeft; // per UTF-16 index of the text
    bool empty() const { return x.empty(); }
};

BidiPlaces bidiPlaces(const QString& text, const QFont& font);

// Shapes text[from, from + length), which lies rotated: its right-to-left stretches shaped right
// to left, the glyphs answered with their clusters in the order of the text (each cluster's
// glyphs in the order they are drawn).
std::vector<ShapedGlyph> shapeRotatedRun(const QRawFont& font, const QString& text, int from,
                                         int length, const BidiPlaces& places);

// Stands the clusters of one column (in the order of the text; each with `textIndex`, `top` and
// `advance`) one below the other in the order of the horizontal line, from where the first one
// stands.
template <typename Cluster>
void standInLineOrder(Cluster* first, Cluster* last, const BidiPlaces& places) {
    if (places.empty() || last - first < 2) return;
    std::vector<Cluster*> order;
    for (Cluster* c = first; c != last; ++c)
        order.push_back(c);
    auto xOf = [&](const Cluster* c) {
        const int i = c->textIndex;
        return i >= 0 && i < int(places.x.size()) ? places.x[std::size_t(i)] : 0.0;
    };
    std::stable_sort(order.begin(), order.end(),
                     [&](const Cluster* a, const Cluster* b) { return xOf(a) < xOf(b); });
    float top = first->top;
    for (Cluster* c : order) {
        c->top = top;
        top += c->advance;
    }
}

} // namespace appkit
