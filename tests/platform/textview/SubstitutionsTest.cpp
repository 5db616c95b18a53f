// What typing changes while the substitutions are on: smart quotes and dashes, text replacement,
// spelling correction, link and data detection, each one undo step; smart insert and delete; kill and
// yank.

#include "platform/textview/TextViewFixture.h"

#include "platform/appkit/textview/TextSubstitutions.h"

#include <QClipboard>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocument>

using textview_test::TextViewTest;

class SubstitutionsTest : public TextViewTest {
protected:
    void SetUp() override {
        TextViewTest::SetUp();
        editor()->setFocus();
    }
    void turnOn(const char* setter, bool on = true) { objc::send(textView(), setter, on); }
    QString text() const { return editor()->document()->toPlainText(); }
    void typeKeys(const QString& keys) {
        for (QChar c : keys) {
            if (c == QLatin1Char('\n'))
                press(editor(), Qt::Key_Return, QStringLiteral("\r"));
            else
                press(editor(), Qt::Key_A, QString(c));
        }
    }
    void undo() { objc::send(textView(), "undo:", nullptr); }
    void control(int key, Qt::KeyboardModifier modifier = Qt::ControlModifier) {
        QKeyEvent down(QEvent::KeyPress, key, modifier);
        QApplication::sendEvent(editor(), &down);
    }
    void select(int from, int to) {
        QTextCursor c = editor()->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        editor()->setTextCursor(c);
    }
};

TEST_F(SubstitutionsTest, TheSwitchesAreAnsweredAndStartOff) {
    const char* features[][2] = {
        {"setAutomaticSpellingCorrectionEnabled:", "isAutomaticSpellingCorrectionEnabled"},
        {"setAutomaticTextReplacementEnabled:", "isAutomaticTextReplacementEnabled"},
        {"setAutomaticQuoteSubstitutionEnabled:", "isAutomaticQuoteSubstitutionEnabled"},
        {"setAutomaticDashSubstitutionEnabled:", "isAutomaticDashSubstitutionEnabled"},
        {"setSmartInsertDeleteEnabled:", "smartInsertDeleteEnabled"},
        {"setAutomaticLinkDetectionEnabled:", "isAutomaticLinkDetectionEnabled"},
        {"setGrammarCheckingEnabled:", "isGrammarCheckingEnabled"},
        {"setAutomaticDataDetectionEnabled:", "isAutomaticDataDetectionEnabled"},
        {"setContinuousSpellCheckingEnabled:", "isContinuousSpellCheckingEnabled"},
    };
    for (auto& [setter, getter] : features) {
        EXPECT_FALSE(objc::send(textView(), getter).asBool()) << getter;
        turnOn(setter);
        EXPECT_TRUE(objc::send(textView(), getter).asBool()) << getter;
        turnOn(setter, false);
        EXPECT_FALSE(objc::send(textView(), getter).asBool()) << getter;
    }
}

TEST_F(SubstitutionsTest, EachSubstitutionAsTyped) {
    struct Case {
        const char* setter;
        QString typed;
        QString expected;
    };
    const Case cases[] = {
        {"setAutomaticQuoteSubstitutionEnabled:", QStringLiteral("say \"hi\" now"),
         QStringLiteral("say \u201chi\u201d now")},
        {"setAutomaticQuoteSubstitutionEnabled:", QStringLiteral("'it's' (\"x\")"),
         QStringLiteral("\u2018it\u2019s\u2019 (\u201cx\u201d)")},
        {"setAutomaticDashSubstitutionEnabled:", QStringLiteral("a--b - c"),
         QStringLiteral("a\u2014b - c")},
        {"setAutomaticTextReplacementEnabled:", QStringLiteral("(c) (r) (TM) wait..."),
         QStringLiteral("\u00a9 \u00ae \u2122 wait\u2026")},
        {"setAutomaticSpellingCorrectionEnabled:", QStringLiteral("I recieve it, becuase."),
         QStringLiteral("I receive it, because.")},
        // No single strong correction: left as typed.
        {"setAutomaticSpellingCorrectionEnabled:", QStringLiteral("speling 日本語 abc123 "),
         QStringLiteral("speling 日本語 abc123 ")},
    };
    for (const Case& c : cases) {
        area->setText("");
        turnOn(c.setter);
        typeKeys(c.typed);
        EXPECT_EQ(text(), c.expected) << c.setter << " " << c.typed.toStdString();
        turnOn(c.setter, false);
        // Off: typed as it is.
        area->setText("");
        typeKeys(c.typed);
        EXPECT_EQ(text(), c.typed) << c.setter;
    }
}

