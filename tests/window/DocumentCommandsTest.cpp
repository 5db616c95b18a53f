// The exports (plain text, PDF), opening a text file as plain text, printing an empty text, and
// the properties sheet.

#include "WindowTestSupport.h"

#include "documents/PropatieWindow.h"
#include "platform/runtime/windows/Dialogs.h"
#include "platform/runtime/controls/Label.h"
#include "platform/runtime/controls/PushButton.h"
#include "platform/runtime/controls/TextArea.h"
#include "platform/runtime/controls/TextField.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

using rt::DialogButton;
using rt::DialogScript;

class DocumentCommands : public WindowTest {
protected:
    static const rt::ShownDialog* lastOf(rt::ShownDialog::Kind kind) {
        const rt::ShownDialog* found = nullptr;
        for (const rt::ShownDialog& d : DialogScript::shown())
            if (d.kind == kind) found = &d;
        return found;
    }
    static QWidget* widgetOf(const rt::Control* control) {
        return static_cast<QWidget*>(control->platformWidget());
    }
};

TEST_F(DocumentCommands, TheTextExportWritesUtf8AndKeepsTheDocumentChanged) {
    auto w = makeWindow(true);
    editText(*w, "日本語の本文\n二行目");
    const std::string path = desktop() + "/本文.txt";
    DialogScript::answerNextSave(rt::FolderItem(path));
    EXPECT_TRUE(w->_FileText_Action());
    EXPECT_EQ(readFile(path), "日本語の本文\n二行目");
    EXPECT_TRUE(w->textChangFlag);
    const rt::ShownDialog* dialog = lastOf(rt::ShownDialog::Kind::Save);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->suggestedFileName, "Velmarin") << "the title as it stands";
    EXPECT_TRUE(dialog->asSheet);

    // Cancelled: nothing written, nothing changed.
    writeFile(path, "前の内容");
    EXPECT_TRUE(w->_FileText_Action());
    EXPECT_EQ(readFile(path), "前の内容");
}

TEST_F(DocumentCommands, AFileThatCannotBeWrittenIsReportedAndTheCommandFails) {
    auto w = makeWindow(true);
    w->MainTextArea()->setText("本文");
    DialogScript::answerNextSave(rt::FolderItem(desktop() + "/missing/folder/out.txt"));
    EXPECT_FALSE(w->_FileText_Action());
    const rt::ShownDialog* box = lastOf(rt::ShownDialog::Kind::Message);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->message.empty());
    EXPECT_FALSE(exists(desktop() + "/missing"));
}

TEST_F(DocumentCommands, ThePdfExportWritesThePdfAlsoOfAnEmptyText) {
    auto w = makeWindow(true);
    w->setTitle("Plan.RTFD");
    for (const char* text : {"PDFにする本文", ""}) {
        SCOPED_TRACE(text);
        DialogScript::reset();
        DialogScript::enable(true);
        w->MainTextArea()->setText(text);
        const std::string path = desktop() + "/out" + std::to_string(std::string(text).size()) +
                                 ".pdf";
        DialogScript::answerNextSave(rt::FolderItem(path));
        EXPECT_TRUE(w->_FilePdf_Action());
        EXPECT_EQ(readFile(path).substr(0, 5), "%PDF-");
        EXPECT_EQ(lastOf(rt::ShownDialog::Kind::Message), nullptr) << "no failure to show";
        EXPECT_EQ(lastOf(rt::ShownDialog::Kind::Save)->suggestedFileName, "Plan.RTFD");
    }
}

