#include "platform/appkit/text/DeferredLayout.h"

#include "platform/appkit/text/SteppedLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QVariant>

#include <algorithm>

namespace appkit {

namespace {

// The undo depths (availableUndoSteps after the step) of the large steps of a document, kept on
// the document itself so that they go with it. A depth reused by a later small step only costs
// that step a stepped layout.
constexpr char kLargeStepsProperty[] = "velmarin.largeUndoSteps";

QList<int> largeSteps(const QTextDocument* doc) {
    return doc->property(kLargeStepsProperty).value<QList<int>>();
}

void markLargeStep(QTextDocument* doc, int depth) {
    QList<int> steps = largeSteps(doc);
    if (!steps.contains(depth)) steps.append(depth);
    doc->setProperty(kLargeStepsProperty, QVariant::fromValue(steps));
}

// The edit with the layout off; once it is on again the layout starts from the top in slices.
// The view keeps its scroll position as far as the growing layout lets it.
void deferred(QTextEdit* view, const std::function<void()>& edit) {
    QTextDocument* doc = view->document();
    if (!doc->isLayoutEnabled()) {
        edit();
        return;
    }
    const int scroll = view->verticalScrollBar()->value();
    doc->setLayoutEnabled(false);
    edit();
    doc->setLayoutEnabled(true);
    SteppedLayout::driveUnlessHeld(doc);
    if (scroll <= 0) return;
    auto* layout = doc->documentLayout();
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(
        layout, &QAbstractTextDocumentLayout::documentSizeChanged, view,
        [view, scroll, connection, touched = view->verticalScrollBar()->value()]() mutable {
            QScrollBar* bar = view->verticalScrollBar();
            // The user scrolled meanwhile: the place is theirs.
            if (bar->value() != std::min(touched, bar->maximum())) {
                QObject::disconnect(*connection);
                return;
            }
            bar->setValue(std::min(scroll, bar->maximum()));
            touched = bar->value();
            if (touched == scroll) QObject::disconnect(*connection);
        });
}

} // namespace

void editDeferringLayout(QTextEdit* view, int from, int to, const std::function<void()>& edit) {
    if (!view || std::abs(to - from) < kLargeEditSpan) {
        edit();
        return;
    }
    QTextDocument* doc = view->document();
    deferred(view, edit);
    markLargeStep(doc, doc->availableUndoSteps());
}

void undoDeferringLayout(QTextEdit* view) {
    if (!view) return;
    if (largeSteps(view->document()).contains(view->document()->availableUndoSteps()))
        deferred(view, [view] { view->undo(); });
    else
        view->undo();
}

void redoDeferringLayout(QTextEdit* view) {
    if (!view) return;
    if (largeSteps(view->document()).contains(view->document()->availableUndoSteps() + 1))
        deferred(view, [view] { view->redo(); });
    else
        view->redo();
}

} // namespace appkit
