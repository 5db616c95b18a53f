// The document list of the current book: filling it, opening a document by double-click (with the
// save question and the Delete key), dragging a row out to the Desktop and dropping packages in.

#include "WindowTestSupport.h"

#include "app/GlobalModule.h"
#include "platform/runtime/controls/Label.h"
#include "platform/runtime/controls/ListBox.h"
#include "platform/runtime/controls/TextArea.h"
#include "platform/runtime/kernel/DragItem.h"
#include "platform/runtime/windows/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QObject>
#include <QTreeWidget>

#include <cstdio>
#include <functional>

#include <string>
#include <vector>

using rt::DialogButton;
using rt::DialogScript;

class BookShelf : public WindowTest {
protected:
    // A package of book 0 holding the plain text.
    void addDocument(const std::string& name, const std::string& text, int book = 0) {
        writeFile(bookFolder(book) + "/" + name + "/TXT.rtf", rtfOf(text));
    }

    static std::vector<std::string> rows(MainWindow& w) {
        std::vector<std::string> texts;
        for (int r = 0; r < w.LB0()->rowCount(); ++r)
            texts.push_back(w.LB0()->cell(r, 0));
        return texts;
    }

    // The Delete key (Backspace here, or the forward Delete key) pressed or released, as the key
    // watch sees it.
    static void deleteKey(bool down, Qt::Key key = Qt::Key_Backspace) {
        QObject target;
        QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &event);
    }

    void selectRow(MainWindow& w, const std::string& text) {
        for (int r = 0; r < w.LB0()->rowCount(); ++r)
            if (w.LB0()->cell(r, 0) == text) w.LB0()->setListIndex(r);
    }
};

TEST_F(BookShelf, TheListShowsTheBooksPackagesSortedWithTheFirstSelected) {
    addDocument("Plan.RTFD", "p");
    addDocument("memo.rtfd", "m");
    writeFile(bookFolder(0) + "/notes.txt", "n");
    QDir().mkpath(QString::fromStdString(bookFolder(0) + "/Old"));
    auto w = makeWindow();
    EXPECT_EQ(rows(*w), (std::vector<std::string>{"memo", "Plan"}));
    EXPECT_EQ(w->LB0()->listIndex(), 0);

    // An empty book and a missing one: no rows, nothing selected.
    QDir().mkpath(QString::fromStdString(bookFolder(4)));
    for (const char* book : {"Books04", "Books07"}) {
        SCOPED_TRACE(book);
        w->selectDB = book;
        w->LBList();
        EXPECT_EQ(w->LB0()->rowCount(), 0);
        EXPECT_EQ(w->LB0()->listIndex(), -1);
    }
}

TEST_F(BookShelf, ADoubleClickOpensTheSelectedDocument) {
    struct Case {
        std::string package, row, label, text;
    } cases[] = {
        {"Plan.RTFD", "Plan", "Plan", "計画の本文"},
        {"Chapter 2.1.RTFD", "Chapter 2.1", "Chapter 2", "第二章"},
        // Found again without regard to letter case, on a file system that tells case apart.
        {"memo.rtfd", "memo", "memo", "覚え書き"},
    };
    for (const Case& c : cases)
        addDocument(c.package, c.text);
    auto w = makeWindow();
    GlobalModule::initialFolderItem = rt::FolderItem();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.package);
        selectRow(*w, c.row);
        const std::vector<std::string> before = rows(*w);
        const int selected = w->LB0()->listIndex();
        w->textCount = 999;
        w->LB0_DoubleClick(*w->LB0());
        EXPECT_EQ(w->MainTextArea()->text(), c.text);
        EXPECT_EQ(w->title(), c.package);
        EXPECT_EQ(w->windowTitle()->text(), c.label);
        EXPECT_EQ(w->textCount, std::int64_t(w->MainTextArea()->length()));
        EXPECT_FALSE(w->textChangFlag);
        EXPECT_EQ(GlobalModule::initialFolderItem.nativePath(), bookFolder(0));
        EXPECT_EQ(rows(*w), before) << "opening leaves the list as it was";
        EXPECT_EQ(w->LB0()->listIndex(), selected);
    }
    EXPECT_TRUE(DialogScript::shown().empty()) << "an unchanged document is not asked about";
}

