#pragma once
// The text view's vertical layout: the paragraphs of a QTextDocument set in columns that run top to
// bottom and follow each other from right to left. Ideographs, kana and full-width forms stand
// upright in the font's vertical forms (shaped top to bottom by HarfBuzz); runs of Latin letters
// and digits lie rotated 90° clockwise. Each run is drawn as a QGlyphRun under a transform of its
// own.
//
// Coordinates are those of the layout at magnification 1.0: x to the right, y down, the origin at
// the top left of the whole layout; the first column lies at the right edge. A layout narrower
// than the view's width keeps to the right edge of the view.
//
// The layout is lazy: a paragraph is shaped when something asks for it (painting, the caret, a
// hit); until then its width is estimated from its length. An index of the widths places every
// paragraph without shaping it, and shapeSome() shapes the rest in slices from the event loop
// for their widths.

#include <QGlyphRun>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QRectF>
#include <QTextCharFormat>

#include "platform/appkit/text/ExtentIndex.h"
#include "platform/appkit/text/VerticalTableGrid.h"

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QTextBlock;
class QTextDocument;
class QTextTable;

namespace richtext {
class ListNumbering;
}

namespace appkit {

class VerticalLayout : public QObject {
    Q_OBJECT
public:
    static constexpr double kEverywhere = 1e300;

    explicit VerticalLayout(QTextDocument* document, QObject* parent = nullptr);
    ~VerticalLayout() override;

    QTextDocument* document() const { return document_; }

    // For paper and PDF: ordinary kana take the glyphs of the font's character map in place of
    // their vertical alternates (nearly the same design), so that the PDF's text map, which
    // knows only those, reads them back. Small kana and turned marks keep their vertical forms.
    void setPrefersMappedKana(bool on) { prefersMappedKana_ = on; }

    // Lets go of the shapes of the paragraphs that lie wholly right of x (paper: pages drawn).
    void releaseShapesRightOf(double x);

    // Paper, page by page: shapes the paragraph at blockNumber and adds the left edges of its
    // columns to `depths`, as distances from its right edge; a table that starts there adds the
    // left edges of its rows, its paragraphs keeping only their widths until a page draws them
    // (`goOn` is asked between two of them; false stops). The paragraphs before it keep their
    // places from the layout's right edge whatever the ones after it turn out to be.
    struct ColumnRun {
        double width = 0;   // what it takes of the layout's width
        bool inked = false; // it has text (a table: always)
        int next = 0;       // the paragraph after it
        bool stopped = false;
    };
    ColumnRun shapeColumnsAt(int blockNumber, std::vector<double>& depths,
                             const std::function<bool()>& goOn = {}) const;
    int blockCount() const;

    // The view's size in layout units: its height is the length of the columns (less the
    // document's margin above and below), its width the least width of the layout.
    void setViewSize(double width, double height);
    double width() const;
    double height() const { return viewHeight_; }

    // A thin rectangle across the column where the caret stands before the character at the
    // position (after the last one at the end of a paragraph). A position that begins a column
    // also ends the one before it: trailing, the caret stands there, after its last character.
    QRectF caretRect(int position, bool trailing = false) const;
    // The cell of the character at the position; empty at the end of a paragraph.
    QRectF characterRect(int position) const;
    // The ink of the glyphs drawn for the character at the position, as painted.
    QRectF glyphInkRect(int position) const;
    // The face and glyph numbers drawn for the character at the position (none at the end of a
    // paragraph).
    QGlyphRun glyphsAt(int position) const;
    // What the paragraph holding the position shows: a list item's marker before its text, the
    // input method's pre-edit text within it.
    QString shownText(int position) const;
    // The position the caret takes for a click at the point.
    int hitTest(const QPointF& point) const;
    // The position at the same height in the next column (step 1, to the left) or the previous
    // one (step -1); the end or the start of the text where there is none.
    int positionInNeighbourColumn(int position, int step, bool trailing = false) const;
    // The first and the end position of the column that holds the position (the end of a full
    // column is shown trailing).
    int columnStart(int position, bool trailing = false) const;
    int columnEnd(int position, bool trailing = false) const;
    // The left and right edges of the paragraph that holds the position.
    std::pair<double, double> paragraphSpan(int position) const;
    // The positions of the paragraphs that lie within [left, right].
    std::pair<int, int> positionRange(double left, double right) const;

    struct Selection {
        int from = 0;
        int to = 0;
        QTextCharFormat format; // background, foreground, underline (drawn on the right side)
    };
    struct PaintContext {
        QRectF clip;
        int cursorPosition = -1;
        bool cursorTrailing = false;
        QList<Selection> selections;
        QPalette palette;
    };
    // Shapes the paragraphs within [left, right] ahead of drawing them.
    void prepare(double left, double right) const;
    void draw(QPainter* painter, const PaintContext& context) const;

