// Right-to-left words in vertical text: rotated as Latin is, their letters stand down the column
// in the order a horizontal line shows them (from the word's last letter to its first), numbers
// within them left to right.

#include "platform/appkit/text/VerticalLayout.h"

#include <QGlyphRun>
#include <QRawFont>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <vector>

namespace {

// The characters' tops down the column, in the order of the text.
std::vector<double> topsOf(const appkit::VerticalLayout& layout, int from, int count) {
    std::vector<double> tops;
    for (int i = from; i < from + count; ++i)
        tops.push_back(layout.characterRect(i).top());
    return tops;
}

} // namespace

TEST(VerticalRightToLeft, WordsReadAsTheHorizontalLineShowsThemTurned) {
    // 語 | שלום | space | 123 | space | עולם | 語 | space | سلام
    const QString text = QStringLiteral("語שלום 123 עולם語 سلام");
    QTextDocument doc;
    doc.setPlainText(text);
    appkit::VerticalLayout layout(&doc);
    layout.setViewSize(300, 800);
    const int hello = 1, digits = 6, world = 10, after = 14, peace = 16;

    const double x = layout.characterRect(0).center().x();
    for (int i = 0; i < int(text.size()); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(layout.characterRect(i).center().x(), x, 0.5) << "one column";
    }
    // Each word from its last letter down to its first; the words of the phrase in the order of
    // the line: the second above the first, the number between them.
    for (int word : {hello, world}) {
        SCOPED_TRACE(word);
        const std::vector<double> tops = topsOf(layout, word, 4);
        for (int i = 1; i < 4; ++i)
            EXPECT_LT(tops[i], tops[i - 1]);
    }
    const std::vector<double> number = topsOf(layout, digits, 3);
    EXPECT_LT(number[0], number[1]);
    EXPECT_LT(number[1], number[2]);
    EXPECT_GT(layout.characterRect(0).bottom(), 0);
    EXPECT_LE(layout.characterRect(0).bottom(), layout.characterRect(world + 3).top() + 0.5);
    EXPECT_LT(layout.characterRect(world).bottom(), number[0]);
    EXPECT_LT(layout.characterRect(digits + 2).bottom(), layout.characterRect(hello + 3).top());
    EXPECT_LE(layout.characterRect(hello).bottom(), layout.characterRect(after).top() + 0.5);
    // Arabic joins its letters and stands as Hebrew does (lam and alef make one glyph).
    EXPECT_LT(layout.characterRect(peace + 3).top(), layout.characterRect(peace + 1).top());
    EXPECT_LT(layout.characterRect(peace + 1).top(), layout.characterRect(peace).top());

    // The glyph drawn in a letter's place is that letter's, and a click there puts the caret
    // before it.
    for (int i : {hello, hello + 3, world, world + 3, digits, digits + 2}) {
        SCOPED_TRACE(i);
        const QGlyphRun glyphs = layout.glyphsAt(i);
        ASSERT_FALSE(glyphs.glyphIndexes().isEmpty());
        EXPECT_EQ(glyphs.glyphIndexes().front(),
                  glyphs.rawFont().glyphIndexesForString(text.mid(i, 1)).value(0));
        const QRectF place = layout.characterRect(i);
        EXPECT_EQ(layout.hitTest(QPointF(place.center().x(), place.top() + 1)), i);
    }
    const QGlyphRun seen = layout.glyphsAt(peace);
    ASSERT_FALSE(seen.glyphIndexes().isEmpty());
    EXPECT_NE(seen.glyphIndexes().front(),
              seen.rawFont().glyphIndexesForString(text.mid(peace, 1)).value(0))
        << "the first letter in its joined form";
}
