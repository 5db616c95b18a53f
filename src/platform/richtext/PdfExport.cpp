#include "platform/richtext/PdfExport.h"

#include "platform/richtext/DocumentSnapshot.h"
#include "platform/richtext/PdfTextMap.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPdfWriter>
#include <QTextDocument>

#include <algorithm>
#include <optional>

namespace richtext {

QByteArray pdfOfPages(const QTextDocument* document, const QPageSize& pageSize,
                      const QMarginsF& marginsMm, const PageProgress& progress,
                      const PagePainter& paintPages) {
    if (!document || !paintPages) return {};
    // Taken before the pages: once they report, the editor's document may change or go.
    const RadicalPreference radicals = radicalPreferencesFor(document);
    QByteArray out;
    // Qt's PDF engine works at 1,200 dpi; a document too long for Qt's layout at that resolution
    // is painted again at one that fits it (the text stays text; positions get coarser).
    int resolution = 1200;
    for (;;) {
        out.clear();
        QBuffer buffer(&out);
        if (!buffer.open(QIODevice::WriteOnly)) return {};
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Velmarin"));
        writer.setResolution(resolution);
        writer.setPageLayout(
            QPageLayout(pageSize, QPageLayout::Portrait, marginsMm, QPageLayout::Millimeter));
        double reached = 1;
        const PagesOutcome outcome = paintPages(document, &writer, progress, &reached);
        if (outcome == PagesOutcome::Stopped) return {};
        if (outcome == PagesOutcome::Painted) break;
        // What was laid out of the text fits, with a tenth to spare for what follows.
        const int fitting = int(resolution * std::clamp(reached, 0.01, 1.0) * 0.9);
        if (resolution <= 72 || fitting < 36) return {};
        resolution = std::min(resolution / 2, std::max(36, fitting));
    }
    // The engine's text maps name CJK radicals for the kanji that share their glyphs; copied
    // or searched text must read as the writer typed it.
    return pdfWithIdeographTextMaps(out, radicals);
}

QByteArray pdfFromDocument(const QTextDocument* document, const QPageSize& pageSize,
                           const QMarginsF& marginsMm, const PageProgress& progress) {
    if (!document) return {};
    // The pages are painted from a copy laid out for the page size, so the editor's own layout
    // is untouched. The document is read once, before the copy is made; a second attempt at
    // another resolution lays the same copy out again.
    std::unique_ptr<DocumentSnapshot> snapshot;
    std::optional<SnapshotPages> pages;
    if (!hasPagesOfItsOwn(document)) {
        snapshot = snapshotForPages(document, progress);
        if (!snapshot) return {};
        pages.emplace(*snapshot);
    }
    return pdfOfPages(document, pageSize, marginsMm, progress,
                      [&](const QTextDocument* doc, QPagedPaintDevice* device,
                          const PageProgress& report, double* reached) {
                          return pages ? pages->paint(device, report, reached)
                                       : paintDocumentPagesFitting(doc, device, report, reached);
                      });
}

} // namespace richtext
