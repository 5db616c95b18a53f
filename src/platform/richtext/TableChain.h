// Long tables built as parts. Qt lays a table out whole, in one step that the event loop waits
// for, and its cost grows faster than its rows; so the reader builds a long top-level table as a
// chain of tables of a bounded layout cost (TableChain in RichTextProperties.h). Qt keeps an
// empty paragraph between two tables, which it lays out without height: between two parts of
// one chain that paragraph is the joint, and it is no text of the document: it is left out of
// the plain text, the counts and the written RTF. A joint that was typed into, or split by
// Return, is a paragraph of its own, and the tables on either side of it are two tables.
#pragma once

#include <QList>
#include <QString>

class QTextBlock;
class QTextCursor;
class QTextDocument;
class QTextFrame;
class QTextTable;

namespace richtext {

// A bound on what Qt lays out in one go for one part of a long table, in paragraphs of a line
// laid out once: a cell of one line costs 2 (Qt lays each cell out twice), a table nested in it
// twice its own cells. A part holds whole rows, at least one, of at most this cost together:
// 256 rows of two short cells, about 30 ms of layout.
constexpr int kTablePartCost = 1024;

// Whether the table is a part of a chain, and whether two tables are parts of the same one.
bool isTablePart(const QTextTable* table);
bool samePartsChain(const QTextTable* a, const QTextTable* b);

// Whether the block is the joint between two parts of one table.
bool isTableJoint(const QTextBlock& block);

// The positions of the document's joints, ascending (each joint is one character there).
QList<int> tableJointPositions(const QTextDocument* document);

// The document's plain text as QTextDocument::toPlainText gives it, without the joints.
QString plainText(const QTextDocument* document);

// The selection's plain text as QTextDocumentFragment gives it, without the joints.
QString plainText(const QTextCursor& selection);

// A document position as an index into plainText(document), and back: the joints before it
// are not counted (a position inside a joint is the one after it).
int plainIndexOf(const QTextDocument* document, int position);
int positionOfPlainIndex(const QTextDocument* document, int index);

// Removes the joints from `text`, the plain text of the document from position `from` on.
QString withoutTableJoints(QString text, const QTextDocument* document, int from = 0);

} // namespace richtext
