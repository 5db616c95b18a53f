#pragma once
// The text view's horizontal layout: the paragraphs and tables of the root frame, one under the
// other, each paragraph broken into lines by its own QTextLayout (the block's layout(), so the
// cursor's line movement and the text control work on it as ever), each table laid out and
// drawn by Qt's layout in a copy of its own (FlowTableMirror).
//
// It sets the text as Qt's document layout does (margins, indents, lists, alignment, line
// heights, tabs, inline images, pre-edit text, selections and the caret), but keeps the height of
// every paragraph in an index: an edit lays out again only the paragraphs it touched, and the
// paragraphs below move with the index instead of being visited. A paragraph's QTextLayout is
// put at its place when it is drawn or asked for. Pages are not its business: it lays out one
// endless page, as the view shows it (printing lays out copies with Qt's layout).
//
// A document put in whole (or a new width) is laid out lazily: until a paragraph is laid out its
// height is estimated (from its length, or the height it had before), painting and hits lay out
// what they reach, and slices from the event loop lay out the rest from the top.

#include <QAbstractTextDocumentLayout>
#include <QBasicTimer>
#include <QRectF>

#include "platform/appkit/text/ExtentIndex.h"
#include "platform/appkit/text/SliceScheduler.h"

#include <memory>
#include <unordered_map>
#include <vector>

class QTextBlock;
class QTextBlockFormat;
class QTextTable;

namespace appkit {

class FlowTableMirror;

class FlowLayout : public QAbstractTextDocumentLayout {
    Q_OBJECT
    // The text control reads and writes the caret's width by this name.
    Q_PROPERTY(int cursorWidth READ cursorWidth WRITE setCursorWidth)
public:
    explicit FlowLayout(QTextDocument* document);
    ~FlowLayout() override;

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override;
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    int cursorWidth() const { return cursorWidth_; }
    void setCursorWidth(int width) { cursorWidth_ = width; }

    // Whether every paragraph is laid out (no estimated height is left).
    bool isComplete() const { return extents_.estimatedCount() == 0; }
    // Lays out every paragraph that is not laid out yet.
    void finish() const;
    // The document is no longer shown: the background slices stop (painting and questions still
    // lay out what they reach) until resumeBackground().
    void holdBackground();
    void resumeBackground();

    // A slice of the background layout starts at most every kSliceInterval milliseconds (the
    // event loop takes input in between).
    static constexpr int kSliceInterval = 10;
    // documentSize() finishes the layout, as Qt's does, while at most this many characters wait
    // to be laid out; with more it answers with the estimated heights. Kept small: the view asks
    // at every size report, and a few thousand characters of table cells already take a tenth of
    // a second.
    static constexpr int kFinishOnAskCharacters = 4000;
    // A document this short is laid out at once when it is put in whole (or at a new width).
    static constexpr int kLaidOutAtOnceCharacters = 64000;

signals:
    // The document holds a frame that the flow layout does not set (one that is not a table of
    // the root frame, or a table it cannot mirror): it is for Qt's layout.
    void framesAppeared();

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
    void resizeInlineObject(QTextInlineObject item, int posInDocument,
                            const QTextFormat& format) override;
    void timerEvent(QTimerEvent* event) override;

private:
    struct Paragraph {
        double gap = 0;    // above the paragraph: the larger of its top and the last bottom margin
        double height = 0; // its lines' heights
        double width = 0;  // the widest line's end, right margin included
        int length = 1;    // characters, kept for the estimates
        bool exact = false;
        // A cell's paragraph: the table's height stands on its first cell's paragraph.
        QTextTable* table = nullptr;
        // An empty paragraph just before a table sits in the table's border; one just after
        // it, beside the table's bottom right corner. Neither takes room of its own.
        bool emptyBeforeTable = false;
        bool emptyAfterTable = false;
        double extent() const { return gap + height; }
    };
    // What the root frame gives every paragraph.
    struct FrameMetrics {
        double left = 0;          // x of the paragraphs' layouts
        double contentWidth = 0;  // the width lines are broken to
        double top = 0;           // y of the first paragraph
        double bottom = 0;        // below the last one
        double marginWidth = 0;   // left and right margins, borders and padding together
        double leftMargin = 0;
        double rightMargin = 0;
        bool valid = false;
    };

