/*
 * Builds the clipboard forms of a text range and inserts such data into a document. Insertion goes
 * through RTF, HTML, picture and plain text, and a form that fails or is empty passes on to the
 * next. RTF is read into a scratch document first, and its pictures are copied across by name,
 * because a fragment carries only the names of its images. canInsertMimeData is the matching test
 * to make beforehand.
 */
#include "platform/appkit/textview/TextViewPasteboard.h"

#include "platform/richtext/ListNumbering.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/richtext/TableChain.h"

#include <QAtomicInteger>
#include <QBuffer>
#include <QImage>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>

namespace appkit {

namespace {

const QString kRtfMime = QStringLiteral("text/rtf");
const QString kRtfMimeAlt = QStringLiteral("application/rtf");

// Shared by all documents of the process, so two pasted pictures never get the same resource name;
// with equal names the later would take the place of the earlier.
QAtomicInteger<quint64> pastedImageSerial;

// A drag or paste that carries nothing but local files is a file to open, not text to insert:
// the editor declines it, so the drop travels on to the window.
bool onlyLocalFiles(const QMimeData* source) {
    if (!source->hasUrls()) return false;
    const QList<QUrl> urls = source->urls();
    if (urls.isEmpty()) return false;
    // One address that is not a local file is enough to make the data ordinary content, and so is
    // RTF or HTML beside the files.
    for (const QUrl& url : urls)
        if (!url.isLocalFile()) return false;
    return !source->hasFormat(kRtfMime) && !source->hasFormat(kRtfMimeAlt) && !source->hasHtml();
}

// Empty means no RTF; callers do not tell a missing format from one without data.
QByteArray rtfOf(const QMimeData* source) {
    if (source->hasFormat(kRtfMime)) return source->data(kRtfMime);
    if (source->hasFormat(kRtfMimeAlt)) return source->data(kRtfMimeAlt);
    return {};
}

// Copies the picture resources that the images of one document name into another, so that the
// images of a fragment inserted there still find their pictures. Table cells are blocks of the
// same document, so the walk reaches their images too.
void carryImageResources(const QTextDocument& from, QTextDocument* to) {
    for (QTextBlock block = from.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat()) continue;
            const QUrl name(f.toImageFormat().name());
            // An image whose picture the source cannot supply is skipped; its name still arrives
            // with the fragment.
            const QVariant picture = from.resource(QTextDocument::ImageResource, name);
            if (picture.isValid()) to->addResource(QTextDocument::ImageResource, name, picture);
        }
    }
}

bool insertRtf(QTextCursor& cursor, const QByteArray& rtf) {
    QTextDocument scratch;
    scratch.setUndoRedoEnabled(false);
    // A failed or empty read leaves the target untouched, so insertMimeData can still try the
    // HTML.
    if (!richtext::readRtf(rtf, &scratch)) return false;
    if (scratch.isEmpty()) return false;
    // The pictures go first, so the images can already be resolved when the fragment arrives.
    carryImageResources(scratch, cursor.document());
    cursor.insertFragment(QTextDocumentFragment(&scratch));
    return true;
}

bool insertImage(QTextCursor& cursor, const QImage& image) {
    if (image.isNull()) return false;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) return false;
    const QUrl name(
        QStringLiteral("velmarin-pasted:%1").arg(pastedImageSerial.fetchAndAddRelaxed(1)));
    // The resource holds the encoded PNG bytes, not the QImage.
    cursor.document()->addResource(QTextDocument::ImageResource, name, png);
    QTextImageFormat f;
    // Takes over the format at the cursor before the image's own name and size are set.
    f.merge(cursor.charFormat());
    f.setName(name.toString());
    // Shown pixel for pixel on the screen, whose pixels are the document's units (TextLengths.h).
    f.setWidth(image.width());
    f.setHeight(image.height());
    cursor.insertImage(f);
    return true;
}

} // namespace

QMimeData* mimeDataForRange(const QTextDocument* document, int from, int to) {
    auto* data = new QMimeData;
    if (!document) return data;
    // The last valid cursor position, one less than the count because of the final paragraph
    // separator.
    const int end = document->characterCount() - 1;
    from = std::clamp(from, 0, end);
    // A negative to means the end of the text: with 10 characters, from 4 and to -1 give [4, 10).
    // A to before from gives an empty range.
    to = std::clamp(to < 0 ? end : to, from, end);
    // QTextCursor wants a non-const document; the cursor here only selects.
    QTextCursor range(const_cast<QTextDocument*>(document));
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    const QTextDocumentFragment fragment(range);
    richtext::RtfWriteOptions options;
    options.from = from;
    options.to = to;
    data->setData(kRtfMime, richtext::writeRtf(document, options));
    data->setHtml(fragment.toHtml());
    // Plain text as it is shown: list items with their markers.
    data->setText(richtext::plainTextWithListMarkers(document, from, to));
    return data;
}

bool insertMimeData(QTextCursor& cursor, const QMimeData* source, bool rich, bool graphics) {
    if (!source || cursor.isNull()) return false;
    bool done = false;
    // One block around all attempts makes the insertion a single undo step; it nests inside a
    // block the caller has open.
    cursor.beginEditBlock();
    if (rich) {
        const QByteArray rtf = rtfOf(source);
        if (!rtf.isEmpty()) done = insertRtf(cursor, rtf);
        if (!done && source->hasHtml()) {
            const QTextDocumentFragment fragment =
                QTextDocumentFragment::fromHtml(source->html(), cursor.document());
            if (!fragment.isEmpty()) {
                cursor.insertFragment(fragment);
                done = true;
            }
        }
    }
    // Pictures depend on graphics alone, so they can go in with rich off too.
    if (!done && graphics && source->hasImage())
        done = insertImage(cursor, qvariant_cast<QImage>(source->imageData()));
    // File lists often come with their paths as text, which must not end up in the document.
    if (!done && source->hasText() && !onlyLocalFiles(source)) {
        const QString text = source->text();
        if (!text.isEmpty()) {
            cursor.insertText(text);
            done = true;
        }
    }
    cursor.endEditBlock();
    return done;
}

QMimeData* plainMimeDataForSelection(const QTextCursor& cursor) {
    auto* plain = new QMimeData;
    plain->setText(richtext::plainText(cursor));
    return plain;
}

bool canInsertMimeData(const QMimeData* source, bool rich, bool graphics) {
    if (!source || onlyLocalFiles(source)) return false;
    // Only the presence of a form is tested here; nothing is parsed.
    if (rich && (!rtfOf(source).isEmpty() || source->hasHtml())) return true;
    if (graphics && source->hasImage()) return true;
    return source->hasText() && !source->text().isEmpty();
}

} // namespace appkit
