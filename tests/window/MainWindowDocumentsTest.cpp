// Saving through the save dialog, New with its save question, the book shelf (choosing a book,
// editing its title) and the duplicate command.

#include "WindowTestSupport.h"

#include "app/GlobalModule.h"
#include "documents/RichTextFiles.h"
#include "platform/runtime/controls/BevelButton.h"
#include "platform/runtime/windows/Dialogs.h"
#include "platform/runtime/controls/Label.h"
#include "platform/runtime/controls/ListBox.h"
#include "platform/runtime/controls/TextArea.h"
#include "platform/runtime/controls/TextField.h"

#include <QDir>
#include <algorithm>

using rt::DialogButton;
using rt::DialogScript;

class MainWindowDocuments : public WindowTest {
protected:
    static const rt::ShownDialog* lastSaveDialog() {
        const rt::ShownDialog* found = nullptr;
        for (const rt::ShownDialog& d : DialogScript::shown())
            if (d.kind == rt::ShownDialog::Kind::Save) found = &d;
        return found;
    }
};

TEST_F(MainWindowDocuments, SaveWritesRtfOrRtfdByTheChosenEnding) {
    auto w = makeWindow(true);
    w->MainTextArea()->setText("保存する本文");
    struct Case {
        std::string name;
        bool package;
    } cases[] = {
        {"Notes.rtf", false}, {"Notes2.RTF", false}, {"Pack.rtfd", true}, {"Pack2.RTFD", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        editText(*w, "保存する本文");
        w->textCount = 2;
        DialogScript::answerNextSave(rt::FolderItem(desktop() + "/" + c.name));
        EXPECT_FALSE(w->SaveFile()) << "a chosen file was handled";
        EXPECT_FALSE(w->textChangFlag);
        EXPECT_EQ(w->textCount, 6) << "the saved text is the new base of the growth rule";
        const std::string path = desktop() + "/" + c.name;
        ASSERT_TRUE(exists(path));
        EXPECT_EQ(QDir(QString::fromStdString(path)).exists(), c.package);
        auto reader = makeWindow();
        ASSERT_TRUE(GlobalModule::ReadRTFDFromFile(*reader->MainTextArea(), path));
        EXPECT_EQ(reader->MainTextArea()->text(), "保存する本文");
    }
}

// A save that writes nothing is reported and the document keeps counting as changed, so the close
// question still protects it.
TEST_F(MainWindowDocuments, AFailedSaveKeepsTheDocumentChanged) {
    auto w = makeWindow(true);
    w->MainTextArea()->setText("守るべき本文");
    for (const char* name : {"missing/folder/Notes.rtf", "missing/folder/Pack.rtfd"}) {
        SCOPED_TRACE(name);
        DialogScript::reset();
        DialogScript::enable(true);
        editText(*w, "守るべき本文");
        DialogScript::answerNextSave(rt::FolderItem(desktop() + "/" + name));
        EXPECT_FALSE(w->SaveFile());
        EXPECT_TRUE(w->textChangFlag);
        ASSERT_FALSE(DialogScript::shown().empty());
        EXPECT_EQ(DialogScript::shown().back().kind, rt::ShownDialog::Kind::Message);
        EXPECT_NE(DialogScript::shown().back().message.find("Sorry, but an error occured."),
                  std::string::npos);
    }
}

TEST_F(MainWindowDocuments, TheSaveDialogOffersTheTitleAndStartsInTheCurrentBook) {
    auto w = makeWindow(true);
    w->MainTextArea()->setText("x");
    GlobalModule::initialFolderItem = rt::FolderItem(bookFolder(2));
    for (const char* title : {"Velmarin", "VELMARIN"}) {
        w->setTitle(title);
        EXPECT_TRUE(w->SaveFile()) << "cancelled: nothing attempted";
        ASSERT_NE(lastSaveDialog(), nullptr);
        EXPECT_EQ(lastSaveDialog()->suggestedFileName, "名称未設定");
    }
    w->setTitle("Plan.RTFD");
    w->SaveFile();
    EXPECT_EQ(lastSaveDialog()->suggestedFileName, "Plan.RTFD");
    EXPECT_EQ(lastSaveDialog()->initialFolder, rt::FolderItem(bookFolder(2)));
    EXPECT_TRUE(lastSaveDialog()->asSheet);
}

// A book whose folder is gone gets it back at a save, and the package saved there is listed; a
// folder that cannot be made is said so before the dialog, and the document stays changed.
TEST_F(MainWindowDocuments, ASaveIntoABookWhoseFolderIsGoneMakesTheFolder) {
    auto w = makeWindow(true);
    w->bookBody_Action(*w->bookBody(4));
    ASSERT_FALSE(exists(bookFolder(4)));
    editText(*w, "本の中へ");
    DialogScript::answerNextSave(rt::FolderItem(bookFolder(4) + "/Chapter.rtfd"));
    EXPECT_FALSE(w->SaveFile()) << "a chosen file was handled";
    ASSERT_NE(lastSaveDialog(), nullptr);
    EXPECT_EQ(lastSaveDialog()->initialFolder, rt::FolderItem(bookFolder(4)));
    EXPECT_FALSE(w->textChangFlag);
    EXPECT_TRUE(QDir(QString::fromStdString(bookFolder(4) + "/Chapter.rtfd")).exists());
    w->LBList();
    ASSERT_EQ(w->LB0()->rowCount(), 1);
    EXPECT_EQ(w->LB0()->cell(0, 0), "Chapter");

    // A file where the book's folder should be: nothing is written, nothing asked of the dialog.
    writeFile(bookFolder(5), "a file of the user's");
    w->bookBody_Action(*w->bookBody(5));
    editText(*w, "守るべき本文");
    DialogScript::reset();
    DialogScript::enable(true);
    EXPECT_FALSE(w->SaveFile());
    EXPECT_EQ(lastSaveDialog(), nullptr);
    EXPECT_TRUE(w->textChangFlag);
    EXPECT_EQ(w->MainTextArea()->text(), "守るべき本文");
    EXPECT_EQ(readFile(bookFolder(5)), "a file of the user's");
    ASSERT_EQ(DialogScript::shown().size(), 1u);
    EXPECT_NE(DialogScript::shown().front().message.find("「Books05」を作れない"),
              std::string::npos)
        << DialogScript::shown().front().message;
}

TEST_F(MainWindowDocuments, SaveWithAnEmptyTextOrACancelledDialogChangesNothing) {
    auto w = makeWindow(true);
    editText(*w, "");
    EXPECT_TRUE(w->SaveFile());
    EXPECT_EQ(lastSaveDialog(), nullptr) << "an empty text shows no dialog";
    EXPECT_TRUE(w->textChangFlag);
    w->MainTextArea()->setText("本文");
    EXPECT_TRUE(w->SaveFile());
    EXPECT_NE(lastSaveDialog(), nullptr);
    EXPECT_TRUE(w->textChangFlag);
}

TEST_F(MainWindowDocuments, NewAsksAboutAChangedDocument) {
    auto w = makeWindow(true);
    auto changed = [&] {
        editText(*w, "まだ保存していない");
        w->textCount = 5;
    };
    // Unchanged: nothing asked, the text emptied.
    w->MainTextArea()->setText("読んだだけ");
    w->setTitle("Plan.RTFD");
    EXPECT_TRUE(w->_FileNew_Action());
    EXPECT_EQ(w->MainTextArea()->text(), "");
    EXPECT_EQ(w->title(), "Plan.RTFD") << "the title stays";
    EXPECT_TRUE(DialogScript::shown().empty());

    changed();
    DialogScript::pressNextMessageButton(DialogButton::Cancel);
    EXPECT_TRUE(w->_FileNew_Action());
    EXPECT_EQ(w->MainTextArea()->text(), "まだ保存していない");
    EXPECT_TRUE(w->textChangFlag);
    EXPECT_EQ(w->textCount, 5);

    changed();
    DialogScript::pressNextMessageButton(DialogButton::Alternate);
    w->_FileNew_Action();
    EXPECT_EQ(w->MainTextArea()->text(), "");
    EXPECT_FALSE(w->textChangFlag);
    EXPECT_EQ(w->textCount, 0);

    // Save, then a cancelled save dialog: the changes stay.
    changed();
    DialogScript::pressNextMessageButton(DialogButton::Action);
    w->_FileNew_Action();
    EXPECT_EQ(w->MainTextArea()->text(), "まだ保存していない");
    EXPECT_TRUE(w->textChangFlag);

    changed();
    DialogScript::pressNextMessageButton(DialogButton::Action);
    DialogScript::answerNextSave(rt::FolderItem(desktop() + "/kept.rtf"));
    w->_FileNew_Action();
    EXPECT_TRUE(exists(desktop() + "/kept.rtf"));
    EXPECT_EQ(w->MainTextArea()->text(), "");
    EXPECT_FALSE(w->textChangFlag);
}

TEST_F(MainWindowDocuments, ChoosingABookPressesItsButtonsAndListsItsDocuments) {
    writeFile(bookFolder(3) + "/Chapter.RTFD/TXT.rtf", rtfOf("c"));
    auto w = makeWindow();
    w->bookBody_Action(*w->bookBody(3));
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(w->bookBody(i)->value(), i == 3) << i;
        EXPECT_EQ(w->bookHead(i)->value(), i == 3) << i;
    }
    EXPECT_EQ(w->selectDB, "Books03");
    ASSERT_EQ(w->LB0()->rowCount(), 1);
    EXPECT_EQ(w->LB0()->cell(0, 0), "Chapter");
    EXPECT_EQ(w->LB0()->listIndex(), 0);
    EXPECT_EQ(GlobalModule::initialFolderItem.nativePath(), bookFolder(3));
}

