#include "platform/runtime/controls/ListBox.h"

#include "platform/runtime/controls/ControlSupport.h"
#include "platform/runtime/kernel/DragItem.h"
#include "platform/runtime/graphics/Graphics.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace rt {

namespace {

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// One column's width as written in the widths text.
struct WidthSpec {
    enum Kind { Points, Percent, Share } kind = Share;
    double amount = 1;
};

WidthSpec parseWidth(QString text) {
    text = text.trimmed();
    WidthSpec spec;
    if (text.isEmpty()) return spec;
    bool ok = false;
    if (text.endsWith(QLatin1Char('%'))) {
        const double v = text.chopped(1).trimmed().toDouble(&ok);
        if (ok && v >= 0) return {WidthSpec::Percent, v};
        return spec;
    }
    if (text.endsWith(QLatin1Char('*'))) {
        const QString number = text.chopped(1).trimmed();
        const double v = number.isEmpty() ? 1 : number.toDouble(&ok);
        if (number.isEmpty() || (ok && v >= 0)) return {WidthSpec::Share, v};
        return spec;
    }
    const double v = text.toDouble(&ok);
    if (ok && v >= 0) return {WidthSpec::Points, v};
    return spec;
}

QPen gridPen(ListBox::GridLine style, const QColor& color) {
    QPen pen(color);
    switch (style) {
    case ListBox::GridLine::ThinDotted:
        pen.setStyle(Qt::DotLine);
        pen.setWidth(1);
        break;
    case ListBox::GridLine::ThickSolid:
        pen.setWidth(2);
        break;
    default:
        pen.setWidth(1);
        break;
    }
    return pen;
}

bool drawsGrid(ListBox::GridLine style) {
    return style != ListBox::GridLine::Default && style != ListBox::GridLine::None;
}

} // namespace

// Draws a cell: the program's background when it asks to, the usual item, and the grid lines.
class ListBoxDelegate final : public QStyledItemDelegate {
public:
    explicit ListBoxDelegate(QObject* parent) : QStyledItemDelegate(parent) {}
    ListBox* owner = nullptr;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        ListBox* l = owner;
        QStyleOptionViewItem opt = option;
        if (l && l->CellBackgroundPaint) {
            painter->save();
            painter->translate(option.rect.topLeft());
            painter->setClipRect(QRect(QPoint(0, 0), option.rect.size()));
            bool handled = false;
            {
                Graphics g(painter, option.rect.width(), option.rect.height());
                handled = platform::guardedResult(
                    false, [&] { return l->CellBackgroundPaint(g, index.row(), index.column()); });
            }
            painter->restore();
            if (handled) {
                opt.state &= ~QStyle::State_Selected;
                opt.backgroundBrush = Qt::NoBrush;
            }
        }
        QStyledItemDelegate::paint(painter, opt, index);
        if (!l) return;
        const QColor color = QColor(0xC0, 0xC0, 0xC0);
        if (drawsGrid(l->gridHorizontal_)) {
            painter->save();
            painter->setPen(gridPen(l->gridHorizontal_, color));
            const int y = option.rect.bottom();
            painter->drawLine(option.rect.left(), y, option.rect.right(), y);
            painter->restore();
        }
        if (drawsGrid(l->gridVertical_) && index.column() + 1 < l->columnCount()) {
            painter->save();
            painter->setPen(gridPen(l->gridVertical_, color));
            const int x = option.rect.right();
            painter->drawLine(x, option.rect.top(), x, option.rect.bottom());
            painter->restore();
        }
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (owner && owner->defaultRowHeight_ > 0) size.setHeight(owner->defaultRowHeight_);
        return size;
    }
};

// A row with the program's tag behind it.
class ListBoxRow final : public QTreeWidgetItem {
public:
    std::any tag;
};

class ListBoxWidget final : public QTreeWidget {
public:
    ListBox* owner = nullptr;
    int draggedRow = -1;   // the row of the drag this list runs now
    int indicatorRow = -1; // where a reordering drop would put the row (rowCount: at the end)
    bool fileDropTarget = false;

