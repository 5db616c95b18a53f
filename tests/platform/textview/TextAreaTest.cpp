// The text area's operations as the program uses them: texts and selections counted in
// characters, the selection's and the whole text's formats, lines, and the events.

#include "platform/textview/TextViewFixture.h"

#include "platform/appkit/panels/InspectorBar.h"
#include "platform/richtext/FontNameMap.h"
#include "platform/richtext/RichTextProperties.h"
#include "platform/runtime/kernel/ContextualMenu.h"
#include "platform/runtime/kernel/MenuItem.h"

#include <QContextMenuEvent>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTextCursor>
#include <QTextDocument>

using textview_test::TextViewTest;

namespace {

// The character format at a position (of the character after it).
QTextCharFormat formatAt(appkit::TextViewWidget* w, int position) {
    QTextCursor c(w->document());
    c.setPosition(position + 1);
    return c.charFormat();
}

} // namespace

TEST_F(TextViewTest, TextAndSelectionCountCharactersNotCodeUnits) {
    area->setText("a😀b\nc");
    EXPECT_EQ(area->text(), "a😀b\nc");
    EXPECT_EQ(area->length(), 5); // the emoji is one character, two UTF-16 units
    area->setSelStart(2);
    area->setSelLength(1);
    EXPECT_EQ(area->selText(), "b");
    EXPECT_EQ(area->selStart(), 2);
    EXPECT_EQ(area->selLength(), 1);
    area->setSelStart(1);
    area->setSelLength(1);
    EXPECT_EQ(area->selText(), "😀");

    // setText replaces everything, formats and all.
    area->selectAll();
    area->setSelBold(true);
    area->setText("new");
    EXPECT_EQ(area->text(), "new");
    area->selectAll();
    EXPECT_FALSE(area->selBold());

    // Positions past the end are held to it.
    area->setSelStart(99);
    EXPECT_EQ(area->selStart(), 3);
    EXPECT_EQ(area->selLength(), 0);
}

TEST_F(TextViewTest, AssigningTheSelectedTextReplacesOrInsertsAtTheCaret) {
    area->setText("abcdef");
    area->setSelStart(3);
    area->setSelText("XY");
    EXPECT_EQ(area->text(), "abcXYdef");
    EXPECT_EQ(area->selStart(), 5);
    area->setSelStart(0);
    area->setSelLength(3);
    area->setSelText("日本");
    EXPECT_EQ(area->text(), "日本XYdef");
    EXPECT_EQ(area->selLength(), 0);
    EXPECT_EQ(area->selStart(), 2);
}

