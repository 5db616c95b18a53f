#pragma once
// The geometry of a table in vertical writing: the table turned as vertical text turns a page.
// A row runs down one band of columns, its cells one below the other; the next row stands to the
// left of it. A cell's width in horizontal text is its length along the columns here, and where
// it starts across horizontal text is where it starts down them: the table's cells are sized as
// horizontal text sizes them, for text as wide as the columns here are long. The border and the
// padding stay what they are.
//
// The grid holds where the table's cells and their paragraphs (blocks) lie; the widths of the
// paragraphs come from the vertical layout, which sets them as it shapes them. A cell's
// paragraphs follow each other to the left; a table within a cell stands among them as one
// piece, a grid of its own laid out in the cell's length.

#include <QBrush>
#include <QPointer>
#include <QRectF>
#include <QTextTable>

#include <optional>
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
        double content = 0;      // the widths of its paragraphs and tables summed
        std::vector<int> nested; // the tables within it, in block order
    };
    // A cell drawn: its rectangle, its background and the width of its border.
    struct CellBox {
        QRectF rect;
        QBrush background;
        double border = 0;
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

    // Lays the cells' lengths out for columns of the given length, as horizontal text lays the
    // table out in text of that width (when first asked for: that takes a layout of the table);
    // where that cannot be had, from the table's own width constraints, the least length of a
    // cell holding one character of the given size.
    void setColumnLength(double length, double leastCharacter);
    // The length the paragraphs of a cell take (within its padding).
    double innerLength(int cell) const;
    // The same from the table's width constraints alone, without laying the table out: for the
    // estimates of paragraphs not yet shaped.
    double estimatedInnerLength(int cell) const;

    // A paragraph's width changed: its cell's content and its row's band follow (and so do those
    // of the tables it stands in within the table). Answers whether the table's width changed.
    bool setBlockWidth(int blockNumber, double oldWidth, double newWidth);

    // Where a paragraph of the table lies, in a table whose right edge stands at `right` and top
    // at `top`, and the length of its columns; the same from the estimate of the cells' lengths.
    double blockRight(int blockNumber, double right) const;
    double blockTop(int blockNumber, double top) const;
    double columnLength(int blockNumber) const;
    double estimatedColumnLength(int blockNumber) const;
    // The paragraph at a point of the table (the cell's last where the point lies left of all).
    int blockAt(const QPointF& point, double right, double top) const;
    // The cells of the table and of the tables within it.
    std::vector<CellBox> cellBoxes(double right, double top) const;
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
        for (VerticalTableGrid& within : nested_) within.shiftBlocks(delta);
    }

private:
    // Per table column, from the table's top: where the content of a cell starting in it starts,
    // where that of a cell ending in it ends, and where its cells' borders start (columns + 1).
    struct Spans {
        std::vector<double> starts;
        std::vector<double> ends;
        std::vector<double> tops;
        double innerLength(const Cell& cell) const;
    };

    void updateRow(int row);
    // The table within the cell that holds the block, -1 where none does.
    int nestedAt(const Cell& cell, int blockNumber) const;
    double widthOf(int blockNumber) const;
    // The right edge of what stands at the block in its cell (a paragraph, or a table within).
    double itemRight(int cell, int blockNumber, double right) const;
    const Spans& spans() const;
    std::optional<Spans> sizedAsHorizontal() const;
    Spans sizedByConstraints(double leastCharacter) const;
    void placeColumnTops(Spans& spans) const;

    QPointer<QTextTable> table_;
    int firstBlock_ = 0;
    int lastBlock_ = 0;
    int rows_ = 0;
    int columns_ = 0;
    double border_ = 0;
    double padding_ = 0;
    std::vector<Cell> cells_;     // in block order
    std::vector<int> placeCells_; // rows_ x columns_: the cell covering each grid place
    double columnLength_ = 0;
    double leastCharacter_ = 0;
    // Within a cell: the length of the cell as horizontal text sizes it, once it is known.
    std::optional<double> exactLength_;
    Spans estimate_;
    mutable std::optional<Spans> spans_; // the cells as horizontal text sizes them
    std::vector<double> bands_;          // per row: the width of its band, its left border included
    std::vector<double> rights_;         // per row, from the table's right edge (rows_ + 1)
    double width_ = 0;
    std::vector<double> widths_; // per block of the table, the width of its paragraph
    // The tables within the cells; their column lengths follow the cells'.
    mutable std::vector<VerticalTableGrid> nested_;
};

} // namespace appkit
