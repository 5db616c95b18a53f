#include "platform/richtext/DocumentBuilder.h"

#include "platform/richtext/ListNumbering.h"

#include "platform/richtext/RichTextProperties.h"
#include "platform/richtext/TableChain.h"

#include <QAtomicInt>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cstdint>
#include <map>

namespace richtext {

namespace {

// Tables wider than this are folded into their last column: Word's own limit, and a bound on
// what a hostile row of thousands of \cell marks can cost.
constexpr int kMaxColumns = 63;

QAtomicInt imageSerial;
// Numbers the long lists built as parts, unique in the process so that parts of lists pasted
// from another document never join a list of this one.
QAtomicInt listChainSerial;
// The same for long tables built as parts.
QAtomicInt tableChainSerial;
// More levels of nested tables than the reader builds.
constexpr int kAllLevels = 64;

// Costs of Qt's layout, in paragraphs of a line: Qt lays a table out by laying each of its cells
// out twice (once for the columns' widths, once at its width), so a table nested in a cell costs
// twice as much as its cells each time that cell is laid out, and nesting multiplies: a tower
// of 16 nested tables costs 2^16 times its text.
using Cost = std::int64_t;
constexpr Cost kCostCap = Cost(1) << 40;

// The layout of content at nesting `depth` (0: the body, 1: a cell of a top-level table), with
// the tables of levels up to `keep` built as tables and deeper ones as their cells' paragraphs.
Cost contentCost(const std::vector<model::Block>& blocks, int depth, int keep) {
    Cost cost = 0;
    for (const auto& block : blocks) {
        if (const auto* p = std::get_if<model::Paragraph>(&block)) {
            cost += 1;
            for (const auto& r : p->runs) cost += r.text.size() / 64;
        } else if (const auto* t = std::get_if<std::unique_ptr<model::Table>>(&block); t && *t) {
            const bool kept = depth + 1 <= keep;
            Cost cells = 0;
            for (const auto& row : (*t)->rows)
                for (const auto& cell : row.cells)
                    cells += contentCost(cell.blocks, kept ? depth + 1 : depth, keep);
            cost += kept ? 2 * cells : cells;
        }
        if (cost >= kCostCap) return kCostCap;
    }
    return cost;
}

// One row of a top-level table, laid out in one go.
Cost rowCost(const model::Row& row, int keep) {
    Cost cost = 0;
    for (const auto& cell : row.cells) cost += 2 * contentCost(cell.blocks, 1, keep);
    return std::min(cost, kCostCap);
}

// A row of a top-level table is laid out in one go, with everything nested in it. Tables nested
// two levels deep and more multiply the cost, so a row that would cost more than
// kNestingCostLimit keeps fewer levels: the deeper tables are built as their cells' paragraphs,
// from the deepest level up, until it does not (but a table in a top-level cell stays a table).
// A row dearer than kRowCostLimit even so, whose cost grows only with its content, has that
// table flattened too, and at last becomes paragraphs of the body itself. Real documents stay
// below both; a file of thousands of tables nested in one another does not. A row that keeps
// its nesting costs no more than a part of rows: the text view lays it out in one slice.
constexpr Cost kNestingCostLimit = kTablePartCost;
constexpr Cost kRowCostLimit = Cost(64) * kTablePartCost;

// How many levels of tables the blocks hold, themselves included.
int levelsIn(const std::vector<model::Block>& blocks) {
    int levels = 0;
    for (const auto& block : blocks)
        if (const auto* t = std::get_if<std::unique_ptr<model::Table>>(&block); t && *t)
            for (const auto& row : (*t)->rows)
                for (const auto& cell : row.cells) levels = std::max(levels, 1 + levelsIn(cell.blocks));
    return levels;
}

// The deepest level of tables that row keeps (0: the row itself becomes paragraphs).
int keptLevels(const model::Row& row) {
    if (rowCost(row, kAllLevels) <= kNestingCostLimit) return kAllLevels;
    int levels = 1;
    for (const auto& cell : row.cells) levels = std::max(levels, 1 + levelsIn(cell.blocks));
    for (int keep = levels - 1; keep >= 2; --keep)
        if (rowCost(row, keep) <= kNestingCostLimit) return keep;
    for (int keep = 2; keep >= 1; --keep)
        if (rowCost(row, keep) <= kRowCostLimit) return keep;
    return 0;
}

bool continuesMerge(const model::Row& row) {
    return std::any_of(row.cells.begin(), row.cells.end(),
                       [](const model::Cell& c) { return c.vMerge == 2; });
}

// How a top-level table is built: parts of rows [begin, end) of at most kTablePartCost (a
// dearer row is a part of its own; a part never begins with a row that continues a vertical
// merge), and rows flattened into paragraphs (keep 0) between them.
struct Piece {
    int begin = 0, end = 0;
    bool flat = false;
};

std::vector<Piece> piecesOf(const model::Table& t, const std::vector<int>& keep) {
    std::vector<Piece> pieces;
    Cost cost = 0;
    const int rows = int(t.rows.size());
    for (int r = 0; r < rows; ++r) {
        if (keep[r] == 0) {
            pieces.push_back({r, r + 1, true});
            continue;
        }
        const Cost row = rowCost(t.rows[r], keep[r]);
        const bool open = !pieces.empty() && !pieces.back().flat;
        if (!open || (cost + row > kTablePartCost && !continuesMerge(t.rows[r]))) {
            pieces.push_back({r, r, false});
            cost = 0;
        }
        pieces.back().end = r + 1;
        cost += row;
    }
    return pieces;
}

class Builder {
  public:
    Builder(model::Document& m, QTextDocument* d) : m_(m), doc_(d), cursor_(d) {}

