// The find interfaces: performFindPanelAction: with the tags of the find actions, the find bar
// above the text and the find panel, incremental searching, counting and highlighting, replace.

#include "platform/textview/TextViewFixture.h"

#include "platform/appkit/FindBar.h"
#include "platform/objc/Class.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

using appkit::TextFinder;
using textview_test::TextViewTest;
using textview_test::waitFor;

namespace {

// A sender with a tag, as the menu items and toolbar items are.
class TagSender : public objc::Object {
public:
    std::int64_t tag = 0;
};

objc::Id sender(std::int64_t tag) {
    static objc::Class* cls = objc::ClassBuilder<TagSender>("VelmarinTestTagSender", "NSObject")
                                  .method("tag", [](TagSender& s) { return s.tag; });
    auto* s = objc::createInstance<TagSender>(cls);
    s->tag = tag;
    return s->autorelease();
}

} // namespace

class FindTest : public TextViewTest {
protected:
    void SetUp() override {
        TextViewTest::SetUp();
        area->setText("apple Banana apple\nAPPLE pie");
        objc::send(textView(), "setUsesFindBar:", true);
    }
    void act(std::int64_t tag) { objc::send(textView(), "performFindPanelAction:", sender(tag)); }
    TextFinder* finder() const { return TextFinder::find(editor()); }
    std::pair<int, int> selection() const {
        const QTextCursor c = editor()->textCursor();
        return {c.selectionStart(), c.selectionEnd()};
    }
    // A key press as the platform delivers it to a control of the find interface.
    static void key(QWidget* w, int code, const QString& text = {}) {
        QKeyEvent down(QEvent::KeyPress, code, Qt::NoModifier, text);
        QApplication::sendEvent(w, &down);
        QKeyEvent up(QEvent::KeyRelease, code, Qt::NoModifier, text);
        QApplication::sendEvent(w, &up);
    }
    static void typeInto(QWidget* w, const QString& text) {
        for (QChar c : text)
            key(w, Qt::Key_A, QString(c));
    }
    int highlights() const { return static_cast<int>(editor()->extraSelectionLayer(1).size()); }
};

TEST_F(FindTest, TheSettingsAreAnswered) {
    EXPECT_TRUE(objc::send(textView(), "usesFindBar").asBool());
    EXPECT_FALSE(objc::send(textView(), "usesFindPanel").asBool());
    EXPECT_FALSE(objc::send(textView(), "isIncrementalSearchingEnabled").asBool());
    objc::send(textView(), "setIncrementalSearchingEnabled:", true);
    EXPECT_TRUE(objc::send(textView(), "isIncrementalSearchingEnabled").asBool());
}

