#include "platform/runtime/graphics/Graphics.h"

#include "platform/runtime/controls/ControlSupport.h"
#include "platform/runtime/graphics/Picture.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace rt {

struct Graphics::Impl {
    std::unique_ptr<QPainter> owned; // drawing into a picture
    QPainter* painter = nullptr;
    bool restoreOnEnd = false; // a clipped Graphics puts the shared painter back as it found it
    double width = 0, height = 0;
    Color color = Color::fromRGB(0x000000);
    double penSize = 1;
    std::string fontName = "System";
    float fontSize = 0;
    bool bold = false, italic = false, underline = false;

    QFont font() const {
        return platform::controlFont(fontName, fontSize, bold, italic, underline);
    }

    QPainter& forFill() {
        painter->setPen(Qt::NoPen);
        painter->setBrush(platform::toQColor(color));
        return *painter;
    }
    QPainter& forStroke() {
        QPen pen(platform::toQColor(color));
        pen.setWidthF(penSize);
        pen.setJoinStyle(Qt::MiterJoin);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        return *painter;
    }
    // An outline lies inside its rectangle, its lines on whole points as the fills' edges are.
    QRectF strokeRect(double x, double y, double w, double h) const {
        const double half = penSize / 2;
        return QRectF(x + half, y + half, std::max(0.0, w - penSize), std::max(0.0, h - penSize));
    }
};

Graphics::Graphics(Picture& picture) : impl_(std::make_unique<Impl>()) {
    // The picture's image is its own storage; drawing into it is what a picture's graphics is for.
    auto* image = const_cast<QImage*>(static_cast<const QImage*>(picture.platformImage()));
    impl_->width = picture.width();
    impl_->height = picture.height();
    if (image && !image->isNull()) {
        impl_->owned = std::make_unique<QPainter>(image);
        impl_->painter = impl_->owned.get();
        impl_->painter->setRenderHint(QPainter::Antialiasing);
        impl_->painter->setRenderHint(QPainter::TextAntialiasing);
    }
}

Graphics::Graphics(void* platformPainter, double width, double height)
    : impl_(std::make_unique<Impl>()) {
    impl_->painter = static_cast<QPainter*>(platformPainter);
    impl_->width = width;
    impl_->height = height;
    if (impl_->painter) {
        impl_->painter->setRenderHint(QPainter::Antialiasing);
        impl_->painter->setRenderHint(QPainter::TextAntialiasing);
    }
}

