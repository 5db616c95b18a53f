#include "platform/richtext/DocumentPages.h"

#include "platform/richtext/DocumentSnapshot.h"
#include "platform/richtext/ListMarkerPainter.h"
#include "platform/richtext/ListNumbering.h"
#include "platform/richtext/ParagraphBorders.h"
#include "platform/richtext/RichTextProperties.h"
#include "platform/richtext/RubyPainter.h"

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
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <algorithm>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace richtext {

namespace {

// The layout is asked for this many characters more at a time (Qt's layout takes at least about
// as many, or a whole table, per step), and the progress is heard once this many milliseconds
// have gone by: a table-heavy text lays out far slower per character than prose.
constexpr int kLayoutStep = 1000;
constexpr qint64 kReportMilliseconds = 40;
// Device units that Qt's layout still counts right (its fixed point ends at 2^25), with room
// for a page.
constexpr double kLayoutLimit = 32'000'000;
// Qt's layout goes on from the last of the places it marks between paragraphs and tables of the
// top level, 2,000 device units apart, moving over the lines of the paragraphs laid out since: a
// paragraph lets go of its lines only further than this above the item the layout has reached.
constexpr double kLayoutRestartReach = 4000;

// Where the walks of a page's list markers and rubies begin; each is left where the walk of the
// next page begins. The numbering of the lists, and whether any paragraph has borders (a look
// over all the document's formats), are read once for all pages.
struct PageWalk {
    explicit PageWalk(const QTextDocument* doc)
        : numbering(doc), borders(hasParagraphBorders(*doc)) {}
    QTextBlock markers, rubies;
    ListNumbering numbering;
    bool borders;
};

void paintPage(int index, QPainter& painter, const QTextDocument* doc, const QRectF& body,
               const PageFrame& frame, PageWalk& walk) {
    painter.save();
    painter.translate(body.left(), body.top() - (index - 1) * body.height());
    const QRectF view(0, (index - 1) * body.height(), body.width(), body.height());
    QAbstractTextDocumentLayout::PaintContext context;
    painter.setClipRect(view);
    context.clip = view;
    // Black on paper whatever the desktop's text colour.
    context.palette.setColor(QPalette::Text, Qt::black);
    doc->documentLayout()->draw(&painter, context);
    // Lines around paragraphs, which Qt's layout does not draw.
    if (walk.borders) paintParagraphBorders(painter, *doc, view, Qt::black);
    // Lists that show numbers of their own (a start other than 1, parts of a long list).
    walk.markers =
        paintOwnListMarkers(painter, *doc, view, context.palette, walk.markers, walk.numbering);
    walk.rubies = paintRubies(painter, *doc, view, context.palette, walk.rubies);
    paintPageNumber(painter, frame, doc->defaultFont(), index, view.top());
    painter.restore();
}

// Qt's layout maps a paragraph's spacing, line heights and tab stops to the device it lays out
// for, but takes its left, right and first-line indents as device units: the copy laid out for a
// device of another resolution (a PDF writer, a printer) has those mapped here, so that an indent
// is as long on paper as on the screen.
void mapIndentsToDevice(QTextDocument& doc, double scale) {
    if (qFuzzyCompare(scale, 1.0)) return;
    std::unordered_map<int, std::optional<QTextBlockFormat>> mapped; // by format index
    QTextCursor cursor(&doc);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        auto [it, added] = mapped.try_emplace(block.blockFormatIndex());
        if (added) {
            QTextBlockFormat f = block.blockFormat();
            if (f.leftMargin() != 0 || f.rightMargin() != 0 || f.textIndent() != 0 ||
                f.hasProperty(ListMarkerOffset)) {
                f.setLeftMargin(f.leftMargin() * scale);
                f.setRightMargin(f.rightMargin() * scale);
                f.setTextIndent(f.textIndent() * scale);
                if (f.hasProperty(ListMarkerOffset))
                    f.setProperty(ListMarkerOffset, f.doubleProperty(ListMarkerOffset) * scale);
                it->second = f;
            }
        }
        if (!it->second) continue;
        cursor.setPosition(block.position());
        cursor.setBlockFormat(*it->second);
    }
}

// Qt draws small capitals for a device of another resolution than the screen's at the screen's
// pixel size, so that they come out a twelfth as large in a PDF (and vanish from its text): the
// copy has its small capitals set as capitals, those of lower-case letters at the size Qt gives
// small capitals (seven tenths).
void setSmallCapitals(QTextDocument& doc) {
    const QList<QTextFormat> formats = doc.allFormats();
    if (std::none_of(formats.begin(), formats.end(), [](const QTextFormat& f) {
            return f.isCharFormat() && f.toCharFormat().fontCapitalization() == QFont::SmallCaps;
        }))
        return;
    struct Run {
        int from, to;
        QTextCharFormat format;
    };
    std::vector<Run> runs; // collected first: setting them splits the fragments
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextCharFormat f = fragment.charFormat();
            if (!fragment.isValid() || f.fontCapitalization() != QFont::SmallCaps) continue;
            f.setFontCapitalization(QFont::AllUppercase);
            QTextCharFormat small = f;
            small.setFontPointSize(
                (f.fontPointSize() > 0 ? f.fontPointSize() : doc.defaultFont().pointSizeF()) * 0.7);
            const QString text = fragment.text();
            for (int i = 0; i < text.size();) {
                const bool lower = text[i].isLower();
                int end = i + 1;
                while (end < text.size() && text[end].isLower() == lower) ++end;
                runs.push_back({fragment.position() + i, fragment.position() + end, lower ? small : f});
                i = end;
            }
        }
    }
    QTextCursor cursor(&doc);
    for (const Run& run : runs) {
        cursor.setPosition(run.from);
        cursor.setPosition(run.to, QTextCursor::KeepAnchor);
        cursor.setCharFormat(run.format);
    }
}