    ListBoxWidget() {
        setRootIsDecorated(false);
        setItemsExpandable(false);
        setUniformRowHeights(true);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setSortingEnabled(false);
        setDragDropMode(QAbstractItemView::NoDragDrop);
        setAcceptDrops(false);
        setFocusPolicy(Qt::StrongFocus);
        header()->setSectionsMovable(false);
        header()->setSectionsClickable(false);
        header()->setStretchLastSection(false);
        header()->setSectionResizeMode(QHeaderView::Fixed);
        header()->setMinimumSectionSize(0); // the widths text alone decides, narrow ones too
        header()->setHighlightSections(false);
    }

    QTreeWidgetItem* row(int r) const { return topLevelItem(r); }

    // List coordinates (header included) of a point on the rows' viewport.
    QPoint toList(const QPoint& onViewport) const { return onViewport + viewport()->pos(); }

protected:
    bool viewportEvent(QEvent* event) override {
        const bool result = QTreeWidget::viewportEvent(event);
        if (event->type() == QEvent::Resize && owner) owner->layoutColumns();
        return result;
    }

    void keyPressEvent(QKeyEvent* event) override {
        ListBox* l = owner;
        if (l && l->KeyDown) {
            const std::string key = platform::keyText(*event);
            if (!key.empty() && platform::guardedResult(false, [&] { return l->KeyDown(key); })) {
                event->accept();
                return;
            }
        }
        QTreeWidget::keyPressEvent(event);
    }