TEST_F(TextViewTest, LineNumbersFollowParagraphsAndLineBreaks) {
    area->setText("one\ntwo\n\n😀three");
    const struct {
        std::int64_t position, line;
    } cases[] = {{0, 0}, {3, 0},  {4, 1},  {7, 1},   {8, 2},
                 {9, 3}, {10, 3}, {15, 3}, {500, 3}, {-4, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(area->lineNumAtCharPos(c.position), c.line) << "position " << c.position;
    // The count the window shows: the line of the end, plus one.
    area->setText("");
    EXPECT_EQ(area->lineNumAtCharPos(area->length()) + 1, 1);
    // A line break inside a paragraph (U+2028) ends a line too.
    area->setText("a\xE2\x80\xA8"
                  "b");
    EXPECT_EQ(area->lineNumAtCharPos(2), 1);
}

TEST_F(TextViewTest, SelectionFontSizeAndColourApplyToTheSelectionOnly) {
    area->setTextFont("Osaka");
    area->setTextSize(14);
    area->setText("hello world");
    area->setSelStart(0);
    area->setSelLength(5);
    area->setSelTextFont("ヒラギノ明朝 ProN");
    area->setSelTextSize(24);
    area->setSelTextColor(rt::Color::fromRGB(0x336699));
    EXPECT_EQ(area->selTextFont(), "ヒラギノ明朝 ProN");
    EXPECT_FLOAT_EQ(area->selTextSize(), 24);
    EXPECT_EQ(area->selTextColor(), rt::Color::fromRGB(0x336699));

    // The document keeps the Mac name; the installed Mincho face renders it.
    const QTextCharFormat format = formatAt(editor(), 0);
    EXPECT_EQ(richtext::fontFamilyOf(format), QString::fromUtf8("ヒラギノ明朝 ProN"));
    EXPECT_EQ(QFontInfo(format.font()).family(), "Noto Serif CJK JP");

    area->setSelStart(6);
    area->setSelLength(5);
    EXPECT_EQ(area->selTextFont(), "Osaka");
    EXPECT_FLOAT_EQ(area->selTextSize(), 14);

    // A size of 0 or less leaves the size alone.
    area->setSelTextSize(-1);
    EXPECT_FLOAT_EQ(area->selTextSize(), 14);
}

// A run whose font the file names but no face renders of its own (one of more names than the font
// system is let match) shows the file's name, in the text area and in the inspector bar.
TEST_F(TextViewTest, ARunInAStandInFaceReportsTheFilesFontName) {
    const int count = int(richtext::FontNameMap::kMatchedNames) + 2;
    std::string table = "{\\rtf1\\ansi\\deff0{\\fonttbl", text;
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        table += "{\\f" + n + "\\fnil Qzx Area " + n + " Gothic;}";
        text += "\\f" + n + " w" + n + ' ';
    }
    writeFile(root() + "/fonts.rtf", table + "}\n" + text + "\\par}");
    ASSERT_TRUE(objc::send(textView(), "readRTFDFromFile:", root() + "/fonts.rtf").asBool());
    objc::send(textView(), "setUsesInspectorBar:", true);
    appkit::InspectorBar* bar = appkit::InspectorBar::find(editor());
    ASSERT_NE(bar, nullptr);

    const std::string last = "w" + std::to_string(count - 1);
    const std::string name = "Qzx Area " + std::to_string(count - 1) + " Gothic";
    const auto at = std::int64_t(area->text().find(last));
    area->setSelStart(at);
    area->setSelLength(std::int64_t(last.size()));
    const QTextCharFormat format = formatAt(editor(), int(at));
    EXPECT_NE(format.fontFamilies().toStringList().value(0).toStdString(), name)
        << "a face that stands in renders it";
    EXPECT_EQ(area->selTextFont(), name);
    EXPECT_EQ(bar->shownFamily().toStdString(), name);
}

TEST_F(TextViewTest, StyleTogglesTakeTheWholeSelectionIntoAccount) {
    area->setText("hello world");
    area->setSelStart(0);
    area->setSelLength(5);
    area->toggleSelBold();
    area->toggleSelItalic();
    area->toggleSelUnderline();
    EXPECT_TRUE(area->selBold());
    EXPECT_TRUE(area->selItalic());
    EXPECT_TRUE(area->selUnderline());

    // Partly bold: the toggle makes all of it bold, the next one none of it.
    area->selectAll();
    EXPECT_FALSE(area->selBold());
    area->toggleSelBold();
    EXPECT_TRUE(area->selBold());
    EXPECT_TRUE(formatAt(editor(), 8).fontWeight() > QFont::Medium);
    area->toggleSelBold();
    EXPECT_FALSE(area->selBold());
    EXPECT_FALSE(formatAt(editor(), 0).fontWeight() > QFont::Medium);

    area->setSelPlain();
    EXPECT_FALSE(area->selItalic());
    EXPECT_FALSE(area->selUnderline());

    // With nothing selected the toggle holds for what is typed next.
    area->setSelStart(area->length());
    area->toggleSelBold();
    area->setSelText("!");
    area->setSelStart(11);
    area->setSelLength(1);
    EXPECT_TRUE(area->selBold());
}

TEST_F(TextViewTest, WholeTextFontAndSizeCoverTheTextAndWhatIsTypedNext) {
    area->setText("abc");
    area->setTextFont("ヒラギノ角ゴシック");
    area->setTextSize(18);
    area->setTextColor(rt::Color::fromRGB(0x102030));
    EXPECT_EQ(area->textFont(), "ヒラギノ角ゴシック");
    EXPECT_FLOAT_EQ(area->textSize(), 18);
    area->selectAll();
    EXPECT_EQ(area->selTextFont(), "ヒラギノ角ゴシック");
    EXPECT_FLOAT_EQ(area->selTextSize(), 18);
    EXPECT_EQ(area->selTextColor(), rt::Color::fromRGB(0x102030));

    // A new text, and typing into it, take the whole text's values.
    area->setText("");
    area->setFocus();
    type(editor(), "xy");
    EXPECT_EQ(area->text(), "xy");
    area->selectAll();
    EXPECT_EQ(area->selTextFont(), "ヒラギノ角ゴシック");
    EXPECT_FLOAT_EQ(area->selTextSize(), 18);
    EXPECT_EQ(formatAt(editor(), 0).foreground().color(), QColor(0x10, 0x20, 0x30));

    area->setBackgroundColor(rt::Color::fromRGB(0xFFFEFE));
    EXPECT_EQ(area->backgroundColor(), rt::Color::fromRGB(0xFFFEFE));
}

TEST_F(TextViewTest, KeyDownSeesEveryKeyAndMaySwallowIt) {
    std::vector<std::string> keys;
    bool swallow = false;
    area->KeyDown = [&](const std::string& key) {
        keys.push_back(key);
        return swallow;
    };
    int changes = 0, selections = 0;
    area->TextChange = [&] { ++changes; };
    area->SelChange = [&] { ++selections; };
    area->setFocus();
    type(editor(), "ab");
    press(editor(), Qt::Key_Return);
    press(editor(), Qt::Key_Left);
    press(editor(), Qt::Key_Shift); // a modifier alone is no key press
    EXPECT_EQ(area->text(), "ab\n");
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[0], "a");
    EXPECT_EQ(keys[2], "\r");
    EXPECT_EQ(keys[3], "\x1c");
    EXPECT_GE(changes, 3);
    EXPECT_GE(selections, 4);

    swallow = true;
    type(editor(), "z");
    EXPECT_EQ(area->text(), "ab\n");
    EXPECT_EQ(keys.back(), "z");
}