    // Top-level blocks that follow those of the runs before; their formats and pictures are
    // the model's.
    void run(std::vector<model::Block>& body) {
        emitInto(cursor_, body, 0, kAllLevels, bodyFresh_);
    }

  private:
    const QTextCharFormat& format(int index) const {
        static const QTextCharFormat empty;
        return index >= 0 && index < static_cast<int>(m_.formats.size()) ? m_.formats[index]
                                                                          : empty;
    }

    // The blocks of a container at nesting `depth` (0: the body), tables deeper than `keep`
    // flattened into their cells' paragraphs.
    void emitBlocks(QTextCursor& cursor, std::vector<model::Block>& blocks, int depth = 0,
                    int keep = kAllLevels) {
        bool fresh = true; // the cursor's block has not been given to a paragraph yet
        emitInto(cursor, blocks, depth, keep, fresh);
    }

    void emitInto(QTextCursor& cursor, std::vector<model::Block>& blocks, int depth, int keep,
                  bool& fresh) {
        for (auto& block : blocks) {
            if (auto* p = std::get_if<model::Paragraph>(&block)) {
                emitParagraph(cursor, *p, fresh);
                fresh = false;
            } else if (auto* t = std::get_if<std::unique_ptr<model::Table>>(&block); t && *t) {
                if (depth + 1 <= keep) {
                    emitTable(cursor, **t, depth + 1, keep, fresh);
                } else {
                    for (auto& row : (*t)->rows)
                        for (auto& cell : row.cells) emitInto(cursor, cell.blocks, depth, keep, fresh);
                }
            }
        }
    }

    void emitParagraph(QTextCursor& cursor, model::Paragraph& p, bool fresh) {
        const QTextCharFormat& mark = format(p.charFormat);
        if (fresh) {
            cursor.setBlockFormat(p.block);
            cursor.setBlockCharFormat(mark);
        } else {
            cursor.insertBlock(p.block, mark);
        }
        if (p.listKey != INT_MIN) attachToList(cursor, p);
        for (auto& r : p.runs) {
            if (r.image >= 0 && r.image < static_cast<int>(m_.images.size())) {
                insertImage(cursor, m_.images[r.image], format(r.format));
            } else if (!r.text.isEmpty()) {
                cursor.insertText(r.text, format(r.format));
            }
        }
    }

    void attachToList(QTextCursor& cursor, const model::Paragraph& p) {
        // A paragraph at some level closes the deeper lists of the same list: their numbering
        // starts again under the next parent item.
        auto it = lists_.lower_bound({p.listKey, p.listLevel + 1});
        while (it != lists_.end() && it->first.first == p.listKey) it = lists_.erase(it);
        auto found = lists_.find({p.listKey, p.listLevel});
        if (found == lists_.end() || !found->second.list) {
            OpenList& open = lists_[{p.listKey, p.listLevel}];
            open.list = cursor.createList(p.list);
            open.items = 1;
            return;
        }
        OpenList& open = found->second;
        if (open.items < listPartItems(open.list->format())) {
            open.list->add(cursor.block());
            ++open.items;
            return;
        }
        // Each paragraph that joins a QTextList costs a look-up of every item already in it,
        // so a long list goes on in a new part with the same format, numbered on from the
        // last part; ListChain ties the parts together for the writer.
        QTextListFormat format = open.list->format();
        if (!format.hasProperty(ListChain)) {
            format.setProperty(ListChain, listChainSerial.fetchAndAddRelaxed(1) + 1);
            open.list->setFormat(format);
        }
        const int first =
            format.hasProperty(ListStartNumber) ? format.intProperty(ListStartNumber) : 1;
        format.setProperty(ListStartNumber, first + open.items);
        open.list = cursor.createList(format);
        open.items = 1;
    }

