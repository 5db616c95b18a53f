#pragma once
// Vertical writing on paper: the document laid out in columns as long as the printable height of
// the page, the pages filled from the right with whole columns, page after page.

#include <QByteArray>
#include <QMarginsF>
#include <QPageSize>

class QPagedPaintDevice;
class QTextDocument;

namespace appkit {

// Paints the document on the pages of the device (a printer or a PDF writer); answers false when
// the device cannot be painted on.
bool printVertically(const QTextDocument* document, QPagedPaintDevice* device);

// PDF data of the document in vertical columns on pages of the size and margins (millimetres),
// with its fonts embedded and its text searchable, as the horizontal PDF has it.
QByteArray verticalPdf(const QTextDocument* document, const QPageSize& pageSize,
                       const QMarginsF& marginsMm);

} // namespace appkit