TEST_F(TextViewTest, AnErrorInAnEventHandlerDoesNotReachTheEventLoop) {
    area->KeyDown = [](const std::string&) -> bool { throw std::runtime_error("handler failed"); };
    area->setFocus();
    type(editor(), "q");
    // The key went on as if the handler had answered false.
    EXPECT_EQ(area->text(), "q");
}

TEST_F(TextViewTest, ContextMenuShowsTheProgramsItemsAndMousePressesMayBeTaken) {
    rt::ContextualMenuScript::reset();
    rt::ContextualMenuScript::chooseNext("Two");
    std::string chosen;
    area->ConstructContextualMenu = [](rt::MenuItem& base, int, int) {
        base.addChild(std::make_shared<rt::MenuItem>("one", "One"));
        base.addChild(std::make_shared<rt::MenuItem>("two", "Two"));
        return true;
    };
    area->ContextualMenuAction = [&](rt::MenuItem& item) {
        chosen = item.name();
        return true;
    };
    QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(20, 20),
                              editor()->viewport()->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(editor()->viewport(), &request);
    EXPECT_EQ(chosen, "two");
    ASSERT_EQ(rt::ContextualMenuScript::shown().size(), 1u);
    EXPECT_EQ(rt::ContextualMenuScript::shown()[0].size(), 2u);
    rt::ContextualMenuScript::reset();

    area->setText("abcdef");
    area->setSelStart(0);
    std::vector<std::string> events;
    area->MouseDown = [&](int x, int y) {
        events.push_back("down " + std::to_string(x) + "," + std::to_string(y));
        return true;
    };
    area->MouseUp = [&](int, int) { events.push_back("up"); };
    const QPoint at = editor()->cursorRect(editor()->textCursor()).center() + QPoint(40, 0);
    QMouseEvent down(QEvent::MouseButtonPress, at, editor()->viewport()->mapToGlobal(at),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor()->viewport(), &down);
    QMouseEvent up(QEvent::MouseButtonRelease, at, editor()->viewport()->mapToGlobal(at),
                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(editor()->viewport(), &up);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], "up");
    // The press was the program's: the editor did not move the caret.
    EXPECT_EQ(area->selStart(), 0);
}

