// The document operations that no command reaches: opening through the open dialog, saving a copy
// as a package, printing, the page layout and a URL made of a text.

#include "WindowTestSupport.h"
#include "support/UserInput.h"

#include "app/GlobalModule.h"
#include "platform/appkit/textview/NSTextView.h"
#include "platform/appkit/windows/Printing.h"
#include "platform/runtime/controls/Label.h"
#include "platform/runtime/controls/TextArea.h"
#include "platform/runtime/windows/Dialogs.h"

#include <QDir>
#include <QString>

#include <optional>
#include <string>
#include <vector>

using rt::DialogButton;
using rt::DialogScript;

namespace {

class UnboundDocumentOperations : public WindowTest {
protected:
    void TearDown() override {
        appkit::setPrintPanelPresenter({});
        appkit::setPageLayoutPresenter({});
        WindowTest::TearDown();
    }
    static std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (const rt::ShownDialog& d : DialogScript::shown())
            if (d.kind == rt::ShownDialog::Kind::Message) out.push_back(d.message);
        return out;
    }
};

TEST_F(UnboundDocumentOperations, OpenFileReadsTheChosenDocumentAndNamesTheWindow) {
    writeFile(desktop() + "/Plan.RTFD/TXT.rtf", rtfOf("計画"));
    writeFile(desktop() + "/memo.v2.rtf", rtfOf("メモ"));
    writeFile(desktop() + "/broken.rtf", "これはRTFではない");
    const std::string question = "アプリを閉じる前に、変更した書類を保存しますか？";
    const std::string error = "Sorry, but an error occured.";
    struct Case {
        const char* what;
        std::string chosen; // "" cancels
        bool changed;
        std::optional<DialogButton> answer; // to the save question
        std::string text, title;            // afterwards
        bool changedAfter;
        std::vector<std::string> messages;
    } cases[] = {
        {"cancelled", "", false, {}, "編集前", "Velmarin", false, {}},
        {"a package", "Plan.RTFD", false, {}, "計画", "Plan", false, {}},
        {"a file, named up to its first dot", "memo.v2.rtf", false, {}, "メモ", "memo", false, {}},
        {"unreadable: all stays",
         "broken.rtf",
         true,
         DialogButton::Alternate,
         "編集前",
         "Velmarin",
         true,
         {question, error}},
        {"changed, kept",
         "Plan.RTFD",
         true,
         DialogButton::Cancel,
         "編集前",
         "Velmarin",
         true,
         {question}},
        {"changed, dropped",
         "Plan.RTFD",
         true,
         DialogButton::Alternate,
         "計画",
         "Plan",
         false,
         {question}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogScript::reset();
        DialogScript::enable(true);
        GlobalModule::initialFolderItem = rt::FolderItem(bookFolder(0));
        GlobalModule::filepath.clear();
        auto w = makeWindow(true);
        w->MainTextArea()->setText("編集前");
        w->textChangFlag = c.changed;
        w->textCount = 99;
        DialogScript::answerNextOpen(c.chosen.empty() ? rt::FolderItem()
                                                      : rt::FolderItem(desktop() + "/" + c.chosen));
        if (c.answer) DialogScript::pressNextMessageButton(*c.answer);
        w->OpenFile();

        ASSERT_FALSE(DialogScript::shown().empty());
        EXPECT_EQ(DialogScript::shown()[0].kind, rt::ShownDialog::Kind::Open);
        EXPECT_FALSE(DialogScript::shown()[0].asSheet);
        EXPECT_EQ(messages(), c.messages);
        EXPECT_EQ(w->MainTextArea()->text(), c.text);
        EXPECT_EQ(w->title(), c.title);
        EXPECT_EQ(w->textChangFlag, c.changedAfter);
        const bool read = c.text != "編集前";
        EXPECT_EQ(w->windowTitle()->text(), read ? c.title : std::string("名称未設定"));
        EXPECT_EQ(w->textCount, read ? std::int64_t(w->MainTextArea()->length()) : 99);
        EXPECT_EQ(GlobalModule::initialFolderItem.nativePath(), read ? desktop() : bookFolder(0))
            << "the folder holding the document, never the package itself";
        EXPECT_EQ(GlobalModule::filepath, read ? desktop() + "/" + c.chosen : "");
    }
}

TEST_F(UnboundDocumentOperations, SaveFileAsWritesACopyAndReportsAFailedWrite) {
    struct Case {
        const char* what;
        std::string typed; // "" cancels
        bool changed;
        std::string written; // the package written, "" for none
        bool reported;
    } cases[] = {
        {"cancelled", "", true, "", false},
        {"a changed document", "copy", true, "copy.rtfd", false},
        {"an unchanged document", "same.RTFD", false, "same.RTFD", false},
        {"a folder that is not there", "missing/copy", true, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogScript::reset();
        DialogScript::enable(true);
        auto w = makeWindow(true);
        w->MainTextArea()->setText("写しの本文");
        w->textChangFlag = c.changed;
        DialogScript::answerNextSave(c.typed.empty() ? rt::FolderItem()
                                                     : rt::FolderItem(desktop() + "/" + c.typed));
        w->SaveFileAs();
        ASSERT_FALSE(DialogScript::shown().empty());
        EXPECT_EQ(DialogScript::shown()[0].kind, rt::ShownDialog::Kind::Save);
        EXPECT_TRUE(DialogScript::shown()[0].asSheet);
        if (!c.written.empty()) {
            EXPECT_NE(readFile(desktop() + "/" + c.written + "/TXT.rtf").find("\\u20889"),
                      std::string::npos);
        }
        EXPECT_EQ(messages(), c.reported ? std::vector<std::string>{"Sorry, but an error occured."}
                                         : std::vector<std::string>{});
        EXPECT_EQ(w->textChangFlag, c.changed) << "a copy leaves the document's state";
        EXPECT_FALSE(exists(desktop() + "/missing"));
    }
}

TEST_F(UnboundDocumentOperations, PrintAndPageSetupRunTheirPanelsAndTheUrlChangesNothing) {
    int printed = 0, laidOut = 0;
    appkit::setPrintPanelPresenter([&](QPrinter&, QWidget*) {
        ++printed;
        return false;
    });
    appkit::setPageLayoutPresenter([&](QPrinter&, QWidget*) {
        ++laidOut;
        return false;
    });
    auto w = makeWindow(true);
    for (const char* text : {"印刷する本文", ""}) {
        SCOPED_TRACE(text);
        w->MainTextArea()->setText(text);
        w->Print();
    }
    EXPECT_EQ(printed, 2) << "also when the text is empty";
    w->PageSetup();
    EXPECT_EQ(laidOut, 1);

    editText(*w, "本文");
    for (const char* text : {"file:///tmp/a.pdf", "", "not a url ::", "javascript:alert(1)"})
        w->OpenPDF(text);
    EXPECT_EQ(w->MainTextArea()->text(), "本文");
    EXPECT_TRUE(w->textChangFlag);
    EXPECT_TRUE(DialogScript::shown().empty());
}

} // namespace