    // The left edges of all columns, right to left (each column's right edge is the left edge of
    // the one before it; the first one's is width() less the document's margin); a table gives
    // the left edges of its rows, empty paragraphs at the end give none. Shapes the whole text:
    // for printing.
    std::vector<double> columnLefts() const;

    // Shapes estimated paragraphs for up to the time given (and frees what a change let go of);
    // answers whether any work remains. They keep only their widths: the view shapes what it
    // shows again as it shows it.
    bool shapeSome(int milliseconds);
    bool fullyShaped() const { return widths_.estimatedCount() == 0; }
    bool hasBackgroundWork() const { return widths_.estimatedCount() > 0 || !retired_.empty(); }
    // The share of the paragraphs shaped so far, 0 to 1.
    double shapedShare() const;

signals:
    // A paragraph's width changed: its left edge stood at oldLeft, the layout grew by growth.
    void blockResized(double oldLeft, double growth);
    // What is drawn changed between the two x coordinates (±Everywhere: all of it).
    void changed(double left, double right);

private:
    struct Block;
    struct Entry;
    struct Place {
        int block = -1;
        const Block* b = nullptr;
        int column = 0;
        double y = 0; // from the top of the column
    };
    Place placeOf(int position, bool trailing) const;

    void rebuild();
    void documentChanged(int position, int removed, int added);
    Block* shaped(int blockNumber) const;
    void setEntryWidth(int blockNumber, double width) const;
    // A paragraph's own width changed (in a table, the table's may follow).
    void setOwnWidth(int blockNumber, double width) const;
    // Tables: their grids read afresh, and the widths of their paragraphs placed in them.
    void readTables();
    void placeTables();
    void placeTable(int table);
    // `added` characters at `position` took the place of others, and the paragraphs
    // first..lastOld became first..lastNew: the tables the change reached are read afresh, those
    // after it move with their paragraphs. Answers the tables read.
    std::vector<int> updateTables(int position, int added, int first, int lastOld, int lastNew);
    // The table's cells laid out for the view's length of columns.
    void fitToColumns(VerticalTableGrid& grid) const;
    int tableOf(int blockNumber) const; // -1: in no table
    int blockInTableAt(int table, const QPointF& point) const;
    double columnLengthOf(int blockNumber) const; // 0: the view's
    // The right edge and the top of a paragraph's first column.
    double blockRight(int blockNumber) const;
    double blockTop(int blockNumber) const;
    // The last paragraph that lies at x: a table's last when x falls within the table.
    int lastBlockAtX(double x) const;
    void drawTableGrid(QPainter* painter, int table, const PaintContext& context) const;
    double estimatedWidth(const QTextBlock& block) const;
    // A paragraph shaped: its text as shown (shownTextOf), its runs and clusters, the margins and
    // line height of its format (readParagraphFormat), then its columns (breakColumns).
    std::unique_ptr<Block> shapeBlock(const QTextBlock& block) const;
    // The paragraph's text with a list item's marker before it and the input method's pre-edit
    // text within it, as they are shaped; notes their lengths and places in the block.
    QString shownTextOf(const QTextBlock& block, Block& b) const;
    void readParagraphFormat(const QTextBlock& block, Block& b) const;
    void breakColumns(Block& block) const;
    double blockLeft(int blockNumber) const;
    int blockAtX(double x) const;
    int clusterAt(const Block& b, int offset) const;
    // The shaped paragraph holding the position and the index of the cluster it falls in; a null
    // block when the position has none (yet).
    struct ClusterPlace {
        int blockNumber = -1;
        const Block* block = nullptr;
        int cluster = -1;
    };
    ClusterPlace clusterPlaceOf(int position) const;
    double columnRight(int blockNumber, const Block& b, int column) const;
    int positionInColumn(int blockNumber, const Block& b, int column, double y) const;
    void drawBlock(QPainter* painter, int blockNumber, const PaintContext& context) const;
    // The readings of the rubies in the blocks, beside their base on its right.
    void drawRubies(QPainter* painter, int firstBlock, int lastBlock,
                    const PaintContext& context) const;

    // The list numbers, read afresh after each change of the document.
    richtext::ListNumbering& numbering() const;

    QPointer<QTextDocument> document_;
    mutable std::unique_ptr<richtext::ListNumbering> numbering_;
    double viewWidth_ = 0;
    double viewHeight_ = 0;
    double estimatedAdvance_ = 16;
    double estimatedPitch_ = 23;
    mutable std::vector<Entry> entries_;
    // What each paragraph takes of the layout's width (a table: its first paragraph the table's
    // width, the others none), shaped or estimated.
    mutable ExtentIndex widths_;
    // Shaped paragraphs a change let go of, freed by the slices in the background.
    std::vector<std::unique_ptr<Block>> retired_;
    // The top-level tables, in the order of their paragraphs.
    mutable std::vector<VerticalTableGrid> tables_;
    int shapeCursor_ = 0;
    bool prefersMappedKana_ = false;
    int releasedUpTo_ = 0;
    mutable bool shapingInBackground_ = false;
};

} // namespace appkit
