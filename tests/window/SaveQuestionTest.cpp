// Nothing typed is lost without a question: whatever the user does to a freshly opened document
// (three keys, an input method's commit, paste, cut, delete, a format change), every way of
// leaving or replacing it (close, quit, New, Open, a row of the list, a dropped file) asks the
// save question first, and each answer does what it says.

#include "WindowTestSupport.h"

#include "app/GlobalModule.h"
#include "app/Startup.h"
#include "documents/RichTextFiles.h"
#include "menus/MainMenuBar.h"
#include "platform/runtime/controls/Label.h"
#include "platform/runtime/controls/ListBox.h"
#include "platform/runtime/controls/TextArea.h"
#include "platform/runtime/files/FolderItem.h"
#include "platform/runtime/kernel/Application.h"
#include "platform/runtime/kernel/DragItem.h"
#include "platform/runtime/kernel/MenuBar.h"
#include "platform/runtime/kernel/MenuItem.h"
#include "platform/runtime/windows/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QMessageBox>
#include <QTimer>

#include <functional>

using rt::DialogButton;
using rt::DialogScript;

namespace {

const char* const kLoaded = "Loaded words here";

struct Edit {
    const char* name;
    std::function<void(MainWindow&)> make;
};

struct Operation {
    const char* name;
    std::function<void(MainWindow&)> run;
    std::function<bool(MainWindow&)> done; // the document was left or replaced
};

class SaveQuestion : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        writeFile(root() + "/in/Loaded.rtf", rtfOf(kLoaded));
        writeFile(root() + "/in/Other.rtf", rtfOf("other file"));
        writeFile(root() + "/in/Dropped.rtf", rtfOf("dropped file"));
        writeFile(bookFolder(0) + "/Listed.RTFD/TXT.rtf", rtfOf("listed package"));
        // An application of its own: a quit that went through in an earlier test is over for good.
        _NewAppInstance();
    }

    // A window holding a document just read from a file: unchanged.
    std::unique_ptr<MainWindow> loadedWindow() {
        auto w = makeWindow(true);
        EXPECT_TRUE(w->OpenDocumentFile(rt::FolderItem(root() + "/in/Loaded.rtf")));
        runEventLoop(20);
        EXPECT_FALSE(w->textChangFlag) << "reading a document is no edit";
        return w;
    }

    static std::vector<Edit> edits() {
        auto selectWord = [](MainWindow& w) {
            w.MainTextArea()->setSelStart(7); // "words"
            w.MainTextArea()->setSelLength(5);
        };
        return {
            {"three keys", [](MainWindow& w) { typeKeys(w, QStringLiteral("abc")); }},
            {"an input method's commit",
             [](MainWindow& w) { commitInput(w, QStringLiteral("大事なメモ")); }},
            {"paste",
             [](MainWindow& w) {
                 QApplication::clipboard()->setText(QStringLiteral("pasted"));
                 objc::send(w.textView(), "paste:", objc::Id{});
             }},
            {"cut",
             [selectWord](MainWindow& w) {
                 selectWord(w);
                 objc::send(w.textView(), "cut:", objc::Id{});
             }},
            {"delete",
             [selectWord](MainWindow& w) {
                 selectWord(w);
                 pressKey(w, Qt::Key_Backspace);
             }},
            {"a format change",
             [selectWord](MainWindow& w) {
                 selectWord(w);
                 w.MainTextArea()->toggleSelBold();
             }},
        };
    }

    std::vector<Operation> operations() {
        auto textIs = [](const char* text) {
            return [text](MainWindow& w) { return w.MainTextArea()->text() == text; };
        };
        const std::string other = root() + "/in/Other.rtf";
        const std::string dropped = root() + "/in/Dropped.rtf";
        return {
            // The quit comes first: a window that closes asks the application to quit, which
            // then ends the application for good.
            {"quit", [](MainWindow&) { rt::Application::instance()->quit(); },
             [](MainWindow& w) { return w.isClosed(); }},
            {"close", [](MainWindow& w) { w.close(); }, [](MainWindow& w) { return w.isClosed(); }},
            {"New", [](MainWindow& w) { w._FileNew_Action(); }, textIs("")},
            {"Open", [other](MainWindow& w) { w.OpenDocumentFile(rt::FolderItem(other)); },
             textIs("other file")},
            {"a row of the list", [](MainWindow& w) { w.LB0_DoubleClick(*w.LB0()); },
             textIs("listed package")},
            {"a dropped file",
             [dropped](MainWindow& w) {
                 rt::DragItem drop;
                 drop.addFolderItem(rt::FolderItem(dropped));
                 w.Event_DropObject(drop, rt::DragAction::Copy);
             },
             textIs("dropped file")},
        };
    }

    static std::vector<rt::ShownDialog> shown(rt::ShownDialog::Kind kind) {
        std::vector<rt::ShownDialog> out;
        for (const rt::ShownDialog& d : DialogScript::shown())
            if (d.kind == kind) out.push_back(d);
        return out;
    }
    static void expectTheSaveQuestion() {
        const auto questions = shown(rt::ShownDialog::Kind::Message);
        ASSERT_EQ(questions.size(), 1u);
        const rt::ShownDialog& d = questions.front();
        EXPECT_EQ(d.message, "アプリを閉じる前に、変更した書類を保存しますか？");
        EXPECT_EQ(d.explanation, "保存しない場合は、変更した部分は破棄されます。 ");
        EXPECT_EQ(d.title, "");
        ASSERT_EQ(d.buttons.size(), 3u);
        EXPECT_EQ(d.buttons[0], "保存");
        EXPECT_EQ(d.buttons[2], "保存しない");
        EXPECT_TRUE(d.asSheet);
    }
    static void startRecording() {
        DialogScript::reset();
        DialogScript::enable(true);
    }
};

} // namespace

