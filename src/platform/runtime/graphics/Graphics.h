#pragma once
// What a Paint handler, a cell-background handler or the program drawing into a picture draws
// with: a drawing colour and pen, the text font, fills and outlines of rectangles, rounded
// rectangles and ovals, lines, text on a baseline, pictures, and clipping. Coordinates are points
// from the top left of the area drawn into, y growing downwards.

#include "platform/runtime/graphics/Color.h"

#include <memory>
#include <string>

namespace rt {

class Picture;

class Graphics {
public:
    // Draws into the picture for as long as this object lives (a picture's content is complete
    // once its Graphics has gone).
    explicit Graphics(Picture& picture);
    // The native layer's business: draws with a QPainter that the caller keeps, over an area of
    // width × height points.
    Graphics(void* platformPainter, double width, double height);
    ~Graphics();
    Graphics(Graphics&& other) noexcept;
    Graphics& operator=(Graphics&&) = delete;
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    double width() const;
    double height() const;

    Color drawingColor() const;
    void setDrawingColor(const Color& color);
    double penSize() const;
    void setPenSize(double size); // width of outlines and lines, at least 1

    const std::string& textFont() const;
    void setTextFont(const std::string& name); // "System" or empty: the desktop's font
    float textSize() const;
    void setTextSize(float size); // 0: the desktop's size
    bool bold() const;
    void setBold(bool on);
    bool italic() const;
    void setItalic(bool on);
    bool underline() const;
    void setUnderline(bool on);

    void fillRect(double x, double y, double width, double height);
    void drawRect(double x, double y, double width, double height);
    // Corners rounded with ellipses of arcWidth × arcHeight (either 0 leaves them square).
    void fillRoundRect(double x, double y, double width, double height, double arcWidth,
                       double arcHeight);
    void drawRoundRect(double x, double y, double width, double height, double arcWidth,
                       double arcHeight);
    void fillOval(double x, double y, double width, double height);
    void drawOval(double x, double y, double width, double height);
    void drawLine(double x1, double y1, double x2, double y2);
    // Makes the area transparent again (a picture) or the empty background.
    void clearRect(double x, double y, double width, double height);

    // The text with its baseline at y, starting at x; a wrapWidth above 0 breaks it into lines no
    // wider than that.
    void drawString(const std::string& text, double x, double y, double wrapWidth = 0);
    double textWidth(const std::string& text) const;
    double textHeight() const; // of one line
    double textAscent() const;

    // The picture at its own size with its top left at (x, y); or its part (sourceX, sourceY,
    // sourceWidth, sourceHeight) scaled into destWidth × destHeight.
    void drawPicture(const Picture& picture, double x, double y);
    void drawPicture(const Picture& picture, double x, double y, double destWidth,
                     double destHeight, double sourceX, double sourceY, double sourceWidth,
                     double sourceHeight);

    // A Graphics for the rectangle: its origin at (x, y) of this one, nothing drawn outside the
    // rectangle. It shares this one's surface: draw with it until it goes, then go on with this.
    Graphics clip(double x, double y, double width, double height);

private:
    struct Impl;
    explicit Graphics(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace rt
