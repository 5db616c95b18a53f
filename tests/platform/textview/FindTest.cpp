// The find interfaces: performFindPanelAction: with the tags of the find actions, the find bar
// above the text and the find panel, incremental searching, counting and highlighting, replace.

#include "platform/textview/TextViewFixture.h"

#include "platform/appkit/panels/FindBar.h"
#include "platform/objc/Class.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/TableChain.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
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

// After Replace All the bar says how many were replaced, not that nothing is found any more; the
// next edit brings the count of matches back.
TEST_F(FindTest, TheBarTellsHowManyReplaceAllReplaced) {
    act(appkit::FindShowInterface);
    QLabel* label = finder()->bar()->countLabel();
    finder()->setFindString("apple");
    finder()->setReplaceString("pear");
    act(appkit::FindReplaceAll);
    runEventLoop(400); // the count and highlight timers have fired
    EXPECT_EQ(label->text().toStdString(), "3 件を置換しました");

    editor()->setTextCursor(QTextCursor(editor()->document()));
    type(editor(), "apple ");
    EXPECT_TRUE(waitFor([&] { return label->text() == QStringLiteral("1 件"); }))
        << label->text().toStdString();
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

// Finding over paragraph breaks, inside tables and past the joints of a long table, as the
// matches are counted, stepped through and taken from a selection.
class FindAcrossParagraphsTest : public FindTest {
protected:
    // "apple pie" and "Apple tart" (a non-breaking space in it), a table of 300 rows read as two
    // parts with "apple" and "cell" as two paragraphs of one cell, and "after the table: apple".
    void SetUp() override {
        FindTest::SetUp();
        QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl\\f0 Helvetica;}\\f0 apple pie\\par "
                         "Apple\\~tart\\par\n";
        for (int r = 1; r <= 300; ++r) {
            const QByteArray n = QByteArray::number(r);
            const QByteArray second = r == 1 ? "apple\\par cell" : "r" + n + "c2";
            rtf += "\\trowd\\cellx3000\\cellx6000\\pard\\intbl r" + n + "c1\\cell \\pard\\intbl " +
                   second + "\\cell \\row\n";
        }
        rtf += "\\pard after the table: apple}";
        auto* doc = new QTextDocument;
        ASSERT_TRUE(richtext::readRtf(rtf, doc).ok);
        editor()->replaceDocument(doc);
        ASSERT_EQ(richtext::tableJointPositions(editor()->document()).size(), 1);
    }
    // The selection as it is searched: paragraph breaks as "\n", non-breaking spaces as spaces.
    QString selectedText() const {
        QString text = editor()->textCursor().selectedText();
        return text.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::Nbsp, u' ');
    }
};

