#include "platform/richtext/DocumentPages.h"

#include "platform/richtext/DocumentSnapshot.h"
#include "platform/richtext/ListMarkerPainter.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageRanges>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>

#include <memory>

namespace richtext {

namespace {

// The layout is asked for this many characters more at a time (Qt's layout takes at least about
// as many, or a whole table, per step), and the progress is heard once this many milliseconds
// have gone by: a table-heavy text lays out far slower per character than prose. The share of
// the whole work that the layout takes (the painting of the pages takes the rest).
constexpr int LayoutStep = 1000;
constexpr qint64 ReportMilliseconds = 40;
constexpr double LayoutShare = 0.3;
// The shares of the snapshot of the document and of its copy together, taken before the layout;
// each takes half.
constexpr double CopyShare = 0.05;
constexpr double SnapshotShare = CopyShare / 2;
// Device units that Qt's layout still counts right (its fixed point ends at 2^25), with room
// for a page.
constexpr double LayoutLimit = 32'000'000;

// `markersFrom`: where the list markers' walk of the page begins; it is left where the walk of
// the next page begins.
void paintPage(int index, QPainter& painter, const QTextDocument* doc, const QRectF& body,
               const QPointF& pageNumberPos, QTextBlock& markersFrom) {
    painter.save();
    painter.translate(body.left(), body.top() - (index - 1) * body.height());
    const QRectF view(0, (index - 1) * body.height(), body.width(), body.height());
    QAbstractTextDocumentLayout::PaintContext context;
    painter.setClipRect(view);
    context.clip = view;
    // Black on paper whatever the desktop's text colour.
    context.palette.setColor(QPalette::Text, Qt::black);
    doc->documentLayout()->draw(&painter, context);
    // Lists that show numbers of their own (a start other than 1, parts of a long list).
    markersFrom = paintOwnListMarkers(painter, *doc, view, context.palette, markersFrom);
    if (!pageNumberPos.isNull()) {
        painter.setClipping(false);
        painter.setFont(QFont(doc->defaultFont()));
        const QString number = QString::number(index);
        painter.drawText(
            qRound(pageNumberPos.x() - painter.fontMetrics().horizontalAdvance(number)),
            qRound(pageNumberPos.y() + view.top()), number);
    }
    painter.restore();
}

} // namespace

bool hasPagesOfItsOwn(const QTextDocument* document) {
    const QSizeF page = document->pageSize();
    return page.isValid() && !page.isNull() && page.height() != qreal(INT_MAX);
}

bool paintDocumentPages(const QTextDocument* document, QPagedPaintDevice* device,
                        const PageProgress& progress) {
    return paintDocumentPagesFitting(document, device, progress) != PagesOutcome::Stopped;
}

PagesOutcome paintDocumentPagesFitting(const QTextDocument* document, QPagedPaintDevice* device,
                                       const PageProgress& progress, double* reached) {
    if (!document || !device) return PagesOutcome::Painted;
    if (hasPagesOfItsOwn(document)) {
        document->print(device);
        return PagesOutcome::Painted;
    }
    // The document is read here and nowhere after: the progress function may let it change or go.
    const std::unique_ptr<DocumentSnapshot> snapshot = snapshotForPages(document, progress);
    if (!snapshot) return PagesOutcome::Stopped;
    return paintSnapshotPages(*snapshot, device, progress, reached);
}

std::unique_ptr<DocumentSnapshot> snapshotForPages(const QTextDocument* document,
                                                   const PageProgress& progress) {
    return DocumentSnapshot::take(
        document, [&](double fraction) { return !progress || progress(SnapshotShare * fraction); });
}

PagesOutcome paintSnapshotPages(const DocumentSnapshot& snapshot, QPagedPaintDevice* device,
                                const PageProgress& progress, double* reached) {
    using enum PagesOutcome;
    if (!device) return Painted;
    auto goOn = [&](double fraction) { return !progress || progress(fraction); };
    QMarginsF margins = device->pageLayout().margins(QPageLayout::Millimeter);
    if (margins.isNull()) {
        margins = QMarginsF(2, 2, 2, 2);
        device->setPageMargins(margins, QPageLayout::Millimeter);
    }
    QPainter painter(device);
    if (!painter.isActive()) return Painted;

    // The editor's document has no pages: a copy is laid out for the device, with 2 cm margins
    // in the screen's units (the layout scales them to the device).
    if (!goOn(SnapshotShare)) return Stopped;
    std::unique_ptr<QTextDocument> copy = snapshot.copy([&](double fraction) {
        return goOn(SnapshotShare + (CopyShare - SnapshotShare) * fraction);
    });
    if (!copy) return Stopped;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal sourceDpiX = screen ? qRound(screen->logicalDotsPerInchX()) : 100;
    const qreal sourceDpiY = screen ? qRound(screen->logicalDotsPerInchY()) : 100;
    const qreal dpiScaleX = qreal(device->logicalDpiX()) / sourceDpiX;
    const qreal dpiScaleY = qreal(device->logicalDpiY()) / sourceDpiY;
    const int horizontalMargin = int((2 / 2.54) * sourceDpiX);
    const int verticalMargin = int((2 / 2.54) * sourceDpiY);
    QTextFrameFormat frame = copy->rootFrame()->frameFormat();
    frame.setLeftMargin(horizontalMargin);
    frame.setRightMargin(horizontalMargin);
    frame.setTopMargin(verticalMargin);
    frame.setBottomMargin(verticalMargin);
    copy->rootFrame()->setFrameFormat(frame);
    // The layout is made once the copy has its margins: a change of the root frame's format
    // has a layout look over the whole text again (at 200,000 cells, a tenth of a second).
    copy->documentLayout()->setPaintDevice(painter.device());
    const int dpiY = painter.device()->logicalDpiY();
    const QRectF body(0, 0, device->width(), device->height());
    const QPointF pageNumberPos(body.width() - horizontalMargin * dpiScaleX,
                                body.height() - verticalMargin * dpiScaleY +
                                    QFontMetrics(copy->defaultFont(), painter.device()).ascent() +
                                    5 * dpiY / 72.0);
    if (!goOn(CopyShare)) return Stopped;
    copy->setPageSize(body.size());
    const QTextDocument* doc = copy.get();

    // The paged layout runs lazily: asking for the place of a block lays the text out up to it,
    // so it is done in stretches with the progress heard in between.
    const int length = doc->characterCount();
    QElapsedTimer sinceReport;
    sinceReport.start();
    for (int position = LayoutStep; position < length; position += LayoutStep) {
        const QRectF laidOut = doc->documentLayout()->blockBoundingRect(doc->findBlock(position));
        // Once a twentieth is laid out, the rest is judged by it, so that a document far too
        // long is not laid out to the limit first.
        const double projected = laidOut.bottom() * length / position;
        if (laidOut.bottom() > LayoutLimit || (position * 20 >= length && projected > LayoutLimit)) {
            if (reached) *reached = std::min(double(position) / length, LayoutLimit / projected);
            return TooLong;
        }
        if (sinceReport.elapsed() < ReportMilliseconds) continue;
        if (!goOn(CopyShare + (LayoutShare - CopyShare) * position / length)) return Stopped;
        sinceReport.restart();
    }

    const int pageCount = doc->pageCount();
    if (pageCount < 1 || doc->documentLayout()->documentSize().height() > LayoutLimit) {
        if (reached) *reached = 1;
        return TooLong;
    }
    const QPageRanges ranges = device->pageRanges();
    int fromPage = ranges.firstPage();
    int toPage = ranges.lastPage();
    if (fromPage == 0 && toPage == 0) {
        fromPage = 1;
        toPage = pageCount;
    }
    fromPage = std::max(1, fromPage);
    toPage = std::min(pageCount, toPage);
    if (!goOn(LayoutShare)) return Stopped;
    if (toPage < fromPage) return Painted;

    // Every page of the span starts a new page of the device, as the document's own printing
    // does; only those in the ranges are painted.
    QTextBlock markersFrom;
    for (int page = fromPage;; ++page) {
        if (ranges.isEmpty() || ranges.contains(page))
            paintPage(page, painter, doc, body, pageNumberPos, markersFrom);
        const double painted = double(page - fromPage + 1) / (toPage - fromPage + 1);
        if (!goOn(LayoutShare + (1 - LayoutShare) * painted)) return Stopped;
        if (page == toPage) break;
        if (!device->newPage()) return Painted;
    }
    return Painted;
}

} // namespace richtext
