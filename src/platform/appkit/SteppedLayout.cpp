#include "platform/appkit/SteppedLayout.h"

#include <QAbstractEventDispatcher>
#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTimerEvent>

#include <algorithm>
#include <utility>

namespace appkit {

namespace {

// Qt's document layout runs two timers on itself: the lazy layout's every 10 ms, and a timer of
// 0 ms for the size reports. Only the first is taken.
constexpr int QtLayoutTimerInterval = 10;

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
        if (timer.interval == QtLayoutTimerInterval) return true;
    return false;
}

} // namespace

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
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    if (!isQtDocumentLayout(layout)) return;
    SteppedLayout* driver = of(document);
    if (!driver) driver = new SteppedLayout(document, layout);
    driver->driving_ = true;
    // Qt's next timer event starts the slices; nothing is laid out here.
    if (!driver->layoutTimerRuns() && firstUnreached(document).isValid()) driver->nextSlice();
}

void SteppedLayout::hold(QTextDocument* document) {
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

bool SteppedLayout::isLayoutTimer(int timerId) const {
    // Looked up each time: Qt starts its timers afresh, and a number that one timer gave up may
    // be the other's next.
    const auto* dispatcher = QAbstractEventDispatcher::instance(thread());
    if (!dispatcher) return false;
    for (const QAbstractEventDispatcher::TimerInfo& timer : dispatcher->registeredTimers(layout_))
        if (timer.timerId == timerId) return timer.interval == QtLayoutTimerInterval;
    return false;
}

bool SteppedLayout::layoutTimerRuns() const {
    return qtLayoutTimerRuns(layout_);
}

bool SteppedLayout::eventFilter(QObject* watched, QEvent* event) {
    if (watched != layout_ || event->type() != QEvent::Timer) return false;
    if (!isLayoutTimer(static_cast<QTimerEvent*>(event)->timerId())) return false;
    // Qt's step is never taken: the slices lay the document out instead.
    if (driving_ && !slices_.isActive()) nextSlice();
    return true;
}

void SteppedLayout::nextSlice() {
    // Armed anew after each slice, so that what the slice started (Qt's size report, a timer of
    // 0 ms, and the paints it asks for) comes first.
    slices_.start(1, Qt::PreciseTimer, this);
}

void SteppedLayout::timerEvent(QTimerEvent* event) {
    if (event->timerId() != slices_.timerId()) return QObject::timerEvent(event);
    slices_.stop();
    slice();
}

void SteppedLayout::slice() {
    // The layout is off for a large edit, or the document is not shown: nothing to do now. A
    // layout switched on again starts Qt's timer again, which brings the slices back.
    if (!driving_ || !document_->isLayoutEnabled()) {
        slices_.stop();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    qint64 longestStep = 0;
    const qint64 budget = qint64(SliceMilliseconds) * 1000000;
    do {
        const qint64 before = clock.nsecsElapsed();
        const QTextBlock unlaid = firstUnreached(document_);
        if (!unlaid.isValid() && !layoutTimerRuns()) {
            // The end: Qt stopped its timer and reports the final size itself.
            slices_.stop();
            frontierAfterLastStep_ = -1;
            edited_ = false;
            return;
        }
        if (!step(unlaid)) {
            // Nothing to be gained by trying again at once; Qt's next timer event, or the next
            // change, tries again.
            slices_.stop();
            return;
        }
        longestStep = std::max(longestStep, clock.nsecsElapsed() - before);
    } while (clock.nsecsElapsed() + longestStep <= budget);
    nextSlice();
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
        // Those paragraphs are laid out here, a stretch at a time, each marked as changed;
        // Qt lays out the stretch and moves what follows it.
        QElapsedTimer clock;
        clock.start();
        const int length = std::min(repairStretch_, document_->characterCount() - from);
        document_->markContentsDirty(from, length);
        // A stretch of about 4 ms, whatever the width, the text and what follows it cost.
        const qint64 spent = std::max<qint64>(clock.nsecsElapsed(), 1);
        repairStretch_ = int(std::clamp<qint64>(qint64(repairStretch_) * 4000000 / spent, 500,
                                                 200000));
    }
    const QTextBlock after = firstUnreached(document_);
    frontierAfterLastStep_ = after.isValid() ? after.position() : -1;
    return !after.isValid() || after.position() != from;
}

} // namespace appkit
