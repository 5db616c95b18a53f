#pragma once
// The rich text view's pasteboard forms: what a copy or a drag of a range carries (RTF from our
// writer with its pictures, HTML, plain text as shown) and how what a paste or a drop carries
// goes into the text, the richest form first.

class QMimeData;
class QTextCursor;
class QTextDocument;

namespace appkit {

// The rich clipboard's forms of a range [from, to) of a document: text/rtf (the RTF writer,
// pictures embedded), text/html and text/plain. The caller owns the result.
QMimeData* mimeDataForRange(const QTextDocument* document, int from, int to);

// The plain form of the cursor's selection alone, for a view that takes no styled text. The
// caller owns the result.
QMimeData* plainMimeDataForSelection(const QTextCursor& cursor);

// Whether the data carries something insertMimeData would insert with the same switches. Data
// that holds nothing but local files is a file to open, not text: it is declined, so a drop of
// it travels on to the window.
bool canInsertMimeData(const QMimeData* source, bool rich, bool graphics);

// Inserts what the data carries at the cursor, richest form first: RTF, HTML, then plain text;
// with graphics on, a picture as an image. rich off takes the plain text only. Answers whether
// anything was inserted.
bool insertMimeData(QTextCursor& cursor, const QMimeData* source, bool rich, bool graphics);

} // namespace appkit
