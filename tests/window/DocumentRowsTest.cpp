// Each row of the document list stands for exactly its own package: names that differ only in
// letter case, names that are not UTF-8, drags that end in different places, and saves that would
// land beside a package of almost the same name.

#include "WindowTestSupport.h"
#include "support/UserInput.h"

#include "app/GlobalModule.h"
#include "app/Startup.h"
#include "menus/MainMenuBar.h"
#include "platform/appkit/textview/NSTextView.h"
#include "platform/appkit/textview/TextViewWidget.h"
#include "platform/objc/Runtime.h"
#include "platform/runtime/controls/Label.h"
#include "platform/runtime/controls/ListBox.h"
#include "platform/runtime/controls/TextArea.h"
#include "platform/runtime/kernel/Application.h"
#include "platform/runtime/kernel/DragItem.h"
#include "platform/runtime/kernel/Keyboard.h"
#include "platform/runtime/kernel/MenuBar.h"
#include "platform/runtime/windows/Dialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDropEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QObject>
#include <QTreeWidget>
#include <QWidget>
#include <QWindow>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using rt::DialogButton;
using rt::DialogScript;

namespace {

namespace fs = std::filesystem;

enum class RowOperation { Open, Trash, DragOut };

const char* nameOf(RowOperation op) {
    switch (op) {
    case RowOperation::Open:
        return "open";
    case RowOperation::Trash:
        return "trash";
    case RowOperation::DragOut:
        return "drag out";
    }
    return "";
}

class DocumentRows : public WindowTest {
protected:
    // A package holding the plain text; the path is used as bytes (it need not be UTF-8).
    void addPackage(const std::string& folder, const std::string& name, const std::string& text) {
        const fs::path package = fs::path(folder) / name;
        fs::create_directories(package);
        std::ofstream(package / "TXT.rtf", std::ios::binary) << rtfOf(text);
    }

    static bool present(const std::string& path) {
        std::error_code ec;
        return fs::exists(fs::path(path), ec);
    }

    static std::vector<std::string> rows(MainWindow& w) {
        std::vector<std::string> texts;
        for (int r = 0; r < w.LB0()->rowCount(); ++r)
            texts.push_back(w.LB0()->cell(r, 0));
        return texts;
    }

    // Selects the row whose text is exactly the given one.
    static void selectRow(MainWindow& w, const std::string& text) {
        for (int r = 0; r < w.LB0()->rowCount(); ++r)
            if (w.LB0()->cell(r, 0) == text) {
                w.LB0()->setListIndex(r);
                return;
            }
        ADD_FAILURE() << "no row " << text;
    }

    // The Delete key (Backspace here) pressed or released, as the key watch sees it.
    static void deleteKey(bool down) {
        QObject target;
        QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_Backspace,
                        Qt::NoModifier);
        QCoreApplication::sendEvent(&target, &event);
    }

    // Runs the operation on the selected row, a drag being taken by another program.
    static void run(MainWindow& w, RowOperation op) {
        switch (op) {
        case RowOperation::Open:
            w.LB0_DoubleClick(*w.LB0());
            break;
        case RowOperation::Trash:
            deleteKey(true);
            w.LB0_DoubleClick(*w.LB0());
            deleteKey(false);
            break;
        case RowOperation::DragOut: {
            rt::DragScript::answer(rt::DragAction::Copy, rt::DragOutcome::DroppedOutside);
            rt::DragItem drag;
            w.LB0_DragRow(*w.LB0(), drag, w.LB0()->listIndex());
            break;
        }
        }
    }

    // Delivers what the drag carries to the text view as a drop in its middle.
    static void dropOnText(MainWindow& w, const rt::DragItem& drag) {
        const objc::Id view = objc::send(w.MainTextArea()->handle(), "documentView").asId();
        appkit::TextViewWidget* editor = static_cast<appkit::NSTextView*>(view)->widget();
        ASSERT_NE(editor, nullptr);
        const std::unique_ptr<QMimeData> data(drag.toMimeData());
        QWidget* target = editor->viewport();
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                              Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, data.get(), Qt::LeftButton,
                        Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
    }

    // Checks that the operation reached the package (its text shown, or the package moved) and
    // that the other one stayed in the book.
    void expectReached(MainWindow& w, RowOperation op, const std::string& package,
                       const std::string& text, const std::string& other) {
        switch (op) {
        case RowOperation::Open:
            EXPECT_EQ(w.MainTextArea()->text(), text);
            EXPECT_TRUE(present(bookFolder(0) + "/" + package));
            break;
        case RowOperation::Trash:
            EXPECT_TRUE(present(trash() + "/files/" + package + "/TXT.rtf"));
            EXPECT_FALSE(present(bookFolder(0) + "/" + package));
            break;
        case RowOperation::DragOut:
            EXPECT_TRUE(present(desktop() + "/" + package + "/TXT.rtf"));
            EXPECT_FALSE(present(bookFolder(0) + "/" + package));
            ASSERT_EQ(rt::DragScript::performed().size(), 1u);
            ASSERT_EQ(rt::DragScript::performed()[0].files.size(), 1u);
            EXPECT_EQ(rt::DragScript::performed()[0].files[0].nativePath(),
                      bookFolder(0) + "/" + package);
            break;
        }
        EXPECT_TRUE(present(bookFolder(0) + "/" + other + "/TXT.rtf")) << "the other package";
    }
};

