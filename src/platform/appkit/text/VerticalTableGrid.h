#pragma once
// The geometry of a table in vertical writing: the table turned as vertical text turns a page.
// A row runs down one band of columns, its cells one below the other; the next row stands to the
// left of it. A table column's width in horizontal text is the length of its cells along the
// columns here; the border and the padding stay what they are.
//
// The grid holds where the table's cells and their paragraphs (blocks) lie; the widths of the
// paragraphs come from the vertical layout, which sets them as it shapes them.

#include <QPointer>
#include <QRectF>
#include <QTextTable>

#include <vector>

class QTextDocument;

namespace appkit {

class VerticalTableGrid {
public:
    struct Cell {
        int row = 0;
        int column = 0;
        int rowSpan = 1;
        int columnSpan = 1;
        int firstBlock = 0; // block numbers in the document
        int lastBlock = 0;
        double content = 0; // the widths of its paragraphs summed
    };

    // The top-level tables of the document, in document order.
    static std::vector<VerticalTableGrid> read(const QTextDocument* document);

    explicit VerticalTableGrid(QTextTable* table);

    QTextTable* table() const { return table_; }
    int firstBlock() const { return firstBlock_; }
    int lastBlock() const { return lastBlock_; }
    const std::vector<Cell>& cells() const { return cells_; }
    // The cell holding the block (one of the table's).
    int cellOfBlock(int blockNumber) const;
    // The cell that covers the grid place, -1 where none does.
    int cellAt(int row, int column) const;

    // Lays the cells' lengths out for columns of the given length (the table's own width
    // constraints turned); the least length of a cell holds one character of the given size.
    void setColumnLength(double length, double leastCharacter);
    // The length the paragraphs of a cell take (within its padding).
    double innerLength(int cell) const;

    // A paragraph's width changed: its cell's content and its row's band follow. Answers whether
    // the table's width changed.
    bool setBlockWidth(int blockNumber, double oldWidth, double newWidth);
    double width() const { return width_; }

    // Where things lie for a table whose right edge stands at `right` and top at `top`.
    QRectF cellRect(int cell, double right, double top) const;
    // The right edge and the top of the cell's first paragraph.
    double innerRight(int cell, double right) const;
    double innerTop(int cell, double top) const;
    // The row band and the table column at a point (clamped to the table).
    int rowAt(double x, double right) const;
    int columnAt(double y, double top) const;
    // The left edges of the row bands, right to left.
    std::vector<double> bandLefts(double right) const;

    double border() const { return border_; }

    // Paragraphs came or went before the table: its block numbers move by `delta`.
    void shiftBlocks(int delta) {
        firstBlock_ += delta;
        lastBlock_ += delta;
        for (Cell& cell : cells_) {
            cell.firstBlock += delta;
            cell.lastBlock += delta;
        }
    }

private:
    void updateRow(int row);

    QPointer<QTextTable> table_;
    int firstBlock_ = 0;
    int lastBlock_ = 0;
    int rows_ = 0;
    int columns_ = 0;
    double border_ = 0;
    double padding_ = 0;
    std::vector<Cell> cells_;     // in block order
    std::vector<int> placeCells_; // rows_ x columns_: the cell covering each grid place
    std::vector<double> lengths_; // per table column, along the columns of text
    std::vector<double> tops_;    // per table column, from the table's top (columns_ + 1)
    std::vector<double> bands_;   // per row: the width of its band, its left border included
    std::vector<double> rights_;  // per row, from the table's right edge (rows_ + 1)
    double width_ = 0;
};

} // namespace appkit