TEST_F(SubstitutionsTest, AnUndoRightAfterASubstitutionBringsBackWhatWasTyped) {
    turnOn("setAutomaticSpellingCorrectionEnabled:");
    typeKeys(QStringLiteral("recieve "));
    ASSERT_EQ(text(), QStringLiteral("receive "));
    undo();
    EXPECT_EQ(text(), QStringLiteral("recieve "));

    area->setText("");
    turnOn("setAutomaticQuoteSubstitutionEnabled:");
    typeKeys(QStringLiteral("\""));
    ASSERT_EQ(text(), QStringLiteral("\u201c"));
    undo();
    EXPECT_EQ(text(), QStringLiteral("\""));

    area->setText("");
    turnOn("setAutomaticTextReplacementEnabled:");
    typeKeys(QStringLiteral("x(c)"));
    ASSERT_EQ(text(), QStringLiteral("x\u00a9"));
    undo();
    EXPECT_EQ(text(), QStringLiteral("x(c)"));
}

TEST_F(SubstitutionsTest, TypedAddressesBecomeLinksWhenFinished) {
    turnOn("setAutomaticLinkDetectionEnabled:");
    typeKeys(QStringLiteral("see www.example.com and https://example.org/a?b=1. done\n"));
    auto hrefAt = [&](int position) {
        // The text area puts a new document in place for each setText.
        QTextCursor c(editor()->document());
        c.setPosition(position + 1);
        return c.charFormat().isAnchor() ? c.charFormat().anchorHref() : QString();
    };
    const QString plain = text();
    const int www = static_cast<int>(plain.indexOf(QStringLiteral("www.")));
    const int https = static_cast<int>(plain.indexOf(QStringLiteral("https")));
    EXPECT_EQ(hrefAt(www), QStringLiteral("http://www.example.com"));
    EXPECT_EQ(hrefAt(www + 14), QStringLiteral("http://www.example.com"));
    EXPECT_EQ(hrefAt(www + 15), QString()); // the blank after it
    EXPECT_EQ(hrefAt(https), QStringLiteral("https://example.org/a?b=1"));
    // The full stop that ends the sentence is not part of the address.
    EXPECT_EQ(hrefAt(https + 25), QString());
    EXPECT_EQ(hrefAt(plain.indexOf(QStringLiteral("done"))), QString());
    EXPECT_EQ(hrefAt(0), QString());

    // One undo step takes the link back off.
    area->setText("");
    typeKeys(QStringLiteral("www.example.com "));
    ASSERT_FALSE(hrefAt(0).isEmpty());
    undo();
    EXPECT_TRUE(hrefAt(0).isEmpty());
    EXPECT_EQ(text(), QStringLiteral("www.example.com "));
}

TEST_F(SubstitutionsTest, DataDetectionLinksMailAddressesAndTelephoneNumbers) {
    struct Case {
        QString typed; // a word, then a blank
        QString href;  // the link it becomes, none when empty
    };
    const Case cases[] = {
        {QStringLiteral("hana@example.co.jp"), QStringLiteral("mailto:hana@example.co.jp")},
        {QStringLiteral("03-1234-5678"), QStringLiteral("tel:03-1234-5678")},
        {QStringLiteral("+81-3-1234-5678"), QStringLiteral("tel:+81-3-1234-5678")},
        {QStringLiteral("2027-01-04"), QString()}, // a date
        {QStringLiteral("0-1"), QString()},        // too few digits
        {QStringLiteral("hana@"), QString()},
        {QStringLiteral("www.example.com"), QString()}, // web addresses are link detection's
    };
    auto hrefAt0 = [&] {
        QTextCursor c(editor()->document());
        c.setPosition(1);
        return c.charFormat().isAnchor() ? c.charFormat().anchorHref() : QString();
    };
    for (const Case& c : cases) {
        area->setText("");
        turnOn("setAutomaticDataDetectionEnabled:");
        typeKeys(c.typed + QLatin1Char(' '));
        EXPECT_EQ(hrefAt0(), c.href) << c.typed.toStdString();
        turnOn("setAutomaticDataDetectionEnabled:", false);
        area->setText("");
        typeKeys(c.typed + QLatin1Char(' '));
        EXPECT_EQ(hrefAt0(), QString()) << "off: " << c.typed.toStdString();
    }
}

