// The text view operations of the document window that no command reaches: the find panel, the
// two sets of text view settings, each seen in what typing does, and the word count.

#include "WindowTestSupport.h"
#include "support/UserInput.h"

#include "platform/appkit/panels/FindBar.h"
#include "platform/appkit/textview/TextViewWidget.h"
#include "platform/objc/Runtime.h"
#include "platform/runtime/controls/TextArea.h"

#include <QTextCursor>
#include <QTextDocument>

#include <string>

namespace {

class UnboundTextOperations : public WindowTest {
protected:
    static appkit::TextViewWidget* editor(MainWindow& w) {
        return qobject_cast<appkit::TextViewWidget*>(documentEditor(w));
    }
    // What typing the text into an empty document leaves, and the link on its first character.
    static QString typedInto(MainWindow& w, const QString& typed, QString* href = nullptr) {
        w.MainTextArea()->setText("");
        typeKeys(w, typed);
        QTextDocument* doc = editor(w)->document();
        if (href) {
            QTextCursor c(doc);
            c.setPosition(1);
            *href = c.charFormat().isAnchor() ? c.charFormat().anchorHref() : QString();
        }
        return doc->toPlainText();
    }
};

TEST_F(UnboundTextOperations, FindPanelShowsTheFindInterface) {
    auto w = makeWindow(true);
    const appkit::TextFinder* finder = appkit::TextFinder::of(editor(*w));
    ASSERT_FALSE(finder->isInterfaceShown());
    w->FindPanel();
    EXPECT_TRUE(finder->isInterfaceShown());
}

// Each switch turns its features on, then off again, and typing shows it; the flags follow.
TEST_F(UnboundTextOperations, EachSettingSwitchesWhatTypingDoes) {
    auto w = makeWindow(true);
    struct Case {
        const char* what;
        void (MainWindow::*toggle)();
        bool MainWindow::*flag;
        QString typed, whenOn, linkWhenOn;
    };
    const Case cases[] = {
        {"spelling correction", &MainWindow::TextViewSetAuto, &MainWindow::TextViewSetAFlag,
         QStringLiteral("I recieve "), QStringLiteral("I receive "), QString()},
        {"text replacement", &MainWindow::TextViewSetAuto, &MainWindow::TextViewSetAFlag,
         QStringLiteral("(c) "), QStringLiteral("\u00a9 "), QString()},
        {"link detection", &MainWindow::TextViewSetAuto, &MainWindow::TextViewSetAFlag,
         QStringLiteral("www.example.com "), QStringLiteral("www.example.com "),
         QStringLiteral("http://www.example.com")},
        {"data detection", &MainWindow::TextViewSetAuto, &MainWindow::TextViewSetAFlag,
         QStringLiteral("hana@example.jp "), QStringLiteral("hana@example.jp "),
         QStringLiteral("mailto:hana@example.jp")},
        {"quotes", &MainWindow::TextViewSetSmert, &MainWindow::TextViewSetSFlag,
         QStringLiteral("\"hi\" "), QStringLiteral("\u201chi\u201d "), QString()},
        {"dashes", &MainWindow::TextViewSetSmert, &MainWindow::TextViewSetSFlag,
         QStringLiteral("a--b"), QStringLiteral("a\u2014b"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE((*w).*c.flag);
        ((*w).*c.toggle)();
        EXPECT_TRUE((*w).*c.flag);
        QString href;
        EXPECT_EQ(typedInto(*w, c.typed, &href), c.whenOn);
        EXPECT_EQ(href, c.linkWhenOn);
        ((*w).*c.toggle)();
        EXPECT_FALSE((*w).*c.flag);
        EXPECT_EQ(typedInto(*w, c.typed, &href), c.typed);
        EXPECT_EQ(href, QString());
    }

    // The switches without a typed effect are answered by the text view.
    const objc::Id text = objc::send(w->MainTextArea()->handle(), "documentView").asId();
    struct Answer {
        void (MainWindow::*toggle)();
        const char* getter;
    } answers[] = {
        {&MainWindow::TextViewSetAuto, "isContinuousSpellCheckingEnabled"},
        {&MainWindow::TextViewSetAuto, "isGrammarCheckingEnabled"},
        {&MainWindow::TextViewSetSmert, "smartInsertDeleteEnabled"},
    };
    for (const Answer& a : answers) {
        SCOPED_TRACE(a.getter);
        ((*w).*a.toggle)();
        EXPECT_TRUE(objc::send(text, a.getter).asBool());
        ((*w).*a.toggle)();
        EXPECT_FALSE(objc::send(text, a.getter).asBool());
    }

    w->TextViewSetBase();
    EXPECT_FALSE(w->TextViewSetAFlag);
    EXPECT_FALSE(w->TextViewSetSFlag);
}

TEST_F(UnboundTextOperations, WordCountCountsWordsOfLatinLettersAndDigits) {
    auto w = makeWindow();
    const struct {
        const char* text;
        std::int64_t words;
    } cases[] = {
        {"", 0},
        {"word", 1}, // a word that ends the text counts
        {"two words", 2},
        {"Capital Letters COUNT", 3},
        {"e-mail, x2 and 3.14!", 6}, // "-" and "." end words too
        {"  blanks  around  ", 2},
        {"日本語の文章", 0},
        {"日本語とEnglishと123", 2},
        {"line\nbreaks\ttabs", 3},
    };
    for (const auto& c : cases) {
        w->MainTextArea()->setText(c.text);
        EXPECT_EQ(w->WordCount(), c.words) << c.text;
    }
}

} // namespace
