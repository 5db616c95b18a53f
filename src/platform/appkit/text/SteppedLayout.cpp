#include "platform/appkit/text/SteppedLayout.h"

#include "platform/appkit/text/FlowLayout.h"

#include <QAbstractEventDispatcher>
#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimerEvent>

#include <algorithm>
#include <utility>

namespace appkit {

namespace {

// Qt's document layout runs two timers on itself: the lazy layout's every 10 ms, and a timer of
// 0 ms for the size reports, started by every stretch it lays out.
constexpr int kQtLayoutTimerInterval = 10;
constexpr int kQtSizeReportInterval = 0;

// While the layout runs, its size is reported at most this often. Each report sets the scroll
// bars' range and repaints them, which costs as much as a third of a slice.
constexpr int kSizeReportMilliseconds = 100;

// Set on a document between hold and drive; kept on the document, as a layout that is replaced
// takes no driver along.
constexpr char kHeldProperty[] = "velmarin.layoutHeld";

bool isQtDocumentLayout(const QAbstractTextDocumentLayout* layout) {
    return layout && layout->inherits("QTextDocumentLayout");
}

// Whether Qt's layout has reached the block. Qt lays out in the order of the text and, when it
// starts afresh, clears the lines of every block first, so the blocks it has reached are the
// ones with lines: a prefix of the document. A hidden block never gets lines; the next shown one
// tells for it.
bool reached(QTextBlock block) {
    while (block.isValid() && !block.isVisible())
        block = block.next();
    return !block.isValid() || block.layout()->lineCount() > 0;
}

// The first block Qt's layout has not reached (invalid: it reached them all), by halving.
QTextBlock firstUnreached(const QTextDocument* document) {
    int low = 0, high = document->blockCount();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (reached(document->findBlockByNumber(middle)))
            low = middle + 1;
        else
            high = middle;
    }
    return document->findBlockByNumber(high);
}

// Qt's layout timer runs from the start of a layout until its end.
bool qtLayoutTimerRuns(QAbstractTextDocumentLayout* layout) {
    const auto* dispatcher = QAbstractEventDispatcher::instance(layout->thread());
    if (!dispatcher) return false;
    for (const QAbstractEventDispatcher::TimerInfo& timer : dispatcher->registeredTimers(layout))
        if (timer.interval == kQtLayoutTimerInterval) return true;
    return false;
}

// The caret of a view blinks from a timer of its text control, and each blink asks the layout for
// the caret's place, which lays the text out up to the caret at once: after select all, the whole
// document. The blinks are held while the caret lies in text the layout has not reached yet
// (below what was laid out, so out of sight); the caret shows again once the slices pass it.
class CaretBlinkGuard final : public QObject {
public:
    static constexpr char kName[] = "velmarin.caretBlinkGuard";

    CaretBlinkGuard(QTextEdit* view, QObject* control) : QObject(control), view_(view) {
        setObjectName(QLatin1String(kName));
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Timer || !view_) return false;
        const int blink = QGuiApplication::styleHints()->cursorFlashTime() / 2;
        const auto* dispatcher = QAbstractEventDispatcher::instance(watched->thread());
        if (blink <= 0 || !dispatcher) return false;
        const int id = static_cast<QTimerEvent*>(event)->timerId();
        bool isBlink = false;
        for (const QAbstractEventDispatcher::TimerInfo& timer : dispatcher->registeredTimers(watched))
            if (timer.timerId == id) isBlink = timer.interval == blink;
        if (!isBlink) return false;
        QTextDocument* document = view_->document();
        if (!SteppedLayout::isLayingOut(document)) return false;
        const QTextBlock unlaid = firstUnreached(document);
        return unlaid.isValid() && view_->textCursor().position() >= unlaid.position();
    }

private:
    QPointer<QTextEdit> view_;
};

} // namespace

void SteppedLayout::guardCaret(QTextEdit* view) {
    if (!view) return;
    for (QObject* child : view->children())
        if (child->inherits("QWidgetTextControl") &&
            !child->findChild<QObject*>(QLatin1String(CaretBlinkGuard::kName),
                                        Qt::FindDirectChildrenOnly))
            new CaretBlinkGuard(view, child);
}