    void mousePressEvent(QMouseEvent* event) override {
        ListBox* l = owner;
        tracking_ = false;
        if (l && l->MouseDown) {
            const QPoint p = toList(event->position().toPoint());
            if (platform::guardedResult(false, [&] { return l->MouseDown(p.x(), p.y()); })) {
                tracking_ = true;
                event->accept();
                return;
            }
        }
        QTreeWidget::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        if (tracking_) {
            const QPoint p = toList(event->position().toPoint());
            if (ListBox* l = owner; l && l->MouseDrag)
                platform::guarded([&] { l->MouseDrag(p.x(), p.y()); });
            return;
        }
        QTreeWidget::mouseMoveEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (tracking_) {
            tracking_ = false;
            const QPoint p = toList(event->position().toPoint());
            if (ListBox* l = owner; l && l->MouseUp)
                platform::guarded([&] { l->MouseUp(p.x(), p.y()); });
            return;
        }
        QTreeWidget::mouseReleaseEvent(event);
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override {
        QTreeWidget::mouseDoubleClickEvent(event);
        if (event->button() != Qt::LeftButton) return;
        if (ListBox* l = owner; l && l->DoubleClick) platform::guarded([&] { l->DoubleClick(); });
    }

    void startDrag(Qt::DropActions) override {
        ListBox* l = owner;
        if (!l) return;
        const int r = l->listIndex() >= 0 ? l->listIndex() : currentIndex().row();
        if (r < 0 || r >= topLevelItemCount()) return;
        DragItem item = DragItem::forDragFrom(this);
        item.setText(row(r)->text(0).toStdString());
        draggedRow = r;
        bool go = l->enableDragReorder_;
        if (l->DragRow) go = platform::guardedResult(false, [&] { return l->DragRow(item, r); });
        if (go && !item.dragged()) item.drag();
        draggedRow = -1;
        clearIndicator();
    }

    void dragEnterEvent(QDragEnterEvent* event) override {
        if (!admit(*event)) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
    }

    void dragMoveEvent(QDragMoveEvent* event) override {
        if (!admit(*event)) {
            clearIndicator();
            event->ignore();
            return;
        }
        event->acceptProposedAction();
    }

    void dragLeaveEvent(QDragLeaveEvent*) override { clearIndicator(); }

    void dropEvent(QDropEvent* event) override {
        ListBox* l = owner;
        const bool reorder = isReorder(*event);
        const int target = indicatorRow;
        clearIndicator();
        if (!l) return;
        if (reorder) {
            event->acceptProposedAction();
            moveRow(draggedRow, target);
            return;
        }
        const QPoint p = toList(event->position().toPoint());
        DragItem item = admittedFiles(*event->mimeData(), p);
        if (!item.folderItemAvailable()) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        const DragAction action = platform::dragActionOf(event->dropAction());
        if (l->DropObject) platform::guarded([&] { l->DropObject(item, action); });
    }

    void paintEvent(QPaintEvent* event) override {
        QTreeWidget::paintEvent(event);
        ListBox* l = owner;
        if (!l || !l->showDropIndicator_ || (indicatorRow < 0 && !fileDropTarget)) return;
        QPainter painter(viewport());
        QPen pen(palette().color(QPalette::Highlight), 2);
        painter.setPen(pen);
        if (fileDropTarget) {
            painter.drawRect(viewport()->rect().adjusted(1, 1, -1, -1));
            return;
        }
        int y = 0;
        if (indicatorRow < topLevelItemCount())
            y = visualItemRect(row(indicatorRow)).top();
        else if (topLevelItemCount() > 0)
            y = visualItemRect(row(topLevelItemCount() - 1)).bottom() + 1;
        painter.drawLine(0, y, viewport()->width(), y);
    }

private:
    bool tracking_ = false;

    bool isReorder(const QDropEvent& event) const {
        return owner && owner->enableDragReorder_ && draggedRow >= 0 && event.source() == this;
    }

    DragItem admittedFiles(const QMimeData& data, const QPoint& at) const {
        DragItem all = DragItem::fromDrop(data, at.x(), at.y());
        DragItem admitted = DragItem::fromDrop(QMimeData(), at.x(), at.y());
        if (!owner) return admitted;
        for (const FolderItem& file : all.folderItems())
            if (dropAdmitsFile(owner->acceptedTypes_, file)) admitted.addFolderItem(file);
        return admitted;
    }

    bool admit(QDropEvent& event) {
        if (isReorder(event)) {
            fileDropTarget = false;
            setIndicator(rowAt(event.position().toPoint()));
            return true;
        }
        indicatorRow = -1;
        const bool files = owner && !owner->acceptedTypes_.empty() && event.mimeData()->hasUrls() &&
                           admittedFiles(*event.mimeData(), {}).folderItemAvailable();
        if (files != fileDropTarget) {
            fileDropTarget = files;
            viewport()->update();
        }
        return files;
    }

    // The row before which a row dropped at the point would go.
    int rowAt(const QPoint& p) const {
        QTreeWidgetItem* over = itemAt(p);
        if (!over) return topLevelItemCount();
        const int r = indexOfTopLevelItem(over);
        const QRect rect = visualItemRect(over);
        return p.y() < rect.center().y() ? r : r + 1;
    }

    void setIndicator(int r) {
        if (r == indicatorRow) return;
        indicatorRow = r;
        viewport()->update();
    }

    void clearIndicator() {
        indicatorRow = -1;
        fileDropTarget = false;
        viewport()->update();
    }

    void moveRow(int from, int before) {
        if (from < 0 || from >= topLevelItemCount() || before < 0) return;
        const bool wasSelected = row(from)->isSelected();
        QTreeWidgetItem* item = takeTopLevelItem(from);
        if (before > from) --before;
        before = std::min(before, topLevelItemCount());
        insertTopLevelItem(before, item);
        if (wasSelected) {
            setCurrentItem(item);
            item->setSelected(true);
        }
    }
};

namespace {
ListBoxWidget* listOf(const Control& c) {
    return static_cast<ListBoxWidget*>(c.platformWidget());
}
} // namespace

ListBox::ListBox(std::optional<std::int64_t> index) : Control(new ListBoxWidget, index) {
    ListBoxWidget* w = listOf(*this);
    w->owner = this;
    auto* delegate = new ListBoxDelegate(w);
    delegate->owner = this;
    w->setItemDelegate(delegate);
    setColumnCount(1);
    QObject::connect(w, &QTreeWidget::itemSelectionChanged, w, [this] {
        if (Change) platform::guarded([this] { Change(); });
    });
    applyFont();
    platform::watchKeyboard();
}

ListBox::~ListBox() = default;

void ListBox::checkRow(int row) const {
    if (row < 0 || row >= rowCount())
        throw std::out_of_range("list row " + std::to_string(row) + " out of range (" +
                                std::to_string(rowCount()) + " rows)");
}

void ListBox::checkColumn(int column) const {
    if (column < 0 || column >= columnCount())
        throw std::out_of_range("list column " + std::to_string(column) + " out of range (" +
                                std::to_string(columnCount()) + " columns)");
}

int ListBox::columnCount() const {
    return listOf(*this)->columnCount();
}

void ListBox::setColumnCount(int count) {
    count = std::max(1, count);
    listOf(*this)->setColumnCount(count);
    alignments_.resize(std::size_t(count), TextAlignment::Default);
    sortDirections_.resize(std::size_t(count), SortDirection::Ascending);
    if (sortedColumn_ >= count) sortedColumn_ = -1;
    layoutColumns();
}

void ListBox::setColumnWidths(const std::string& widths) {
    columnWidths_ = widths;
    layoutColumns();
}

void ListBox::layoutColumns() {
    ListBoxWidget* w = listOf(*this);
    const int count = w->columnCount();
    const double available = std::max(0, w->viewport()->width());
    std::vector<WidthSpec> specs(static_cast<std::size_t>(count));
    const QStringList parts = qs(columnWidths_).split(QLatin1Char(','));
    for (int c = 0; c < count && c < parts.size(); ++c)
        if (!columnWidths_.empty()) specs[std::size_t(c)] = parseWidth(parts[c]);
    double fixed = 0, shares = 0;
    for (const WidthSpec& s : specs) {
        if (s.kind == WidthSpec::Points) fixed += s.amount;
        if (s.kind == WidthSpec::Percent) fixed += available * s.amount / 100;
        if (s.kind == WidthSpec::Share) shares += s.amount;
    }
    const double rest = std::max(0.0, available - fixed);
    // Whole points, the rounding carried on so that the columns add up to the list's width.
    double position = 0;
    int placed = 0;
    for (int c = 0; c < count; ++c) {
        const WidthSpec& s = specs[std::size_t(c)];
        double width = s.kind == WidthSpec::Points    ? s.amount
                       : s.kind == WidthSpec::Percent ? available * s.amount / 100
                       : shares > 0                   ? rest * s.amount / shares
                                                      : 0;
        position += width;
        const int edge = int(std::lround(position));
        w->header()->resizeSection(c, std::max(0, edge - placed));
        placed = edge;
    }
}

int ListBox::columnWidth(int column) const {
    checkColumn(column);
    return listOf(*this)->header()->sectionSize(column);
}

std::string ListBox::heading(int column) const {
    checkColumn(column);
    return listOf(*this)->headerItem()->text(column).toStdString();
}

void ListBox::setHeading(int column, const std::string& text) {
    checkColumn(column);
    listOf(*this)->headerItem()->setText(column, qs(text));
}

bool ListBox::hasHeading() const {
    return !listOf(*this)->isHeaderHidden();
}
void ListBox::setHasHeading(bool on) {
    listOf(*this)->setHeaderHidden(!on);
}

TextAlignment ListBox::columnAlignment(int column) const {
    checkColumn(column);
    return alignments_[std::size_t(column)];
}

void ListBox::setColumnAlignment(int column, TextAlignment alignment) {
    checkColumn(column);
    alignments_[std::size_t(column)] = alignment;
    ListBoxWidget* w = listOf(*this);
    const Qt::Alignment a = platform::toQtAlignment(alignment, Qt::AlignLeft) | Qt::AlignVCenter;
    for (int r = 0; r < w->topLevelItemCount(); ++r)
        w->row(r)->setTextAlignment(column, a);
    w->headerItem()->setTextAlignment(column, a);
}

int ListBox::rowCount() const {
    return listOf(*this)->topLevelItemCount();
}

void ListBox::addRow(const std::string& text) {
    insertRow(rowCount(), text);
}

void ListBox::addRow(const std::vector<std::string>& cells) {
    addRow(cells.empty() ? std::string() : cells.front());
    const int r = rowCount() - 1;
    for (int c = 1; c < int(cells.size()) && c < columnCount(); ++c)
        setCell(r, c, cells[std::size_t(c)]);
}

void ListBox::insertRow(int row, const std::string& text) {
    if (row < 0 || row > rowCount())
        throw std::out_of_range("list row " + std::to_string(row) + " out of range for insertion");
    auto* item = new ListBoxRow;
    // Rows are dragged whole; none is dropped into.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled |
                   Qt::ItemNeverHasChildren);
    item->setText(0, qs(text));
    for (int c = 0; c < columnCount(); ++c)
        item->setTextAlignment(c,
                               platform::toQtAlignment(alignments_[std::size_t(c)], Qt::AlignLeft) |
                                   Qt::AlignVCenter);
    listOf(*this)->insertTopLevelItem(row, item);
}

