// The window's life: what the Open step leaves in the text view and the labels, Close copying the
// book captions, activation and the clipboard poll, the backdrop that every paint builds, and files
// dropped on the window. The close question and its answers are in SaveQuestionTest.

#include "WindowTestSupport.h"

#include <QWidget>

#include "app/GlobalModule.h"
#include "documents/RichTextFiles.h"
#include "platform/runtime/controls/BevelButton.h"
#include "platform/runtime/controls/Canvas.h"
#include "platform/runtime/kernel/Clipboard.h"
#include "platform/runtime/windows/Dialogs.h"
#include "platform/runtime/kernel/DragItem.h"
#include "platform/runtime/files/FolderItem.h"
#include "platform/runtime/controls/Label.h"
#include "platform/runtime/controls/ListBox.h"
#include "platform/runtime/graphics/Picture.h"
#include "platform/runtime/controls/TextArea.h"
#include "platform/runtime/kernel/Timer.h"

#include <QDir>
#include <algorithm>

using rt::DialogButton;
using rt::DialogScript;

class MainWindowLifeCycle : public WindowTest {
protected:
    // A window whose document holds text and counts as changed.
    std::unique_ptr<MainWindow> changedWindow(const std::string& text = "変更した文章") {
        auto w = makeWindow(true);
        editText(*w, text);
        return w;
    }
    static std::size_t questionsAsked() {
        std::size_t n = 0;
        for (const rt::ShownDialog& d : DialogScript::shown())
            if (d.kind == rt::ShownDialog::Kind::Message) ++n;
        return n;
    }
    static rt::DragItem dropOf(const std::string& path) {
        rt::DragItem item;
        item.addFolderItem(rt::FolderItem(path));
        return item;
    }
};

TEST_F(MainWindowLifeCycle, OpenPreparesTheTextViewAndTheLabels) {
    GlobalModule::zoomValue = 1.3;
    auto w = makeWindow();
    const objc::Id text = w->textView();
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(objc::send(text, "isRichText").asBool());
    EXPECT_TRUE(objc::send(text, "importsGraphics").asBool());
    EXPECT_TRUE(objc::send(text, "allowsUndo").asBool());
    EXPECT_TRUE(objc::send(text, "allowsDocumentBackgroundColorChange").asBool());
    EXPECT_EQ(objc::send(text, "delegate").asId(), nullptr);
    EXPECT_EQ(objc::send(text, "selectedRange").asString(), "{0, 0}");
    EXPECT_TRUE(objc::send(w->scrollView(), "hasHorizontalScroller").asBool());
    EXPECT_DOUBLE_EQ(objc::send(w->scrollView(), "magnification").asDouble(), 1.3);
    // Inspector bar and ruler shown; the find bar (the setting chooses it over the panel) with
    // incremental searching.
    EXPECT_TRUE(objc::send(text, "usesInspectorBar").asBool());
    EXPECT_TRUE(objc::send(text, "isRulerVisible").asBool());
    EXPECT_TRUE(objc::send(text, "usesFindBar").asBool());
    EXPECT_TRUE(objc::send(text, "isIncrementalSearchingEnabled").asBool());
    EXPECT_TRUE(objc::send(text, "usesFontPanel").asBool());
    // The smart and automatic features, switched on and then off again by their switches.
    for (const char* feature :
         {"isAutomaticQuoteSubstitutionEnabled", "isAutomaticDashSubstitutionEnabled",
          "isSmartInsertDeleteEnabled", "isAutomaticLinkDetectionEnabled",
          "isContinuousSpellCheckingEnabled", "isAutomaticSpellingCorrectionEnabled",
          "isAutomaticTextReplacementEnabled"})
        EXPECT_FALSE(objc::send(text, feature).asBool()) << feature;
    w->SetSmart();
    EXPECT_TRUE(objc::send(text, "isAutomaticQuoteSubstitutionEnabled").asBool());
    EXPECT_TRUE(w->SmartFlag);
    EXPECT_EQ(w->windowTitle()->text(), "名称未設定");
    EXPECT_EQ(w->BarText(1)->text(), "1.3") << "the stored zoom factor";
    EXPECT_EQ(w->BarText(3)->text(), "0");
    EXPECT_EQ(w->BarText(5)->text(), "0");
    EXPECT_TRUE(w->bookHead(0)->value());
    EXPECT_TRUE(w->bookBody(0)->value());
    // The accessories stand in the window's title bar, never inside the content area.
    auto* content = static_cast<QWidget*>(w->contentWidget());
    auto* top = static_cast<QWidget*>(w->platformWidget());
    for (const rt::Control* canvas : {static_cast<rt::Control*>(w->TabLeftCanvas()),
                                      static_cast<rt::Control*>(w->TabRightCanvas())}) {
        auto* widget = static_cast<QWidget*>(canvas->platformWidget());
        EXPECT_FALSE(content->isAncestorOf(widget)) << canvas->name();
        EXPECT_TRUE(top->isAncestorOf(widget)) << canvas->name();
    }
}