TEST_F(FindTest, TheBarShowsAboveTheTextAndEscapeClosesIt) {
    act(appkit::FindShowInterface);
    appkit::FindBar* bar = finder()->bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    runEventLoop(0);
    EXPECT_LT(bar->geometry().bottom(), editor()->geometry().top() + 1);
    EXPECT_TRUE(bar->searchField()->hasFocus() || !window->visible());
    key(bar->searchField(), Qt::Key_Escape);
    EXPECT_FALSE(bar->isVisible());
    act(appkit::FindShowInterface);
    EXPECT_TRUE(bar->isVisible());
    act(appkit::FindHideInterface);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(FindTest, NextAndPreviousWrapAroundIgnoringCase) {
    finder()->setFindString("apple");
    const std::pair<int, int> forward[] = {{0, 5}, {13, 18}, {19, 24}, {0, 5}};
    for (auto expected : forward) {
        act(appkit::FindNext);
        EXPECT_EQ(selection(), expected);
    }
    act(appkit::FindPrevious);
    EXPECT_EQ(selection(), (std::pair<int, int>{19, 24}));
    // Case counts when asked to.
    finder()->setIgnoresCase(false);
    editor()->setTextCursor(QTextCursor(editor()->document()));
    act(appkit::FindNext);
    act(appkit::FindNext);
    act(appkit::FindNext);
    EXPECT_EQ(selection(), (std::pair<int, int>{0, 5}));
    EXPECT_EQ(finder()->matchCount(), 2);
    finder()->setIgnoresCase(true);
    EXPECT_EQ(finder()->matchCount(), 3);
    // Nothing to find: the selection stays.
    finder()->setFindString("cherry");
    act(appkit::FindNext);
    EXPECT_EQ(selection(), (std::pair<int, int>{0, 5}));
    EXPECT_EQ(finder()->matchCount(), 0);
}

TEST_F(FindTest, IncrementalSearchSelectsAndHighlightsWhileTyping) {
    objc::send(textView(), "setIncrementalSearchingEnabled:", true);
    act(appkit::FindShowInterface);
    appkit::FindBar* bar = finder()->bar();
    typeInto(bar->searchField(), "ban");
    EXPECT_EQ(selection(), (std::pair<int, int>{6, 9}));
    finder()->updateHighlights();
    EXPECT_EQ(highlights(), 1);
    // Backing up to "b" keeps the search where it started.
    key(bar->searchField(), Qt::Key_Backspace);
    key(bar->searchField(), Qt::Key_Backspace);
    EXPECT_EQ(selection(), (std::pair<int, int>{6, 7}));
    bar->searchField()->clear();
    typeInto(bar->searchField(), "apple");
    finder()->updateHighlights();
    EXPECT_EQ(highlights(), 3);
    EXPECT_TRUE(waitFor([&] { return bar->countLabel()->text() == QStringLiteral("3 件"); }));
    for (const QTextEdit::ExtraSelection& s : editor()->extraSelectionLayer(1))
        EXPECT_EQ(s.cursor.selectedText().toLower(), QStringLiteral("apple"));
    // Closing the bar takes the highlights away.
    act(appkit::FindHideInterface);
    EXPECT_EQ(highlights(), 0);

    // Without incremental searching typing only counts; Return finds.
    objc::send(textView(), "setIncrementalSearchingEnabled:", false);
    editor()->setTextCursor(QTextCursor(editor()->document()));
    act(appkit::FindShowInterface);
    bar->searchField()->clear();
    typeInto(bar->searchField(), "pie");
    EXPECT_EQ(selection(), (std::pair<int, int>{0, 0}));
    key(bar->searchField(), Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(selection(), (std::pair<int, int>{25, 28}));
}

TEST_F(FindTest, ReplaceReplaceAndFindAndReplaceAllAreUndoable) {
    finder()->setFindString("apple");
    finder()->setReplaceString("pear");
    act(appkit::FindReplace); // the selection is no match: nothing
    EXPECT_EQ(editor()->document()->toPlainText(), QStringLiteral("apple Banana apple\nAPPLE pie"));
    act(appkit::FindNext);
    act(appkit::FindReplaceAndFind);
    EXPECT_EQ(editor()->document()->toPlainText(), QStringLiteral("pear Banana apple\nAPPLE pie"));
    EXPECT_EQ(selection(), (std::pair<int, int>{12, 17}));
    act(appkit::FindReplace);
    EXPECT_EQ(editor()->document()->toPlainText(), QStringLiteral("pear Banana pear\nAPPLE pie"));
    objc::send(textView(), "undo:", nullptr);
    objc::send(textView(), "undo:", nullptr);

    act(appkit::FindReplaceAll);
    EXPECT_EQ(editor()->document()->toPlainText(), QStringLiteral("pear Banana pear\npear pie"));
    objc::send(textView(), "undo:", nullptr); // one step for all of them
    EXPECT_EQ(editor()->document()->toPlainText(), QStringLiteral("apple Banana apple\nAPPLE pie"));

    // A replacement that contains what is searched for is not searched again.
    finder()->setReplaceString("apple apple");
    EXPECT_EQ(finder()->replaceAll(), 3);
    EXPECT_EQ(finder()->matchCount(), 6);
}

TEST_F(FindTest, ReplaceAllCountsLetterCaseOnlyWhenAsked) {
    const struct Case {
        bool ignoresCase;
        const char* find;
        int replaced;
        const char* text;
    } cases[] = {
        {true, "apple", 3, "pear Banana pear\npear pie"},
        {false, "apple", 2, "pear Banana pear\nAPPLE pie"},
        {false, "APPLE", 1, "apple Banana apple\npear pie"},
        {false, "Apple", 0, "apple Banana apple\nAPPLE pie"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.find) + (c.ignoresCase ? " ignoring case" : " with case"));
        area->setText("apple Banana apple\nAPPLE pie");
        finder()->setIgnoresCase(c.ignoresCase);
        finder()->setFindString(c.find);
        finder()->setReplaceString("pear");
        EXPECT_EQ(finder()->replaceAll(), c.replaced);
        EXPECT_EQ(editor()->document()->toPlainText(), QString::fromUtf8(c.text));
    }
}

TEST_F(FindTest, TheFindStringFromTheSelectionAndSelectAll) {
    QTextCursor c(editor()->document());
    c.setPosition(6);
    c.setPosition(12, QTextCursor::KeepAnchor);
    editor()->setTextCursor(c);
    act(appkit::FindSetFindString);
    EXPECT_EQ(finder()->findString(), QStringLiteral("Banana"));
    act(appkit::FindShowInterface);
    EXPECT_EQ(finder()->bar()->searchField()->text(), QStringLiteral("Banana"));
    finder()->setFindString("apple");
    act(appkit::FindSelectAll);
    EXPECT_EQ(selection(), (std::pair<int, int>{0, 5}));
    EXPECT_EQ(highlights(), 3);
}

TEST_F(FindTest, ThePanelIsASmallDialogOfItsOwn) {
    objc::send(textView(), "setUsesFindPanel:", true);
    act(appkit::FindShowInterface);
    QDialog* panel = finder()->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(panel->isModal());
    EXPECT_TRUE(finder()->bar() == nullptr || !finder()->bar()->isVisible());
    auto* field = panel->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    typeInto(field, "pie");
    key(field, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(selection(), (std::pair<int, int>{25, 28}));
    act(appkit::FindHideInterface);
    EXPECT_FALSE(panel->isVisible());
    // The bar switched on later is the one shown.
    objc::send(textView(), "setUsesFindBar:", true);
    act(appkit::FindShowInterface);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(finder()->bar()->isVisible());
}

TEST_F(FindTest, ANilSenderShowsTheInterface) {
    objc::send(textView(), "performFindPanelAction:", nullptr);
    ASSERT_NE(finder()->bar(), nullptr);
    EXPECT_TRUE(finder()->bar()->isVisible());
}

TEST_F(FindTest, MatchesAreFoundAtTheirPositionsPastTablesAndCountsAreCapped) {
    QTextCursor c(editor()->document());
    c.movePosition(QTextCursor::End);
    c.insertTable(2, 2);
    c.insertText("apple in a cell");
    c.movePosition(QTextCursor::End);
    c.insertText("after the table: apple");
    finder()->setFindString("apple");
    act(appkit::FindShowInterface);
    finder()->updateHighlights();
    EXPECT_EQ(highlights(), 5);
    for (const QTextEdit::ExtraSelection& s : editor()->extraSelectionLayer(1))
        EXPECT_EQ(s.cursor.selectedText().toLower(), QStringLiteral("apple"));

    // A long text: counting stops at the cap, highlighting covers the visible part only.
    std::string text;
    for (int i = 0; i < 15000; ++i)
        text += "an apple a day\n";
    area->setText(text);
    finder()->setFindString("apple");
    EXPECT_EQ(finder()->matchCount(), TextFinder::kCountCap);
    // The highlights follow the layout as it is done in steps.
    EXPECT_TRUE(waitFor([&] { return highlights() > 5; }));
    EXPECT_GT(highlights(), 5);
    EXPECT_LT(highlights(), 500);
}