    QTextTable* tableOf(const QTextBlock& block) const;
    FlowTableMirror* mirrorOf(QTextTable* table) const;
    bool layOutCell(int index, const QTextBlock& block, QTextTable* table) const;
    void syncTable(QTextTable* table) const;
    bool fillCell(int index, const QTextBlock& block, QTextTable* table, bool first) const;
    double tableTop(QTextTable* table) const;
    void readFrame();
    // Answers whether the heights were kept (as estimates) rather than estimated afresh.
    bool resetAll(bool keepHeights, double oldWidth);
    // Lays the whole document out afresh: at once if it is short, else in slices.
    void relayOutWhole(bool keepHeights, double oldWidth, bool edited = false);
    // Estimates the paragraphs not laid out yet from what the laid-out ones showed.
    void reestimatePending();
    void spliceChange(int from, int charsAdded);
    double dpiScale() const;
    double defaultDpi() const;
    double marginScale() const;
    double blockIndent(const QTextBlockFormat& format) const;
    // Lays the paragraph out as Qt's layout does; answers whether its extent changed. Its steps:
    // where it sits among tables and its gap above, then its lines.
    bool layOut(int index, const QTextBlock& block) const;
    void placeAmongTables(Paragraph& p, const QTextBlock& block,
                          const QTextBlockFormat& format) const;
    struct LinesBuilt {
        double height = 0; // of all lines, the last one's whole height included
        double widest = 0; // the widest line's end, right margin included
    };
    // Breaks the paragraph's layout into lines and sets them one under the other.
    LinesBuilt buildLines(QTextLayout* layout, const QTextBlock& block,
                          const QTextBlockFormat& format) const;
    double gapOf(const QTextBlock& block, const QTextBlockFormat& format) const;
    void estimate(int index, const QTextBlock& block) const;
    // Whether the index holds the document's paragraphs (a change may not be reported yet).
    bool inStep() const;
    void ensureExact(int index, const QTextBlock& block) const;
    // The paragraph's extent and whether it is laid out, into the index.
    void syncExtent(int index) const;
    double topOf(int index) const;   // where the paragraph's extent starts
    double layoutY(int index) const; // where its QTextLayout stands
    int indexAt(double y) const;     // the paragraph whose extent holds y
    void place(int index, const QTextBlock& block) const;
    double totalHeight() const;
    double contentWidth() const;
    void layOutSlice(int budgetMs) const;
    // One slice from the event loop, its changes reported; answers whether any work is left.
    bool backgroundSlice(int milliseconds) const;
    void reportChanges() const;
    void scheduleReport() const;
    // The lines of a paragraph as its layout has them (positions from the paragraph's start).
    struct LineShape {
        int start = 0;
        int length = 0;
        double y = 0;
        double height = 0;
        bool operator==(const LineShape&) const = default;
    };
    static std::vector<LineShape> linesOf(const QTextBlock& block);
    // The part of the paragraph, laid out again after the edit noted in edited_, whose lines
    // differ from what they were; empty when that is not known.
    QRectF changedLines(int index, const QTextBlock& block) const;
    void drawParagraph(QPainter* painter, const PaintContext& context, const QTextBlock& block,
                       const QRectF& clipRect, const Paragraph& paragraph) const;
    void drawBorders(QPainter* painter, const PaintContext& context, const QTextBlock& block,
                     const Paragraph& paragraph) const;

    mutable std::vector<Paragraph> paragraphs_;
    mutable std::unordered_map<QTextTable*, std::unique_ptr<FlowTableMirror>> mirrors_;
    // Each paragraph's extent, laid out or estimated, and where it starts below frame_.top.
    mutable ExtentIndex extents_;
    mutable int pendingChars_ = 0; // the characters of the paragraphs not laid out
    mutable int nextPending_ = 0; // where the background looks for the next one
    mutable double widest_ = 0;
    mutable bool widestDirty_ = false;
    mutable double firstMoved_ = -1; // the top of the first paragraph that moved since the report
    mutable QSizeF lastReported_;
    // What the laid-out paragraphs showed, for the estimates: characters and lines of the lines
    // that are full (not a paragraph's last), all lines and their heights.
    mutable double fullLineChars_ = 0;
    mutable double fullLines_ = 0;
    mutable double sampleLines_ = 0;
    mutable double sampleHeight_ = 0;
    mutable SliceScheduler slices_{
        [this](int milliseconds) { return backgroundSlice(milliseconds); }, kSliceInterval};
    mutable QBasicTimer reportTimer_;
    // An edit inside one laid-out paragraph: where it fell and the lines before it, so that an
    // edit that leaves the paragraph's height repaints only the lines it changed.
    struct EditedParagraph {
        int block = -1;
        int from = 0; // from the paragraph's start
        int removed = 0;
        int added = 0;
        std::vector<LineShape> lines;
    };
    EditedParagraph edited_;
    FrameMetrics frame_;
    bool waitsForWhole_ = false; // changes came while the document's layout was off
    bool held_ = false;          // no background slices: the document is not shown
    int cursorWidth_ = 1;
    double estimatedLine_ = 16;
    double estimatedAdvance_ = 12;
};

} // namespace appkit
