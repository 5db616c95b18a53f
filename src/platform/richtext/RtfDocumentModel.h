// What the RTF reader makes of a file before it becomes a QTextDocument: paragraphs of runs and
// tables of cells, in reading order. Building the document from this in one pass lets the reader
// keep whole table rows until they are complete and insert text in batches.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextListFormat>
#include <QTextTableCellFormat>
#include <QTextTableFormat>

#include <climits>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace richtext::model {

struct Image {
    QByteArray bytes;
    QString fileName; // the RTFD attachment name, empty for embedded pictures
    double width = 0; // layout units (TextLengths.h); 0 = natural size
    double height = 0;
};

struct Run {
    QString text;
    int format = 0;  // index into Document::formats
    int image = -1;  // index into Document::images; the run is one object character then
};

struct Paragraph {
    Paragraph() = default;
    Paragraph(Paragraph&&) noexcept = default;
    Paragraph& operator=(Paragraph&&) noexcept = default;
    QTextBlockFormat block;
    int charFormat = 0;       // the paragraph mark's character format
    int listKey = INT_MIN;    // INT_MIN: not in a list
    int listLevel = 0;
    QTextListFormat list;
    std::vector<Run> runs;
};

struct Table;
using Block = std::variant<Paragraph, std::unique_ptr<Table>>;

struct Cell {
    Cell() = default;
    Cell(Cell&&) noexcept = default;
    Cell& operator=(Cell&&) noexcept = default;
    std::vector<Block> blocks;
    QTextTableCellFormat format;
    int hMerge = 0; // 1 first of a horizontal merge, 2 merged into the one before
    int vMerge = 0; // 1 first of a vertical merge, 2 merged into the one above
};

struct Row {
    Row() = default;
    Row(Row&&) noexcept = default;
    Row& operator=(Row&&) noexcept = default;
    std::vector<Cell> cells;
    double left = 0;                // layout units: where the first cell begins
    std::vector<double> rightEdges; // layout units, one per defined cell
    std::vector<int> widthType;     // 1 automatic, 2 percentage, else fixed
    std::vector<double> percent;
};

struct Table {
    Table() = default;
    Table(Table&&) noexcept = default;
    Table& operator=(Table&&) noexcept = default;
    QTextTableFormat format;
    std::vector<Row> rows;
};

struct Document {
    // The distance between the default tab stops, in layout units; absent where the file sets
    // none.
    std::optional<double> defaultTab;
    std::vector<QTextCharFormat> formats;
    std::vector<Image> images;
    std::vector<Block> body;
};

} // namespace richtext::model
