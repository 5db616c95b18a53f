#include "platform/richtext/PdfExport.h"

#include "platform/richtext/PdfTextMap.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPdfWriter>
#include <QTextDocument>

#include <memory>

namespace richtext {

QByteArray pdfFromDocument(const QTextDocument* document, const QPageSize& pageSize,
                           const QMarginsF& marginsMm, const PageProgress& progress) {
    if (!document) return {};
    // A first report before the document is read at all, so a long export shows its progress
    // from its start.
    if (progress && !progress(0)) return {};
    // Taken before the pages: the progress function may let the editor's document change.
    const RadicalPreference radicals = radicalPreferencesFor(document);
    QByteArray out;
    {
        QBuffer buffer(&out);
        if (!buffer.open(QIODevice::WriteOnly)) return {};
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Velmarin"));
        writer.setPageLayout(QPageLayout(pageSize, QPageLayout::Portrait, marginsMm,
                                         QPageLayout::Millimeter));
        // The pages are painted from a copy laid out for the page size, so the editor's own
        // layout is untouched.
        if (!paintDocumentPages(document, &writer, progress)) return {};
    }
    // The engine's text maps name CJK radicals for the kanji that share their glyphs; copied
    // or searched text must read as the writer typed it.
    return pdfWithIdeographTextMaps(out, radicals);
}

} // namespace richtext
