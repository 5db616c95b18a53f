// The paragraphs of a document that a paint of part of it reaches, for what is drawn over the
// document layout's own painting (list markers of the view's own, ruby readings).
#pragma once

#include <functional>

class QRectF;
class QTextBlock;
class QTextDocument;

namespace richtext {

// Calls `paint` with each visible, laid-out paragraph whose bounding rectangle (document
// coordinates, given along) meets `clip`, top to bottom. Lays out nothing the paint did not.
void forEachPaintedBlock(const QTextDocument& document, const QRectF& clip,
                         const std::function<void(const QTextBlock&, const QRectF&)>& paint);

} // namespace richtext
