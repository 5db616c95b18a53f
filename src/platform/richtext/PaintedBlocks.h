// The paragraphs of a document that a paint of part of it reaches, for what is drawn over the
// document layout's own painting (list markers of the view's own, ruby readings).
#pragma once

#include <QTextBlock>

#include <functional>

class QRectF;
class QTextDocument;

namespace richtext {

// Calls `paint` with each visible, laid-out paragraph whose bounding rectangle (document
// coordinates, given along) meets `clip`, top to bottom. Lays out nothing the paint did not.
// Answers the first paragraph below the clip. Parts painted one below the other (pages) pass that
// on as `from`: the walk starts there instead of at the paragraph the layout's hit test finds,
// which Qt's layout looks for from the start of the text.
QTextBlock forEachPaintedBlock(const QTextDocument& document, const QRectF& clip,
                               const std::function<void(const QTextBlock&, const QRectF&)>& paint,
                               const QTextBlock& from);

} // namespace richtext
