// Properties and helpers that the reader, the writer and the text view share for attachments,
// lists and tables in a QTextDocument.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTextFormat>

class QTextDocument;
class QTextImageFormat;

namespace richtext {

enum Property : int {
    // QTextImageFormat: the attachment's file name inside an RTFD package (a re-save keeps it).
    AttachmentFileName = QTextFormat::UserProperty + 0x5200,
    // QTextListFormat: a Cocoa marker that Qt has no style for ("hyphen", "check", ...), so
    // that the writer gives back the marker the document had.
    ListMarkerName,
    // QTextTableFormat: per column, whether its width was fixed (cellx) rather than automatic.
    TableColumnsAuto,
    // QTextListFormat: the number the list starts at, when not 1.
    ListStartNumber,
};

// "png", "jpeg", "gif", "tiff", "bmp" from the leading bytes, or "" when unknown.
QString imageTypeOf(const QByteArray& bytes);

// The encoded bytes of the image an image format shows: the bytes the document was read with
// when the resource holds them, otherwise the image encoded as PNG. Empty if there is none.
QByteArray imageBytes(const QTextDocument* document, const QTextImageFormat& format);

// The pixel size of encoded image bytes without decoding the whole picture (0x0 if unreadable).
QSize imagePixelSize(const QByteArray& bytes);

} // namespace richtext
