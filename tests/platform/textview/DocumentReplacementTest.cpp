// Replacing the editor's document while its tools are at work: spelling underlines, find
// highlights and the substitutions hold nothing of the document that was replaced, and their
// pending timers fire on the new one. Typed with real key events, timers firing in a real loop.

#include "platform/textview/TextViewFixture.h"

#include "platform/appkit/panels/FindBar.h"
#include "platform/appkit/textview/SpellChecker.h"
#include "support/EventLoop.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>

using appkit::SpellChecker;
using appkit::SpellDictionary;
using appkit::TextFinder;
using textview_test::TextViewTest;
using textview_test::waitFor;

namespace {

class DocumentReplacementTest : public TextViewTest {
protected:
    void SetUp() override {
        TextViewTest::SetUp();
        editor()->setFocus();
    }
    // Every extra selection the editor shows lies in its own document.
    bool extrasBelongToTheDocument() const {
        for (const QTextEdit::ExtraSelection& s : editor()->extraSelections())
            if (s.cursor.document() != editor()->document()) return false;
        return true;
    }
    int underlines() const {
        int n = 0;
        for (const QTextEdit::ExtraSelection& s : editor()->extraSelections())
            n += s.format.underlineStyle() == QTextCharFormat::WaveUnderline;
        return n;
    }
};

} // namespace

TEST_F(DocumentReplacementTest, PendingSpellingCheckAfterAReplacedDocumentDoesNotCrash) {
    if (!SpellDictionary::shared().available()) GTEST_SKIP() << "no en_US dictionary";
    objc::send(textView(), "setContinuousSpellCheckingEnabled:", true);
    type(editor(), QStringLiteral("Teh wrnog wrods are here "));
    ASSERT_TRUE(waitFor([&] { return underlines() >= 3; }));

    // Typing again schedules a check; the document is replaced before it runs, and the old one is
    // deleted while the check is pending.
    type(editor(), QStringLiteral("mroe "));
    QPointer<QTextDocument> old = editor()->document();
    area->setText("A fresh text wihtout the old words.");
    runEventLoop(400);
    EXPECT_TRUE(old.isNull()) << "the replaced document is deleted";
    EXPECT_TRUE(extrasBelongToTheDocument());
    EXPECT_EQ(underlines(), 1) << "only the new text's misspelt word";
}

TEST_F(DocumentReplacementTest, ToolsFollowEachKindOfReplacement) {
    const std::string rtfPath = root() + "/replacement.rtf";
    writeFile(rtfPath, "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0 Read from a fiel.}");
    struct Replacement {
        const char* name;
        std::function<void()> replace;
        QString expected;
    };
    const Replacement replacements[] = {
        {"text set by code", [&] { area->setText("Set by code, teh end."); },
         QStringLiteral("Set by code, teh end.")},
        {"file read", [&] { objc::send(textView(), "readRTFDFromFile:", rtfPath); },
         QStringLiteral("Read from a fiel.")},
        {"emptied", [&] { area->setText(""); }, QString()},
    };
    const bool spelling = SpellDictionary::shared().available();
    for (const Replacement& r : replacements) {
        SCOPED_TRACE(r.name);
        area->setText("");
        objc::send(textView(), "setContinuousSpellCheckingEnabled:", spelling);
        objc::send(textView(), "setAutomaticLinkDetectionEnabled:", true);
        objc::send(textView(), "setAutomaticTextReplacementEnabled:", true);
        objc::send(textView(), "setUsesFindBar:", true);
        TextFinder* finder = TextFinder::of(editor());
        finder->showInterface();
        finder->setFindString(QStringLiteral("teh"));
        editor()->setFocus();
        type(editor(), QStringLiteral("teh wrnog (c) see https://example.org teh end "));
        ASSERT_TRUE(waitFor([&] { return editor()->extraSelectionLayer(1).size() == 2; }))
            << editor()->document()->toPlainText().toStdString() << " "
            << editor()->extraSelectionLayer(1).size();
        type(editor(), QStringLiteral("teh "));

        QPointer<QTextDocument> old = editor()->document();
        r.replace();
        EXPECT_TRUE(extrasBelongToTheDocument()) << "at once";
        runEventLoop(400);
        EXPECT_TRUE(old.isNull());
        EXPECT_EQ(editor()->document()->toPlainText(), r.expected);
        EXPECT_TRUE(extrasBelongToTheDocument()) << "after the timers";
        EXPECT_EQ(editor()->extraSelectionLayer(1).size(),
                  r.expected.count(QStringLiteral("teh"), Qt::CaseInsensitive))
            << "find highlights of the new text";
        // Typing goes on in the new document, the tools with it.
        editor()->moveCursor(QTextCursor::End);
        type(editor(), QStringLiteral(" teh (c) "));
        runEventLoop(300);
        EXPECT_TRUE(extrasBelongToTheDocument());
        EXPECT_TRUE(editor()->document()->toPlainText().endsWith(QStringLiteral(" teh © ")))
            << editor()->document()->toPlainText().toStdString();
        finder->hideInterface();
    }
}

// A suggestion chosen from a menu made for the replaced document changes nothing of the new one,
// even where the new text holds the same word at the same place.
TEST_F(DocumentReplacementTest, ASuggestionOfTheReplacedDocumentIsNotApplied) {
    if (!SpellDictionary::shared().available()) GTEST_SKIP() << "no en_US dictionary";
    objc::send(textView(), "setContinuousSpellCheckingEnabled:", true);
    area->setText("a speling b");
    QMenu menu;
    SpellChecker::find(editor())->addSuggestions(&menu, 4);
    QAction* spelling = nullptr;
    for (QAction* a : menu.actions())
        if (a->text() == QStringLiteral("spelling")) spelling = a;
    ASSERT_NE(spelling, nullptr);
    area->setText("a speling b, read anew");
    runEventLoop(50);
    spelling->trigger();
    EXPECT_EQ(editor()->document()->toPlainText(), QStringLiteral("a speling b, read anew"));
}
