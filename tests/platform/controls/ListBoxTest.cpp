// The list box: rows and cells, sorting, selection, the keyboard and mouse events, row drags and
// files dropped on it.
#include "ControlsFixture.h"

#include "platform/runtime/files/FileType.h"
#include "platform/runtime/controls/ListBox.h"
#include "platform/runtime/graphics/Picture.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QUrl>

namespace {

using namespace controls_test;

QTreeWidget* treeOf(const rt::ListBox& l) {
    return static_cast<QTreeWidget*>(widgetOf(l));
}

std::vector<std::string> rows(const rt::ListBox& l) {
    std::vector<std::string> out;
    for (int r = 0; r < l.rowCount(); ++r)
        out.push_back(l.cell(r, 0));
    return out;
}

void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, held,
                      Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

bool sendKey(QWidget* w, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
    return press.isAccepted();
}

class ListBoxTest : public ControlsTest {
protected:
    // The document list as the window lays it out.
    rt::ListBox& makeList() {
        makeWindow(400, 300);
        list = std::make_unique<rt::ListBox>();
        list->setBounds(15, 30, 112, 256);
        list->setAnchors(rt::AnchorLeft | rt::AnchorTop | rt::AnchorBottom);
        list->setColumnWidths("100%");
        list->setHeading(0, "ファイル名");
        list->setHasHeading(true);
        list->setTextFont("Osaka");
        list->setTextSize(9);
        list->setGridLinesHorizontal(rt::ListBox::GridLine::ThinDotted);
        list->setTransparent(true);
        list->setTooltip("データーファイル");
        list->embedIn(*window);
        return *list;
    }
    std::unique_ptr<rt::ListBox> list;
};

TEST_F(ListBoxTest, RowsCellsAndErrorsForRowsOutside) {
    rt::ListBox& l = makeList();
    EXPECT_EQ(l.columnCount(), 1);
    EXPECT_EQ(l.heading(0), "ファイル名");
    EXPECT_EQ(l.rowCount(), 0);
    EXPECT_EQ(l.listIndex(), -1);
    l.setListIndex(0); // selecting row 0 of an empty list selects nothing
    EXPECT_EQ(l.listIndex(), -1);
    EXPECT_THROW(l.cell(l.listIndex(), 0), std::out_of_range);

    l.addRow("memo");
    l.addRow("Plan");
    l.insertRow(0, "Chapter 2.1");
    EXPECT_EQ(rows(l), (std::vector<std::string>{"Chapter 2.1", "memo", "Plan"}));
    EXPECT_THROW(l.cell(3, 0), std::out_of_range);
    EXPECT_THROW(l.cell(0, 1), std::out_of_range);
    EXPECT_THROW(l.removeRow(3), std::out_of_range);
    EXPECT_THROW(l.insertRow(5, "x"), std::out_of_range);
    l.setCell(1, 0, "memo2");
    l.removeRow(0);
    EXPECT_EQ(rows(l), (std::vector<std::string>{"memo2", "Plan"}));

    int changes = 0;
    l.Change = [&] { ++changes; };
    l.setListIndex(1);
    EXPECT_EQ(l.listIndex(), 1);
    EXPECT_TRUE(l.selected(1));
    l.setListIndex(0);
    EXPECT_EQ(l.listIndex(), 0);
    EXPECT_FALSE(l.selected(1)) << "one row at a time";
    l.deleteAllRows();
    EXPECT_EQ(l.rowCount(), 0);
    EXPECT_EQ(l.listIndex(), -1);
    EXPECT_EQ(changes, 3);
}

TEST_F(ListBoxTest, SortsAscendingIgnoringCaseAndKeepsTheSelectedRow) {
    rt::ListBox& l = makeList();
    struct Case {
        std::vector<std::string> in, ascending;
    } cases[] = {
        {{"Plan", "memo"}, {"memo", "Plan"}},
        {{"b", "B", "a", "A"}, {"A", "a", "B", "b"}},
        {{"Chapter 2.1", "Chapter 10", "chapter 2"}, {"Chapter 10", "chapter 2", "Chapter 2.1"}},
        {{"日記", "メモ", "abc"}, {"abc", "メモ", "日記"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        l.deleteAllRows();
        for (const std::string& r : c.in)
            l.addRow(r);
        l.sort(); // no sort column yet: nothing happens
        EXPECT_EQ(rows(l), c.in);
        l.setColumnSortDirection(0, rt::ListBox::SortDirection::Ascending);
        l.setSortedColumn(0);
        l.sort();
        EXPECT_EQ(rows(l), c.ascending);
        l.setSortedColumn(-1);
    }
    l.deleteAllRows();
    for (const char* r : {"Plan", "memo", "Zebra", "alpha"})
        l.addRow(r);
    l.setListIndex(0); // "Plan"
    l.setSortedColumn(0);
    l.setColumnSortDirection(0, rt::ListBox::SortDirection::Descending);
    l.sort();
    EXPECT_EQ(rows(l), (std::vector<std::string>{"Zebra", "Plan", "memo", "alpha"}));
    EXPECT_EQ(l.cell(l.listIndex(), 0), "Plan");
}

TEST_F(ListBoxTest, ColumnsFillTheListAndColumnZeroCentres) {
    rt::ListBox& l = makeList();
    showWindow();
    QTreeWidget* tree = treeOf(l);
    EXPECT_EQ(l.columnWidth(0), tree->viewport()->width());
    l.setColumnCount(3);
    l.setColumnWidths("20, 50%, *");
    const int width = tree->viewport()->width();
    EXPECT_EQ(l.columnWidth(0), 20);
    EXPECT_NEAR(l.columnWidth(1), width / 2.0, 1);
    EXPECT_EQ(l.columnWidth(0) + l.columnWidth(1) + l.columnWidth(2), width);
    l.setColumnCount(1);
    l.setColumnWidths("100%");
    l.setColumnAlignment(0, rt::TextAlignment::Center);
    l.addRow("memo");
    EXPECT_TRUE(tree->topLevelItem(0)->textAlignment(0) & Qt::AlignHCenter);
    EXPECT_FALSE(tree->isHeaderHidden());
    EXPECT_EQ(tree->toolTip(), QString::fromUtf8("データーファイル"));
    EXPECT_GT(l.rowHeight(), 0);
    resizeContent(400, 400);
    EXPECT_EQ(l.height(), 356) << "anchored to the bottom, the list grows with the window";
}

TEST_F(ListBoxTest, KeyDownSwallowsOrPassesKeys) {
    rt::ListBox& l = makeList();
    showWindow();
    for (const char* r : {"a", "b", "c"})
        l.addRow(r);
    l.setListIndex(0);
    std::vector<std::string> keys;
    bool swallow = true;
    l.KeyDown = [&](const std::string& key) {
        keys.push_back(key);
        return swallow;
    };
    sendKey(widgetOf(l), Qt::Key_Down);
    EXPECT_EQ(l.listIndex(), 0) << "a swallowed key does not move the selection";
    swallow = false;
    sendKey(widgetOf(l), Qt::Key_Down);
    EXPECT_EQ(l.listIndex(), 1);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0], std::string(1, char(31)));
}

TEST_F(ListBoxTest, DoubleClickAndMouseDown) {
    rt::ListBox& l = makeList();
    showWindow();
    for (const char* r : {"memo", "Plan"})
        l.addRow(r);
    QTreeWidget* tree = treeOf(l);
    QWidget* viewport = tree->viewport();
    const QPoint second = tree->visualItemRect(tree->topLevelItem(1)).center();

    int doubleClicks = 0;
    std::string opened;
    l.DoubleClick = [&] {
        ++doubleClicks;
        opened = l.cell(l.listIndex(), 0);
    };
    std::vector<std::string> mouse;
    bool claim = false;
    l.MouseDown = [&](int x, int y) {
        mouse.push_back("down " + std::to_string(x) + "," + std::to_string(y));
        return claim;
    };
    l.MouseUp = [&](int, int) { mouse.push_back("up"); };

    sendMouse(viewport, QEvent::MouseButtonPress, second, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, second, Qt::NoButton);
    sendMouse(viewport, QEvent::MouseButtonDblClick, second, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, second, Qt::NoButton);
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(opened, "Plan") << "the double-clicked row is selected when DoubleClick runs";
    ASSERT_FALSE(mouse.empty());
    // Coordinates of the list itself: the header lies above the rows.
    const QPoint inList = second + viewport->pos();
    EXPECT_EQ(mouse[0], "down " + std::to_string(inList.x()) + "," + std::to_string(inList.y()));
    EXPECT_EQ(std::count(mouse.begin(), mouse.end(), "up"), 0) << "an unclaimed press has no up";

    // A claimed press: the list does not select, and MouseUp follows.
    l.setListIndex(1);
    claim = true;
    mouse.clear();
    const QPoint first = tree->visualItemRect(tree->topLevelItem(0)).center();
    sendMouse(viewport, QEvent::MouseButtonPress, first, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, first, Qt::NoButton);
    EXPECT_EQ(l.listIndex(), 1);
    EXPECT_EQ(mouse.size(), 2u);
    EXPECT_EQ(mouse.back(), "up");
}

TEST_F(ListBoxTest, DragRowDecidesAndTheDragRunsToItsEnd) {
    rt::ListBox& l = makeList();
    showWindow();
    for (const char* r : {"memo", "Plan"})
        l.addRow(r);
    l.setEnableDrag(true);
    l.setEnableDragReorder(true);
    QTreeWidget* tree = treeOf(l);
    QWidget* viewport = tree->viewport();
    const QPoint at = tree->visualItemRect(tree->topLevelItem(1)).center();
    auto dragRow = [&] {
        sendMouse(viewport, QEvent::MouseButtonPress, at, Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseMove, at + QPoint(0, 1), Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseMove, at + QPoint(0, 40), Qt::LeftButton);
        sendMouse(viewport, QEvent::MouseButtonRelease, at + QPoint(0, 40), Qt::NoButton);
    };

    struct Seen {
        int row;
        std::string text;
    };
    std::vector<Seen> seen;
    std::size_t dragsDuringHandler = 0;
    l.DragRow = [&](rt::DragItem& item, int row) {
        seen.push_back({row, item.text()});
        item.setDragPicture(std::make_shared<rt::Picture>(100, l.rowHeight()));
        item.drag();
        dragsDuringHandler = rt::DragScript::performed().size();
        return true;
    };
    dragRow();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].row, 1);
    EXPECT_EQ(seen[0].text, "Plan");
    EXPECT_EQ(dragsDuringHandler, 1u) << "the drag has ended when drag() returns";
    ASSERT_EQ(rt::DragScript::performed().size(), 1u) << "a drag run by the handler runs once";
    EXPECT_EQ(rt::DragScript::performed()[0].text, "Plan");
    EXPECT_EQ(rt::DragScript::performed()[0].pictureWidth, 100);

    // A handler that answers true without dragging: the list runs the drag after it.
    l.DragRow = [&](rt::DragItem&, int) { return true; };
    dragRow();
    EXPECT_EQ(rt::DragScript::performed().size(), 2u);
    // False: no drag.
    l.DragRow = [&](rt::DragItem&, int) { return false; };
    dragRow();
    EXPECT_EQ(rt::DragScript::performed().size(), 2u);
}

