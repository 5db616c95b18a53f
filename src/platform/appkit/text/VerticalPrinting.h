#pragma once
// Vertical writing on paper: the document laid out in columns as long as the printable height of
// the page, the pages filled from the right with whole columns, page after page.

#include "platform/richtext/DocumentPages.h"

#include <QByteArray>
#include <QMarginsF>
#include <QPageSize>

class QPagedPaintDevice;
class QTextDocument;

namespace appkit {

// Paints the document on the pages of the device (a printer or a PDF writer); answers false when
// the device cannot be painted on or the progress function answers false. The function is told
// the share done, 0 to 1: once the document has been read (the only time it is read: the
// reports may let it change or go), once its copy is built, between slices of the shaping of a
// long text, and after each page.
bool printVertically(const QTextDocument* document, QPagedPaintDevice* device,
                     const richtext::PageProgress& progress = {});

// PDF data of the document in vertical columns on pages of the size and margins (millimetres),
// with its fonts embedded and its text searchable, as the horizontal PDF has it.
QByteArray verticalPdf(const QTextDocument* document, const QPageSize& pageSize,
                       const QMarginsF& marginsMm, const richtext::PageProgress& progress = {});

} // namespace appkit