TEST_F(DocumentRows, EachRowOfALetterCasePairStandsForItsOwnPackage) {
    struct Pair {
        std::string row, package, text, other;
    } pairs[] = {
        {"Plan", "Plan.RTFD", "大文字の計画", "plan.rtfd"},
        {"plan", "plan.rtfd", "小文字の計画", "Plan.RTFD"},
    };
    for (RowOperation op : {RowOperation::Open, RowOperation::Trash, RowOperation::DragOut})
        for (const Pair& p : pairs) {
            SCOPED_TRACE(std::string(nameOf(op)) + " " + p.row);
            fs::remove_all(bookFolder(0));
            fs::remove_all(desktop());
            fs::remove_all(trash());
            fs::create_directories(desktop());
            rt::DragScript::reset();
            rt::DragScript::enable(true);
            addPackage(bookFolder(0), "Plan.RTFD", "大文字の計画");
            addPackage(bookFolder(0), "plan.rtfd", "小文字の計画");
            auto w = makeWindow(true);
            ASSERT_EQ(rows(*w).size(), 2u);
            selectRow(*w, p.row);
            run(*w, op);
            expectReached(*w, op, p.package, p.text, p.other);
            if (op == RowOperation::Open) {
                EXPECT_EQ(w->title(), p.package);
            }
        }
}

// A key release that never came (the window that had the focus closed, or a grab took it) leaves
// no key held: once the focus moved to another window, a double-click on a row opens its document
// however long ago the Delete key went down.
TEST_F(DocumentRows, ALostKeyReleaseCannotTrashADocument) {
    addPackage(bookFolder(0), "Plan.rtfd", "計画");
    auto w = makeWindow(true);
    auto other = makeWindow(true);
    ASSERT_TRUE(runEventLoopUntil([&] { return QGuiApplication::focusWindow() != nullptr; }));
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(documentEditor(*other), &press);
    ASSERT_TRUE(rt::Keyboard::AsyncKeyDown(0x33)) << "the press was seen";

    // The window with the focus goes, and its release with it: the focus moves to the list's.
    QWidget* top = static_cast<QWidget*>(w->platformWidget());
    other.reset();
    top->activateWindow();
    ASSERT_TRUE(
        runEventLoopUntil([&] { return QGuiApplication::focusWindow() == top->windowHandle(); }));

    auto* tree = static_cast<QTreeWidget*>(w->LB0()->platformWidget());
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    QWidget* viewport = tree->viewport();
    const QPoint at = tree->visualItemRect(tree->topLevelItem(0)).center();
    auto mouse = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), viewport->mapToGlobal(QPointF(at)), Qt::LeftButton,
                      buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &e);
    };
    mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, Qt::NoButton);
    mouse(QEvent::MouseButtonDblClick, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, Qt::NoButton);

    EXPECT_EQ(w->MainTextArea()->text(), "計画") << "the document opened";
    EXPECT_TRUE(present(bookFolder(0) + "/Plan.rtfd/TXT.rtf"));
    EXPECT_FALSE(present(trash() + "/files/Plan.rtfd"));
}

TEST_F(DocumentRows, ANameThatIsNotUtf8IsListedReadablyAndEachOperationReachesIt) {
    const std::string latin1 = "Caf\xE9"; // "Café" in Latin-1: not UTF-8
    for (RowOperation op : {RowOperation::Open, RowOperation::Trash, RowOperation::DragOut}) {
        SCOPED_TRACE(nameOf(op));
        fs::remove_all(bookFolder(0));
        rt::DragScript::reset();
        rt::DragScript::enable(true);
        addPackage(bookFolder(0), latin1 + ".rtfd", "古い名前の書類");
        addPackage(bookFolder(0), "Other.rtfd", "別の書類");
        auto w = makeWindow(true);
        EXPECT_EQ(rows(*w), (std::vector<std::string>{"Caf\uFFFD", "Other"}));
        selectRow(*w, "Caf\uFFFD");
        run(*w, op);
        EXPECT_TRUE(DialogScript::shown().empty()) << "no error message";
        expectReached(*w, op, latin1 + ".rtfd", "古い名前の書類", "Other.rtfd");
        if (op == RowOperation::Open) {
            EXPECT_EQ(w->title(), "Caf\uFFFD.rtfd");
            EXPECT_EQ(w->windowTitle()->text(), "Caf\uFFFD");
        }
        DialogScript::reset();
        DialogScript::enable(true);
        fs::remove_all(desktop() + "/" + latin1 + ".rtfd");
    }
    EXPECT_TRUE(fs::is_empty(root() + "/tmp")) << "the private copy read is removed";
}

