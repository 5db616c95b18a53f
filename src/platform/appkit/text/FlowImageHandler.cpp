#include "platform/appkit/text/FlowImageHandler.h"

#include "platform/richtext/TextLengths.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

namespace appkit {

namespace {

QUrl resourceUrl(QString name) {
    if (name.startsWith(QLatin1String(":/"))) name.prepend(QLatin1String("qrc")); // a Qt resource
    return QUrl(name);
}

} // namespace

FlowImageHandler::FlowImageHandler(QObject* parent) : QObject(parent) {}

QPixmap FlowImageHandler::pixmap(QTextDocument* doc, const QTextImageFormat& format) {
    const QString name = format.name();
    const QVariant data = doc->resource(QTextDocument::ImageResource, resourceUrl(name));
    QPixmap picture;
    if (data.userType() == QMetaType::QPixmap || data.userType() == QMetaType::QImage) {
        picture = qvariant_cast<QPixmap>(data);
    } else if (data.userType() == QMetaType::QByteArray) {
        const QByteArray bytes = data.toByteArray();
        auto it = decoded_.find(name);
        if (it == decoded_.end() || !(it->bytes.isSharedWith(bytes) || it->bytes == bytes)) {
            QPixmap loaded;
            loaded.loadFromData(bytes);
            it = decoded_.insert(name, Decoded{bytes, loaded});
        }
        picture = it->pixmap;
    }
    if (picture.isNull())
        return QPixmap(QStringLiteral(":/qt-project.org/styles/commonstyle/images/file-16.png"));
    return picture;
}

QSizeF FlowImageHandler::intrinsicSize(QTextDocument* doc, int, const QTextFormat& format) {
    const QTextImageFormat image = format.toImageFormat();
    const bool hasWidth = image.hasProperty(QTextFormat::ImageWidth);
    const bool hasHeight = image.hasProperty(QTextFormat::ImageHeight);
    const int width = qRound(image.width());
    const int height = qRound(image.height());
    QSize size(width, height);
    QPixmap picture;
    if (!hasWidth || !hasHeight) {
        picture = pixmap(doc, image);
        const int naturalWidth = static_cast<int>(picture.width() / picture.devicePixelRatio());
        const int naturalHeight = static_cast<int>(picture.height() / picture.devicePixelRatio());
        if (!hasWidth)
            size.setWidth(hasHeight ? qRound(height * (naturalWidth / qreal(naturalHeight)))
                                    : naturalWidth);
        if (!hasHeight)
            size.setHeight(hasWidth ? qRound(width * (naturalHeight / qreal(naturalWidth)))
                                    : naturalHeight);
    }
    // Laid out for a device of another resolution, the picture keeps its size on paper.
    if (const QPaintDevice* device = doc->documentLayout()->paintDevice()) {
        if (picture.isNull()) picture = pixmap(doc, image);
        if (!picture.isNull()) size *= device->logicalDpiY() / richtext::layoutDpi();
    }
    return size;
}

void FlowImageHandler::drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int,
                                  const QTextFormat& format) {
    const QPixmap picture = pixmap(doc, format.toImageFormat());
    painter->drawPixmap(rect, picture, picture.rect());
}

} // namespace appkit
