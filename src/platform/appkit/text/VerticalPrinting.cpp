#include "platform/appkit/text/VerticalPrinting.h"

#include "platform/appkit/text/VerticalLayout.h"
#include "platform/richtext/DocumentSnapshot.h"
#include "platform/richtext/PdfExport.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QScreen>
#include <QTextDocument>

#include <memory>

namespace appkit {

namespace {

// Milliseconds of shaping between two reports.
constexpr int kShapingSlice = 50;
using richtext::kCopyShare;
using richtext::kSnapshotShare;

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
        document, [&](double fraction) { return goOn(kSnapshotShare * fraction); });
    if (!snapshot || !goOn(kSnapshotShare)) return false;
    // A copy without the view's margin: the page has margins of its own.
    std::unique_ptr<QTextDocument> copy = snapshot->copy([&](double fraction) {
        return goOn(kSnapshotShare + (kCopyShare - kSnapshotShare) * fraction);
    });
    if (!copy) return false;
    copy->setDocumentMargin(0);
    if (!goOn(kCopyShare)) return false;
    // The pages have the margins and numbers of horizontal pages.
    const richtext::PageFrame frame = richtext::pageFrameOf(device, copy->defaultFont());
    const double scale = device->logicalDpiY() / screenDpi();
    const double pageWidth = frame.text.width() / scale;
    const double pageHeight = frame.text.height() / scale;
    VerticalLayout layout(copy.get());
    layout.setPrefersMappedKana(true);
    layout.setViewSize(0, pageHeight);

    // The paragraphs are shaped as the pages come to them and let go of once drawn, so that
    // each is shaped once and only a page's worth is held. What is shaped is measured from the
    // layout's right edge (`depths`: the left edges of its columns), where it stays as the
    // paragraphs after it are shaped.
    std::vector<double> depths;
    std::size_t inked = 0;    // the columns up to the last one with text
    double shapedWidth = 0;
    int nextBlock = 0;
    const int blocks = layout.blockCount();
    auto share = [&] {
        return kCopyShare + (1 - kCopyShare) * 0.99 * (blocks > 0 ? double(nextBlock) / blocks : 1);
    };
    QElapsedTimer sinceReport;
    sinceReport.start();
    auto inTime = [&] {
        if (sinceReport.elapsed() < kShapingSlice) return true;
        sinceReport.restart();
        return goOn(share());
    };
    // Shapes until a column with text lies left of `depth`, or to the end of the text (whose
    // empty paragraphs at the end then start no page of their own).
    auto shapePast = [&](double depth) {
        while (nextBlock < blocks && !(inked > 0 && depths[inked - 1] > depth)) {
            const std::size_t from = depths.size();
            const VerticalLayout::ColumnRun run = layout.shapeColumnsAt(nextBlock, depths, inTime);
            if (run.stopped) return false;
            for (std::size_t i = from; i < depths.size(); ++i)
                depths[i] += shapedWidth;
            if (run.inked) inked = depths.size();
            shapedWidth += run.width;
            nextBlock = run.next;
            if (nextBlock >= blocks && inked > 0) depths.resize(inked);
            if (!inTime()) return false;
        }
        return true;
    };

    QPainter painter;
    if (!painter.begin(device)) return false;
    VerticalLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    const double margin = copy->documentMargin();
    double rightDepth = 0; // the page's right edge, from the layout's
    std::size_t next = 0;
    bool first = true;
    int pageNumber = 0;
    do {
        // Whole columns from the right as far as the page is wide (at least one).
        const double pageLeft = rightDepth + pageWidth + 0.01;
        if (!shapePast(pageLeft)) {
            painter.end();
            return false;
        }
        std::size_t end = next;
        while (end < depths.size() && depths[end] + margin <= pageLeft)
            ++end;
        if (end == next && end < depths.size()) ++end;
        const double leftDepth = end > next ? depths[end - 1] + margin : rightDepth;
        const double right = layout.width() - rightDepth;
        const double left = layout.width() - leftDepth;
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
        rightDepth = leftDepth;
        next = end;
        if (!goOn(next < depths.size() ? share() : 1)) {
            painter.end();
            return false;
        }
    } while (next < depths.size());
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