TEST_F(BookShelf, AChangedDocumentIsAskedAboutBeforeAnotherOpens) {
    addDocument("Plan.RTFD", "計画");
    auto w = makeWindow(true);
    auto edited = [&] { editText(*w, "編集中の文章"); };
    const rt::FolderItem elsewhere(desktop());

    // Cancel: nothing changes.
    edited();
    GlobalModule::initialFolderItem = elsewhere;
    DialogScript::pressNextMessageButton(DialogButton::Cancel);
    w->LB0_DoubleClick(*w->LB0());
    EXPECT_EQ(w->MainTextArea()->text(), "編集中の文章");
    EXPECT_TRUE(w->textChangFlag);
    EXPECT_EQ(GlobalModule::initialFolderItem, elsewhere);
    ASSERT_EQ(DialogScript::shown().size(), 1u);
    EXPECT_EQ(DialogScript::shown()[0].message, "アプリを閉じる前に、変更した書類を保存しますか？");
    EXPECT_TRUE(DialogScript::shown()[0].asSheet);

    // Save, then a cancelled save dialog: the edits stay in the editor rather than being read
    // over.
    DialogScript::pressNextMessageButton(DialogButton::Action);
    w->LB0_DoubleClick(*w->LB0());
    EXPECT_EQ(w->MainTextArea()->text(), "編集中の文章");
    EXPECT_TRUE(w->textChangFlag);

    // Save into a file: then the document opens.
    DialogScript::pressNextMessageButton(DialogButton::Action);
    DialogScript::answerNextSave(rt::FolderItem(desktop() + "/edits.rtf"));
    w->LB0_DoubleClick(*w->LB0());
    EXPECT_TRUE(exists(desktop() + "/edits.rtf"));
    EXPECT_EQ(w->MainTextArea()->text(), "計画");
    EXPECT_FALSE(w->textChangFlag);

    // Don't save: the document opens over the edits.
    edited();
    DialogScript::pressNextMessageButton(DialogButton::Alternate);
    w->LB0_DoubleClick(*w->LB0());
    EXPECT_EQ(w->MainTextArea()->text(), "計画");
    EXPECT_FALSE(w->textChangFlag);
}

TEST_F(BookShelf, TheDeleteKeyHeldMovesTheDocumentToTheTrash) {
    addDocument("Plan.RTFD", "計画");
    addDocument("Zeta.RTFD", "z");
    auto w = makeWindow(true);
    w->setTitle("Zeta.RTFD");
    editText(*w, "編集中");
    deleteKey(true);
    DialogScript::pressNextMessageButton(DialogButton::Alternate);
    w->LB0_DoubleClick(*w->LB0());
    deleteKey(false);
    EXPECT_FALSE(exists(bookFolder(0) + "/Plan.RTFD"));
    EXPECT_TRUE(exists(trash() + "/files/Plan.RTFD/TXT.rtf"));
    EXPECT_EQ(rows(*w), std::vector<std::string>{"Zeta"});
    EXPECT_EQ(w->LB0()->listIndex(), 0);
    EXPECT_EQ(w->MainTextArea()->text(), "編集中") << "the editor keeps its text";
    EXPECT_EQ(w->title(), "Zeta.RTFD");
    EXPECT_FALSE(w->textChangFlag) << "answered: the text now counts as unchanged";

    // Without the key the same double-click opens.
    w->LB0_DoubleClick(*w->LB0());
    EXPECT_EQ(w->MainTextArea()->text(), "z");
    EXPECT_TRUE(exists(bookFolder(0) + "/Zeta.RTFD"));
}