TEST_F(SaveQuestion, EveryEditIsAskedAboutBeforeTheDocumentGoes) {
    for (const Edit& edit : edits()) {
        for (const Operation& operation : operations()) {
            SCOPED_TRACE(std::string(edit.name) + " / " + operation.name);
            auto w = loadedWindow();
            edit.make(*w);
            EXPECT_TRUE(w->textChangFlag) << "at once, without waiting for a tick";
            const std::string edited = w->MainTextArea()->text();
            runEventLoop(20);

            startRecording();
            DialogScript::pressNextMessageButton(DialogButton::Cancel);
            operation.run(*w);
            expectTheSaveQuestion();
            EXPECT_FALSE(operation.done(*w)) << "cancelled";
            EXPECT_FALSE(w->isClosed());
            EXPECT_EQ(w->MainTextArea()->text(), edited);
            EXPECT_TRUE(w->textChangFlag);
        }
    }
}

TEST_F(SaveQuestion, EachAnswerDoesWhatItSays) {
    auto readBack = [&](const std::string& path) {
        auto reader = makeWindow();
        EXPECT_TRUE(GlobalModule::ReadRTFDFromFile(*reader->MainTextArea(), path)) << path;
        return reader->MainTextArea()->text();
    };
    int saved = 0;
    for (const Operation& operation : operations()) {
        // A quit that goes through ends the application: the quit's own test does that.
        const bool canProceed = std::string(operation.name) != "quit";
        SCOPED_TRACE(operation.name);
        {
            SCOPED_TRACE("asked twice: each time the same question");
            auto w = loadedWindow();
            typeKeys(*w, QStringLiteral("abc"));
            for (int i = 0; i < 2; ++i) {
                startRecording();
                DialogScript::pressNextMessageButton(DialogButton::Cancel);
                operation.run(*w);
                expectTheSaveQuestion();
                EXPECT_FALSE(operation.done(*w));
                EXPECT_FALSE(w->isClosed());
                EXPECT_TRUE(w->textChangFlag);
            }
        }
        if (!canProceed) continue;
        {
            SCOPED_TRACE("保存しない: the changes go, nothing is saved");
            auto w = loadedWindow();
            typeKeys(*w, QStringLiteral("abc"));
            startRecording();
            DialogScript::pressNextMessageButton(DialogButton::Alternate);
            operation.run(*w);
            expectTheSaveQuestion();
            EXPECT_TRUE(operation.done(*w));
            EXPECT_TRUE(shown(rt::ShownDialog::Kind::Save).empty());
            if (w->isClosed()) {
                EXPECT_TRUE(w->textChangFlag) << "a closed window's flag is left as it was";
            } else {
                EXPECT_FALSE(w->textChangFlag);
            }
        }
        {
            SCOPED_TRACE("保存 with a name: the edited text is written, then the document goes");
            auto w = loadedWindow();
            typeKeys(*w, QStringLiteral("abc"));
            const std::string edited = w->MainTextArea()->text();
            const std::string file = desktop() + "/saved" + std::to_string(++saved) + ".rtf";
            startRecording();
            DialogScript::pressNextMessageButton(DialogButton::Action);
            DialogScript::answerNextSave(rt::FolderItem(file));
            operation.run(*w);
            expectTheSaveQuestion();
            EXPECT_EQ(shown(rt::ShownDialog::Kind::Save).size(), 1u);
            EXPECT_TRUE(operation.done(*w));
            EXPECT_FALSE(w->textChangFlag);
            EXPECT_EQ(readBack(file), edited);
        }
        {
            SCOPED_TRACE("保存 with the save dialog cancelled: the edits stay");
            auto w = loadedWindow();
            typeKeys(*w, QStringLiteral("abc"));
            const std::string edited = w->MainTextArea()->text();
            startRecording();
            DialogScript::pressNextMessageButton(DialogButton::Action);
            DialogScript::answerNextSave(rt::FolderItem());
            operation.run(*w);
            EXPECT_FALSE(operation.done(*w));
            EXPECT_FALSE(w->isClosed());
            EXPECT_TRUE(w->textChangFlag);
            EXPECT_EQ(w->MainTextArea()->text(), edited);
        }
        {
            SCOPED_TRACE("保存 of an emptied text: nothing to write, no save dialog");
            auto w = loadedWindow();
            w->MainTextArea()->selectAll();
            objc::send(w->textView(), "cut:", objc::Id{});
            ASSERT_TRUE(w->textChangFlag);
            startRecording();
            DialogScript::pressNextMessageButton(DialogButton::Action);
            operation.run(*w);
            expectTheSaveQuestion();
            EXPECT_TRUE(shown(rt::ShownDialog::Kind::Save).empty());
            EXPECT_TRUE(operation.done(*w));
        }
    }
}

