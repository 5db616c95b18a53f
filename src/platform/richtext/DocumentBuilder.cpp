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

int tableCost(const model::Table& t);

// What Qt's layout of a table spends on a cell, in cells of a line of text: a table nested in
// the cell is laid out again each time the cell is (twice: for the columns' widths and at its
// width), and long text counts by its length.
int cellCost(const model::Cell& cell) {
    long cost = 1;
    for (const auto& block : cell.blocks) {
        if (const auto* p = std::get_if<model::Paragraph>(&block)) {
            for (const auto& r : p->runs) cost += r.text.size() / 64;
        } else if (const auto* t = std::get_if<std::unique_ptr<model::Table>>(&block); t && *t) {
            cost += 2L * tableCost(**t);
        }
        if (cost > kTablePartCost) break;
    }
    return int(std::min<long>(cost, kTablePartCost));
}

int rowCost(const model::Row& row) {
    long cost = 0;
    for (const auto& cell : row.cells) cost += cellCost(cell);
    return int(std::min<long>(cost, kTablePartCost));
}

int tableCost(const model::Table& t) {
    long cost = 0;
    for (const auto& row : t.rows) {
        cost += rowCost(row);
        if (cost > kTablePartCost) return kTablePartCost + 1;
    }
    return int(cost);
}

// Where the parts of a long table begin: each part's rows cost at most kTablePartCost (a
// dearer row is a part of its own), and a part never begins with a row that continues a
// vertical merge from the row above. Just {0} when the table is one part.
std::vector<int> partStarts(const model::Table& t) {
    std::vector<int> starts{0};
    long cost = 0;
    const int rows = int(t.rows.size());
    for (int r = 0; r < rows; ++r) {
        const int row = rowCost(t.rows[r]);
        const bool continuesMerge =
            std::any_of(t.rows[r].cells.begin(), t.rows[r].cells.end(),
                        [](const model::Cell& c) { return c.vMerge == 2; });
        if (r > starts.back() && cost + row > kTablePartCost && !continuesMerge) {
            starts.push_back(r);
            cost = 0;
        }
        cost += row;
    }
    return starts;
}

class Builder {
  public:
    Builder(model::Document& m, QTextDocument* d) : m_(m), doc_(d) {}

    void run() {
        QTextCursor cursor(doc_);
        emitBlocks(cursor, m_.body);
    }

  private:
    const QTextCharFormat& format(int index) const {
        static const QTextCharFormat empty;
        return index >= 0 && index < static_cast<int>(m_.formats.size()) ? m_.formats[index]
                                                                          : empty;
    }

    void emitBlocks(QTextCursor& cursor, std::vector<model::Block>& blocks) {
        bool fresh = true; // the cursor's block has not been given to a paragraph yet
        for (auto& block : blocks) {
            if (auto* p = std::get_if<model::Paragraph>(&block)) {
                emitParagraph(cursor, *p, fresh);
                fresh = false;
            } else if (auto* t = std::get_if<std::unique_ptr<model::Table>>(&block)) {
                if (*t && emitTable(cursor, **t)) fresh = true;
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

    bool emitTable(QTextCursor& cursor, model::Table& t) {
        int columns = 0;
        for (const auto& row : t.rows) columns = std::max(columns, int(row.cells.size()));
        if (t.rows.empty() || columns == 0) return false;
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
        // Only a top-level table is built as parts: a table in a cell is laid out with its cell.
        const std::vector<int> starts = cursor.currentFrame() == doc_->rootFrame()
                                            ? partStarts(t)
                                            : std::vector<int>{0};
        if (starts.size() > 1) tf.setProperty(TableChain, tableChainSerial.fetchAndAddRelaxed(1) + 1);
        for (size_t part = 0; part < starts.size(); ++part) {
            const int begin = starts[part];
            const int end = part + 1 < starts.size() ? starts[part + 1] : rows;
            if (part > 0) {
                // The joint between two parts: an empty paragraph without properties of its own.
                cursor.setBlockFormat(QTextBlockFormat());
            }
            QTextTable* table = cursor.insertTable(end - begin, columns, tf);
            fillRows(table, t, begin, end, columns);
            cursor = table->lastCursorPosition();
            cursor.movePosition(QTextCursor::NextBlock);
        }
        return true;
    }

    // Rows [begin, end) of the model into the table, whose row 0 is the model's row `begin`.
    void fillRows(QTextTable* table, model::Table& t, int begin, int end, int columns) {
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
                emitBlocks(cc, cells[c].blocks);
                // The cell's format lives on the mark that begins its first paragraph, which the
                // paragraph's own character format replaces: it is set once the text is in.
                cell.setFormat(mergedCellFormat(cell.format(), cells[c].format));
            }
        }
        applyMerges(table, t, begin, end, columns);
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
    struct OpenList {
        QTextList* list = nullptr;
        int items = 0; // in the current part
    };
    std::map<std::pair<int, int>, OpenList> lists_;
};

} // namespace

void buildDocument(model::Document& source, QTextDocument* document) {
    const bool undo = document->isUndoRedoEnabled();
    document->setUndoRedoEnabled(false);
    document->clear();
    {
        QTextCursor batch(document);
        batch.beginEditBlock();
        Builder(source, document).run();
        // Lists whose numbers Qt would show wrong (a start other than 1, later parts of a long
        // list) have their markers drawn by the text view.
        for (QTextList* list : document->findChildren<QTextList*>())
            if (list->count() > 0 && !qtNumbersListRight(list)) takeOverListMarkers(list);
        batch.endEditBlock();
    }
    document->setUndoRedoEnabled(undo);
    document->setModified(false);
}

} // namespace richtext