Graphics::Graphics(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Graphics::Graphics(Graphics&& other) noexcept = default;

Graphics::~Graphics() {
    if (!impl_) return;
    if (impl_->restoreOnEnd && impl_->painter) impl_->painter->restore();
    if (impl_->owned) impl_->owned->end();
}

double Graphics::width() const {
    return impl_->width;
}
double Graphics::height() const {
    return impl_->height;
}

Color Graphics::drawingColor() const {
    return impl_->color;
}
void Graphics::setDrawingColor(const Color& color) {
    impl_->color = color;
}
double Graphics::penSize() const {
    return impl_->penSize;
}
void Graphics::setPenSize(double size) {
    impl_->penSize = std::max(1.0, size);
}

const std::string& Graphics::textFont() const {
    return impl_->fontName;
}
void Graphics::setTextFont(const std::string& name) {
    impl_->fontName = name;
}
float Graphics::textSize() const {
    return impl_->fontSize;
}
void Graphics::setTextSize(float size) {
    impl_->fontSize = std::max(0.0f, size);
}
bool Graphics::bold() const {
    return impl_->bold;
}
void Graphics::setBold(bool on) {
    impl_->bold = on;
}
bool Graphics::italic() const {
    return impl_->italic;
}
void Graphics::setItalic(bool on) {
    impl_->italic = on;
}
bool Graphics::underline() const {
    return impl_->underline;
}
void Graphics::setUnderline(bool on) {
    impl_->underline = on;
}

void Graphics::fillRect(double x, double y, double width, double height) {
    if (!impl_->painter) return;
    impl_->forFill().drawRect(QRectF(x, y, width, height));
}

void Graphics::drawRect(double x, double y, double width, double height) {
    if (!impl_->painter || width <= 0 || height <= 0) return;
    // Four filled edges inside the rectangle: exact on whole points for any pen size, where a
    // smoothed stroke would leave its corners half covered.
    const double p = std::min({impl_->penSize, width / 2, height / 2});
    QPainter& painter = impl_->forFill();
    painter.drawRect(QRectF(x, y, width, p));
    painter.drawRect(QRectF(x, y + height - p, width, p));
    painter.drawRect(QRectF(x, y + p, p, height - 2 * p));
    painter.drawRect(QRectF(x + width - p, y + p, p, height - 2 * p));
}

void Graphics::fillRoundRect(double x, double y, double width, double height, double arcWidth,
                             double arcHeight) {
    if (!impl_->painter) return;
    impl_->forFill().drawRoundedRect(QRectF(x, y, width, height), arcWidth / 2, arcHeight / 2);
}

void Graphics::drawRoundRect(double x, double y, double width, double height, double arcWidth,
                             double arcHeight) {
    if (!impl_->painter) return;
    impl_->forStroke().drawRoundedRect(impl_->strokeRect(x, y, width, height), arcWidth / 2,
                                       arcHeight / 2);
}

void Graphics::fillOval(double x, double y, double width, double height) {
    if (!impl_->painter) return;
    impl_->forFill().drawEllipse(QRectF(x, y, width, height));
}

void Graphics::drawOval(double x, double y, double width, double height) {
    if (!impl_->painter) return;
    impl_->forStroke().drawEllipse(impl_->strokeRect(x, y, width, height));
}

void Graphics::drawLine(double x1, double y1, double x2, double y2) {
    if (!impl_->painter) return;
    // Through the centres of the end points, so a one-point line covers whole pixels.
    const double half = impl_->penSize / 2;
    impl_->forStroke().drawLine(QPointF(x1 + half, y1 + half), QPointF(x2 + half, y2 + half));
}

void Graphics::clearRect(double x, double y, double width, double height) {
    if (!impl_->painter) return;
    QPainter& p = *impl_->painter;
    const QPainter::CompositionMode mode = p.compositionMode();
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillRect(QRectF(x, y, width, height), Qt::transparent);
    p.setCompositionMode(mode);
}

void Graphics::drawString(const std::string& text, double x, double y, double wrapWidth) {
    if (!impl_->painter || text.empty()) return;
    QPainter& p = *impl_->painter;
    const QFont font = impl_->font();
    p.setFont(font);
    p.setPen(platform::toQColor(impl_->color));
    const QString qtext = QString::fromStdString(text);
    if (wrapWidth <= 0) {
        p.drawText(QPointF(x, y), qtext);
        return;
    }
    // Line by line, the first baseline at y.
    QTextLayout layout(qtext, font, p.device());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double top = 0;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(wrapWidth);
        line.setPosition(QPointF(0, top));
        top += line.height();
    }
    layout.endLayout();
    const double ascent = layout.lineCount() ? layout.lineAt(0).ascent() : 0;
    layout.draw(&p, QPointF(x, y - ascent));
}

double Graphics::textWidth(const std::string& text) const {
    return QFontMetricsF(impl_->font()).horizontalAdvance(QString::fromStdString(text));
}

double Graphics::textHeight() const {
    return QFontMetricsF(impl_->font()).height();
}

double Graphics::textAscent() const {
    return QFontMetricsF(impl_->font()).ascent();
}

void Graphics::drawPicture(const Picture& picture, double x, double y) {
    const QImage* image = platform::imageOf(&picture);
    if (!impl_->painter || !image) return;
    impl_->painter->drawImage(QPointF(x, y), *image);
}

void Graphics::drawPicture(const Picture& picture, double x, double y, double destWidth,
                           double destHeight, double sourceX, double sourceY, double sourceWidth,
                           double sourceHeight) {
    const QImage* image = platform::imageOf(&picture);
    if (!impl_->painter || !image) return;
    // The source is given in the picture's points; its image may hold more pixels per point.
    const qreal ratio = image->devicePixelRatio();
    impl_->painter->drawImage(
        QRectF(x, y, destWidth, destHeight), *image,
        QRectF(sourceX * ratio, sourceY * ratio, sourceWidth * ratio, sourceHeight * ratio));
}

Graphics Graphics::clip(double x, double y, double width, double height) {
    auto impl = std::make_unique<Impl>();
    impl->painter = impl_->painter;
    impl->width = std::max(0.0, width);
    impl->height = std::max(0.0, height);
    impl->color = impl_->color;
    impl->penSize = impl_->penSize;
    impl->fontName = impl_->fontName;
    impl->fontSize = impl_->fontSize;
    impl->bold = impl_->bold;
    impl->italic = impl_->italic;
    impl->underline = impl_->underline;
    if (impl->painter) {
        impl->painter->save();
        impl->restoreOnEnd = true;
        impl->painter->translate(x, y);
        impl->painter->setClipRect(QRectF(0, 0, impl->width, impl->height), Qt::IntersectClip);
    }
    return Graphics(std::move(impl));
}

} // namespace rt