TEST_F(MainWindowDocuments, EditingABookTitleEndsWithReturn) {
    auto w = makeWindow();
    // Book 9: the field inside the button "Books09".
    w->bookHead_Action(*w->bookHead(9));
    rt::TextField& field = *w->bookTF(9);
    EXPECT_TRUE(field.visible());
    EXPECT_EQ(w->bookBody(9)->caption(), "");
    EXPECT_TRUE(w->bookTitleEditing);
    EXPECT_EQ(w->selectHBB, 9);
    // The shelf ignores clicks meanwhile.
    w->bookBody_Action(*w->bookBody(4));
    EXPECT_EQ(w->selectDB, "Books00");
    w->bookHead_Action(*w->bookHead(2));
    EXPECT_FALSE(w->bookTF(2)->visible());

    field.setText("旅行記");
    EXPECT_FALSE(field.KeyDown("a")) << "every key reaches the field";
    EXPECT_TRUE(w->bookTitleEditing);
    EXPECT_FALSE(field.KeyDown("\r"));
    EXPECT_EQ(w->bookBody(9)->caption(), "旅行記");
    EXPECT_EQ(GlobalModule::bookTitles[9], "旅行記");
    EXPECT_EQ(field.text(), "");
    EXPECT_FALSE(field.visible());
    EXPECT_FALSE(w->bookTitleEditing);

    // An empty title gives the folder name back.
    w->bookHead_Action(*w->bookHead(9));
    field.KeyDown("\r");
    EXPECT_EQ(w->bookBody(9)->caption(), "Books09");
    EXPECT_EQ(GlobalModule::bookTitles[9], "Books09");
}

TEST_F(MainWindowDocuments, TheDuplicateOpensANewWindowWithTheTextAndTitle) {
    auto w = makeWindow(true);
    w->setTitle("Plan.RTFD");
    w->MainTextArea()->setText("複製する文章");
    const auto before = rt::Window::windows();
    EXPECT_TRUE(w->_FileDaving_Action());
    MainWindow* copy = nullptr;
    for (rt::Window* each : rt::Window::windows())
        if (std::find(before.begin(), before.end(), each) == before.end())
            copy = dynamic_cast<MainWindow*>(each);
    ASSERT_NE(copy, nullptr);
    std::unique_ptr<MainWindow> owned(copy);
    EXPECT_EQ(copy->title(), "Plan.RTFDコピー");
    EXPECT_EQ(copy->windowTitle()->text(), "Plan.RTFDコピー");
    EXPECT_EQ(copy->MainTextArea()->text(), "複製する文章");
    EXPECT_TRUE(copy->visible());
    EXPECT_TRUE(copy->textChangFlag) << "the pasted copy is unsaved: closing it asks first";
    EXPECT_EQ(copy->textCount, 0);
    EXPECT_EQ(w->MainTextArea()->selStart(), 0);
}