TEST_F(MainWindowLifeCycle, OpenListsTheFirstBook) {
    writeFile(bookFolder(0) + "/Zeta.RTFD/TXT.rtf", rtfOf("z"));
    writeFile(bookFolder(0) + "/alpha.rtfd/TXT.rtf", rtfOf("a"));
    writeFile(bookFolder(0) + "/メモ.RTFD/TXT.rtf", rtfOf("m"));
    writeFile(bookFolder(0) + "/notes.txt", "not a document");
    writeFile(bookFolder(1) + "/Other.RTFD/TXT.rtf", rtfOf("o"));
    auto w = makeWindow();
    rt::ListBox& list = *w->LB0();
    ASSERT_EQ(list.rowCount(), 3);
    EXPECT_EQ(list.cell(0, 0), "alpha");
    EXPECT_EQ(list.cell(1, 0), "Zeta");
    EXPECT_EQ(list.cell(2, 0), "メモ");
    EXPECT_EQ(list.listIndex(), 0);
}

TEST_F(MainWindowLifeCycle, AnUnchangedDocumentClosesWithoutAQuestion) {
    auto w = makeWindow(true);
    w->MainTextArea()->setText("読んだだけ");
    EXPECT_TRUE(w->close());
    EXPECT_TRUE(w->isClosed());
    EXPECT_EQ(questionsAsked(), 0u);
}

TEST_F(MainWindowLifeCycle, CloseStoresTheTenCaptionsAsShown) {
    GlobalModule::bookTitles = {"", "詩", "", "", "", "", "", "", "", ""};
    auto w = makeWindow(true);
    w->bookBody(3)->setCaption("三冊目");
    // A title being edited is empty at this moment and is stored so.
    w->bookHead_Action(*w->bookHead(5));
    ASSERT_TRUE(w->close());
    const std::vector<std::string> expected = {"Books00", "詩",     "Books02", "三冊目",
                                               "Books04", "",       "Books06", "Books07",
                                               "Books08", "Books09"};
    EXPECT_EQ(GlobalModule::bookTitles, expected);
    EXPECT_EQ(w->ClipBordTimer()->mode(), rt::Timer::Mode::Off) << "a closed window's timers stop";
    EXPECT_EQ(w->TextCountTimer()->mode(), rt::Timer::Mode::Off);
}

TEST_F(MainWindowLifeCycle, CloseGrowsAShortTitleList) {
    GlobalModule::bookTitles = {"一", "二"};
    auto w = makeWindow();
    ASSERT_TRUE(w->close());
    ASSERT_EQ(GlobalModule::bookTitles.size(), 10u);
    EXPECT_EQ(GlobalModule::bookTitles[1], "二");
    EXPECT_EQ(GlobalModule::bookTitles[9], "Books09");
}

TEST_F(MainWindowLifeCycle, ActivationRunsTheClipboardPollAndDeactivationStopsIt) {
    auto w = makeWindow();
    w->Event_Deactivate();
    EXPECT_EQ(w->ClipBordTimer()->mode(), rt::Timer::Mode::Off);
    rt::Clipboard::setText("一回目");
    rt::Clipboard::setText("二回目");
    EXPECT_FALSE(w->ClipBordTimer()->fire());
    w->Event_Activate();
    EXPECT_EQ(w->ClipBordTimer()->mode(), rt::Timer::Mode::Multiple);
    EXPECT_EQ(w->ClipBordTimer()->period(), 1000);
    // Only the text on the clipboard at the first tick joins the history, once.
    ASSERT_TRUE(w->ClipBordTimer()->fire());
    ASSERT_TRUE(w->ClipBordTimer()->fire());
    ASSERT_FALSE(GlobalModule::ClipBordTexts.empty());
    EXPECT_EQ(GlobalModule::ClipBordTexts.front(), "二回目");
    EXPECT_EQ(GlobalModule::ClipBordText, "二回目");
    EXPECT_EQ(std::count(GlobalModule::ClipBordTexts.begin(), GlobalModule::ClipBordTexts.end(),
                         std::string("二回目")),
              1);
    EXPECT_EQ(std::count(GlobalModule::ClipBordTexts.begin(), GlobalModule::ClipBordTexts.end(),
                         std::string("一回目")),
              0);
}