TEST_F(BookShelf, TheKeyThatAPCKeyboardLabelsDeleteTrashesToo) {
    addDocument("Plan.RTFD", "計画");
    auto w = makeWindow(true);
    deleteKey(true, Qt::Key_Delete);
    w->LB0_DoubleClick(*w->LB0());
    deleteKey(false, Qt::Key_Delete);
    EXPECT_FALSE(exists(bookFolder(0) + "/Plan.RTFD"));
    EXPECT_TRUE(exists(trash() + "/files/Plan.RTFD/TXT.rtf"));
    EXPECT_TRUE(rows(*w).empty());
    EXPECT_EQ(w->MainTextArea()->text(), "") << "nothing was opened";
}

TEST_F(BookShelf, ADocumentThatCannotBeReadLeavesTheWindowAsItWas) {
    QDir().mkpath(QString::fromStdString(bookFolder(0) + "/Broken.RTFD")); // no text inside
    auto w = makeWindow(true);
    w->setTitle("Plan.RTFD");
    w->windowTitle()->setText("Plan");
    w->MainTextArea()->setText("いまの文章");
    w->LB0_DoubleClick(*w->LB0());
    ASSERT_EQ(DialogScript::shown().size(), 1u);
    EXPECT_EQ(DialogScript::shown()[0].message, "Sorry, but an error occured.");
    EXPECT_EQ(w->MainTextArea()->text(), "いまの文章");
    // The save command offers the title: naming the broken package would invite replacing it with
    // the text that is still in the editor.
    EXPECT_EQ(w->title(), "Plan.RTFD");
    EXPECT_EQ(w->windowTitle()->text(), "Plan");
}

TEST_F(BookShelf, ADoubleClickOnNothingOrOnAVanishedDocumentOnlyRefills) {
    addDocument("Plan.RTFD", "計画");
    auto w = makeWindow(true);
    w->LB0()->setListIndex(-1);
    w->MainTextArea()->setText("そのまま");
    EXPECT_NO_THROW(w->LB0_DoubleClick(*w->LB0()));
    EXPECT_EQ(w->LB0()->listIndex(), 0) << "refilled";
    EXPECT_EQ(w->MainTextArea()->text(), "そのまま");

    ASSERT_TRUE(QDir(QString::fromStdString(bookFolder(0) + "/Plan.RTFD")).removeRecursively());
    w->LB0_DoubleClick(*w->LB0());
    EXPECT_EQ(w->MainTextArea()->text(), "そのまま");
    EXPECT_TRUE(DialogScript::shown().empty());
}

TEST_F(BookShelf, DraggingARowOutMovesItsPackageToTheDesktop) {
    addDocument("Plan.RTFD", "計画");
    addDocument("memo.rtfd", "m");
    auto w = makeWindow(true);
    rt::DragScript::answer(rt::DragAction::Copy, rt::DragOutcome::DroppedOutside);
    selectRow(*w, "memo");
    rt::DragItem drag;
    EXPECT_TRUE(w->LB0_DragRow(*w->LB0(), drag, w->LB0()->listIndex()));
    ASSERT_EQ(rt::DragScript::performed().size(), 1u);
    EXPECT_EQ(rt::DragScript::performed()[0].pictureWidth, 100);
    EXPECT_EQ(rt::DragScript::performed()[0].pictureHeight, w->LB0()->rowHeight());
    EXPECT_TRUE(exists(desktop() + "/memo.rtfd/TXT.rtf"));
    EXPECT_FALSE(exists(bookFolder(0) + "/memo.rtfd"));
    EXPECT_EQ(rows(*w), std::vector<std::string>{"Plan"});

    // A Desktop item of the same name is never replaced: the package stays in the book.
    writeFile(desktop() + "/Plan.RTFD", "既にある");
    rt::DragItem again;
    w->LB0_DragRow(*w->LB0(), again, 0);
    EXPECT_EQ(readFile(desktop() + "/Plan.RTFD"), "既にある");
    EXPECT_TRUE(exists(bookFolder(0) + "/Plan.RTFD/TXT.rtf"));
    EXPECT_EQ(rows(*w), std::vector<std::string>{"Plan"});
}

