#include "platform/richtext/DrawableFonts.h"

#include "platform/richtext/TextSizeRange.h"

namespace richtext {

bool isUsableFace(const QRawFont& face) {
    return face.isValid() && !face.fontTable("cmap").isEmpty();
}

QFont drawnFont(QFont font) {
    const double points = font.pointSizeF();
    if (points > 0 && points != boundedTextSize(points))
        font.setPointSizeF(boundedTextSize(points));
    // A pixel size at most what the largest point size takes on a 96 dpi screen.
    constexpr int kLargestPixelSize = static_cast<int>(kLargestTextSize * 96 / 72);
    if (font.pixelSize() > kLargestPixelSize) font.setPixelSize(kLargestPixelSize);
    return font;
}

} // namespace richtext