class ListBoxDropTest : public ListBoxTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        QDir(folder.path()).mkdir("Report.rtfd");
        QFile text(folder.filePath("notes.txt"));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        makeList();
        showWindow();
    }

    // Drags the files over the list and lets go; answers whether the list took the drop.
    bool drop(const QStringList& names) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& n : names)
            urls.push_back(QUrl::fromLocalFile(folder.filePath(n)));
        data.setUrls(urls);
        QWidget* viewport = treeOf(*list)->viewport();
        const QPoint at(20, 20);
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent dropped(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                           Qt::NoModifier);
        QApplication::sendEvent(viewport, &dropped);
        return dropped.isAccepted();
    }

    QTemporaryDir folder;
    std::vector<std::vector<std::string>> drops; // the names each DropObject received
    void record(rt::ListBox& l) {
        l.DropObject = [this](rt::DragItem& item, rt::DragAction) {
            std::vector<std::string> names;
            if (item.folderItemAvailable()) {
                do
                    names.push_back(item.folderItem().name());
                while (item.nextItem());
            }
            drops.push_back(names);
        };
    }
};

TEST_F(ListBoxDropTest, FilesReachDropObjectOnlyWhenAccepted) {
    record(*list);
    EXPECT_FALSE(drop({"Report.rtfd"})) << "a list not told to accept files refuses them";
    EXPECT_TRUE(drops.empty());

    list->acceptFileDrop(""); // every file
    EXPECT_TRUE(drop({"Report.rtfd", "notes.txt"}));
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0], (std::vector<std::string>{"Report.rtfd", "notes.txt"}));
}

TEST_F(ListBoxDropTest, ANamedTypeAdmitsItsFilesOnly) {
    rt::FileType rtfd;
    rtfd.name = "controls-test/rtfd";
    rtfd.extensions = ".rtfd";
    rt::registerFileType(rtfd);
    record(*list);
    list->acceptFileDrop("controls-test/rtfd");
    EXPECT_FALSE(drop({"notes.txt"}));
    EXPECT_TRUE(drop({"notes.txt", "Report.rtfd"}));
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0], (std::vector<std::string>{"Report.rtfd"}));

    rt::FileType any;
    any.name = "controls-test/any";
    any.extensions = ".any";
    any.macType = "????";
    rt::registerFileType(any);
    EXPECT_TRUE(rt::dropAdmitsFile({"controls-test/any"}, rt::FolderItem("/x/notes.txt")));
    EXPECT_FALSE(rt::dropAdmitsFile({"no-such-type"}, rt::FolderItem("/x/notes.txt")));
    EXPECT_TRUE(rt::dropAdmitsFile({""}, rt::FolderItem("/x/notes.txt")));
}

} // namespace
