#include "platform/appkit/text/VerticalTableGrid.h"

#include "platform/appkit/text/FlowTableMirror.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>

namespace appkit {

std::vector<VerticalTableGrid> VerticalTableGrid::read(const QTextDocument* document) {
    std::vector<VerticalTableGrid> tables;
    if (!document) return tables;
    for (QTextFrame* frame : document->rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame);
            table && table->rows() > 0 && table->columns() > 0)
            tables.emplace_back(table);
    return tables;
}

VerticalTableGrid::VerticalTableGrid(QTextTable* table)
    : table_(table), rows_(table->rows()), columns_(table->columns()) {
    const QTextTableFormat format = table->format();
    border_ = std::max(0.0, format.border());
    padding_ = std::max(0.0, format.cellPadding());
    placeCells_.assign(static_cast<std::size_t>(rows_) * columns_, -1);
    for (int r = 0; r < rows_; ++r) {
        for (int c = 0; c < columns_; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (!cell.isValid() || cell.row() != r || cell.column() != c) continue;
            Cell made;
            made.row = r;
            made.column = c;
            made.rowSpan = std::clamp(cell.rowSpan(), 1, rows_ - r);
            made.columnSpan = std::clamp(cell.columnSpan(), 1, columns_ - c);
            made.firstBlock = cell.firstCursorPosition().block().blockNumber();
            made.lastBlock =
                std::max(made.firstBlock, cell.lastCursorPosition().block().blockNumber());
            cells_.push_back(made);
        }
    }
    std::sort(cells_.begin(), cells_.end(),
              [](const Cell& a, const Cell& b) { return a.firstBlock < b.firstBlock; });
    for (int i = 0; i < int(cells_.size()); ++i) {
        const Cell& cell = cells_[i];
        for (int r = cell.row; r < cell.row + cell.rowSpan; ++r)
            for (int c = cell.column; c < cell.column + cell.columnSpan; ++c)
                placeCells_[std::size_t(r) * columns_ + c] = i;
    }
    firstBlock_ = cells_.empty() ? 0 : cells_.front().firstBlock;
    lastBlock_ = cells_.empty() ? 0 : cells_.back().lastBlock;
    widths_.assign(std::size_t(lastBlock_ - firstBlock_ + 1), 0);
    for (QTextFrame* frame : table->childFrames()) {
        auto* inner = qobject_cast<QTextTable*>(frame);
        if (!inner || inner->rows() <= 0 || inner->columns() <= 0 || cells_.empty()) continue;
        VerticalTableGrid grid(inner);
        if (grid.cells().empty()) continue;
        Cell& cell = cells_[cellOfBlock(grid.firstBlock())];
        cell.nested.push_back(int(nested_.size()));
        cell.content += grid.width();
        nested_.push_back(std::move(grid));
    }
    bands_.assign(rows_, 0);
    rights_.assign(rows_ + 1, border_);
    for (int r = 0; r < rows_; ++r)
        updateRow(r);
    setColumnLength(0, 0);
}

int VerticalTableGrid::cellOfBlock(int blockNumber) const {
    const auto it = std::partition_point(cells_.begin(), cells_.end(),
                                         [&](const Cell& c) { return c.lastBlock < blockNumber; });
    return it == cells_.end() ? int(cells_.size()) - 1 : int(it - cells_.begin());
}

int VerticalTableGrid::cellAt(int row, int column) const {
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return -1;
    return placeCells_[std::size_t(row) * columns_ + column];
}

void VerticalTableGrid::setColumnLength(double length, double leastCharacter) {
    columnLength_ = std::max(0.0, length);
    leastCharacter_ = leastCharacter;
    exactLength_.reset();
    estimate_ = sizedByConstraints(leastCharacter);
    spans_.reset();
    for (const Cell& cell : cells_)
        for (int n : cell.nested)
            nested_[n].setColumnLength(estimate_.innerLength(cell), leastCharacter);
}