// The rules of the key count and the growth stay beside the edits: after a save the flag is clear
// until the next edit, and keys that change nothing mark the document only from the eleventh on.
TEST_F(SaveQuestion, SavingClearsTheFlagUntilTheNextEdit) {
    auto w = loadedWindow();
    for (int i = 0; i < 10; ++i)
        pressKey(*w, i % 2 ? Qt::Key_Right : Qt::Key_Left);
    EXPECT_FALSE(w->textChangFlag) << "ten keys that change nothing";
    pressKey(*w, Qt::Key_Right);
    EXPECT_TRUE(w->textChangFlag) << "the eleventh key of the window's life";
    EXPECT_EQ(w->KeyDownCount, 11);

    DialogScript::answerNextSave(rt::FolderItem(desktop() + "/kept.rtf"));
    EXPECT_FALSE(w->SaveFile());
    EXPECT_FALSE(w->textChangFlag);
    runEventLoop(50);
    EXPECT_FALSE(w->textChangFlag) << "saving is no edit";
    commitInput(*w, QStringLiteral("追記"));
    EXPECT_TRUE(w->textChangFlag);
    // Undo is an edit too.
    DialogScript::answerNextSave(rt::FolderItem(desktop() + "/kept2.rtf"));
    w->SaveFile();
    ASSERT_FALSE(w->textChangFlag);
    objc::send(w->textView(), "undo:", objc::Id{});
    EXPECT_TRUE(w->textChangFlag);
}

