#pragma once
// A table of the flow layout's document, laid out by Qt's document layout in a copy of its own:
// a small document that holds the table alone, at the width of the real one. The copy gives the
// table's height, draws its cells, borders and colours, and answers hits in it; the line breaks
// of its cells are copied into the real cells' layouts, so the cursor moves through them as it
// would under Qt's layout of the whole document. Positions map by a constant offset.

#include <QPointer>
#include <QRectF>

#include <memory>
#include <optional>

class QPainter;
class QTextBlock;
class QTextDocument;
class QTextTable;
class QPaintDevice;

#include <QAbstractTextDocumentLayout>

namespace appkit {

class FlowTableMirror {
public:
    // Whether a copy of the table is cheap enough to make on each edit in it: a very large table
    // (thousands of cells) is left, with its document, to Qt's layout.
    static bool suits(QTextTable* table);

    explicit FlowTableMirror(QTextTable* table);
    ~FlowTableMirror();

    QTextTable* table() const { return table_; }
    // Copies the table and lays the copy out; answers false when the copy does not mirror the
    // table (the flow layout then leaves the document to Qt's layout).
    // `fraction`: the part of a pixel below the real table's top (in 64ths); the copy's table
    // stands on the same part, so that borders and text fall on the same pixels.
    // `textWidth`: the width of the text the table is laid out in, where it is not the real
    // document's (negative: the real document's page width).
    bool rebuild(QPaintDevice* device, double fraction, double textWidth = -1);
    double fraction() const { return fraction_; }
    bool isCurrent() const { return current_; }
    void invalidate() { current_ = false; }

    // The table's frame in the copy (its top is where the real table's top stands at `top`).
    QRectF frameRect() const { return frame_; }
    // The real cell block's rectangle, the table's top standing at `top`.
    QRectF blockRect(const QTextBlock& block, double top) const;
    // The block's lines as in the copy (the real block's layout takes them).
    void copyLines(const QTextBlock& block) const;
    void draw(QPainter* painter, const QAbstractTextDocumentLayout::PaintContext& context,
              double top) const;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy, double top) const;
    // The left and right edges of a cell's content (within its padding), from the left edge of
    // the text the table stands in; empty where the cell has no laid out paragraph.
    struct Span {
        double left = 0;
        double right = 0;
    };
    std::optional<Span> cellContent(int row, int column) const;

private:
    // Where the real table starts now: the text before it may have changed since the copy.
    int realFirst() const;
    int toCopy(int position) const;
    int fromCopy(int position) const;
    QTextBlock copyBlock(const QTextBlock& block) const;

    QPointer<QTextTable> table_;
    std::unique_ptr<QTextDocument> copy_;
    QPointer<QTextTable> copied_;
    int copyFirst_ = 0; // the copy's first position in the table
    QRectF frame_;
    bool current_ = false;
    double fraction_ = 0;
};

} // namespace appkit
