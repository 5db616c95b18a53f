#include "platform/appkit/text/VerticalPrinting.h"

#include "platform/appkit/text/VerticalLayout.h"
#include "platform/richtext/PdfTextMap.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QScreen>
#include <QTextDocument>

#include <memory>

namespace appkit {

namespace {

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
    if (!goOn(0)) return false;
    // A copy without the view's margin: the page has margins of its own.
    std::unique_ptr<QTextDocument> copy(document->clone());
    copy->setDocumentMargin(0);
    const QRect page = device->pageLayout().paintRectPixels(device->logicalDpiY());
    const double scale = device->logicalDpiY() / screenDpi();
    const double pageWidth = page.width() / scale;
    const double pageHeight = page.height() / scale;
    VerticalLayout layout(copy.get());
    layout.setPrefersMappedKana(true);
    layout.setViewSize(0, pageHeight);
    const std::vector<double> lefts = layout.columnLefts();

    QPainter painter;
    if (!painter.begin(device)) return false;
    VerticalLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    double right = layout.width();
    std::size_t next = 0;
    bool first = true;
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
        painter.scale(scale, scale);
        painter.translate(pageWidth - right, 0);
        context.clip = QRectF(left, 0, right - left, pageHeight);
        painter.setClipRect(context.clip);
        layout.draw(&painter, context);
        painter.restore();
        right = left;
        next = end;
        if (!goOn(lefts.empty() ? 1.0 : double(next) / lefts.size())) {
            painter.end();
            return false;
        }
    } while (next < lefts.size());
    painter.end();
    return true;
}

QByteArray verticalPdf(const QTextDocument* document, const QPageSize& pageSize,
                       const QMarginsF& marginsMm, const richtext::PageProgress& progress) {
    if (!document) return {};
    QByteArray out;
    {
        QBuffer buffer(&out);
        if (!buffer.open(QIODevice::WriteOnly)) return {};
        QPdfWriter writer(&buffer);
        writer.setCreator(QStringLiteral("Velmarin"));
        writer.setPageLayout(
            QPageLayout(pageSize, QPageLayout::Portrait, marginsMm, QPageLayout::Millimeter));
        if (!printVertically(document, &writer, progress)) return {};
    }
    return richtext::pdfWithIdeographTextMaps(out, richtext::radicalPreferencesFor(document));
}

} // namespace appkit
