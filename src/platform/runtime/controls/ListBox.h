#pragma once
// A list box: rows of text cells under a header of column headings, one row selected at a time.
// Columns have widths given as a text ("100%", "40, *", "30%, 70%"), headings and alignments;
// rows are added, removed, read and sorted by a column. Rows can be dragged out (DragRow decides)
// and reordered by dragging; files dropped on the list reach DropObject when the list was told to
// accept them. Keys, presses and double-clicks are reported to the program first.

#include "platform/runtime/graphics/Color.h"
#include "platform/runtime/controls/Control.h"
#include "platform/runtime/controls/TextFontSettings.h"
#include "platform/runtime/controls/TextAlignment.h"

#include <any>
#include <functional>
#include <string>
#include <vector>

namespace rt {

class DragItem;
class Graphics;
enum class DragAction;

class ListBox : public Control, public BoldTextFontSettings {
public:
    enum class SortDirection { Descending = -1, None = 0, Ascending = 1 };
    enum class GridLine { Default, None, ThinDotted, ThinSolid, ThickSolid };

    explicit ListBox(std::optional<std::int64_t> index = std::nullopt);
    ~ListBox() override;

    // Columns.
    int columnCount() const;
    void setColumnCount(int count); // at least 1
    // Comma-separated widths, one per column: points ("40"), a share of the list's width ("30%"),
    // or a part of what is left ("*", "2*"); columns without a width share what is left.
    const std::string& columnWidths() const { return columnWidths_; }
    void setColumnWidths(const std::string& widths);
    int columnWidth(int column) const; // as laid out now
    std::string heading(int column) const;
    void setHeading(int column, const std::string& text);
    bool hasHeading() const;
    void setHasHeading(bool on);
    TextAlignment columnAlignment(int column) const;
    void setColumnAlignment(int column, TextAlignment alignment); // Default: flush left

    // Rows. A row or column outside the list is an error (std::out_of_range).
    int rowCount() const;
    void addRow(const std::string& text); // the text in column 0
    void addRow(const std::vector<std::string>& cells);
    void insertRow(int row, const std::string& text); // row == rowCount() appends
    void removeRow(int row);
    void deleteAllRows();
    std::string cell(int row, int column) const;
    void setCell(int row, int column, const std::string& text);
    // A value the program keeps behind a row (what the row stands for); it stays with its row when
    // the rows are sorted or reordered and goes with it. A new row has none (an empty any).
    const std::any& rowTag(int row) const;
    void setRowTag(int row, std::any tag);

    // The selected row, -1 for none. Setting a row outside the list selects none.
    int listIndex() const;
    void setListIndex(int row);
    bool selected(int row) const;

    // Sorting: the rows in the order of the sort column's texts (letter case ignored first, then
    // telling upper from lower), each column in its own direction (ascending unless set). No sort
    // column (-1) leaves sort() without effect. The selection stays with its row.
    int sortedColumn() const { return sortedColumn_; }
    void setSortedColumn(int column);
    SortDirection columnSortDirection(int column) const;
    void setColumnSortDirection(int column, SortDirection direction);
    void sort();

    // Look.
    GridLine gridLinesHorizontal() const { return gridHorizontal_; }
    void setGridLinesHorizontal(GridLine style);
    GridLine gridLinesVertical() const { return gridVertical_; }
    void setGridLinesVertical(GridLine style);
    bool hasBorder() const;
    void setHasBorder(bool on);
    bool transparent() const { return transparent_; }
    void setTransparent(bool on); // shows what lies beneath its rows
    bool scrollBarVertical() const;
    void setScrollBarVertical(bool on); // shown when the rows need it
    bool scrollBarHorizontal() const;
    void setScrollBarHorizontal(bool on);
    int defaultRowHeight() const { return defaultRowHeight_; }
    void setDefaultRowHeight(int height); // -1: the height the font needs
    int rowHeight() const;                // of one row as laid out

    // Dragging and dropping.
    bool enableDrag() const { return enableDrag_; }
    void setEnableDrag(bool on); // rows may be dragged out (DragRow decides each drag)
    bool enableDragReorder() const { return enableDragReorder_; }
    void setEnableDragReorder(bool on); // a row dropped back on the list moves there
    bool showDropIndicator() const { return showDropIndicator_; }
    void setShowDropIndicator(bool on);
    // Files of the named type may be dropped on the list (call once per type); an empty name
    // admits every file.
    void acceptFileDrop(const std::string& typeName);

    // Events. Coordinates are the list's own, from its top-left corner (header included).
    std::function<void()> DoubleClick;
    std::function<void()> Change; // the selection changed
    // A row is being dragged: true lets it go. The item holds the row's text; the handler may add
    // a drag picture and run the drag itself (DragItem::drag); one it leaves undone runs after it.
    std::function<bool(DragItem& item, int row)> DragRow;
    // Files dropped on the list (only the admitted ones are in the item).
    std::function<void(DragItem& item, DragAction action)> DropObject;
    // A key pressed while the list has the focus; true swallows it.
    std::function<bool(const std::string& key)> KeyDown;
    // A press: true claims it (MouseDrag and MouseUp follow, the list does not select); false lets
    // the list handle it as usual.
    std::function<bool(int x, int y)> MouseDown;
    std::function<void(int x, int y)> MouseDrag;
    std::function<void(int x, int y)> MouseUp;
    // Before a cell's background is drawn: true means the handler drew it (no default background
    // or selection highlight); the graphics cover the cell.
    std::function<bool(Graphics& g, int row, int column)> CellBackgroundPaint;

private:
    friend class ListBoxWidget;
    friend class ListBoxDelegate;
    void applyFont() override;
    void layoutColumns();
    void checkRow(int row) const;
    void checkColumn(int column) const;
    std::string columnWidths_;
    std::vector<TextAlignment> alignments_;
    std::vector<SortDirection> sortDirections_;
    int sortedColumn_ = -1;
    GridLine gridHorizontal_ = GridLine::Default, gridVertical_ = GridLine::Default;
    bool transparent_ = false;
    int defaultRowHeight_ = -1;
    bool enableDrag_ = false, enableDragReorder_ = false, showDropIndicator_ = true;
    std::vector<std::string> acceptedTypes_;
};

} // namespace rt