SteppedLayout::SteppedLayout(QTextDocument* document, QAbstractTextDocumentLayout* layout)
    : QObject(layout), document_(document), layout_(layout) {
    layout->installEventFilter(this);
    // Emitted after the change and before Qt lays it out.
    connect(document, &QTextDocument::contentsChange, this, [this] {
        if (!driving_) return;
        if (layoutTimerRuns()) edited_ = true;
        // A change may leave text that Qt thinks laid out without lines (see step): looked at
        // on the next turn of the event loop, whether Qt's timer still runs or not.
        if (edited_ && !slices_.isActive()) nextSlice();
    });
}

SteppedLayout* SteppedLayout::of(const QTextDocument* document) {
    if (!document) return nullptr;
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    if (!isQtDocumentLayout(layout)) return nullptr;
    return layout->findChild<SteppedLayout*>(QString(), Qt::FindDirectChildrenOnly);
}

void SteppedLayout::drive(QTextDocument* document) {
    if (!document) return;
    document->setProperty(kHeldProperty, false);
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    if (auto* flow = qobject_cast<FlowLayout*>(layout)) flow->resumeBackground();
    if (!isQtDocumentLayout(layout)) return;
    SteppedLayout* driver = of(document);
    if (!driver) driver = new SteppedLayout(document, layout);
    driver->driving_ = true;
    // Qt's next timer event starts the slices; nothing is laid out here.
    if (!driver->layoutTimerRuns() && firstUnreached(document).isValid()) driver->nextSlice();
}

void SteppedLayout::driveUnlessHeld(QTextDocument* document) {
    if (document && !document->property(kHeldProperty).toBool()) drive(document);
}

void SteppedLayout::hold(QTextDocument* document) {
    if (!document) return;
    document->setProperty(kHeldProperty, true);
    if (auto* flow = qobject_cast<FlowLayout*>(document->documentLayout())) flow->holdBackground();
    if (SteppedLayout* driver = of(document)) {
        driver->driving_ = false;
        driver->slices_.stop();
    }
}

bool SteppedLayout::isLayingOut(const QTextDocument* document) {
    if (!document) return false;
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    if (!isQtDocumentLayout(layout)) return firstUnreached(document).isValid();
    if (qtLayoutTimerRuns(layout)) return true;
    const SteppedLayout* driver = of(document);
    return driver && driver->slices_.isActive();
}

int SteppedLayout::timerInterval(int timerId) const {
    // Looked up each time: Qt starts its timers afresh, and a number that one timer gave up may
    // be the other's next.
    const auto* dispatcher = QAbstractEventDispatcher::instance(thread());
    if (!dispatcher) return -1;
    for (const QAbstractEventDispatcher::TimerInfo& timer : dispatcher->registeredTimers(layout_))
        if (timer.timerId == timerId) return timer.interval;
    return -1;
}

QSizeF SteppedLayout::sizeSoFar(QTextDocument* document) {
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    // A layout of our own answers its size without laying the rest out (with its estimates), and
    // may lay paragraphs out in any order: the stretch below would read its estimates as nothing.
    if (!isQtDocumentLayout(layout)) return layout->documentSize();
    const QTextBlock unlaid = firstUnreached(document);
    if (!isLayingOut(document) || !unlaid.isValid()) return layout->documentSize();
    QTextBlock last = unlaid.previous();
    while (last.isValid() && !last.isVisible())
        last = last.previous();
    const qreal width = std::max<qreal>(document->textWidth(), 0);
    if (!last.isValid()) return QSizeF(width, 0);
    // Laid out already: asking for it lays nothing out.
    const QRectF laid = layout->blockBoundingRect(last);
    const qreal share = std::max(0.01, qreal(unlaid.position()) / document->characterCount());
    return QSizeF(std::max(width, laid.right() + document->documentMargin()),
                  (laid.bottom() + document->documentMargin()) / share);
}

bool SteppedLayout::layoutTimerRuns() const {
    return qtLayoutTimerRuns(layout_);
}

