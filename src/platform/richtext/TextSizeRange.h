#pragma once
// The text sizes, in points, that the document model holds: what RTF can write (one to 3276 half
// points) and what the fonts and both layouts draw. Every way a size comes in (the size commands,
// the panels, a file) bounds it here, so a size that is stored is a size that can be drawn.

#include <algorithm>
#include <cmath>

namespace richtext {

inline constexpr double kSmallestTextSize = 0.5;
inline constexpr double kLargestTextSize = 1638;

// The size within the range; 0 (no size) for one that is not a positive number.
inline double boundedTextSize(double points) {
    if (!(points > 0) || std::isnan(points)) return 0;
    return std::clamp(points, kSmallestTextSize, kLargestTextSize);
}

} // namespace richtext