    void insertImage(QTextCursor& cursor, model::Image& image, const QTextCharFormat& base) {
        const QUrl url(QStringLiteral("velmarin-image:%1").arg(imageSerial.fetchAndAddRelaxed(1)));
        doc_->addResource(QTextDocument::ImageResource, url, image.bytes);
        QTextImageFormat f;
        f.merge(base);
        f.setName(url.toString());
        if (image.width > 0) f.setWidth(image.width);
        if (image.height > 0) f.setHeight(image.height);
        if (!image.fileName.isEmpty()) f.setProperty(AttachmentFileName, image.fileName);
        cursor.insertImage(f);
    }

    // A table at nesting `level` (1: top-level). A top-level table is built as parts of bounded
    // layout cost: Qt lays each table out whole, and a table in a cell with its cell.
    void emitTable(QTextCursor& cursor, model::Table& t, int level, int keep, bool& fresh) {
        int columns = 0;
        for (const auto& row : t.rows) columns = std::max(columns, int(row.cells.size()));
        if (t.rows.empty() || columns == 0) return;
        columns = std::min(columns, kMaxColumns);
        const int rows = static_cast<int>(t.rows.size());

        // Column widths from the row that defines the most cells.
        const model::Row* widest = nullptr;
        for (const auto& row : t.rows)
            if (!widest || row.rightEdges.size() > widest->rightEdges.size()) widest = &row;
        QTextTableFormat tf = t.format;
        if (widest && static_cast<int>(widest->rightEdges.size()) >= columns) {
            QList<QTextLength> widths;
            double left = 0;
            for (int c = 0; c < columns; ++c) {
                const double right = widest->rightEdges[c];
                // A cell whose width is "auto" (or not given) is as wide as its \cellx edge says:
                // laid out by its content instead, an empty column would shrink to nothing.
                if (widest->widthType[c] == 2 && widest->percent[c] > 0)
                    widths.append(QTextLength(QTextLength::PercentageLength,
                                              std::min(100.0, widest->percent[c])));
                else
                    widths.append(QTextLength(QTextLength::FixedLength, std::max(1.0, right - left)));
                left = right;
            }
            tf.setColumnWidthConstraints(widths);
        }
        if (level > 1 || cursor.currentFrame() != doc_->rootFrame()) {
            const std::vector<int> keeps(rows, keep);
            insertPart(cursor, t, 0, rows, columns, tf, keeps, level);
            fresh = true;
            return;
        }
        std::vector<int> keeps(rows);
        for (int r = 0; r < rows; ++r) keeps[r] = keptLevels(t.rows[r]);
        const std::vector<Piece> pieces = piecesOf(t, keeps);
        for (size_t i = 0; i < pieces.size(); ++i) {
            const Piece& piece = pieces[i];
            if (piece.flat) {
                for (auto& cell : t.rows[piece.begin].cells)
                    emitInto(cursor, cell.blocks, 0, 0, fresh);
                continue;
            }
            // Parts that follow one another make one chain; a flattened row ends it.
            const bool follows = i > 0 && !pieces[i - 1].flat;
            const bool followed = i + 1 < pieces.size() && !pieces[i + 1].flat;
            if (!follows && followed)
                tf.setProperty(TableChain, tableChainSerial.fetchAndAddRelaxed(1) + 1);
            else if (!follows)
                tf.clearProperty(TableChain);
            // The joint between two parts: an empty paragraph without properties of its own.
            if (follows) cursor.setBlockFormat(QTextBlockFormat());
            insertPart(cursor, t, piece.begin, piece.end, columns, tf, keeps, level);
            fresh = true;
        }
    }

