// PDF data of a document: real text with its fonts embedded, so it can be searched and copied
// (kanji that share a glyph with a CJK radical read back as the kanji).
#pragma once

#include "platform/richtext/DocumentPages.h"

#include <QByteArray>
#include <QMarginsF>
#include <QPageSize>

#include <functional>

class QPagedPaintDevice;
class QTextDocument;

namespace richtext {

// Paints the pages of a document onto a paged device, telling the progress function how far it
// got; answers Stopped when that stopped it, TooLong (with the share of the device's resolution
// the document is expected to fit at in `fits`) when the resolution is too fine for its length.
// It reads the document before its first report and only a copy of its own afterwards: a report
// lets the event loop run, and with it whatever may change, replace or delete the editor's
// document. A painter that answered TooLong is called again with a coarser device; it must not
// read the document then.
using PagePainter = std::function<PagesOutcome(const QTextDocument* document,
                                               QPagedPaintDevice* device,
                                               const PageProgress& progress, double* fits)>;

// PDF data of the pages the painter paints of the document, on pages of the size and margins
// (millimetres). Empty when the document cannot be rendered or the progress function stopped it.
QByteArray pdfOfPages(const QTextDocument* document, const QPageSize& pageSize,
                      const QMarginsF& marginsMm, const PageProgress& progress,
                      const PagePainter& paintPages);

// The document's pages as paintDocumentPages paints them.
QByteArray pdfFromDocument(const QTextDocument* document,
                           const QPageSize& pageSize = QPageSize(QPageSize::A4),
                           const QMarginsF& marginsMm = QMarginsF(20, 20, 20, 20),
                           const PageProgress& progress = {});

} // namespace richtext
