// Where a line stands for each kind of line height: checked by where its baseline or its top
// falls, as a reader of the page sees it.

#include "platform/appkit/text/LineHeight.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using appkit::lineRaise;
using appkit::sixtyFourths;

TEST(LineHeight, SixtyFourthsCutOffWhatLiesBeyondAsQtDoes) {
    EXPECT_EQ(sixtyFourths(12.3), 787.0 / 64);
    EXPECT_EQ(sixtyFourths(12.296875), 12.296875); // already whole 64ths
    EXPECT_EQ(sixtyFourths(0.01), 0.0);
}

TEST(LineHeight, EachKindPutsTheLineWhereQtsLayoutDoes) {
    struct Case {
        const char* name;
        QTextBlockFormat::LineHeightTypes type;
        double lineHeight;
        double ascent;
        double leading;
        double natural;
        // The baseline below the place the lines before leave (fixed heights), or the line's
        // top (the others).
        double expectedBaseline;
        double expectedTop;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Case cases[] = {
        {"a single height keeps the line at its place", QTextBlockFormat::SingleHeight, 20, 12.3, 1,
         16, nan, 0},
        {"a proportional height keeps it too", QTextBlockFormat::ProportionalHeight, 30, 12.3, 1,
         16, nan, 0},
        {"a fixed height has four fifths above the baseline", QTextBlockFormat::FixedHeight, 20,
         12.3, 0, 16, 16, nan},
        {"a fixed height counts a positive leading", QTextBlockFormat::FixedHeight, 20, 12.3, 2, 16,
         16, nan},
        {"a fixed height whose fifths are not whole 64ths", QTextBlockFormat::FixedHeight, 17.3, 12,
         0, 16, 885.0 / 64, nan},
        {"a fixed height below the font's lets it reach above", QTextBlockFormat::FixedHeight, 8,
         12, 0, 16, 409.0 / 64, nan},
        {"a least height lower than the line's keeps the line's", QTextBlockFormat::MinimumHeight,
         14, 12, 0, 18.5, nan, -4.5},
        {"a least height taller than the line's", QTextBlockFormat::MinimumHeight, 20, 12, 0, 16,
         nan, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double raise = lineRaise(c.type, c.lineHeight, c.ascent, c.leading, c.natural);
        // The line is set at -raise: its top there, its baseline its ascent (and leading) below.
        if (!std::isnan(c.expectedBaseline)) {
            EXPECT_EQ(-raise + sixtyFourths(c.ascent + std::max(c.leading, 0.0)),
                      c.expectedBaseline);
        }
        if (!std::isnan(c.expectedTop)) {
            EXPECT_EQ(-raise, c.expectedTop);
        }
    }
}

} // namespace