// A text grown by more than the growth rule allows, then saved: the save is the rule's new base,
// so the tick that follows leaves the document unchanged and closing asks nothing.
TEST_F(SaveQuestion, AfterASaveOfAGrownTextTheNextTickMarksNothing) {
    auto w = loadedWindow();
    commitInput(*w, QString(150, QChar(u'字')));
    ASSERT_TRUE(w->textChangFlag);
    DialogScript::answerNextSave(rt::FolderItem(desktop() + "/grown.rtf"));
    EXPECT_FALSE(w->SaveFile());
    ASSERT_FALSE(w->textChangFlag);
    // The count timer's own tick, as the running program gets it: the label it fills tells.
    const std::string length = std::to_string(w->MainTextArea()->length());
    w->BarText(3)->setText("");
    ASSERT_TRUE(runEventLoopUntil([&] { return w->BarText(3)->text() == length; }));
    EXPECT_FALSE(w->textChangFlag);
    startRecording();
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(shown(rt::ShownDialog::Kind::Message).empty());
}

// What changes the window's look and not the document is no edit: no question for it.
TEST_F(SaveQuestion, ViewSettingsAreNoEdits) {
    auto w = loadedWindow();
    for (int icon : {0, 1, 2, 3, 5})
        for (int press = 0; press < 2; ++press)
            w->BCV_MouseDown(*w->BCV(icon), 4, 4);
    w->MainTextArea()->selectAll();
    pressKey(*w, Qt::Key_Right);
    runEventLoop(100); // the spell checker's and the find bar's timers
    EXPECT_FALSE(w->textChangFlag);
    startRecording();
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(shown(rt::ShownDialog::Kind::Message).empty());
}

// A few characters from the input method in a new window: 保存 is offered at once, and quitting
// asks before the text goes.
TEST_F(SaveQuestion, AShortNewTextCanBeSavedAndIsAskedAboutAtQuit) {
    auto w = makeWindow(true);
    commitInput(*w, QStringLiteral("大事なメモ"));
    EXPECT_EQ(w->KeyDownCount, 0) << "no key press reached the text area";
    rt::MenuItem* save = TheMainMenuBar().find("FileSave");
    ASSERT_NE(save, nullptr);
    save->setEnabled(false); // as the menu update leaves it before the window's step
    w->Event_EnableMenuItems();
    EXPECT_TRUE(save->enabled());

    startRecording();
    DialogScript::pressNextMessageButton(DialogButton::Cancel);
    rt::Application::instance()->quit();
    expectTheSaveQuestion();
    EXPECT_FALSE(w->isClosed());
    EXPECT_EQ(w->MainTextArea()->text(), "大事なメモ");
}

// The question as a real sheet on the event loop: once it is answered and the document stays,
// the window is the active one again and the text has the keyboard, so the caret shows at once.
TEST_F(SaveQuestion, AnsweredSheetGivesTheKeyboardBackToTheText) {
    for (const char* button : {"キャンセル", "保存しない"}) {
        SCOPED_TRACE(button);
        auto w = loadedWindow();
        auto* top = static_cast<QWidget*>(w->platformWidget());
        top->activateWindow();
        typeKeys(*w, QStringLiteral("abc"));
        ASSERT_TRUE(runEventLoopUntil([&] { return w->MainTextArea()->hasFocus(); }));
        DialogScript::reset();
        DialogScript::enable(false);
        QObject guard;
        std::function<void()> answer = [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return QTimer::singleShot(20, &guard, answer); // not up yet
            for (QAbstractButton* b : box->buttons())
                if (b->text() == QString::fromUtf8(button)) b->click();
        };
        QTimer::singleShot(20, &guard, answer);
        w->Event_CancelClose(false);
        DialogScript::enable(true);
        EXPECT_TRUE(runEventLoopUntil([&] {
            return QApplication::activeWindow() == top && w->MainTextArea()->hasFocus();
        }));
    }
}