bool SteppedLayout::eventFilter(QObject* watched, QEvent* event) {
    if (watched != layout_ || event->type() != QEvent::Timer) return false;
    const int interval = timerInterval(static_cast<QTimerEvent*>(event)->timerId());
    if (interval == kQtSizeReportInterval) {
        // Held back while the slices run and the last report is recent: Qt's timer stays on
        // and comes again on the next turn of the event loop. The report after the end of the
        // layout always goes through.
        if (driving_ && slices_.isActive() && layoutTimerRuns() && sinceReport_.isValid() &&
            sinceReport_.elapsed() < kSizeReportMilliseconds)
            return true;
        sinceReport_.start();
        return false;
    }
    if (interval != kQtLayoutTimerInterval) return false;
    // Qt's step is never taken: the slices lay the document out instead.
    if (driving_ && !slices_.isActive()) nextSlice();
    return true;
}

void SteppedLayout::nextSlice() {
    slices_.start();
}

bool SteppedLayout::slice(int milliseconds) {
    // The layout is off for a large edit, or the document is not shown: nothing to do now. A
    // layout switched on again starts Qt's timer again, which brings the slices back.
    if (!driving_ || !document_->isLayoutEnabled()) return false;
    QElapsedTimer clock;
    clock.start();
    qint64 lastStep = 0;
    const qint64 budget = qint64(milliseconds) * 1000000;
    do {
        const qint64 before = clock.nsecsElapsed();
        const QTextBlock unlaid = firstUnreached(document_);
        if (!unlaid.isValid() && !layoutTimerRuns()) {
            // The end: Qt stopped its timer and reports the final size itself.
            frontierAfterLastStep_ = -1;
            edited_ = false;
            return false;
        }
        // Nothing to be gained by trying again at once; Qt's next timer event, or the next
        // change, tries again.
        if (!step(unlaid)) return false;
        lastStep = clock.nsecsElapsed() - before;
    } while (clock.nsecsElapsed() + lastStep <= budget);
    return true;
}

bool SteppedLayout::step(const QTextBlock& unlaid) {
    if (!unlaid.isValid()) {
        // Every block has its lines; asking for the last one lets Qt close the layout.
        (void)layout_->blockBoundingRect(document_->lastBlock());
        return true;
    }
    const int from = unlaid.position();
    const bool edited = std::exchange(edited_, false);
    if (layoutTimerRuns()) {
        if (!edited && frontierAfterLastStep_ >= 0 && from > frontierAfterLastStep_) {
            // Qt went on by itself since the last step (a paint or a hit test below the part
            // laid out), with steps that double each time. The rest of the text marked as
            // changed sets Qt's step back to its smallest and lays out one stretch from there,
            // as its own step does; nothing before it is touched, and the text stays as it is.
            document_->markContentsDirty(from, document_->characterCount() - from);
        } else {
            (void)layout_->blockBoundingRect(unlaid);
        }
    }
    if (!reached(unlaid)) {
        // Qt passed this block without laying it out. A change made while Qt's layout ran (a
        // key typed above) lays out the paragraphs it changed and then walks on through the rest
        // of the text as if it were laid out: the paragraphs not reached yet are moved without
        // lines, so without height, and at the end of the text Qt takes its layout as finished.
        // Those paragraphs are laid out here, a stretch at a time, each marked as changed:
        // Qt lays out the stretch and then moves all that follows it (which costs about as much
        // as a slice on a long text), so a stretch is made to take about twice a slice.
        QElapsedTimer clock;
        clock.start();
        const int length = std::min(repairStretch_, document_->characterCount() - from);
        document_->markContentsDirty(from, length);
        const qint64 spent = std::max<qint64>(clock.nsecsElapsed(), 1);
        const qint64 target = 2 * qint64(SliceScheduler::kSliceMilliseconds) * 1000000;
        repairStretch_ = int(std::clamp<qint64>(qint64(repairStretch_) * target / spent, 2000,
                                                 400000));
    }
    const QTextBlock after = firstUnreached(document_);
    frontierAfterLastStep_ = after.isValid() ? after.position() : -1;
    return !after.isValid() || after.position() != from;
}

} // namespace appkit
