// PDF data of a document: real text with its fonts embedded, so it can be searched and copied
// (kanji that share a glyph with a CJK radical read back as the kanji).
#pragma once

#include "platform/richtext/DocumentPages.h"

#include <QByteArray>
#include <QMarginsF>
#include <QPageSize>

class QTextDocument;

namespace richtext {

// Margins in millimetres. Returns empty data when the document cannot be rendered or the
// progress function stopped it.
QByteArray pdfFromDocument(const QTextDocument* document,
                           const QPageSize& pageSize = QPageSize(QPageSize::A4),
                           const QMarginsF& marginsMm = QMarginsF(20, 20, 20, 20),
                           const PageProgress& progress = {});

} // namespace richtext