void ListBox::removeRow(int row) {
    checkRow(row);
    delete listOf(*this)->takeTopLevelItem(row);
}

void ListBox::deleteAllRows() {
    listOf(*this)->clear();
}

std::string ListBox::cell(int row, int column) const {
    checkRow(row);
    checkColumn(column);
    return listOf(*this)->row(row)->text(column).toStdString();
}

void ListBox::setCell(int row, int column, const std::string& text) {
    checkRow(row);
    checkColumn(column);
    listOf(*this)->row(row)->setText(column, qs(text));
}

const std::any& ListBox::rowTag(int row) const {
    checkRow(row);
    return static_cast<const ListBoxRow*>(listOf(*this)->row(row))->tag;
}

void ListBox::setRowTag(int row, std::any tag) {
    checkRow(row);
    static_cast<ListBoxRow*>(listOf(*this)->row(row))->tag = std::move(tag);
}

int ListBox::listIndex() const {
    const ListBoxWidget* w = listOf(*this);
    for (int r = 0; r < w->topLevelItemCount(); ++r)
        if (w->row(r)->isSelected()) return r;
    return -1;
}

void ListBox::setListIndex(int row) {
    ListBoxWidget* w = listOf(*this);
    if (row < 0 || row >= w->topLevelItemCount()) {
        w->clearSelection();
        return;
    }
    QTreeWidgetItem* item = w->row(row);
    w->setCurrentItem(item); // selects it alone, as a click would
    item->setSelected(true);
    w->scrollToItem(item);
}