// A paragraph's layout drops its shaped glyphs once its lines are made, and drawing it shapes
// the text again (about half the time of drawing a page). The copy is laid out once and drawn
// once, so its paragraphs keep what the layout shaped for the drawing.
void keepShapedGlyphs(QTextDocument& doc) {
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
        block.layout()->setCacheEnabled(true);
}

} // namespace

PageFrame pageFrameOf(QPagedPaintDevice* device, const QFont& font) {
    QMarginsF margins = device->pageLayout().margins(QPageLayout::Millimeter);
    if (margins.isNull()) {
        margins = QMarginsF(2, 2, 2, 2);
        device->setPageMargins(margins, QPageLayout::Millimeter);
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    const qreal sourceDpiX = screen ? qRound(screen->logicalDotsPerInchX()) : 100;
    const qreal sourceDpiY = screen ? qRound(screen->logicalDotsPerInchY()) : 100;
    PageFrame frame;
    frame.sourceMarginX = int((2 / 2.54) * sourceDpiX);
    frame.sourceMarginY = int((2 / 2.54) * sourceDpiY);
    frame.dpiScaleX = device->logicalDpiX() / sourceDpiX;
    frame.dpiScaleY = device->logicalDpiY() / sourceDpiY;
    const double marginX = frame.sourceMarginX * device->logicalDpiX() / sourceDpiX;
    const double marginY = frame.sourceMarginY * device->logicalDpiY() / sourceDpiY;
    const QRectF body(0, 0, device->width(), device->height());
    frame.text = body.adjusted(marginX, marginY, -marginX, -marginY);
    frame.numberEnd = QPointF(body.width() - marginX, body.height() - marginY +
                                                          QFontMetrics(font, device).ascent() +
                                                          5 * device->logicalDpiY() / 72.0);
    return frame;
}

void paintPageNumber(QPainter& painter, const PageFrame& frame, const QFont& font, int number,
                     double top) {
    painter.setClipping(false);
    painter.setFont(font);
    const QString text = QString::number(number);
    painter.drawText(qRound(frame.numberEnd.x() - painter.fontMetrics().horizontalAdvance(text)),
                     qRound(frame.numberEnd.y() + top), text);
}

bool hasPagesOfItsOwn(const QTextDocument* document) {
    const QSizeF page = document->pageSize();
    return page.isValid() && !page.isNull() && page.height() != qreal(INT_MAX);
}

bool paintDocumentPages(const QTextDocument* document, QPagedPaintDevice* device,
                        const PageProgress& progress) {
    return paintDocumentPagesFitting(document, device, progress) != PagesOutcome::Stopped;
}

PagesOutcome paintDocumentPagesFitting(const QTextDocument* document, QPagedPaintDevice* device,
                                       const PageProgress& progress, double* fits) {
    if (!document || !device) return PagesOutcome::Painted;
    if (hasPagesOfItsOwn(document)) {
        document->print(device);
        return PagesOutcome::Painted;
    }
    // The document is read here and nowhere after: the progress function may let it change or go.
    const std::unique_ptr<DocumentSnapshot> snapshot = snapshotForPages(document, progress);
    if (!snapshot) return PagesOutcome::Stopped;
    return paintSnapshotPages(*snapshot, device, progress, fits);
}

std::unique_ptr<DocumentSnapshot> snapshotForPages(const QTextDocument* document,
                                                   const PageProgress& progress) {
    return DocumentSnapshot::take(
        document, [&](double fraction) { return !progress || progress(kSnapshotShare * fraction); });
}

PagesOutcome paintSnapshotPages(const DocumentSnapshot& snapshot, QPagedPaintDevice* device,
                                const PageProgress& progress, double* fits) {
    return SnapshotPages(snapshot).paint(device, progress, fits);
}

SnapshotPages::SnapshotPages(const DocumentSnapshot& snapshot) : snapshot_(snapshot) {}

SnapshotPages::~SnapshotPages() = default;

PagesOutcome SnapshotPages::paint(QPagedPaintDevice* device, const PageProgress& progress,
                                  double* fits) {
    const PagesOutcome outcome = paintCopy(device, progress, fits);
    // Kept only for another attempt, without its layout: the layout is bound to this device,
    // which may go before the copy, and with one in place every indent mapped for the next
    // device would have the text laid out again.
    if (outcome == PagesOutcome::TooLong && copy_)
        copy_->setDocumentLayout(nullptr);
    else
        copy_.reset();
    return outcome;
}

PagesOutcome SnapshotPages::paintCopy(QPagedPaintDevice* device, const PageProgress& progress,
                                      double* fits) {
    using enum PagesOutcome;
    if (!device) return Painted;
    auto goOn = [&](double fraction) { return !progress || progress(fraction); };
    if (device->pageLayout().margins(QPageLayout::Millimeter).isNull())
        device->setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
    QPainter painter(device);
    if (!painter.isActive()) return Painted;

    // The editor's document has no pages: a copy is laid out for the device, with 2 cm margins
    // in the screen's units (the layout scales them to the device).
    if (!goOn(kSnapshotShare)) return Stopped;
    const bool madeBefore = copy_ != nullptr;
    if (!copy_) {
        copy_ = snapshot_.copy([&](double fraction) {
            return goOn(kSnapshotShare + (kCopyShare - kSnapshotShare) * fraction);
        });
        if (!copy_) return Stopped;
        indentScale_ = 1;
    }
    QTextDocument& copy = *copy_;
    keepShapedGlyphs(copy); // the paragraphs' layouts are new with each layout of the copy
    const PageFrame pageFrame = pageFrameOf(device, copy.defaultFont());
    QTextFrameFormat frame = copy.rootFrame()->frameFormat();
    if (!madeBefore) {
        frame.setLeftMargin(pageFrame.sourceMarginX);
        frame.setRightMargin(pageFrame.sourceMarginX);
        frame.setTopMargin(pageFrame.sourceMarginY);
        frame.setBottomMargin(pageFrame.sourceMarginY);
        copy.rootFrame()->setFrameFormat(frame);
    }
    mapIndentsToDevice(copy, pageFrame.dpiScaleX / indentScale_);
    indentScale_ = pageFrame.dpiScaleX;
    if (!qFuzzyCompare(pageFrame.dpiScaleY, 1.0)) setSmallCapitals(copy);
    // The layout is made once the copy has its margins: a change of the root frame's format
    // has a layout look over the whole text again (at 200,000 cells, a tenth of a second).
    copy.documentLayout()->setPaintDevice(painter.device());
    const QRectF body(0, 0, device->width(), device->height());
    if (!goOn(kCopyShare)) return Stopped;
    copy.setPageSize(body.size());
    const QTextDocument* doc = &copy;

    // The paged layout runs lazily: asking for the place of a block lays the text out up to it,
    // so it is done in stretches with the progress heard in between. Each page is painted as
    // soon as the layout has gone past its foot, and the paragraphs two pages above it let go of
    // their glyphs: what is kept stays a few pages' worth, however long the text.
    const int length = doc->characterCount();
    const double pageHeight = body.height();
    int position = 0;       // the layout has reached the paragraph holding it
    double laidOutTo = 0;   // the foot of that paragraph
    double reachedTop = 0;  // the top of the paragraph or table of the top level holding it
    int pageCount = 0;      // known once the layout is finished
    QElapsedTimer sinceReport;
    sinceReport.start();
    double told = kCopyShare; // the reports never go back
    auto report = [&](double fraction) {
        told = std::max(told, std::min(fraction, 1.0));
        return goOn(told);
    };
    auto share = [&] {
        return kCopyShare + (1 - kCopyShare) * 0.99 * std::min(position, length) / length;
    };
    // Lays the text out past y or to its end; answers how the work ends when it must end here.
    auto layOutPast = [&](double y) -> std::optional<PagesOutcome> {
        while (pageCount == 0 && laidOutTo <= y) {
            position += kLayoutStep;
            if (position >= length) {
                pageCount = doc->pageCount(); // finishes the layout
                const double height = doc->documentLayout()->documentSize().height();
                if (pageCount < 1 || height > kLayoutLimit) {
                    // Past Qt's limit the height is wrong: the length is then judged by the
                    // text laid out before the last step.
                    const int before = position - kLayoutStep;
                    if (fits)
                        *fits = pageCount >= 1 && height > 0 ? kLayoutLimit / height
                                : before > 0 && laidOutTo > 0
                                    ? std::min(1.0, kLayoutLimit * before / (laidOutTo * length))
                                    : 1.0;
                    return TooLong;
                }
                break;
            }
            const QRectF laidOut =
                doc->documentLayout()->blockBoundingRect(doc->findBlock(position));
            laidOutTo = laidOut.bottom();
            // (The first paragraph of a table stands just inside its top: asking the layout for
            // the frame's own place would lay the whole text out.)
            reachedTop = laidOut.top();
            const QTextFrame* frame = doc->frameAt(position);
            while (frame && frame->parentFrame() && frame->parentFrame()->parentFrame())
                frame = frame->parentFrame();
            if (frame && frame->parentFrame())
                reachedTop = doc->documentLayout()
                                 ->blockBoundingRect(doc->findBlock(frame->firstPosition()))
                                 .top();
            // Once a twentieth is laid out, the whole length is judged by it (by characters),
            // so that a document far too long is not laid out to the limit first.
            const double projected = laidOutTo * length / position;
            if (laidOutTo > kLayoutLimit || (position * 20 >= length && projected > kLayoutLimit)) {
                if (fits) *fits = kLayoutLimit / projected;
                return TooLong;
            }
            if (sinceReport.elapsed() < kReportMilliseconds) continue;
            if (!report(share())) return Stopped;
            sinceReport.restart();
        }
        return std::nullopt;
    };
    // A paragraph's glyphs go with its lines; nothing asks for them above the page before, nor
    // (see kLayoutRestartReach) far above where the layout has got to.
    QTextBlock kept = doc->begin();
    auto letGoAbove = [&](double y) {
        for (; kept.isValid(); kept = kept.next()) {
            QTextLayout* layout = kept.layout();
            if (layout->lineCount() == 0) {
                if (kept.isVisible()) break; // not laid out yet
                continue;
            }
            if (doc->documentLayout()->blockBoundingRect(kept).bottom() >= y) break;
            layout->setCacheEnabled(false);
            layout->setText(QString()); // the text is the paragraph's; this frees its glyphs
        }
    };

    // Every page of the span starts a new page of the device, as the document's own printing
    // does; only those in the ranges are painted.
    const QPageRanges ranges = device->pageRanges();
    const int fromPage = ranges.isEmpty() ? 1 : std::max(1, ranges.firstPage());
    const int toPage = ranges.isEmpty() ? INT_MAX : ranges.lastPage();
    PageWalk walk(doc);
    for (int page = 1;; ++page) {
        if (const std::optional<PagesOutcome> end = layOutPast(page * pageHeight)) return *end;
        if (page >= fromPage && (ranges.isEmpty() || ranges.contains(page)))
            paintPage(page, painter, doc, body, pageFrame, walk);
        const bool more =
            page < toPage && (pageCount == 0 ? laidOutTo > page * pageHeight : page < pageCount);
        if (!report(more ? share() : 1)) return Stopped;
        if (!more) break;
        if (page >= fromPage && !device->newPage()) return Painted;
        letGoAbove(std::min((page - 2) * pageHeight, reachedTop - kLayoutRestartReach));
    }
    return Painted;
}

} // namespace richtext
