// Generated RTF documents that are heavy in tables, the way word processors write them: one table
// of very many rows, an outer table whose cells each hold nested tables, and one table of very
// many cells. The same arguments give the same bytes.
#pragma once

#include <QByteArray>

namespace bench {

// One table of `rows` rows of two cells of short Japanese text and numbers (about 55 bytes a row).
QByteArray longTableRtf(int rows);

// One table of `rows` rows of one cell each; the cell holds a tower of tables at \itap 2 .. depth,
// each of one row of two cells, the first holding a line of text and the next level, the second
// text. The document has rows * (depth - 1) nested tables; depth may go far beyond what
// readers keep.
QByteArray nestedTablesRtf(int rows, int depth = 2);

// One table of `cells` cells in rows of `columns` cells, each cell one short word.
QByteArray manyCellsRtf(int cells, int columns = 20);

} // namespace bench