TEST_F(DocumentRows, ADraggedRowMovesItsPackageOnlyWhenAnotherProgramTookIt) {
    struct Case {
        const char* what;
        rt::DragAction action;
        rt::DragOutcome outcome;
        bool moved;
    } cases[] = {
        {"cancelled with Esc", rt::DragAction::Default, rt::DragOutcome::Cancelled, false},
        {"dropped back on the list", rt::DragAction::Move, rt::DragOutcome::DroppedInside, false},
        {"dropped on the text", rt::DragAction::Copy, rt::DragOutcome::DroppedInside, false},
        {"taken by a file manager", rt::DragAction::Copy, rt::DragOutcome::DroppedOutside, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(bookFolder(0));
        fs::remove_all(desktop());
        fs::create_directories(desktop());
        rt::DragScript::reset();
        rt::DragScript::enable(true);
        rt::DragScript::answer(c.action, c.outcome);
        addPackage(bookFolder(0), "Plan.RTFD", "計画");
        auto w = makeWindow(true);
        w->MainTextArea()->setText("本文");
        rt::DragItem drag;
        EXPECT_TRUE(w->LB0_DragRow(*w->LB0(), drag, 0));
        ASSERT_EQ(rt::DragScript::performed().size(), 1u);
        const rt::DragScript::Performed& carried = rt::DragScript::performed()[0];
        EXPECT_EQ(carried.text, "") << "the row's name is not dragged as text";
        ASSERT_EQ(carried.files.size(), 1u);
        EXPECT_EQ(carried.files[0].nativePath(), bookFolder(0) + "/Plan.RTFD");
        EXPECT_EQ(present(desktop() + "/Plan.RTFD/TXT.rtf"), c.moved);
        EXPECT_EQ(present(bookFolder(0) + "/Plan.RTFD/TXT.rtf"), !c.moved);
        EXPECT_EQ(rows(*w),
                  c.moved ? std::vector<std::string>{} : std::vector<std::string>{"Plan"});

        // What the drag carries, dropped on the document's text, adds nothing to it.
        dropOnText(*w, drag);
        EXPECT_EQ(w->MainTextArea()->text(), "本文");
    }
}

TEST_F(DocumentRows, ARowDraggedWithTheMouseCarriesItsPackageAndNoText) {
    addPackage(bookFolder(0), "Plan.RTFD", "計画");
    addPackage(bookFolder(0), "plan.rtfd", "小文字");
    auto w = makeWindow(true);
    auto* tree = static_cast<QTreeWidget*>(w->LB0()->platformWidget());
    QWidget* viewport = tree->viewport();
    const QPoint at = tree->visualItemRect(tree->topLevelItem(1)).center();
    auto mouse = [&](QEvent::Type type, QPoint p, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(p), viewport->mapToGlobal(QPointF(p)), Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &e);
    };
    mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
    mouse(QEvent::MouseMove, at + QPoint(0, 1), Qt::LeftButton);
    mouse(QEvent::MouseMove, at + QPoint(0, 60), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, at + QPoint(0, 60), Qt::NoButton);

    ASSERT_EQ(rt::DragScript::performed().size(), 1u);
    const rt::DragScript::Performed& carried = rt::DragScript::performed()[0];
    EXPECT_EQ(carried.text, "");
    ASSERT_EQ(carried.files.size(), 1u);
    EXPECT_EQ(carried.files[0].nativePath(), bookFolder(0) + "/plan.rtfd");
    EXPECT_TRUE(present(bookFolder(0) + "/plan.rtfd/TXT.rtf")) << "unscripted: a cancelled drag";
}

TEST_F(DocumentRows, OnlyFoldersEndingInTheDottedEndingAreTakenIn) {
    fs::create_directories(bookFolder(0));
    struct Case {
        const char* name;
        bool taken;
    } cases[] = {
        {"Report.rtfd", true}, {"Upper.RTFD", true},  {"Mixed.RtFd", true},
        {"ReportRTFD", false}, {"Reportrtfd", false}, {"Report.pdf", false},
    };
    auto w = makeWindow(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        addPackage(desktop(), c.name, "r");
        rt::DragItem item;
        item.addFolderItem(rt::FolderItem(desktop() + "/" + c.name));
        w->LB0_DropObject(*w->LB0(), item, rt::DragAction::Default);
        EXPECT_EQ(present(bookFolder(0) + "/" + c.name), c.taken);
        EXPECT_EQ(present(desktop() + "/" + c.name), !c.taken);
    }
    EXPECT_EQ(rows(*w), (std::vector<std::string>{"Mixed", "Report", "Upper"}));
}

