#include "platform/richtext/PdfExport.h"

#include "platform/richtext/PdfTextMap.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPdfWriter>
#include <QTextDocument>

namespace richtext {

QByteArray pdfOfPages(const QTextDocument* document, const QPageSize& pageSize,
                      const QMarginsF& marginsMm, const PageProgress& progress,
                      const PagePainter& paintPages) {
    if (!document || !paintPages) return {};
    // Taken before the pages: once they report, the editor's document may change or go.
    const RadicalPreference radicals = radicalPreferencesFor(document);
    QByteArray out;
    {
        QBuffer buffer(&out);
        if (!buffer.open(QIODevice::WriteOnly)) return {};
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Velmarin"));
        writer.setPageLayout(
            QPageLayout(pageSize, QPageLayout::Portrait, marginsMm, QPageLayout::Millimeter));
        if (!paintPages(document, &writer, progress)) return {};
    }
    // The engine's text maps name CJK radicals for the kanji that share their glyphs; copied
    // or searched text must read as the writer typed it.
    return pdfWithIdeographTextMaps(out, radicals);
}

QByteArray pdfFromDocument(const QTextDocument* document, const QPageSize& pageSize,
                           const QMarginsF& marginsMm, const PageProgress& progress) {
    // The pages are painted from a copy laid out for the page size, so the editor's own layout
    // is untouched.
    return pdfOfPages(document, pageSize, marginsMm, progress, paintDocumentPages);
}

} // namespace richtext
