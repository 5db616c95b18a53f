#include "platform/richtext/RichTextProperties.h"

#include "platform/richtext/FontNameMap.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTextDocument>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextImageFormat>
#include <QTextList>
#include <QUrl>

namespace richtext {

void setFontFamilies(QTextCharFormat& format, const QStringList& families) {
    format.setFontFamilies(families);
    format.setProperty(FontFamiliesKey, families.join(QChar(0)));
    format.setProperty(kOriginalFontFamily, QString());
}

void setFontName(QTextCharFormat& format, const QString& name, const QStringList& defaultFamilies) {
    QStringList families = FontNameMap::renderingFamilies(name);
    if (families.isEmpty()) families = defaultFamilies;
    if (!families.isEmpty()) setFontFamilies(format, families);
    if (families.value(0) != name) format.setProperty(kOriginalFontFamily, name);
}

QString fontFamilyOf(const QTextCharFormat& format) {
    const QString original = format.stringProperty(kOriginalFontFamily);
    if (!original.isEmpty()) return original;
    const QString name = FontNameMap::documentName(format.fontFamilies().toStringList());
    return name.isEmpty() ? format.property(QTextFormat::FontFamily).toString() : name;
}

int listPartItems(const QTextListFormat& format) {
    switch (format.style()) {
    case QTextListFormat::ListDecimal:
    case QTextListFormat::ListLowerAlpha:
    case QTextListFormat::ListUpperAlpha:
    case QTextListFormat::ListLowerRoman:
    case QTextListFormat::ListUpperRoman: return kNumberedListPartItems;
    default: return kBulletListPartItems;
    }
}

QList<QTextList*> listChain(QTextList* list) {
    if (!list) return {};
    const QTextListFormat format = list->format();
    if (!format.hasProperty(ListChain)) return {list};
    const int chain = format.intProperty(ListChain);
    QList<QTextList*> parts;
    for (QTextBlock b = list->document()->begin(); b.isValid(); b = b.next()) {
        QTextList* l = b.textList();
        if (l && !parts.contains(l) && l->format().hasProperty(ListChain) &&
            l->format().intProperty(ListChain) == chain)
            parts.append(l);
    }
    return parts;
}

QString imageTypeOf(const QByteArray& b) {
    if (b.startsWith("\x89PNG\r\n\x1a\n")) return QStringLiteral("png");
    if (b.size() > 3 && static_cast<unsigned char>(b[0]) == 0xFF &&
        static_cast<unsigned char>(b[1]) == 0xD8 && static_cast<unsigned char>(b[2]) == 0xFF)
        return QStringLiteral("jpeg");
    if (b.startsWith("GIF87a") || b.startsWith("GIF89a")) return QStringLiteral("gif");
    if (b.startsWith("II*\0") || b.startsWith("MM\0*")) return QStringLiteral("tiff");
    if (b.startsWith("BM")) return QStringLiteral("bmp");
    return {};
}

QByteArray imageBytes(const QTextDocument* document, const QTextImageFormat& format) {
    if (!document) return {};
    const QVariant resource =
        document->resource(QTextDocument::ImageResource, QUrl(format.name()));
    if (resource.userType() == QMetaType::QByteArray) return resource.toByteArray();
    QImage image;
    if (resource.userType() == QMetaType::QImage) image = resource.value<QImage>();
    else if (resource.canConvert<QImage>()) image = resource.value<QImage>();
    if (image.isNull()) return {};
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

QSize imagePixelSize(const QByteArray& bytes) {
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    return size.isValid() ? size : QSize();
}

} // namespace richtext
