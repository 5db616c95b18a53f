// The columns of a table read from a file. A file gives each row its own cells: a left edge
// (\trleft) and each cell's right edge (\cellx), so that one row may have a cell as wide as two of
// the next row's, or start further right. The table's columns are made from the edges of all its
// rows, each cell spanning the columns between its edges; the grid positions a row has no cell
// for (before its first cell, after its last) are filler cells, which the writer leaves out.
#pragma once

#include "platform/richtext/RtfDocumentModel.h"

#include <QTextFormat>

#include <vector>

namespace richtext {

enum TableGridProperty : int {
    // QTextTableCellFormat: a grid position the row has no cell for (true); drawn as nothing.
    TableCellFiller = QTextFormat::UserProperty + 0x5300,
    // QTextTableCellFormat: a cell merged from cells of its own (\clmgf, \clmrg), written back so.
    TableCellMergedCells,
    // QTextTableFormat: the table's left edge as the file gives it, in layout units (the table
    // is laid out from the text's left edge when it lies left of it).
    TableLeftEdge,
};

struct TableGrid {
    // The columns' edges in layout units, ascending; one more than there are columns. Empty when
    // no row gives edges, or a row holds more cells than it gives edges for: the columns are then
    // as many as the longest row's cells, laid out by their content.
    std::vector<double> edges;
    int columns = 0;

    // Where a cell of a row stands: its first column and how many it spans; a cell with no room
    // left in the grid spans none, and its text goes to the cell before it.
    struct Place {
        int first = 0;
        int span = 0;
    };
    // Per row, one place per cell the row defines or holds (a defined cell that the row never
    // filled is an empty cell of its own).
    std::vector<std::vector<Place>> places;
};

// The grid of the table, with at most `maxColumns` columns: beyond them the closest edges are
// taken as one.
TableGrid tableGrid(const model::Table& table, int maxColumns);

} // namespace richtext