TEST_F(BookShelf, DroppedPackagesMoveIntoTheCurrentBook) {
    QDir().mkpath(QString::fromStdString(bookFolder(2)));
    writeFile(desktop() + "/Report.rtfd/TXT.rtf", rtfOf("r"));
    writeFile(desktop() + "/ReportRTFD/TXT.rtf", rtfOf("r"));
    writeFile(desktop() + "/Report.pdf", "%PDF");
    writeFile(desktop() + "/Second.RTFD/TXT.rtf", rtfOf("s"));
    auto w = makeWindow(true);
    w->bookBody_Action(*w->bookBody(2));
    auto drop = [&](std::vector<std::string> names) {
        rt::DragItem item;
        for (const std::string& name : names)
            item.addFolderItem(rt::FolderItem(desktop() + "/" + name));
        w->LB0_DropObject(*w->LB0(), item, rt::DragAction::Default);
    };
    drop({"Report.rtfd", "Second.RTFD"});
    EXPECT_TRUE(exists(bookFolder(2) + "/Report.rtfd/TXT.rtf"));
    EXPECT_FALSE(exists(desktop() + "/Report.rtfd"));
    EXPECT_TRUE(exists(desktop() + "/Second.RTFD")) << "only the first item counts";
    EXPECT_EQ(rows(*w), std::vector<std::string>{"Report"});

    drop({"ReportRTFD"});
    EXPECT_TRUE(exists(desktop() + "/ReportRTFD/TXT.rtf")) << "a name the list would not show";
    EXPECT_FALSE(exists(bookFolder(2) + "/ReportRTFD"));
    EXPECT_EQ(rows(*w), std::vector<std::string>{"Report"});

    drop({"Report.pdf"});
    EXPECT_TRUE(exists(desktop() + "/Report.pdf"));

    // A package whose name the book already holds stays where it was, and the book's one too.
    writeFile(desktop() + "/Report.rtfd/TXT.rtf", rtfOf("新しい"));
    drop({"Report.rtfd"});
    EXPECT_TRUE(exists(desktop() + "/Report.rtfd/TXT.rtf"));
    EXPECT_EQ(readFile(bookFolder(2) + "/Report.rtfd/TXT.rtf"), rtfOf("r"));
}

// The document list with the keyboard: the navigation keys move the selection and scroll the list
// to it; other keys do nothing there.
TEST_F(BookShelf, TheNavigationKeysMoveTheListsSelectionAndScrollToIt) {
    for (int i = 0; i < 80; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "doc%02d.rtfd", i);
        addDocument(name, "t");
    }
    auto w = makeWindow(true);
    auto* tree = static_cast<QTreeWidget*>(w->LB0()->platformWidget());
    ASSERT_EQ(w->LB0()->rowCount(), 80);
    w->LB0()->setFocus();
    auto press = [&](Qt::Key key, const QString& text = {}) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(tree, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QCoreApplication::sendEvent(tree, &up);
    };
    auto selectedRowIsShown = [&] {
        const QRect row = tree->visualItemRect(tree->topLevelItem(w->LB0()->listIndex()));
        return tree->viewport()->rect().contains(row);
    };
    const struct {
        Qt::Key key;
        const char* what;
        std::function<bool(int before, int after)> moved;
    } cases[] = {
        {Qt::Key_Down, "down", [](int b, int a) { return a == b + 1; }},
        {Qt::Key_End, "End", [](int, int a) { return a == 79; }},
        {Qt::Key_Up, "up", [](int b, int a) { return a == b - 1; }},
        {Qt::Key_PageUp, "Page Up", [](int b, int a) { return a < b - 1; }},
        {Qt::Key_Home, "Home", [](int, int a) { return a == 0; }},
        {Qt::Key_PageDown, "Page Down", [](int b, int a) { return a > b + 1; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const int before = w->LB0()->listIndex();
        press(c.key);
        EXPECT_TRUE(c.moved(before, w->LB0()->listIndex())) << before << " -> " << w->LB0()->listIndex();
        EXPECT_TRUE(selectedRowIsShown());
    }
    const int before = w->LB0()->listIndex();
    press(Qt::Key_D, QStringLiteral("d")); // no search by typing: the key is swallowed
    EXPECT_EQ(w->LB0()->listIndex(), before);
}