bool ListBox::selected(int row) const {
    checkRow(row);
    return listOf(*this)->row(row)->isSelected();
}

void ListBox::setSortedColumn(int column) {
    sortedColumn_ = column >= 0 && column < columnCount() ? column : -1;
}

ListBox::SortDirection ListBox::columnSortDirection(int column) const {
    checkColumn(column);
    return sortDirections_[std::size_t(column)];
}

void ListBox::setColumnSortDirection(int column, SortDirection direction) {
    checkColumn(column);
    sortDirections_[std::size_t(column)] = direction;
}

void ListBox::sort() {
    if (sortedColumn_ < 0 || sortedColumn_ >= columnCount()) return;
    const int column = sortedColumn_;
    const SortDirection direction = sortDirections_[std::size_t(column)];
    if (direction == SortDirection::None) return;
    ListBoxWidget* w = listOf(*this);
    const int selectedRow = listIndex();
    QTreeWidgetItem* selectedItem = selectedRow >= 0 ? w->row(selectedRow) : nullptr;
    const QSignalBlocker quiet(w); // the selection is put back as it was: no Change
    QList<QTreeWidgetItem*> items;
    while (w->topLevelItemCount() > 0)
        items.push_back(w->takeTopLevelItem(0));
    std::stable_sort(items.begin(), items.end(), [&](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        const QString x = a->text(column), y = b->text(column);
        int order = x.compare(y, Qt::CaseInsensitive);
        if (order == 0) order = x.compare(y, Qt::CaseSensitive);
        return direction == SortDirection::Ascending ? order < 0 : order > 0;
    });
    w->addTopLevelItems(items);
    if (selectedItem) {
        w->setCurrentItem(selectedItem);
        selectedItem->setSelected(true);
    }
    w->viewport()->update();
}

