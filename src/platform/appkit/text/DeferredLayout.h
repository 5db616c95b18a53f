#pragma once
// Large edits of a long document without waiting for its layout. Qt lays a document out again
// synchronously after every change, over the whole changed range: a format applied to all of a
// 10 MB text holds the window for seconds. Here the layout is switched off for the edit and on
// again after it, which starts it afresh in steps on the event loop (as a document put in whole
// does); the text and its formats are the same either way.
//
// An edit that was done so is remembered by its place in the undo history, so that its undo and
// redo (as large as the edit) are done the same way.

#include <functional>

class QTextDocument;
class QTextEdit;

namespace appkit {

// Changes spanning at least this many characters are large: more than the text view lays out in
// about 8 ms.
constexpr int kLargeEditSpan = 16000;

// Runs the edit of [from, to) of the view's document; a large one with the layout deferred.
void editDeferringLayout(QTextEdit* view, int from, int to, const std::function<void()>& edit);

// Undo and redo through the view (its caret follows), deferring the layout for the steps that
// editDeferringLayout recorded.
void undoDeferringLayout(QTextEdit* view);
void redoDeferringLayout(QTextEdit* view);

} // namespace appkit
