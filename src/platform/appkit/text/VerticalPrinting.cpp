#include "platform/appkit/text/VerticalPrinting.h"

#include "platform/appkit/text/VerticalLayout.h"
#include "platform/richtext/DocumentSnapshot.h"
#include "platform/richtext/PdfExport.h"

#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QScreen>
#include <QTextDocument>

#include <memory>

namespace appkit {

namespace {

// Milliseconds of shaping between two reports; the shares of the whole work that the snapshot and
// the copy of the document (half each), and its shaping take (the painting of the pages takes the
// rest).
constexpr int ShapingSlice = 50;
constexpr double CopyShare = 0.05;
constexpr double SnapshotShare = CopyShare / 2;
constexpr double ShapingShare = 0.7;

// The layout counts in the pixels its fonts were sized for: those of the screen.
double screenDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

} // namespace

bool printVertically(const QTextDocument* document, QPagedPaintDevice* device,
                     const richtext::PageProgress& progress) {
    if (!document || !device) return false;
    auto goOn = [&](double fraction) { return !progress || progress(fraction); };
    // The document is read here and nowhere after: the reports let it change or go.
    const std::unique_ptr<richtext::DocumentSnapshot> snapshot = richtext::DocumentSnapshot::take(
        document, [&](double fraction) { return goOn(SnapshotShare * fraction); });
    if (!snapshot || !goOn(SnapshotShare)) return false;
    // A copy without the view's margin: the page has margins of its own.
    std::unique_ptr<QTextDocument> copy = snapshot->copy([&](double fraction) {
        return goOn(SnapshotShare + (CopyShare - SnapshotShare) * fraction);
    });
    if (!copy) return false;
    copy->setDocumentMargin(0);
    if (!goOn(CopyShare)) return false;
    // The pages have the margins and numbers of horizontal pages.
    const richtext::PageFrame frame = richtext::pageFrameOf(device, copy->defaultFont());
    const double scale = device->logicalDpiY() / screenDpi();
    const double pageWidth = frame.text.width() / scale;
    const double pageHeight = frame.text.height() / scale;
    VerticalLayout layout(copy.get());
    layout.setPrefersMappedKana(true);
    layout.setKeepsColumnPlaces(true);
    layout.setViewSize(0, pageHeight);
    // The columns of a long text are shaped in slices with the progress heard in between.
    while (layout.shapeSome(ShapingSlice))
        if (!goOn(CopyShare + (ShapingShare - CopyShare) * layout.shapedShare())) return false;
    const std::vector<double> lefts = layout.columnLefts();
    if (!goOn(ShapingShare)) return false;

    QPainter painter;
    if (!painter.begin(device)) return false;
    VerticalLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    double right = layout.width();
    std::size_t next = 0;
    bool first = true;
    int pageNumber = 0;
    do {
        // Whole columns from the right as far as the page is wide (at least one).
        const double pageLeft = right - pageWidth;
        std::size_t end = next;
        while (end < lefts.size() && lefts[end] >= pageLeft - 0.01)
            ++end;
        if (end == next && end < lefts.size()) ++end;
        const double left = end > next ? lefts[end - 1] : right;
        if (!first) device->newPage();
        first = false;
        painter.save();
        painter.translate(frame.text.topLeft());
        painter.scale(scale, scale);
        painter.translate(pageWidth - right, 0);
        context.clip = QRectF(left, 0, right - left, pageHeight);
        painter.setClipRect(context.clip);
        layout.draw(&painter, context);
        painter.restore();
        layout.releaseShapesRightOf(left);
        painter.save();
        richtext::paintPageNumber(painter, frame, copy->defaultFont(), ++pageNumber);
        painter.restore();
        right = left;
        next = end;
        const double painted = lefts.empty() ? 1.0 : double(next) / lefts.size();
        if (!goOn(ShapingShare + (1 - ShapingShare) * painted)) {
            painter.end();
            return false;
        }
    } while (next < lefts.size());
    painter.end();
    return true;
}

QByteArray verticalPdf(const QTextDocument* document, const QPageSize& pageSize,
                       const QMarginsF& marginsMm, const richtext::PageProgress& progress) {
    // Columns have no limit of Qt's layout: the pages are painted at the first resolution.
    return richtext::pdfOfPages(document, pageSize, marginsMm, progress,
                                [](const QTextDocument* doc, QPagedPaintDevice* device,
                                   const richtext::PageProgress& report, double*) {
                                    return printVertically(doc, device, report)
                                               ? richtext::PagesOutcome::Painted
                                               : richtext::PagesOutcome::Stopped;
                                });
}

} // namespace appkit