TEST_F(MainWindowLifeCycle, EveryPaintBuildsTheBackdropAtTheWindowsSize) {
    auto w = makeWindow(true);
    const auto first = w->WindowBack;
    w->setBounds(w->left(), w->top(), 1100, 950);
    runEventLoop(0);
    w->Event_Paint();
    ASSERT_TRUE(w->WindowBack);
    EXPECT_NE(w->WindowBack, first) << "nothing is reused between paints";
    EXPECT_EQ(w->WindowBack->width(), 1100);
    EXPECT_EQ(w->WindowBack->height(), 950);
    EXPECT_EQ(w->WindowMask->width(), 1100);
    EXPECT_EQ(w->backdrop(), w->WindowBack);
}

TEST_F(MainWindowLifeCycle, ADroppedRtfFileReplacesTheDocument) {
    writeFile(root() + "/in/Plan.v2.rtf", rtfOf("first\\par second"));
    auto w = makeWindow(true);
    w->MainTextArea()->setText("old");
    rt::DragItem drop = dropOf(root() + "/in/Plan.v2.rtf");
    w->Event_DropObject(drop, rt::DragAction::Copy);
    EXPECT_EQ(w->MainTextArea()->text(), "first\nsecond");
    EXPECT_EQ(w->title(), "Plan") << "the name up to its first dot";
    EXPECT_EQ(w->windowTitle()->text(), "Plan");
    EXPECT_FALSE(w->textChangFlag);
    EXPECT_EQ(w->textCount, 12);
    EXPECT_EQ(w->BarText(3)->text(), "12");
    EXPECT_EQ(w->BarText(5)->text(), "2");
    EXPECT_TRUE(w->MainTextArea()->hasFocus());
}

TEST_F(MainWindowLifeCycle, ADroppedRtfdPackageReplacesTheDocument) {
    // A package written by the text view of another window.
    QDir().mkpath(QString::fromStdString(root() + "/in"));
    {
        auto writer = makeWindow();
        writer->MainTextArea()->setText("パッケージの中身\n二行目");
        ASSERT_TRUE(objc::send(writer->textView(),
                               "writeRTFDToFile:atomically:", root() + "/in/.hidden.rtfd", true)
                        .asBool());
    }
    auto w = makeWindow(true);
    rt::DragItem drop = dropOf(root() + "/in/.hidden.rtfd");
    w->Event_DropObject(drop, rt::DragAction::Default);
    EXPECT_EQ(w->MainTextArea()->text(), "パッケージの中身\n二行目");
    EXPECT_EQ(w->title(), "") << "a name beginning with a dot gives an empty title";
    EXPECT_EQ(w->textCount, 12);
    EXPECT_EQ(w->BarText(3)->text(), "12");
    EXPECT_EQ(w->BarText(5)->text(), "2");
}

TEST_F(MainWindowLifeCycle, ADropWithoutAFileChangesNothing) {
    auto w = makeWindow();
    editText(*w, "そのまま");
    rt::DragItem text;
    text.setText("ドラッグした文字");
    w->Event_DropObject(text, rt::DragAction::Copy);
    EXPECT_EQ(w->MainTextArea()->text(), "そのまま");
    EXPECT_TRUE(w->textChangFlag);
    EXPECT_EQ(w->title(), "Velmarin");
}

// A file the text view cannot read must not take the document's place in name only: the text
// stays, and so do its title and its changed state, so closing still asks.
TEST_F(MainWindowLifeCycle, AnUnreadableDroppedFileLeavesTheDocumentAsItWas) {
    writeFile(root() + "/in/broken.rtf", "this is not rich text");
    auto w = makeWindow();
    editText(*w, "大事な文章");
    w->textCount = 3;
    rt::DragItem drop = dropOf(root() + "/in/broken.rtf");
    w->Event_DropObject(drop, rt::DragAction::Copy);
    EXPECT_EQ(w->MainTextArea()->text(), "大事な文章");
    EXPECT_TRUE(w->textChangFlag);
    EXPECT_EQ(w->textCount, 3);
    EXPECT_EQ(w->title(), "Velmarin");
    EXPECT_EQ(w->windowTitle()->text(), "名称未設定");
}

// Dropping a file over a changed document asks first, as every other way of replacing it does.
TEST_F(MainWindowLifeCycle, ADropOverAChangedDocumentAsksFirst) {
    writeFile(root() + "/in/new.rtf", rtfOf("new text"));
    auto w = changedWindow("unsaved work");
    rt::DragItem drop = dropOf(root() + "/in/new.rtf");

    DialogScript::pressNextMessageButton(DialogButton::Cancel);
    w->Event_DropObject(drop, rt::DragAction::Copy);
    EXPECT_EQ(w->MainTextArea()->text(), "unsaved work");
    EXPECT_TRUE(w->textChangFlag);

    DialogScript::pressNextMessageButton(DialogButton::Alternate);
    w->Event_DropObject(drop, rt::DragAction::Copy);
    EXPECT_EQ(w->MainTextArea()->text(), "new text");
    EXPECT_FALSE(w->textChangFlag);
    EXPECT_EQ(questionsAsked(), 2u);
}
