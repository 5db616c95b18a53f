// The application's Open command: an open dialog over the document window, the chosen file read
// through the text view into the default window.

#include "app/App.h"
#include "app/GlobalModule.h"
#include "app/Startup.h"
#include "platform/runtime/windows/Dialogs.h"
#include "platform/runtime/controls/Label.h"
#include "platform/runtime/controls/TextArea.h"
#include "support/TestFolders.h"
#include "support/UserInput.h"
#include "window/MainWindow.h"

using rt::DialogButton;
using rt::DialogScript;

namespace {

class OpenCommand : public TestFolders {
protected:
    void SetUp() override {
        TestFolders::SetUp();
        if (!TheApp()) _NewAppInstance();
        GlobalModule::initialFolderItem = rt::FolderItem(root() + "/in");
        window().MainTextArea()->setText("いまの文章");
        window().textChangFlag = false;
        window().textCount = 5;
    }
    static MainWindow& window() { return TheMainWindow(); }
    std::size_t messages() const {
        std::size_t n = 0;
        for (const auto& d : DialogScript::shown()) n += d.kind == rt::ShownDialog::Kind::Message;
        return n;
    }
    static std::string rtf(const std::string& text) {
        return "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2639{\\fonttbl\\f0\\fnil Helvetica;}\\f0 " + text +
               "}";
    }
};

} // namespace

TEST_F(OpenCommand, CancelChangesNothing) {
    DialogScript::answerNextOpen(rt::FolderItem());
    EXPECT_TRUE(TheApp()->_FileOpen_Action());
    EXPECT_EQ(window().MainTextArea()->text(), "いまの文章");
    EXPECT_EQ(window().textCount, 5);
    ASSERT_FALSE(DialogScript::shown().empty());
    const auto& asked = DialogScript::shown().front();
    EXPECT_EQ(asked.kind, rt::ShownDialog::Kind::Open);
    EXPECT_TRUE(asked.asSheet);
    EXPECT_EQ(asked.initialFolder, GlobalModule::initialFolderItem);
    EXPECT_EQ(asked.filter, "application/rtf;application/rtfd;text/plain;application/pdf;"
                            "text/html;text/xml;text/json;Any");
}

TEST_F(OpenCommand, AFileReplacesTheDocumentAndItsName) {
    writeFile(root() + "/in/minutes.week2.rtf", rtf("Hello\\par world"));
    DialogScript::answerNextOpen(rt::FolderItem(root() + "/in/minutes.week2.rtf"));
    editText(window(), "いまの文章");
    DialogScript::pressNextMessageButton(DialogButton::Alternate); // 保存しない
    EXPECT_TRUE(TheApp()->_FileOpen_Action());
    EXPECT_EQ(window().MainTextArea()->text(), "Hello\nworld");
    EXPECT_EQ(window().title(), "minutes");
    EXPECT_EQ(window().windowTitle()->text(), "minutes");
    EXPECT_FALSE(window().textChangFlag);
    EXPECT_EQ(window().textCount, 11);
    EXPECT_EQ(window().BarText(3)->text(), "11");
    EXPECT_EQ(window().BarText(5)->text(), "2");
}

TEST_F(OpenCommand, AChangedDocumentIsAskedAboutFirst) {
    writeFile(root() + "/in/other.rtf", rtf("other"));
    editText(window(), "いまの文章");
    DialogScript::answerNextOpen(rt::FolderItem(root() + "/in/other.rtf"));
    DialogScript::pressNextMessageButton(DialogButton::Cancel);
    EXPECT_TRUE(TheApp()->_FileOpen_Action());
    EXPECT_EQ(window().MainTextArea()->text(), "いまの文章");
    EXPECT_TRUE(window().textChangFlag);
    EXPECT_EQ(messages(), 1u) << "the save question";
}

TEST_F(OpenCommand, AnUnreadableFileIsReportedAndChangesNothing) {
    writeFile(root() + "/in/notes.txt", "plain words, not rich text");
    DialogScript::answerNextOpen(rt::FolderItem(root() + "/in/notes.txt"));
    EXPECT_TRUE(TheApp()->_FileOpen_Action());
    EXPECT_EQ(window().MainTextArea()->text(), "いまの文章");
    EXPECT_EQ(window().textCount, 5);
    ASSERT_EQ(messages(), 1u);
    EXPECT_NE(DialogScript::shown().back().message.find("notes.txt"), std::string::npos);
}
