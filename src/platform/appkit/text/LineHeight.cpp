/*
 * Works out, without any state, how far a line is raised for its paragraph's kind of line height,
 * in 64ths of a pixel.
 */
#include "platform/appkit/text/LineHeight.h"

#include <algorithm>
#include <cmath>

namespace appkit {

double sixtyFourths(double value) {
    return static_cast<double>(static_cast<int>(value * 64)) / 64;
}

double lineRaise(QTextBlockFormat::LineHeightTypes type, double lineHeight, double ascent,
                 double leading, double naturalHeight) {
    switch (type) {
    case QTextBlockFormat::FixedHeight: {
        // Integer division drops the remainder: a height of 10.1 becomes 646, then 516, so 8.0625
        // is subtracted.
        const long long h64 = std::llround(lineHeight * 64);
        return sixtyFourths(ascent + std::max(leading, 0.0)) -
               static_cast<double>((h64 * 4) / 5) / 64;
    }
    case QTextBlockFormat::MinimumHeight:
        return sixtyFourths(naturalHeight) - lineHeight;
    default:
        return 0;
    }
}

} // namespace appkit