// Edited comes with every change of the text or its formats, however made, and never with a
// replacement of the whole contents or with what changes no text.
TEST_F(TextViewTest, EditedComesWithEveryChangeAndNotWithAReplacement) {
    const std::string rtfPath = root() + "/read.rtf";
    writeFile(rtfPath, "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}\\f0 read from a file}");
    int edits = 0;
    area->Edited = [&] { ++edits; };
    struct Case {
        const char* what;
        std::function<void()> act;
        bool edit;
    };
    auto selectFirstWord = [&] {
        area->setSelStart(0);
        area->setSelLength(4);
    };
    const Case cases[] = {
        {"setText", [&] { area->setText("some words here"); }, false},
        {"a file read", [&] { objc::send(textView(), "readRTFDFromFile:", rtfPath); }, false},
        {"a key that types", [&] { press(editor(), Qt::Key_X, QStringLiteral("x")); }, true},
        {"an arrow key", [&] { press(editor(), Qt::Key_Right); }, false},
        {"a selection", selectFirstWord, false},
        {"an input method's commit",
         [&] {
             QInputMethodEvent commit;
             commit.setCommitString(QStringLiteral("変換"));
             QApplication::sendEvent(editor(), &commit);
         },
         true},
        {"bold", [&] { selectFirstWord(), area->toggleSelBold(); }, true},
        {"the whole text's font", [&] { area->setTextFont("Courier"); }, true},
        {"cut", [&] { selectFirstWord(), area->cut(); }, true},
        {"paste", [&] { area->paste(); }, true},
        {"undo", [&] { objc::send(textView(), "undo:", nullptr); }, true},
        {"the background colour", [&] { area->setBackgroundColor(rt::Color::fromRGB(0xEEEEEE)); },
         false},
    };
    for (const Case& c : cases) {
        edits = 0;
        c.act();
        runEventLoop(0);
        EXPECT_EQ(edits > 0, c.edit) << c.what;
    }
}

// The focus as the user sees it: a menu popped up over the text takes the keyboard for a while,
// which is no loss of the focus, and its closing no new focus; the focus going to another
// control is.
TEST_F(TextViewTest, AMenuOverTheTextIsNoLossOfFocus) {
    std::vector<std::string> events;
    area->GotFocus = [&] { events.push_back("got"); };
    area->LostFocus = [&] { events.push_back("lost"); };
    QApplication::setActiveWindow(editor()->window());
    editor()->setFocus();
    ASSERT_TRUE(textview_test::waitFor([&] { return editor()->hasFocus(); }, 1000));
    {
        QMenu menu;
        menu.addAction(QStringLiteral("項目"));
        menu.popup(editor()->mapToGlobal(QPoint(10, 10)));
        ASSERT_TRUE(textview_test::waitFor([&] { return menu.isVisible(); }, 1000));
        runEventLoop(20);
        menu.close();
        runEventLoop(20);
    }
    ASSERT_TRUE(textview_test::waitFor([&] { return editor()->hasFocus(); }, 1000));
    EXPECT_EQ(events, (std::vector<std::string>{"got"}));
    QLineEdit other(editor()->window());
    other.show();
    other.setFocus();
    ASSERT_TRUE(textview_test::waitFor([&] { return other.hasFocus(); }, 1000));
    EXPECT_EQ(events, (std::vector<std::string>{"got", "lost"}));
}

// A window may go before the text area embedded in it (the area's owner keeps it longer): neither
// the editor's last focus change nor the area's own teardown may reach the half-destroyed editor.
TEST_F(TextViewTest, ATextAreaMayOutliveItsWindow) {
    int lostFocus = 0;
    area->LostFocus = [&] { ++lostFocus; };
    area->setText("words");
    editor()->setFocus();
    textview_test::waitFor([&] { return editor()->hasFocus(); }, 1000);
    window.reset();
    runEventLoop(0);
    // The editor's last focus change came while it was still whole; its window going is no loss
    // of the focus inside the window, as for every control (nothing is told).
    EXPECT_EQ(lostFocus, 0);
    area.reset();
    runEventLoop(0);
}