TEST_F(SubstitutionsTest, SmartDeleteTakesTheDoubledBlankAlong) {
    struct Case {
        const char* text;
        int from, to;
        const char* smart;
        const char* plain;
    };
    const Case cases[] = {
        {"one two three", 4, 7, "one three", "one  three"},
        {"one two", 3, 7, "one", "one"},        // the blank went with the selection
        {"one two", 4, 7, "one", "one "},       // at the end of the paragraph
        {"two three", 0, 3, "three", " three"}, // at the start
        {"one two, three", 4, 7, "one, three", "one , three"},
        {"one twothree", 4, 7, "one three", "one three"}, // not a whole word: as selected
    };
    for (bool smart : {true, false}) {
        turnOn("setSmartInsertDeleteEnabled:", smart);
        for (const Case& c : cases) {
            area->setText(c.text);
            select(c.from, c.to);
            objc::send(textView(), "delete:", nullptr);
            EXPECT_EQ(text().toStdString(), smart ? c.smart : c.plain) << c.text << smart;
        }
    }
    // The delete key does the same, and one undo brings it all back.
    turnOn("setSmartInsertDeleteEnabled:");
    area->setText("one two three");
    select(4, 7);
    press(editor(), Qt::Key_Backspace);
    EXPECT_EQ(text(), QStringLiteral("one three"));
    undo();
    EXPECT_EQ(text(), QStringLiteral("one two three"));
}

TEST_F(SubstitutionsTest, SmartInsertPutsBlanksBetweenWords) {
    auto* data = new QMimeData;
    data->setText(QStringLiteral("two"));
    QApplication::clipboard()->setMimeData(data);
    for (bool smart : {true, false}) {
        turnOn("setSmartInsertDeleteEnabled:", smart);
        area->setText("one three");
        select(3, 3);
        objc::send(textView(), "paste:", nullptr);
        EXPECT_EQ(text(), smart ? QStringLiteral("one two three") : QStringLiteral("onetwo three"));
        area->setText("one three");
        select(4, 4);
        objc::send(textView(), "paste:", nullptr);
        EXPECT_EQ(text(), smart ? QStringLiteral("one two three") : QStringLiteral("one twothree"));
    }
    turnOn("setSmartInsertDeleteEnabled:");
    area->setText("one three");
    select(3, 3);
    objc::send(textView(), "paste:", nullptr);
    undo();
    EXPECT_EQ(text(), QStringLiteral("one three"));
}

TEST_F(SubstitutionsTest, KillTakesTheRestOfTheParagraphAndYankPutsItBack) {
    area->setText("hello world\nsecond");
    select(6, 6);
    control(Qt::Key_K);
    EXPECT_EQ(text(), QStringLiteral("hello \nsecond"));
    // A kill right after a kill adds to the buffer: here the paragraph break.
    control(Qt::Key_K);
    EXPECT_EQ(text(), QStringLiteral("hello second"));
    EXPECT_EQ(appkit::TextViewWidget::killBuffer().toPlainText(), QStringLiteral("world\n"));

    select(0, 0);
    objc::send(textView(), "yank:", nullptr); // the menu's command
    EXPECT_EQ(text(), QStringLiteral("world\nhello second"));
    control(Qt::Key_Y, Qt::MetaModifier); // Control+Y as the menu writes it
    EXPECT_EQ(text(), QStringLiteral("world\nworld\nhello second"));

    // Each kill and each yank is one undo step.
    undo();
    undo();
    EXPECT_EQ(text(), QStringLiteral("hello second"));
    undo();
    EXPECT_EQ(text(), QStringLiteral("hello \nsecond"));
    undo();
    EXPECT_EQ(text(), QStringLiteral("hello world\nsecond"));

    // The kill's action as a message.
    area->setText("abc def");
    select(3, 3);
    objc::send(textView(), "deleteToEndOfParagraph:", nullptr);
    EXPECT_EQ(text(), QStringLiteral("abc"));
    EXPECT_EQ(appkit::TextViewWidget::killBuffer().toPlainText(), QStringLiteral(" def"));

    // A move between two kills starts a new buffer.
    area->setText("hello world\nsecond");
    select(0, 0);
    control(Qt::Key_K, Qt::MetaModifier);
    select(1, 1);
    control(Qt::Key_K);
    EXPECT_EQ(appkit::TextViewWidget::killBuffer().toPlainText(), QStringLiteral("second"));
}

TEST_F(SubstitutionsTest, KillAndYankBelongToTheEditorBeforeAnyShortcut) {
    QKeyEvent override(QEvent::ShortcutOverride, Qt::Key_Y, Qt::MetaModifier);
    QApplication::sendEvent(editor(), &override);
    EXPECT_TRUE(override.isAccepted());
    QKeyEvent other(QEvent::ShortcutOverride, Qt::Key_Q, Qt::ControlModifier);
    other.ignore();
    QApplication::sendEvent(editor(), &other);
    EXPECT_FALSE(other.isAccepted());
}

TEST_F(SubstitutionsTest, ReadOnlyTextIsNeitherKilledNorYanked) {
    area->setText("keep this");
    appkit::TextViewWidget::setKillBuffer(QTextDocumentFragment::fromPlainText("x"));
    editor()->setReadOnly(true);
    select(0, 0);
    control(Qt::Key_K);
    objc::send(textView(), "yank:", nullptr);
    EXPECT_EQ(text(), QStringLiteral("keep this"));
}
