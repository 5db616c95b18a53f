// Continuous spell checking: red wavy underlines under misspelt Latin words of the visible text,
// nothing under correct words, Japanese, numbers or addresses; the suggestions; the dictionary's
// strong corrections.

#include "platform/textview/TextViewFixture.h"

#include "platform/appkit/textview/SpellChecker.h"

#include <QAbstractTextDocumentLayout>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using appkit::SpellChecker;
using appkit::SpellDictionary;
using appkit::WordSpan;
using textview_test::TextViewTest;

class SpellingTest : public TextViewTest {
protected:
    void SetUp() override {
        TextViewTest::SetUp();
        if (!SpellDictionary::shared().available()) GTEST_SKIP() << "no en_US dictionary";
        objc::send(textView(), "setContinuousSpellCheckingEnabled:", true);
    }
    // The underlined words, as the editor shows them after a check.
    QStringList underlined() {
        SpellChecker::find(editor())->checkNow();
        QStringList words;
        for (const QTextEdit::ExtraSelection& s : editor()->extraSelections())
            if (s.format.underlineStyle() == QTextCharFormat::WaveUnderline &&
                s.format.underlineColor() == QColor(Qt::red))
                words << s.cursor.selectedText();
        return words;
    }
};

TEST_F(SpellingTest, MisspeltWordsAreUnderlinedAndOthersAreNot) {
    struct Case {
        const char* text;
        QStringList expected;
    };
    const Case cases[] = {
        {"This has a speling mistake.", {"speling"}},
        {"This has no spelling mistake, doesn't it?", {}},
        {"これは日本語の文章です。漢字とかなだけ。", {}},
        {"日本語の中のspeling", {"speling"}},
        {"Numbers 123 abc123 x2 and www.exampel.com or http://exampel.org/speling", {}},
        {"mail me at someone@exampel.com", {}},
        {"Two wrongg wordz here", {"wrongg", "wordz"}},
    };
    for (const Case& c : cases) {
        area->setText(c.text);
        EXPECT_EQ(underlined(), c.expected) << c.text;
    }
}

TEST_F(SpellingTest, TheUnderlineIsPaintedRed) {
    area->setText("speling");
    underlined();
    const QImage shot = editor()->viewport()->grab().toImage();
    int red = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() > c.green() + 50 && c.red() > c.blue() + 50) ++red; // antialiased wave
        }
    EXPECT_GT(red, 15);

    objc::send(textView(), "setContinuousSpellCheckingEnabled:", false);
    EXPECT_TRUE(editor()->extraSelections().isEmpty());
    EXPECT_FALSE(objc::send(textView(), "isContinuousSpellCheckingEnabled").asBool());
}

TEST_F(SpellingTest, OnlyTheVisibleParagraphsAreChecked) {
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += "speling\n";
    area->setText(text);
    editor()->document()->documentLayout()->documentSize();
    const int shown = static_cast<int>(underlined().size());
    EXPECT_GT(shown, 5);
    EXPECT_LT(shown, 200);
    // Scrolled to the end, the last paragraphs are the ones underlined.
    for (int i = 0; i < 10; ++i)
        runEventLoop(0); // the scroll range follows the finished layout
    editor()->verticalScrollBar()->setValue(editor()->verticalScrollBar()->maximum());
    SpellChecker::find(editor())->checkNow();
    int lastPosition = 0;
    for (const QTextEdit::ExtraSelection& s : editor()->extraSelections())
        lastPosition = std::max(lastPosition, s.cursor.selectionEnd());
    EXPECT_GT(lastPosition, editor()->document()->characterCount() - 100);
}

TEST_F(SpellingTest, OneHugeParagraphIsCheckedWhereItIsVisible) {
    std::string text;
    for (int i = 0; i < 20000; ++i)
        text += "speling ";
    area->setText(text);
    editor()->document()->documentLayout()->documentSize();
    const QStringList shown = underlined();
    EXPECT_GT(shown.size(), 5);
    EXPECT_LT(shown.size(), 2000);
}

TEST_F(SpellingTest, EditingAParagraphChecksItAgain) {
    area->setText("A speling here");
    ASSERT_EQ(underlined(), QStringList{"speling"});
    QTextCursor c(editor()->document());
    c.setPosition(6);
    c.insertText("l"); // "spelling"
    ASSERT_EQ(editor()->document()->toPlainText(), QStringLiteral("A spelling here"));
    editor()->setTextCursor(QTextCursor(editor()->document()));
    EXPECT_TRUE(underlined().isEmpty());
    // The word being typed is judged once it is finished.
    area->setText("");
    editor()->setFocus();
    type(editor(), "wrongg");
    EXPECT_TRUE(underlined().isEmpty());
    type(editor(), " ");
    EXPECT_EQ(underlined(), QStringList{"wrongg"});
}

TEST_F(SpellingTest, TheContextMenuOffersSuggestionsThatReplaceTheWord) {
    area->setText("a speling b");
    underlined();
    QMenu menu;
    menu.addAction("Copy");
    SpellChecker::find(editor())->addSuggestions(&menu, 4);
    QAction* spelling = nullptr;
    for (QAction* a : menu.actions())
        if (a->text() == "spelling") spelling = a;
    ASSERT_NE(spelling, nullptr);
    EXPECT_EQ(menu.actions().last()->text(), QStringLiteral("Copy"));
    spelling->trigger();
    EXPECT_EQ(editor()->document()->toPlainText(), QStringLiteral("a spelling b"));
    objc::send(textView(), "undo:", nullptr);
    EXPECT_EQ(editor()->document()->toPlainText(), QStringLiteral("a speling b"));

    // Nothing is offered for a correct word.
    QMenu other;
    SpellChecker::find(editor())->addSuggestions(&other, 0);
    EXPECT_TRUE(other.actions().isEmpty());
}

TEST(SpellWords, TheWordsThatAreChecked) {
    struct Case {
        const char* text;
        std::vector<WordSpan> words;
    };
    const Case cases[] = {
        {"don't stop", {{0, 5}, {6, 4}}}, {"a I ok", {{4, 2}}}, // single letters are left alone
        {"abc123 x9y _abc", {}},          {"see www.a.com, http://b.org x@y.z", {{0, 3}}},
        {"日本語abc def日本", {{3, 3}}},  {"(quoted) \"text\"", {{1, 6}, {10, 4}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(appkit::checkableWords(QString::fromUtf8(c.text)), c.words) << c.text;
}

TEST(SpellWords, StrongCorrectionsOnly) {
    SpellDictionary& d = SpellDictionary::shared();
    if (!d.available()) GTEST_SKIP() << "no en_US dictionary";
    EXPECT_EQ(d.strongCorrection("recieve"), std::optional<QString>("receive"));
    EXPECT_EQ(d.strongCorrection("accomodate"), std::optional<QString>("accommodate"));
    EXPECT_EQ(d.strongCorrection("becuase"), std::optional<QString>("because"));
    EXPECT_EQ(d.strongCorrection("speling"), std::nullopt); // its first suggestion is another word
    EXPECT_EQ(d.strongCorrection("spelling"), std::nullopt);
    EXPECT_EQ(d.strongCorrection("xqzvbnw"), std::nullopt);
}