const VerticalTableGrid::Spans& VerticalTableGrid::spans() const {
    if (!spans_) {
        spans_ = sizedAsHorizontal();
        if (!spans_) spans_ = estimate_;
        for (const Cell& cell : cells_)
            for (int n : cell.nested) {
                nested_[n].exactLength_ = spans_->innerLength(cell);
                nested_[n].spans_.reset();
            }
    }
    return *spans_;
}

std::optional<VerticalTableGrid::Spans> VerticalTableGrid::sizedAsHorizontal() const {
    if (!table_ || !FlowTableMirror::suits(table_)) return std::nullopt;
    FlowTableMirror mirror(table_);
    if (!mirror.rebuild(nullptr, 0, std::max(1.0, exactLength_.value_or(columnLength_))))
        return std::nullopt;
    constexpr double kNone = -1;
    Spans spans;
    spans.starts.assign(columns_, kNone);
    spans.ends.assign(columns_, kNone);
    for (const Cell& cell : cells_) {
        const std::optional<FlowTableMirror::Span> span = mirror.cellContent(cell.row, cell.column);
        if (!span) continue;
        spans.starts[cell.column] = span->left;
        spans.ends[cell.column + cell.columnSpan - 1] = span->right;
    }
    // A table column no cell starts (or ends) in: it starts where the one before it ends, and
    // ends where the one after it starts.
    const double gap = 2 * (padding_ + border_);
    for (int c = 0; c < columns_; ++c)
        if (spans.starts[c] == kNone)
            spans.starts[c] = c > 0 && spans.ends[c - 1] != kNone ? spans.ends[c - 1] + gap : 0;
    for (int c = columns_ - 1; c >= 0; --c)
        if (spans.ends[c] == kNone)
            spans.ends[c] = c + 1 < columns_ ? std::max(spans.starts[c], spans.starts[c + 1] - gap)
                                             : spans.starts[c];
    placeColumnTops(spans);
    return spans;
}

VerticalTableGrid::Spans VerticalTableGrid::sizedByConstraints(double leastCharacter) const {
    std::vector<double> lengths(columns_, 0);
    const QTextTableFormat format = table_ ? table_->format() : QTextTableFormat();
    double total = columnLength_;
    if (format.width().type() == QTextLength::FixedLength)
        total = std::min(total, format.width().rawValue());
    else if (format.width().type() == QTextLength::PercentageLength)
        total = total * std::clamp(format.width().rawValue(), 0.0, 100.0) / 100;
    const double available = std::max(0.0, total - border_ * (columns_ + 1));
    const double least = leastCharacter + 2 * padding_;
    const QList<QTextLength> constraints = format.columnWidthConstraints();
    double taken = 0;
    int variable = 0;
    for (int c = 0; c < columns_; ++c) {
        const QTextLength constraint = c < constraints.size() ? constraints[c] : QTextLength();
        if (constraint.type() == QTextLength::FixedLength)
            lengths[c] = constraint.rawValue();
        else if (constraint.type() == QTextLength::PercentageLength)
            lengths[c] = total * constraint.rawValue() / 100;
        else
            ++variable;
        taken += lengths[c];
    }
    const double share = variable > 0 ? std::max(0.0, available - taken) / variable : 0;
    double sum = 0;
    for (int c = 0; c < columns_; ++c) {
        const QTextLength constraint = c < constraints.size() ? constraints[c] : QTextLength();
        if (constraint.type() == QTextLength::VariableLength) lengths[c] = share;
        sum += lengths[c];
    }
    // More than the columns hold: every table column gives up its share of the excess.
    const double scale = sum > available && sum > 0 ? available / sum : 1;
    Spans spans;
    double top = border_;
    for (int c = 0; c < columns_; ++c) {
        spans.starts.push_back(top + padding_);
        top += std::max(least, lengths[c] * scale);
        spans.ends.push_back(top - padding_);
        top += border_;
    }
    placeColumnTops(spans);
    return spans;
}

