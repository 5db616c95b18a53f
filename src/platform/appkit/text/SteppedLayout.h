#pragma once
// The layout of a long document carried on in short slices from the event loop.
//
// Qt's document layout lays a document out lazily: a timer of 10 ms on the layout object calls a
// step that lays out a number of characters, and that number doubles with every step up to
// 200,000 (a quarter of a second of a styled 10 MB text), so the window stops answering for that
// long at a time. Here the layout's timer events are taken on the layout object (an event filter;
// Qt's timer keeps running until the layout finishes, so it still tells when there is layout
// left to do) and the editor lays the document out itself: each step asks for the rectangle of
// the first block not laid out yet, which makes Qt lay out one stretch of about a thousand
// characters (and on to its next check point, about 2,000 pixels further), and a slice takes
// steps until about 8 ms are used, then hands the event loop back. The size reports, the end
// of the layout and the scroll bars (which extrapolate the height from the part laid out) are
// Qt's own, as with Qt's steps; only the reports come at most every 100 ms while the layout
// runs (each repaints the scroll bars).
//
// Two faults of Qt's lazy layout are mended on the way: a change made while it runs (a key typed
// above the part laid out) makes Qt move the rest of the text without laying it out and take the
// layout as finished, leaving those paragraphs without height (they are laid out here in
// stretches); and a paint or hit test below the laid-out part lets Qt's steps grow again (they are
// set back). Any other layout is left alone, but for the text view's own flow layout, whose
// background slices hold and resume with the document.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSizeF>

#include "platform/appkit/text/SliceScheduler.h"

class QAbstractTextDocumentLayout;
class QTextBlock;
class QTextDocument;
class QTextEdit;

namespace appkit {

class SteppedLayout : public QObject {
    Q_OBJECT
public:
    // Takes over the stepping of the document's layout (again, after hold). Repeated calls for
    // one document do nothing more; a layout that is replaced is taken over on the next call.
    static void drive(QTextDocument* document);
    // The document is no longer shown: no slice touches it any more, and Qt's own steps stay held
    // too, so a document that waits for its deletion is not laid out any further. Whoever asks
    // the layout for its size or paints it still gets it laid out as far as asked.
    static void hold(QTextDocument* document);
    // As drive, unless the document is held: a large edit of a document whose horizontal layout
    // is held (hidden, or shown in vertical writing) leaves it held.
    static void driveUnlessHeld(QTextDocument* document);
    // The view's caret does not blink while it lies in text the layout has not reached: each
    // blink would lay the text out up to the caret at once (after select all, all of it).
    static void guardCaret(QTextEdit* view);
    // Whether the layout of the document still has to reach its end.
    static bool isLayingOut(const QTextDocument* document);
    // The document's size without laying out the rest: once laid out, its size; while the layout
    // runs, the part laid out stretched to the whole by its share of the text, as Qt's own view
    // estimates the height for its scroll bars (asking the layout for its size would lay all of
    // it out at once). A layout of our own is asked for its size, which it answers with its
    // estimates.
    static QSizeF sizeSoFar(QTextDocument* document);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SteppedLayout(QTextDocument* document, QAbstractTextDocumentLayout* layout);
    static SteppedLayout* of(const QTextDocument* document);
    int timerInterval(int timerId) const;
    bool layoutTimerRuns() const;
    void nextSlice();
    // Steps for up to the milliseconds given; answers whether another slice is due.
    bool slice(int milliseconds);
    // One stretch of layout from the first block not laid out; answers whether the layout moved.
    bool step(const QTextBlock& unlaid);

    QTextDocument* document_;
    QAbstractTextDocumentLayout* layout_;
    SliceScheduler slices_{[this](int milliseconds) { return slice(milliseconds); }};
    bool driving_ = true;
    // Where the first block not laid out stood after the last step (-1: no step yet). Found
    // further on at the next step, Qt stepped by itself meanwhile (a paint or a hit test below
    // the laid-out part), and its steps may have grown.
    int frontierAfterLastStep_ = -1;
    // The document changed while Qt's layout ran, since the last step.
    bool edited_ = false;
    QElapsedTimer sinceReport_; // since the last size report went through
    // The characters laid out at a time where Qt passed text without laying it out.
    int repairStretch_ = 8000;
};

} // namespace appkit