TEST_F(FindAcrossParagraphsTest, MatchesAreCountedSteppedThroughAndWrappedAround) {
    // clang-format off
    const struct Case {
        bool ignoresCase;
        const char* find;
        int count;
    } cases[] = {
        {true, "apple", 4},
        {false, "apple", 3},
        {false, "Apple", 1},
        {true, "pie\napple", 1},  // over a paragraph break
        {false, "pie\napple", 0}, // letter case counted over it too
        {false, "pie\nApple", 1},
        {true, "apple tart", 1},  // a non-breaking space is a space
        {true, "apple\ncell", 1}, // two paragraphs of one cell
        {true, "r1c1\napple", 0}, // no match runs from one cell into the next
        {true, "c2\nr3c1", 0},    // nor from one row into the next
        {true, "tart\nr1c1", 0},  // nor into a table
        {true, "r257c1", 1},      // in the part after the joint
        {true, "\n", 2},          // paragraph breaks only: no cell edge, no joint
        {true, "cherry", 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        const QString find = QString::fromUtf8(c.find);
        SCOPED_TRACE(c.find + std::string(c.ignoresCase ? " ignoring case" : " with case"));
        finder()->setIgnoresCase(c.ignoresCase);
        finder()->setFindString(find);
        EXPECT_EQ(finder()->matchCount(), c.count);
        // Next visits each match once, in the order of the text, and then the first again.
        editor()->setTextCursor(QTextCursor(editor()->document()));
        const Qt::CaseSensitivity cs = c.ignoresCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
        QList<TextFinder::Match> visited;
        for (int i = 0; i < c.count; ++i) {
            act(appkit::FindNext);
            EXPECT_EQ(selectedText().compare(find, cs), 0) << selectedText().toStdString();
            visited.append({selection().first, selection().second});
        }
        EXPECT_EQ(visited, finder()->matches(0, editor()->document()->characterCount()));
        act(appkit::FindNext);
        if (c.count == 0) {
            EXPECT_EQ(selection(), (std::pair<int, int>{0, 0}));
            continue;
        }
        EXPECT_EQ(selection(), (std::pair<int, int>{visited.front().start, visited.front().end}));
        // Previous from the first goes round to the last.
        act(appkit::FindPrevious);
        EXPECT_EQ(selection(), (std::pair<int, int>{visited.back().start, visited.back().end}));
    }
}

TEST_F(FindAcrossParagraphsTest, AFindStringTakenFromASelectionIsFoundAgain) {
    const struct Case {
        const char* start; // the selection starts where this is first found
        int from;          // from here on
        int length;
        const char* find;
    } cases[] = {
        {"pie", 0, 9, "pie\nApple"},      // over a paragraph break
        {"apple", 21, 10, "apple\ncell"}, // over one in a cell
        {"Apple", 1, 10, "Apple tart"},   // a non-breaking space in it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.find);
        QTextCursor s = editor()->document()->find(QString::fromUtf8(c.start), c.from);
        ASSERT_FALSE(s.isNull());
        const std::pair<int, int> selected{s.selectionStart(), s.selectionStart() + c.length};
        s.setPosition(selected.first);
        s.setPosition(selected.second, QTextCursor::KeepAnchor);
        editor()->setTextCursor(s);
        act(appkit::FindSetFindString);
        EXPECT_EQ(finder()->findString(), QString::fromUtf8(c.find));
        editor()->setTextCursor(QTextCursor(editor()->document()));
        act(appkit::FindNext);
        EXPECT_EQ(selection(), selected);
    }
    // From the last cell of one part of a long table into the first of the next, which selects
    // both parts whole: the find string is their text as the document shows it, without the
    // joint, and no match runs from one cell into another.
    const QTextDocument* doc = editor()->document();
    const int joint = richtext::tableJointPositions(doc).first();
    QTextCursor s(editor()->document());
    s.setPosition(joint - 7);
    s.setPosition(joint + 7, QTextCursor::KeepAnchor);
    editor()->setTextCursor(s);
    act(appkit::FindSetFindString);
    const int from = richtext::plainIndexOf(doc, selection().first);
    const int to = richtext::plainIndexOf(doc, selection().second);
    EXPECT_EQ(finder()->findString(), richtext::plainText(doc).mid(from, to - from));
    EXPECT_EQ(finder()->matchCount(), 0);
}

TEST_F(FindAcrossParagraphsTest, ReplaceAllInsideTablesKeepsTheTables) {
    finder()->setIgnoresCase(false);
    const struct Case {
        const char* find;
        const char* replacement;
        int replaced;
    } cases[] = {
        {"c1", "C1", 300},
        {"\n", " ", 2}, // the paragraph breaks, none of the table's edges
        {"apple cell", "pear\ncell", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.find);
        finder()->setFindString(QString::fromUtf8(c.find));
        finder()->setReplaceString(QString::fromUtf8(c.replacement));
        EXPECT_EQ(finder()->replaceAll(), c.replaced);
        EXPECT_EQ(finder()->matchCount(), 0);
        EXPECT_EQ(richtext::tableJointPositions(editor()->document()).size(), 1);
        int tables = 0;
        for (QTextFrame* frame : editor()->document()->rootFrame()->childFrames())
            tables += qobject_cast<QTextTable*>(frame) ? 1 : 0;
        EXPECT_EQ(tables, 2);
    }
    EXPECT_EQ(
        richtext::plainText(editor()->document()).left(60),
        QStringLiteral("apple pie Apple tart\nr1C1\npear\ncell\nr2C1\nr2c2\nr3C1\nr3c2\nr4C1"));
}

TEST_F(FindTest, ReplaceAndReplaceAllOverParagraphBreaks) {
    const struct Case {
        bool ignoresCase;
        const char* find;
        const char* replacement;
        const char* once; // the text after the first match is replaced
        const char* all;  // after Replace All
        int replaced;
    } cases[] = {
        {true, "pie\napple", "pie, apple", "apple pie, apple tart\napple",
         "apple pie, apple tart\napple", 1},
        {false, "pie\napple", "x", "apple pie\nApple tart\napple", "apple pie\nApple tart\napple",
         0},
        {true, "\n", " / ", "apple pie / Apple tart\napple", "apple pie / Apple tart / apple", 2},
        {false, "apple", "pear", "pear pie\nApple tart\napple", "pear pie\nApple tart\npear", 2},
        {true, "t\napple", "t.\nApple", "apple pie\nApple tart.\nApple",
         "apple pie\nApple tart.\nApple", 1},
    };
    const QString text = QStringLiteral("apple pie\nApple tart\napple");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.find + std::string(c.ignoresCase ? " ignoring case" : " with case"));
        area->setText(text.toStdString());
        finder()->setIgnoresCase(c.ignoresCase);
        finder()->setFindString(QString::fromUtf8(c.find));
        finder()->setReplaceString(QString::fromUtf8(c.replacement));
        act(appkit::FindNext);
        act(appkit::FindReplace);
        EXPECT_EQ(editor()->document()->toPlainText(), QString::fromUtf8(c.once));
        if (c.replaced > 0) objc::send(textView(), "undo:", nullptr);
        EXPECT_EQ(editor()->document()->toPlainText(), text);
        EXPECT_EQ(finder()->replaceAll(), c.replaced);
        EXPECT_EQ(editor()->document()->toPlainText(), QString::fromUtf8(c.all));
        if (c.replaced > 0) objc::send(textView(), "undo:", nullptr);
        EXPECT_EQ(editor()->document()->toPlainText(), text);
    }
}