void VerticalTableGrid::placeColumnTops(Spans& spans) const {
    spans.tops.assign(columns_ + 1, 0);
    for (int c = 0; c < columns_; ++c)
        spans.tops[c] =
            std::max(c > 0 ? spans.tops[c - 1] : 0.0, spans.starts[c] - padding_ - border_);
    spans.tops[columns_] =
        std::max(spans.tops[columns_ - 1], spans.ends[columns_ - 1] + padding_ + border_);
}

double VerticalTableGrid::Spans::innerLength(const Cell& cell) const {
    return std::max(1.0, ends[cell.column + cell.columnSpan - 1] - starts[cell.column]);
}

double VerticalTableGrid::innerLength(int cell) const {
    return spans().innerLength(cells_[cell]);
}

double VerticalTableGrid::estimatedInnerLength(int cell) const {
    return estimate_.innerLength(cells_[cell]);
}

bool VerticalTableGrid::setBlockWidth(int blockNumber, double oldWidth, double newWidth) {
    if (cells_.empty() || oldWidth == newWidth) return false;
    Cell& cell = cells_[cellOfBlock(blockNumber)];
    double growth = 0;
    if (const int n = nestedAt(cell, blockNumber); n >= 0) {
        const double before = nested_[n].width();
        if (!nested_[n].setBlockWidth(blockNumber, oldWidth, newWidth)) return false;
        growth = nested_[n].width() - before;
    } else if (blockNumber >= firstBlock_ && blockNumber <= lastBlock_) {
        double& width = widths_[std::size_t(blockNumber - firstBlock_)];
        growth = newWidth - width;
        width = newWidth;
    }
    cell.content = std::max(0.0, cell.content + growth);
    const double before = width_;
    for (int r = cell.row; r < cell.row + cell.rowSpan; ++r)
        updateRow(r);
    return width_ != before;
}

int VerticalTableGrid::nestedAt(const Cell& cell, int blockNumber) const {
    for (int n : cell.nested)
        if (blockNumber >= nested_[n].firstBlock() && blockNumber <= nested_[n].lastBlock())
            return n;
    return -1;
}

double VerticalTableGrid::widthOf(int blockNumber) const {
    if (blockNumber < firstBlock_ || blockNumber > lastBlock_) return 0;
    return widths_[std::size_t(blockNumber - firstBlock_)];
}

double VerticalTableGrid::itemRight(int cell, int blockNumber, double right) const {
    const Cell& c = cells_[cell];
    double at = innerRight(cell, right);
    for (int bn = c.firstBlock; bn < blockNumber && bn <= c.lastBlock; ++bn) {
        if (const int n = nestedAt(c, bn); n >= 0) {
            if (blockNumber <= nested_[n].lastBlock()) break;
            at -= nested_[n].width();
            bn = nested_[n].lastBlock();
        } else {
            at -= widthOf(bn);
        }
    }
    return at;
}

double VerticalTableGrid::blockRight(int blockNumber, double right) const {
    if (cells_.empty()) return right;
    const int cell = cellOfBlock(blockNumber);
    const double at = itemRight(cell, blockNumber, right);
    const int n = nestedAt(cells_[cell], blockNumber);
    return n < 0 ? at : nested_[n].blockRight(blockNumber, at);
}

double VerticalTableGrid::blockTop(int blockNumber, double top) const {
    if (cells_.empty()) return top;
    const int cell = cellOfBlock(blockNumber);
    const double at = innerTop(cell, top);
    const int n = nestedAt(cells_[cell], blockNumber);
    return n < 0 ? at : nested_[n].blockTop(blockNumber, at);
}

double VerticalTableGrid::columnLength(int blockNumber) const {
    if (cells_.empty()) return 1;
    const int cell = cellOfBlock(blockNumber);
    const int n = nestedAt(cells_[cell], blockNumber);
    return n < 0 ? innerLength(cell) : nested_[n].columnLength(blockNumber);
}

double VerticalTableGrid::estimatedColumnLength(int blockNumber) const {
    if (cells_.empty()) return 1;
    const int cell = cellOfBlock(blockNumber);
    const int n = nestedAt(cells_[cell], blockNumber);
    return n < 0 ? estimatedInnerLength(cell) : nested_[n].estimatedColumnLength(blockNumber);
}

