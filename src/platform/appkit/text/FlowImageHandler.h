#pragma once
// The pictures in the text (image characters) for the flow layout: their size on the line and
// their painting. A picture comes from the document's image resource of its name (the bytes of
// a file, an image or a pixmap); the width and height of its format, where set, size it, one of
// them keeping the picture's proportions. A missing picture shows as a small file symbol.

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QTextObjectInterface>

class QTextImageFormat;

namespace appkit {

class FlowImageHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit FlowImageHandler(QObject* parent = nullptr);

    QSizeF intrinsicSize(QTextDocument* doc, int posInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int posInDocument,
                    const QTextFormat& format) override;

private:
    QPixmap pixmap(QTextDocument* doc, const QTextImageFormat& format);

    // Pictures decoded from a resource's bytes, by name, with the bytes they came from: a
    // resource put in again under the same name is decoded again.
    struct Decoded {
        QByteArray bytes;
        QPixmap pixmap;
    };
    QHash<QString, Decoded> decoded_;
};

} // namespace appkit
