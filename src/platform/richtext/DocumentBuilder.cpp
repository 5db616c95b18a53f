#include "platform/richtext/DocumentBuilder.h"

#include "platform/richtext/ListNumbering.h"

#include "platform/richtext/RichTextProperties.h"
#include "platform/richtext/TableChain.h"
#include "platform/richtext/TableGrid.h"

#include <QAtomicInt>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextOption>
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
        // A paragraph that goes on an open list joins it as it is made: its format names the
        // list, which spares a second change of the paragraph's format.
        QTextList* list = fresh || p.listKey == INT_MIN ? nullptr : openListFor(p);
        if (fresh) {
            cursor.setBlockFormat(p.block);
            cursor.setBlockCharFormat(mark);
        } else if (list) {
            QTextBlockFormat item = p.block;
            item.setObjectIndex(list->objectIndex());
            cursor.insertBlock(item, mark);
        } else {
            cursor.insertBlock(p.block, mark);
        }
        if (p.listKey != INT_MIN && !list) attachToList(cursor, p);
        for (auto& r : p.runs) {
            if (r.image >= 0 && r.image < static_cast<int>(m_.images.size())) {
                insertImage(cursor, m_.images[r.image], format(r.format));
            } else if (!r.text.isEmpty()) {
                cursor.insertText(r.text, format(r.format));
            }
        }
    }

    // The open list part a paragraph goes on with room for it, counted as taken; nothing when
    // the paragraph begins a list or a new part. The paragraph closes the deeper lists of the
    // same list: their numbering starts again under the next parent item.
    QTextList* openListFor(const model::Paragraph& p) {
        auto it = lists_.lower_bound({p.listKey, p.listLevel + 1});
        while (it != lists_.end() && it->first.first == p.listKey) it = lists_.erase(it);
        auto found = lists_.find({p.listKey, p.listLevel});
        if (found == lists_.end() || !found->second.list) return nullptr;
        OpenList& open = found->second;
        if (open.items >= open.limit) return nullptr;
        ++open.items;
        return open.list;
    }

    // The paragraph at the cursor onto its list: the open part while it has room, else a new
    // list or a new part of it.
    void attachToList(QTextCursor& cursor, const model::Paragraph& p) {
        if (QTextList* list = openListFor(p)) {
            list->add(cursor.block());
            return;
        }
        auto found = lists_.find({p.listKey, p.listLevel});
        if (found == lists_.end() || !found->second.list) {
            OpenList& open = lists_[{p.listKey, p.listLevel}];
            open.list = cursor.createList(p.list);
            open.items = 1;
            open.limit = listPartItems(p.list);
            return;
        }
        OpenList& open = found->second;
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
        if (t.rows.empty()) return;
        const TableGrid grid = tableGrid(t, kMaxColumns);
        if (grid.columns == 0) return;
        const int rows = static_cast<int>(t.rows.size());
        QTextTableFormat tf = t.format;
        if (!grid.edges.empty()) {
            tf.setColumnWidthConstraints(columnWidths(t, grid));
            const double left = grid.edges.front();
            if (left != 0) tf.setProperty(TableLeftEdge, left);
            if (left > 0) tf.setLeftMargin(left);
        }
        if (level > 1 || cursor.currentFrame() != doc_->rootFrame()) {
            const std::vector<int> keeps(rows, keep);
            insertPart(cursor, t, grid, 0, rows, tf, keeps, level);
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
            insertPart(cursor, t, grid, piece.begin, piece.end, tf, keeps, level);
            fresh = true;
        }
    }

    // Each column as wide as its edges are apart; a column that a row's cell fills alone with a
    // share of the text's width takes that share.
    static QList<QTextLength> columnWidths(const model::Table& t, const TableGrid& grid) {
        QList<QTextLength> widths;
        for (int c = 0; c < grid.columns; ++c)
            widths.append(QTextLength(QTextLength::FixedLength,
                                      grid.edges[c + 1] - grid.edges[c]));
        std::vector<bool> shared(grid.columns);
        for (size_t r = 0; r < t.rows.size(); ++r) {
            const model::Row& row = t.rows[r];
            const auto& places = grid.places[r];
            for (size_t i = 0; i < places.size() && i < row.widthType.size(); ++i) {
                const TableGrid::Place& place = places[i];
                if (place.span != 1 || shared[place.first]) continue;
                shared[place.first] = true;
                if (row.widthType[i] == 2 && row.percent[i] > 0)
                    widths[place.first] =
                        QTextLength(QTextLength::PercentageLength, std::min(100.0, row.percent[i]));
            }
        }
        return widths;
    }

    // A cell of a row where the table is built: its grid columns, its row span, its own place.
    struct Span {
        int cell = -1; // in the model's row
        int first = 0, columns = 1, rows = 1;
        bool opensMerge = false;  // \clmgf: the cells after it with \clmrg join it
        bool mergedCells = false; // it was joined so
        bool below = false;       // a continuation of the cell above
    };

    // The cells of rows [begin, end) as spans: cells merged side by side (\clmgf, \clmrg) as one,
    // and each cell that begins a vertical merge reaching down over the cells below that
    // continue it in the same columns.
    static std::vector<std::vector<Span>> spansOf(const model::Table& t, const TableGrid& grid,
                                                  int begin, int end) {
        std::vector<std::vector<Span>> spans(end - begin);
        for (int r = begin; r < end; ++r) {
            const auto& cells = t.rows[r].cells;
            const auto& places = grid.places[r];
            auto& row = spans[r - begin];
            for (size_t i = 0; i < places.size(); ++i) {
                if (places[i].span == 0) continue;
                const model::Cell* cell = i < cells.size() ? &cells[i] : nullptr;
                if (cell && cell->hMerge == 2 && !row.empty() && row.back().opensMerge) {
                    Span& merged = row.back();
                    merged.columns = places[i].first + places[i].span - merged.first;
                    merged.mergedCells = true;
                    continue;
                }
                Span span{int(i), places[i].first, places[i].span};
                span.opensMerge = cell && cell->hMerge == 1;
                row.push_back(span);
            }
        }
        for (int r = 0; r < end - begin; ++r) {
            for (Span& top : spans[r]) {
                if (top.below || t.rows[begin + r].cells.size() <= size_t(top.cell) ||
                    t.rows[begin + r].cells[top.cell].vMerge != 1)
                    continue;
                for (int below = r + 1; below < end - begin; ++below) {
                    auto& cells = t.rows[begin + below].cells;
                    auto next = std::find_if(spans[below].begin(), spans[below].end(), [&](const Span& s) {
                        return s.first == top.first && s.columns == top.columns && !s.below &&
                               size_t(s.cell) < cells.size() && cells[s.cell].vMerge == 2;
                    });
                    if (next == spans[below].end()) break;
                    next->below = true;
                    ++top.rows;
                }
            }
        }
        return spans;
    }

    // Rows [begin, end) of the model as one table at the cursor, which goes on after it.
    void insertPart(QTextCursor& cursor, model::Table& t, const TableGrid& grid, int begin,
                    int end, const QTextTableFormat& tf, const std::vector<int>& keeps,
                    int level) {
        QTextTable* table = cursor.insertTable(end - begin, grid.columns, tf);
        const std::vector<std::vector<Span>> spans = spansOf(t, grid, begin, end);
        for (int r = begin; r < end; ++r) {
            auto& cells = t.rows[r].cells;
            // Cells with no room in the grid keep their text in the last one that has.
            const auto& places = grid.places[r];
            int last = -1;
            for (size_t i = 0; i < cells.size(); ++i) {
                if (i < places.size() && places[i].span > 0) {
                    last = int(i);
                } else if (last >= 0) {
                    auto& target = cells[last].blocks;
                    for (auto& b : cells[i].blocks) target.push_back(std::move(b));
                    cells[i].blocks.clear();
                }
            }
            for (size_t i = 0; i < places.size() && i < cells.size(); ++i) {
                if (places[i].span == 0) continue;
                QTextTableCell cell = table->cellAt(r - begin, places[i].first);
                QTextCursor cc = cell.firstCursorPosition();
                emitBlocks(cc, cells[i].blocks, level, keeps[r]);
                // The cell's format lives on the mark that begins its first paragraph, which the
                // paragraph's own character format replaces: it is set once the text is in.
                cell.setFormat(mergedCellFormat(cell.format(), cells[i].format));
            }
        }
        for (int r = 0; r < end - begin; ++r) {
            const auto& row = spans[r];
            int from = 0; // the first column not yet given to a cell
            for (const Span& span : row) {
                if (span.first > from) markFiller(table, r, from, span.first - from);
                from = span.first + span.columns;
                if (span.below) continue;
                if (span.columns > 1 || span.rows > 1)
                    table->mergeCells(r, span.first, span.rows, span.columns);
                if (span.mergedCells) {
                    QTextTableCell cell = table->cellAt(r, span.first);
                    QTextCharFormat f = cell.format();
                    f.setProperty(TableCellMergedCells, true);
                    cell.setFormat(f);
                }
            }
            if (from < grid.columns) markFiller(table, r, from, grid.columns - from);
        }
        cursor = table->lastCursorPosition();
        cursor.movePosition(QTextCursor::NextBlock);
    }

    // Grid positions [first, first + count) of a row that has no cell there: one cell that draws
    // nothing.
    static void markFiller(QTextTable* table, int row, int first, int count) {
        if (count > 1) table->mergeCells(row, first, 1, count);
        QTextTableCell cell = table->cellAt(row, first);
        QTextCharFormat f = cell.format();
        f.setProperty(TableCellFiller, true);
        for (int side = 0; side < 4; ++side) {
            f.setProperty(QTextFormat::TableCellTopBorder + side, 0.0);
            f.setProperty(QTextFormat::TableCellTopBorderStyle + side,
                          int(QTextFrameFormat::BorderStyle_None));
        }
        cell.setFormat(f);
    }

    // The cell's own properties over what its first paragraph left on the cell mark.
    static QTextCharFormat mergedCellFormat(QTextCharFormat current,
                                            const QTextTableCellFormat& cell) {
        current.merge(cell);
        return current;
    }

    model::Document& m_;
    QTextDocument* doc_;
    QTextCursor cursor_;
    bool bodyFresh_ = true; // the cursor's block has not been given to a paragraph yet
    struct OpenList {
        QTextList* list = nullptr;
        int items = 0; // in the current part
        int limit = 0; // the most items a part takes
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
        // A file that sets no default tab stops has Qt's.
        QTextOption option = d->defaultTextOption();
        option.setTabStopDistance(kDefaultTabDistance);
        d->setDefaultTextOption(option);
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
    if (part.defaultTab) {
        QTextOption option = document_->defaultTextOption();
        option.setTabStopDistance(*part.defaultTab);
        document_->setDefaultTextOption(option);
    }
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