void ListBox::applyFont() {
    ListBoxWidget* w = listOf(*this);
    w->setFont(platform::controlFont(fontName_, fontSize_, bold_));
    w->doItemsLayout();
}

void ListBox::setGridLinesHorizontal(GridLine style) {
    gridHorizontal_ = style;
    listOf(*this)->viewport()->update();
}
void ListBox::setGridLinesVertical(GridLine style) {
    gridVertical_ = style;
    listOf(*this)->viewport()->update();
}

bool ListBox::hasBorder() const {
    return listOf(*this)->frameShape() != QFrame::NoFrame;
}
void ListBox::setHasBorder(bool on) {
    listOf(*this)->setFrameShape(on ? QFrame::StyledPanel : QFrame::NoFrame);
}

void ListBox::setTransparent(bool on) {
    transparent_ = on;
    ListBoxWidget* w = listOf(*this);
    QPalette palette = w->palette();
    const QPalette standard = QPalette();
    palette.setColor(QPalette::Base, on ? QColor(Qt::transparent) : standard.color(QPalette::Base));
    palette.setColor(QPalette::AlternateBase,
                     on ? QColor(Qt::transparent) : standard.color(QPalette::AlternateBase));
    w->setPalette(palette);
    w->viewport()->setAutoFillBackground(!on);
    w->setAutoFillBackground(false);
}

bool ListBox::scrollBarVertical() const {
    return listOf(*this)->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}
void ListBox::setScrollBarVertical(bool on) {
    listOf(*this)->setVerticalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}
bool ListBox::scrollBarHorizontal() const {
    return listOf(*this)->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
}
void ListBox::setScrollBarHorizontal(bool on) {
    listOf(*this)->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAsNeeded
                                                   : Qt::ScrollBarAlwaysOff);
}

void ListBox::setDefaultRowHeight(int height) {
    defaultRowHeight_ = height > 0 ? height : -1;
    listOf(*this)->doItemsLayout();
}

int ListBox::rowHeight() const {
    const ListBoxWidget* w = listOf(*this);
    if (w->topLevelItemCount() > 0) {
        const int h = w->visualItemRect(w->row(0)).height();
        if (h > 0) return h;
    }
    if (defaultRowHeight_ > 0) return defaultRowHeight_;
    // As a row would be laid out: the delegate's size for a line of the list's font.
    QStyleOptionViewItem option;
    option.initFrom(w);
    option.font = w->font();
    option.fontMetrics = QFontMetrics(w->font());
    option.features = QStyleOptionViewItem::HasDisplay;
    option.text = QStringLiteral("Xg");
    return w->style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), w).height();
}

void ListBox::setEnableDrag(bool on) {
    enableDrag_ = on;
    listOf(*this)->setDragEnabled(enableDrag_ || enableDragReorder_);
}

void ListBox::setEnableDragReorder(bool on) {
    enableDragReorder_ = on;
    ListBoxWidget* w = listOf(*this);
    w->setDragEnabled(enableDrag_ || enableDragReorder_);
    w->setAcceptDrops(on || !acceptedTypes_.empty());
    w->viewport()->setAcceptDrops(on || !acceptedTypes_.empty());
}

void ListBox::setShowDropIndicator(bool on) {
    showDropIndicator_ = on;
    listOf(*this)->viewport()->update();
}

void ListBox::acceptFileDrop(const std::string& typeName) {
    if (std::find(acceptedTypes_.begin(), acceptedTypes_.end(), typeName) == acceptedTypes_.end())
        acceptedTypes_.push_back(typeName);
    listOf(*this)->setAcceptDrops(true);
    listOf(*this)->viewport()->setAcceptDrops(true);
}

} // namespace rt
