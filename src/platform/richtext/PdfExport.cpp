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
    // is painted again at the finest one expected to fit it (the text stays text; positions get
    // coarser), with a tenth to spare for a text that runs longer further on. Should it still not
    // fit, the next try is judged by what was laid out of it then.
    constexpr int kFinestResolution = 1200;
    constexpr int kCoarsestResolution = 36;
    int resolution = kFinestResolution;
    for (;;) {
        out.clear();
        QBuffer buffer(&out);
        if (!buffer.open(QIODevice::WriteOnly)) return {};
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Velmarin"));
        writer.setResolution(resolution);
        writer.setPageLayout(
            QPageLayout(pageSize, QPageLayout::Portrait, marginsMm, QPageLayout::Millimeter));
        double fits = 1;
        const PagesOutcome outcome = paintPages(document, &writer, progress, &fits);
        if (outcome == PagesOutcome::Stopped) return {};
        if (outcome == PagesOutcome::Painted) break;
        if (resolution <= kCoarsestResolution) return {};
        resolution = std::max(kCoarsestResolution,
                              int(resolution * std::clamp(fits, 0.0, 1.0) * 0.9));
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
                          const PageProgress& report, double* fits) {
                          return pages ? pages->paint(device, report, fits)
                                       : paintDocumentPagesFitting(doc, device, report, fits);
                      });
}

} // namespace richtext