TEST_F(DocumentRows, SavingBesideANameThatDiffersOnlyInLetterCaseIsAskedFirst) {
    struct Case {
        const char* what;
        std::string typed;
        std::vector<DialogButton> answers; // to the letter-case question
        std::string written;               // "" when nothing is written
    } cases[] = {
        {"asked, saved beside", "plan", {DialogButton::Action}, "plan.rtfd"},
        {"asked, declined", "plan", {DialogButton::Cancel}, ""},
        {"the same name: replaced as confirmed", "Plan.RTFD", {}, "Plan.RTFD"},
        {"no such name", "other", {}, "other.rtfd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(bookFolder(0));
        DialogScript::reset();
        DialogScript::enable(true);
        addPackage(bookFolder(0), "Plan.RTFD", "元の計画");
        auto w = makeWindow(true);
        editText(*w, "新しい計画");
        DialogScript::answerNextSave(rt::FolderItem(bookFolder(0) + "/" + c.typed));
        for (DialogButton b : c.answers)
            DialogScript::pressNextMessageButton(b);
        w->_FileSave_Action();

        const bool asked = !c.answers.empty();
        ASSERT_EQ(DialogScript::shown().size(), asked ? 2u : 1u);
        if (asked) {
            EXPECT_EQ(DialogScript::shown()[1].kind, rt::ShownDialog::Kind::Message);
            EXPECT_NE(DialogScript::shown()[1].message.find("Plan.RTFD"), std::string::npos);
        }
        EXPECT_EQ(w->textChangFlag, c.written.empty()) << "only a write clears the flag";
        if (!c.written.empty()) {
            EXPECT_TRUE(present(bookFolder(0) + "/" + c.written + "/TXT.rtf"));
        }
        if (c.written != "Plan.RTFD") {
            EXPECT_NE(readFile(bookFolder(0) + "/Plan.RTFD/TXT.rtf").find("\\u20803"),
                      std::string::npos)
                << "the package of almost the same name keeps its text";
        }
        if (c.written.empty()) {
            EXPECT_FALSE(present(bookFolder(0) + "/plan.rtfd"));
        }
    }
}

TEST_F(DocumentRows, TypingAFolderNameInTheSaveDialogEntersTheFolder) {
    fs::create_directories(bookFolder(0) + "/sub");
    auto w = makeWindow(true);
    editText(*w, "中に保存");
    // The folder's name first, then the document's name inside it.
    DialogScript::answerNextSave(rt::FolderItem(bookFolder(0) + "/sub"));
    DialogScript::answerNextSave(rt::FolderItem(bookFolder(0) + "/sub/memo"));
    w->_FileSave_Action();
    EXPECT_TRUE(present(bookFolder(0) + "/sub/memo.rtfd/TXT.rtf"));
    EXPECT_FALSE(present(bookFolder(0) + "/sub.rtfd"));
    EXPECT_FALSE(w->textChangFlag);

    // Only the folder, then the dialog cancelled: nothing written, the document still changed.
    typeKeys(*w, "x"); // an edit: the document counts as changed
    DialogScript::answerNextSave(rt::FolderItem(bookFolder(0) + "/sub"));
    w->_FileSave_Action();
    EXPECT_FALSE(present(bookFolder(0) + "/sub.rtfd"));
    EXPECT_TRUE(w->textChangFlag);
}

TEST_F(DocumentRows, SaveAsIsEnabledWhileADocumentWindowIsInFront) {
    if (rt::Application::instance() == nullptr) _NewAppInstance();
    rt::Application* app = rt::Application::instance();
    ASSERT_NE(app, nullptr);
    MainMenuBar& bar = TheMainMenuBar();
    app->setMenuBar(&bar);
    rt::MenuItem* saveAs = bar.find("FileSaveAs");
    ASSERT_NE(saveAs, nullptr);

    app->updateMenus();
    EXPECT_FALSE(saveAs->enabled()) << "no document window in front";
    {
        auto w = makeWindow(true);
        QCoreApplication::processEvents();
        ASSERT_EQ(rt::Window::frontWindow(), w.get());
        w->MainTextArea()->setText("変えていない書類");
        w->textChangFlag = false;
        app->updateMenus();
        EXPECT_TRUE(saveAs->enabled());
        EXPECT_FALSE(bar.find("FileSave")->enabled()) << "saving in place still needs a change";
    }
}

} // namespace