TEST_F(DocumentCommands, OpenAsTextShowsTheMarkupAndLeavesTheDocumentState) {
    auto w = makeWindow(true);
    w->setTitle("Plan.RTFD");
    w->textCount = 7;
    const std::string html = "<html><body><p>見出し &amp; 本文</p></body></html>\n";
    writeFile(desktop() + "/page.html", html);
    DialogScript::answerNextOpen(rt::FolderItem(desktop() + "/page.html"));
    EXPECT_TRUE(w->_FileHTML_Action());
    EXPECT_EQ(w->MainTextArea()->text(), html);
    EXPECT_EQ(w->title(), "Plan.RTFD");
    EXPECT_EQ(w->textCount, 7);
    EXPECT_FALSE(w->textChangFlag);
    const rt::ShownDialog* dialog = lastOf(rt::ShownDialog::Kind::Open);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title, "Select a Text file");
    EXPECT_FALSE(dialog->asSheet);
    // Besides text, HTML, XML and JSON, any file can be chosen (.md, .csv, .log).
    EXPECT_NE(dialog->filter.find("Any"), std::string::npos) << dialog->filter;

    // A Shift_JIS file reads as the Japanese it holds.
    writeFile(desktop() + "/memo.log", "\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x83\x81\x83\x82");
    DialogScript::answerNextOpen(rt::FolderItem(desktop() + "/memo.log"));
    EXPECT_TRUE(w->_FileHTML_Action());
    EXPECT_EQ(w->MainTextArea()->text(), "日本語のメモ");
    DialogScript::answerNextOpen(rt::FolderItem(desktop() + "/page.html"));
    EXPECT_TRUE(w->_FileHTML_Action());

    // A changed document is asked about before it is replaced; Cancel keeps it.
    editText(*w, "編集中");
    DialogScript::answerNextOpen(rt::FolderItem(desktop() + "/page.html"));
    DialogScript::pressNextMessageButton(DialogButton::Cancel);
    EXPECT_TRUE(w->_FileHTML_Action());
    EXPECT_EQ(w->MainTextArea()->text(), "編集中");
    EXPECT_TRUE(w->textChangFlag);

    // A file that is gone is reported; the text stays.
    w->textChangFlag = false;
    DialogScript::answerNextOpen(rt::FolderItem(desktop() + "/gone.json"));
    EXPECT_FALSE(w->_FileHTML_Action());
    EXPECT_EQ(w->MainTextArea()->text(), "編集中");
}

TEST_F(DocumentCommands, PrintingAnEmptyTextDoesNothing) {
    auto w = makeWindow(true);
    EXPECT_FALSE(w->_FilePrint_Action());
    EXPECT_TRUE(DialogScript::shown().empty());
}

TEST_F(DocumentCommands, ThePropertiesSheetClosesOnReturnAndComesBackEmpty) {
    auto w = makeWindow(true);
    int shown = 0;
    for (int field : {0, 5}) {
        SCOPED_TRACE(field);
        PropatieWindow* seen = nullptr;
        QTimer::singleShot(0, [&] {
            PropatieWindow& sheet = PropatieWindow::instance();
            seen = &sheet;
            EXPECT_TRUE(sheet.visible());
            for (int i = 0; i < 6; ++i)
                EXPECT_EQ(sheet.TF(i)->text(), "") << i;
            if (sheet.visible()) ++shown;
            sheet.TF(0)->setText("所有者の名前");
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
            QCoreApplication::sendEvent(widgetOf(sheet.TF(field)), &press);
            // A sheet that stayed open would hang the test: close it in any case.
            if (!sheet.isClosed()) sheet.close();
        });
        EXPECT_TRUE(w->_FilePropatie_Action());
        ASSERT_NE(seen, nullptr);
        EXPECT_TRUE(seen->isClosed()) << "Return pressed the close button";
    }
    EXPECT_EQ(shown, 2);
}

TEST_F(DocumentCommands, ThePropertiesSheetKeepsItsLayout) {
    PropatieWindow& sheet = PropatieWindow::instance();
    EXPECT_EQ(sheet.title(), "スペルと文法チェック");
    EXPECT_EQ(sheet.TextLabel(5)->text(), "主題：");
    EXPECT_EQ(sheet.TextLabel(4)->text(), "コメント：");
    EXPECT_EQ(sheet.PB()->caption(), "閉じる");
    EXPECT_TRUE(sheet.PB()->isDefault());
    // Tab runs through the fields in index order, then to the button.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(widgetOf(sheet.TF(i))->nextInFocusChain(), widgetOf(sheet.TF(i + 1))) << i;
    EXPECT_EQ(widgetOf(sheet.TF(5))->nextInFocusChain(), widgetOf(sheet.PB()));
    // A bigger sheet moves nothing.
    sheet.setBounds(sheet.left(), sheet.top(), 600, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(sheet.TF(5)->left(), 97);
    EXPECT_EQ(sheet.TF(5)->top(), 148);
    EXPECT_EQ(sheet.TF(5)->height(), 97);
    EXPECT_EQ(sheet.PB()->left(), 270);
    EXPECT_EQ(sheet.PB()->top(), 257);
    sheet.close();
}
