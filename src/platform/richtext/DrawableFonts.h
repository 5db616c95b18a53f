#pragma once
// What the layouts and the PDF's text map may ask of a font: a face is asked for its tables,
// names and metrics only when it is a font file's face, and a font is drawn at a size within the
// range the document holds.

#include <QFont>
#include <QRawFont>

namespace richtext {

// Whether the face is a font file's face. Where no usable font is found, or a size is past what
// the font engines take, Qt hands out an engine that only draws boxes: it has no tables, and its
// names must not be asked for.
bool isUsableFace(const QRawFont& face);

// The font at the size it is drawn: a size outside the document's range (a format that did not
// come in through the size commands or a file, pasted HTML say) taken back into it.
QFont drawnFont(QFont font);

} // namespace richtext