int VerticalTableGrid::blockAt(const QPointF& point, double right, double top) const {
    const int cell = cellAt(rowAt(point.x(), right), columnAt(point.y(), top));
    if (cell < 0) return firstBlock_;
    const Cell& c = cells_[cell];
    double at = innerRight(cell, right);
    for (int bn = c.firstBlock; bn <= c.lastBlock; ++bn) {
        if (const int n = nestedAt(c, bn); n >= 0) {
            const VerticalTableGrid& inner = nested_[n];
            if (point.x() >= at - inner.width() || inner.lastBlock() >= c.lastBlock)
                return inner.blockAt(point, at, innerTop(cell, top));
            at -= inner.width();
            bn = inner.lastBlock();
            continue;
        }
        at -= widthOf(bn);
        if (point.x() >= at) return bn;
    }
    return c.lastBlock;
}

std::vector<VerticalTableGrid::CellBox> VerticalTableGrid::cellBoxes(double right,
                                                                     double top) const {
    std::vector<CellBox> boxes;
    for (int i = 0; i < int(cells_.size()); ++i) {
        const Cell& c = cells_[i];
        CellBox box;
        box.rect = cellRect(i, right, top);
        if (table_) box.background = table_->cellAt(c.row, c.column).format().background();
        box.border = border_;
        boxes.push_back(box);
        for (int n : c.nested) {
            const VerticalTableGrid& inner = nested_[n];
            const std::vector<CellBox> within =
                inner.cellBoxes(itemRight(i, inner.firstBlock(), right), innerTop(i, top));
            boxes.insert(boxes.end(), within.begin(), within.end());
        }
    }
    return boxes;
}

void VerticalTableGrid::updateRow(int row) {
    // A cell across several rows shares its content out among them.
    double widest = 0;
    int previous = -1;
    for (int c = 0; c < columns_; ++c) {
        const int i = placeCells_[std::size_t(row) * columns_ + c];
        if (i < 0 || i == previous) continue;
        previous = i;
        widest = std::max(widest, cells_[i].content / cells_[i].rowSpan);
    }
    const double band = widest + 2 * padding_ + border_;
    if (band == bands_[row]) return;
    bands_[row] = band;
    for (int r = row; r < rows_; ++r)
        rights_[r + 1] = rights_[r] + bands_[r];
    width_ = rights_[rows_];
}

QRectF VerticalTableGrid::cellRect(int cell, double right, double top) const {
    const Cell& c = cells_[cell];
    const Spans& s = spans();
    const double half = border_ / 2;
    return QRectF(QPointF(right - rights_[c.row + c.rowSpan] + half,
                          top + s.starts[c.column] - padding_ - half),
                  QPointF(right - rights_[c.row] + half,
                          top + s.ends[c.column + c.columnSpan - 1] + padding_ + half));
}

double VerticalTableGrid::innerRight(int cell, double right) const {
    return right - rights_[cells_[cell].row] - padding_;
}

double VerticalTableGrid::innerTop(int cell, double top) const {
    return top + spans().starts[cells_[cell].column];
}

int VerticalTableGrid::rowAt(double x, double right) const {
    const double d = right - x;
    const auto it = std::upper_bound(rights_.begin() + 1, rights_.end(), d);
    return std::clamp(int(it - rights_.begin()) - 1, 0, rows_ - 1);
}

int VerticalTableGrid::columnAt(double y, double top) const {
    const std::vector<double>& tops = spans().tops;
    const auto it = std::upper_bound(tops.begin() + 1, tops.end(), y - top);
    return std::clamp(int(it - tops.begin()) - 1, 0, columns_ - 1);
}

std::vector<double> VerticalTableGrid::bandLefts(double right) const {
    std::vector<double> lefts;
    lefts.reserve(rows_);
    for (int r = 0; r < rows_; ++r)
        lefts.push_back(right - rights_[r + 1]);
    return lefts;
}

} // namespace appkit
