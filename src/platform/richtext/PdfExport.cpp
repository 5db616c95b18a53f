#include "platform/richtext/PdfExport.h"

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
    return out;
}

} // namespace richtext
