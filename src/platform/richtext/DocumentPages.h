// A document painted page by page onto a paged device (a PDF writer or a printer), as
// QTextDocument::print paints it: a copy laid out for the device's page (2 cm margins within the
// device's own when the document has no page size of its own, the page number at the foot), the
// device's page ranges respected. While the document is read and copied (in pieces), while the
// copy is laid out and between pages a progress function hears how far it got and may stop the
// work.
#pragma once

#include <QPointF>
#include <QRectF>

#include <functional>
#include <memory>

class QFont;
class QPagedPaintDevice;
class QPainter;
class QTextDocument;

namespace richtext {

class DocumentSnapshot;

// How far the work got, from 0 (nothing read yet) to 1 (the last page painted); answering false
// stops it.
using PageProgress = std::function<bool(double fraction)>;

// The frame of every page the text is printed on, horizontal or vertical: the text kept 2 cm
// within the device's own margins (2 mm where the device has none), the page number at the foot
// on the right. All in device pixels, from the top left of the device's paint rectangle.
struct PageFrame {
    QRectF text;              // where the text goes
    QPointF numberEnd;        // the right end of the page number's baseline
    double sourceMarginX = 0; // the 2 cm in the units of the screen the text is laid out for
    double sourceMarginY = 0;
    double dpiScaleX = 1;     // the device's resolution over that screen's
    double dpiScaleY = 1;
};
// Gives the device its least margins first, where it has none.
PageFrame pageFrameOf(QPagedPaintDevice* device, const QFont& font);
// The page's number, at the frame's place for it: the painter unscaled, on the device, moved
// up by `top` (a page of a long layout). The painter is left unclipped with the font set.
void paintPageNumber(QPainter& painter, const PageFrame& frame, const QFont& font, int number,
                     double top = 0);

// Whether the document has a page size of its own: it is then printed as Qt prints it, in one go.
bool hasPagesOfItsOwn(const QTextDocument* document);

// Answers false when the progress function stopped it (what was painted stays on the device).
bool paintDocumentPages(const QTextDocument* document, QPagedPaintDevice* device,
                        const PageProgress& progress = {});

// The same, telling apart a document too long for the device's resolution: Qt's layout counts
// in fixed point up to 2^25 device units, about 2,400 A4 pages at 1,200 dpi, and lays a longer
// document out wrong (it has no pages then). Nothing is painted then; `fits` is the share of the
// device's resolution at which the whole document is expected to fit (the limit over the length
// the text laid out so far foretells, by its characters), at most 1.
enum class PagesOutcome { Painted, Stopped, TooLong };
PagesOutcome paintDocumentPagesFitting(const QTextDocument* document, QPagedPaintDevice* device,
                                       const PageProgress& progress, double* fits = nullptr);

// The document read for paintSnapshotPages, in pieces with the progress heard in between (up to
// the share of the work the reading takes); null when the progress stopped it or the document
// was deleted meanwhile.
std::unique_ptr<DocumentSnapshot> snapshotForPages(const QTextDocument* document,
                                                   const PageProgress& progress);

// The same from a snapshot taken earlier, so that the pages can be painted again (at another
// resolution) after progress reports without reading the editor's document once more.
PagesOutcome paintSnapshotPages(const DocumentSnapshot& snapshot, QPagedPaintDevice* device,
                                const PageProgress& progress, double* fits = nullptr);

// The pages of a snapshot painted as paintSnapshotPages paints them, the copy made of it kept
// between attempts: painted again on a coarser device after TooLong, the copy is laid out anew
// for it instead of being made again (what the first attempt laid out goes).
class SnapshotPages {
public:
    explicit SnapshotPages(const DocumentSnapshot& snapshot);
    ~SnapshotPages();
    SnapshotPages(const SnapshotPages&) = delete;
    SnapshotPages& operator=(const SnapshotPages&) = delete;

    PagesOutcome paint(QPagedPaintDevice* device, const PageProgress& progress,
                       double* fits = nullptr);

private:
    PagesOutcome paintCopy(QPagedPaintDevice* device, const PageProgress& progress,
                           double* fits);

    const DocumentSnapshot& snapshot_;
    std::unique_ptr<QTextDocument> copy_;
    double indentScale_ = 1; // the scale the copy's indents were mapped with
};

} // namespace richtext