TEST_F(FindAcrossParagraphsTest, WhatIsSearchedFollowsEveryEdit) {
    // The same document in a second view, whose finder reads it afresh.
    extraAreas.push_back(makeArea(*window));
    appkit::TextViewWidget* fresh = editor(*extraAreas.back());
    objc::send(textView(*extraAreas.back()), "setUsesFindBar:", true);
    TextFinder* freshFinder = TextFinder::of(fresh);
    auto at = [&](int position) {
        QTextCursor c(editor()->document());
        c.setPosition(position);
        editor()->setTextCursor(c);
    };
    auto cellCursor = [&] {
        QTextCursor c = editor()->document()->find(QStringLiteral("r3c2"));
        c.clearSelection();
        return c;
    };
    const struct Step {
        const char* what;
        std::function<void()> edit;
    } steps[] = {
        {"typing at the start", [&] { at(0), type(editor(), "apple "); }},
        {"a paragraph break typed", [&] { at(9), press(editor(), Qt::Key_Return, "\r"); }},
        {"a deletion over a break",
         [&] {
             QTextCursor c(editor()->document());
             c.setPosition(5);
             c.setPosition(14, QTextCursor::KeepAnchor);
             editor()->setTextCursor(c);
             press(editor(), Qt::Key_Backspace);
         }},
        {"typing in a cell",
         [&] { editor()->setTextCursor(cellCursor()), type(editor(), "apple"); }},
        {"undo", [&] { objc::send(textView(), "undo:", nullptr); }},
        {"redo", [&] { objc::send(textView(), "redo:", nullptr); }},
        {"a table inserted", [&] { at(3), editor()->textCursor().insertTable(2, 2); }},
        {"typing at the end",
         [&] {
             QTextCursor c(editor()->document());
             c.movePosition(QTextCursor::End);
             editor()->setTextCursor(c);
             type(editor(), " apple\rpie");
         }},
        {"Replace All", [&] { finder()->setReplaceString("pie\nAPPLE"), finder()->replaceAll(); }},
        {"a new text", [&] { area->setText("apple\npie\napple"); }},
    };
    finder()->setFindString("apple");
    finder()->matchCount();
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        finder()->setFindString("apple");
        step.edit();
        fresh->replaceDocument(editor()->document()->clone());
        for (const char* find : {"apple", "\n", "e\np", "pie\napple"}) {
            SCOPED_TRACE(find);
            finder()->setFindString(QString::fromUtf8(find));
            freshFinder->setFindString(QString::fromUtf8(find));
            EXPECT_EQ(finder()->matches(0, std::numeric_limits<int>::max()),
                      freshFinder->matches(0, std::numeric_limits<int>::max()));
        }
    }
}