    // Rows [begin, end) of the model as one table at the cursor, which goes on after it.
    void insertPart(QTextCursor& cursor, model::Table& t, int begin, int end, int columns,
                    const QTextTableFormat& tf, const std::vector<int>& keeps, int level) {
        QTextTable* table = cursor.insertTable(end - begin, columns, tf);
        for (int r = begin; r < end; ++r) {
            auto& cells = t.rows[r].cells;
            // Cells beyond the last column keep their text in the last one.
            for (size_t extra = columns; extra < cells.size(); ++extra) {
                auto& target = cells[columns - 1].blocks;
                for (auto& b : cells[extra].blocks) target.push_back(std::move(b));
            }
            for (int c = 0; c < columns && c < static_cast<int>(cells.size()); ++c) {
                QTextTableCell cell = table->cellAt(r - begin, c);
                QTextCursor cc = cell.firstCursorPosition();
                emitBlocks(cc, cells[c].blocks, level, keeps[r]);
                // The cell's format lives on the mark that begins its first paragraph, which the
                // paragraph's own character format replaces: it is set once the text is in.
                cell.setFormat(mergedCellFormat(cell.format(), cells[c].format));
            }
        }
        applyMerges(table, t, begin, end, columns);
        cursor = table->lastCursorPosition();
        cursor.movePosition(QTextCursor::NextBlock);
    }

    // The cell's own properties over what its first paragraph left on the cell mark.
    static QTextCharFormat mergedCellFormat(QTextCharFormat current,
                                            const QTextTableCellFormat& cell) {
        current.merge(cell);
        return current;
    }

    static void applyMerges(QTextTable* table, const model::Table& t, int begin, int end,
                            int columns) {
        auto cellAt = [&](int r, int c) -> const model::Cell* {
            if (r >= end || c >= columns) return nullptr;
            const auto& cells = t.rows[r].cells;
            return c < static_cast<int>(cells.size()) ? &cells[c] : nullptr;
        };
        for (int r = begin; r < end; ++r) {
            for (int c = 0; c < columns; ++c) {
                const model::Cell* cell = cellAt(r, c);
                if (!cell || (cell->hMerge != 1 && cell->vMerge != 1)) continue;
                int colSpan = 1, rowSpan = 1;
                if (cell->hMerge == 1)
                    while (cellAt(r, c + colSpan) && cellAt(r, c + colSpan)->hMerge == 2) ++colSpan;
                if (cell->vMerge == 1)
                    while (cellAt(r + rowSpan, c) && cellAt(r + rowSpan, c)->vMerge == 2) ++rowSpan;
                if (colSpan > 1 || rowSpan > 1) table->mergeCells(r - begin, c, rowSpan, colSpan);
            }
        }
    }

    model::Document& m_;
    QTextDocument* doc_;
    QTextCursor cursor_;
    bool bodyFresh_ = true; // the cursor's block has not been given to a paragraph yet
    struct OpenList {
        QTextList* list = nullptr;
        int items = 0; // in the current part
    };
    std::map<std::pair<int, int>, OpenList> lists_;
};

} // namespace

struct DocumentBuild::State {
    explicit State(QTextDocument* d) : document(d), undo(emptied(d)), batch(d) {
        batch.beginEditBlock();
    }

    // Empties the document, without an undo step; answers whether it kept its undo history.
    static bool emptied(QTextDocument* d) {
        const bool undo = d->isUndoRedoEnabled();
        d->setUndoRedoEnabled(false);
        d->clear();
        return undo;
    }

    QTextDocument* document;
    bool undo;
    QTextCursor batch;
    // Every part's formats and pictures, so that later parts find those of earlier ones.
    model::Document model;
    Builder builder{model, document};
};

DocumentBuild::DocumentBuild(QTextDocument* document) : document_(document) {}

DocumentBuild::~DocumentBuild() {
    finish();
}

void DocumentBuild::add(model::Document& part) {
    if (!document_) return;
    if (!state_) state_ = std::make_unique<State>(document_);
    model::Document& m = state_->model;
    m.formats.insert(m.formats.end(), part.formats.begin(), part.formats.end());
    for (model::Image& image : part.images) m.images.push_back(std::move(image));
    state_->builder.run(part.body);
}

void DocumentBuild::finish() {
    if (!state_) return;
    QTextDocument* document = state_->document;
    // Lists whose numbers Qt would show wrong (a start other than 1, later parts of a long
    // list) have their markers drawn by the text view.
    for (QTextList* list : document->findChildren<QTextList*>())
        if (list->count() > 0 && !qtNumbersListRight(list)) takeOverListMarkers(list);
    state_->batch.endEditBlock();
    document->setUndoRedoEnabled(state_->undo);
    document->setModified(false);
    state_.reset();
    document_ = nullptr;
}

void buildDocument(model::Document& source, QTextDocument* document) {
    DocumentBuild build(document);
    build.add(source);
    build.finish();
}

} // namespace richtext
