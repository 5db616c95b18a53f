#include "platform/richtext/PdfExport.h"

#include "platform/richtext/PdfTextMap.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPdfWriter>
#include <QTextDocument>

#include <memory>

namespace richtext {

QByteArray pdfFromDocument(const QTextDocument* document, const QPageSize& pageSize,
                           const QMarginsF& marginsMm) {
    if (!document) return {};
    QByteArray out;
    {
        QBuffer buffer(&out);
        if (!buffer.open(QIODevice::WriteOnly)) return {};
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Velmarin"));
        writer.setPageLayout(QPageLayout(pageSize, QPageLayout::Portrait, marginsMm,
                                         QPageLayout::Millimeter));
        // print() lays a copy out for the page size, so the editor's own layout is untouched.
        document->print(&writer);
    }
    // The engine's text maps name CJK radicals for the kanji that share their glyphs; copied
    // or searched text must read as the writer typed it.
    return pdfWithIdeographTextMaps(out, radicalPreferencesFor(document));
}

} // namespace richtext
