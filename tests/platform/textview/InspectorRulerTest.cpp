// The inspector bar and the ruler: shown by message, following the selection, applying to it
// (each change one undo step); ruler marker drags; copying and pasting rulers and fonts.

#include "platform/textview/TextViewFixture.h"

#include "platform/appkit/panels/InspectorBar.h"
#include "platform/appkit/panels/RulerView.h"
#include "platform/richtext/TextLengths.h"
#include "platform/runtime/windows/Dialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QFontComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QToolButton>

#include <cmath>

using appkit::InspectorBar;
using appkit::RulerView;
using textview_test::TextViewTest;

class InspectorRulerTest : public TextViewTest {
protected:
    void SetUp() override {
        TextViewTest::SetUp();
        area->setText("plain bold plain\nsecond paragraph\nthird paragraph");
    }
    void select(int from, int to) {
        QTextCursor c = editor()->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        editor()->setTextCursor(c);
    }
    QTextCharFormat formatAt(int position) const {
        QTextCursor c(editor()->document());
        c.setPosition(position + 1);
        return c.charFormat();
    }
    QTextBlockFormat blockAt(int number) const {
        return editor()->document()->findBlockByNumber(number).blockFormat();
    }
    void undo() { objc::send(textView(), "undo:", nullptr); }
    InspectorBar* bar() {
        objc::send(textView(), "setUsesInspectorBar:", true);
        return InspectorBar::find(editor());
    }
    RulerView* ruler() {
        objc::send(textView(), "setRulerVisible:", true);
        runEventLoop(0);
        return RulerView::find(editor());
    }
    void drag(RulerView* r, QPointF from, QPointF to) {
        QMouseEvent press(QEvent::MouseButtonPress, from, r->mapToGlobal(from), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(r, &press);
        QMouseEvent move(QEvent::MouseMove, to, r->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(r, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, r->mapToGlobal(to), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(r, &release);
    }
};

TEST_F(InspectorRulerTest, BarAndRulerAreShownAndHiddenByMessage) {
    EXPECT_FALSE(objc::send(textView(), "usesInspectorBar").asBool());
    EXPECT_FALSE(objc::send(textView(), "isRulerVisible").asBool());
    objc::send(textView(), "setUsesInspectorBar:", true);
    objc::send(textView(), "setRulerVisible:", true);
    runEventLoop(0);
    InspectorBar* b = InspectorBar::find(editor());
    RulerView* r = RulerView::find(editor());
    ASSERT_NE(b, nullptr);
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(b->isVisible());
    EXPECT_TRUE(r->isVisible());
    // Top to bottom: the bar, the ruler, the text.
    EXPECT_LE(b->geometry().bottom(), r->geometry().top());
    EXPECT_LE(r->geometry().bottom(), editor()->geometry().top());

    objc::send(textView(), "toggleRuler:", nullptr);
    EXPECT_FALSE(objc::send(textView(), "isRulerVisible").asBool());
    objc::send(textView(), "toggleRuler:", nullptr);
    EXPECT_TRUE(objc::send(textView(), "isRulerVisible").asBool());
    objc::send(textView(), "setUsesInspectorBar:", false);
    EXPECT_FALSE(objc::send(textView(), "usesInspectorBar").asBool());
    EXPECT_TRUE(objc::send(textView(), "isRulerVisible").asBool());
    objc::send(textView(), "setRulerVisible:", false);
    EXPECT_FALSE(r->isVisible());

    objc::send(textView(), "setUsesFontPanel:", true);
    EXPECT_TRUE(objc::send(textView(), "usesFontPanel").asBool());
}

TEST_F(InspectorRulerTest, TheBarFollowsTheSelection) {
    InspectorBar* b = bar();
    select(6, 10);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontPointSize(20);
    editor()->textCursor().mergeCharFormat(bold);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    QTextCursor second(editor()->document()->findBlockByNumber(1));
    second.mergeBlockFormat(centred);
    second.createList(QTextListFormat::ListDecimal);

    select(7, 7);
    EXPECT_TRUE(b->shownBold());
    EXPECT_DOUBLE_EQ(b->shownSize(), 20);
    EXPECT_EQ(b->shownAlignment(), Qt::AlignLeft);
    EXPECT_EQ(b->shownListStyle(), InspectorBar::NoList);
    select(2, 2);
    EXPECT_FALSE(b->shownBold());
    select(20, 20);
    EXPECT_EQ(b->shownAlignment(), Qt::AlignHCenter);
    EXPECT_EQ(b->shownListStyle(), InspectorBar::NumberedList);
}

TEST_F(InspectorRulerTest, TheBarAppliesToTheSelectionOneUndoStepEach) {
    InspectorBar* b = bar();
    select(6, 10);
    // The bold button as a person clicks it.
    QToolButton* boldButton = nullptr;
    for (QToolButton* t : b->findChildren<QToolButton*>())
        if (t->text() == "B") boldButton = t;
    ASSERT_NE(boldButton, nullptr);
    boldButton->click();
    EXPECT_EQ(formatAt(7).fontWeight(), QFont::Bold);
    EXPECT_NE(formatAt(2).fontWeight(), QFont::Bold);
    undo();
    EXPECT_NE(formatAt(7).fontWeight(), QFont::Bold);

    struct Step {
        std::function<void()> apply;
        std::function<bool()> applied;
    };
    const Step steps[] = {
        {[&] { b->applyItalic(true); }, [&] { return formatAt(7).fontItalic(); }},
        {[&] { b->applyUnderline(true); }, [&] { return formatAt(7).fontUnderline(); }},
        {[&] { b->applyStrikeOut(true); }, [&] { return formatAt(7).fontStrikeOut(); }},
        {[&] { b->applyFontSize(31); }, [&] { return formatAt(7).fontPointSize() == 31; }},
        {[&] { b->applyFontFamily("Serif"); },
         [&] { return formatAt(7).fontFamilies().toStringList().contains("Serif"); }},
        {[&] { b->applyTextColor(Qt::red); },
         [&] { return formatAt(7).foreground().color() == QColor(Qt::red); }},
        {[&] { b->applyBackgroundColor(Qt::yellow); },
         [&] { return formatAt(7).background().color() == QColor(Qt::yellow); }},
        {[&] { b->applyAlignment(Qt::AlignRight); },
         [&] { return (blockAt(0).alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignRight; }},
        {[&] { b->applyLineSpacing(1.5); },
         [&] {
             return blockAt(0).lineHeightType() == QTextBlockFormat::ProportionalHeight &&
                    blockAt(0).lineHeight() == 150;
         }},
        {[&] { b->applyListStyle(InspectorBar::BulletList); },
         [&] {
             const QTextList* l = editor()->document()->findBlockByNumber(0).textList();
             return l && l->format().style() == QTextListFormat::ListDisc;
         }},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        select(6, 10);
        steps[i].apply();
        EXPECT_TRUE(steps[i].applied()) << i;
        EXPECT_EQ(formatAt(2).fontItalic(), false) << i; // outside the selection: unchanged
        undo();
        EXPECT_FALSE(steps[i].applied()) << i;
    }
    // Nothing selected: the format of what is typed next; the text is unchanged.
    select(3, 3);
    b->applyBold(true);
    EXPECT_EQ(editor()->currentCharFormat().fontWeight(), QFont::Bold);
    EXPECT_NE(formatAt(2).fontWeight(), QFont::Bold);
}

TEST_F(InspectorRulerTest, TheColourButtonsAskForAColour) {
    InspectorBar* b = bar();
    select(0, 5);
    rt::DialogScript::enable(true);
    rt::DialogScript::answerNextColor(rt::Color::fromRGB(0x00ff00));
    for (QToolButton* t : b->findChildren<QToolButton*>())
        if (t->toolTip() == QStringLiteral("文字の色")) t->click();
    EXPECT_EQ(formatAt(1).foreground().color(), QColor(0, 255, 0));
    rt::DialogScript::answerNextColor(std::nullopt); // cancelled: nothing changes
    for (QToolButton* t : b->findChildren<QToolButton*>())
        if (t->toolTip() == QStringLiteral("背景の色")) t->click();
    EXPECT_EQ(formatAt(1).background().style(), Qt::NoBrush);
    rt::DialogScript::reset();
}

// A choice made in one of the bar's boxes, with the keys as the platform delivers them to the
// focused box, leaves the keyboard with the text: what the user types next goes into the text.
TEST_F(InspectorRulerTest, AChoiceInABoxHandsTheKeysBackToTheText) {
    InspectorBar* b = bar();
    ASSERT_NE(b, nullptr);
    QApplication::setActiveWindow(editor()->window());
    runEventLoop(0);
    auto keyToFocus = [](int key, const QString& text = {}) {
        QWidget* to = QApplication::focusWidget();
        ASSERT_NE(to, nullptr);
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(to, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(to, &up);
    };
    // Each box and the keys that make a choice in it once it holds the focus.
    const std::pair<const char*, std::vector<std::pair<int, QString>>> boxes[] = {
        {"リスト", {{Qt::Key_Down, {}}}},
        {"行間", {{Qt::Key_Down, {}}}},
        {"サイズ", {{Qt::Key_2, "2"}, {Qt::Key_0, "0"}, {Qt::Key_Return, "\r"}}},
        {"フォント", {{Qt::Key_Down, {}}}},
    };
    for (const auto& [tip, keys] : boxes) {
        QComboBox* box = nullptr;
        for (QComboBox* c : b->findChildren<QComboBox*>())
            if (c->toolTip() == QString::fromUtf8(tip)) box = c;
        ASSERT_NE(box, nullptr) << tip;
        select(0, 0);
        box->setFocus(Qt::MouseFocusReason); // as a click on it gives it
        ASSERT_TRUE(box->hasFocus()) << tip;
        for (const auto& [key, text] : keys) keyToFocus(key, text);
        EXPECT_EQ(QApplication::focusWidget(), editor()) << tip << ": the box kept the keys";
        const int before = editor()->document()->characterCount();
        keyToFocus(Qt::Key_X, QStringLiteral("x"));
        EXPECT_EQ(editor()->document()->characterCount(), before + 1) << tip;
    }
}

TEST_F(InspectorRulerTest, RulerMarkersFollowTheParagraphAndTheMagnification) {
    RulerView* r = ruler();
    QTextBlockFormat f;
    f.setLeftMargin(30);
    f.setTextIndent(10);
    f.setRightMargin(40);
    f.setTabPositions({QTextOption::Tab(100, QTextOption::LeftTab)});
    QTextCursor(editor()->document()->findBlockByNumber(1)).mergeBlockFormat(f);
    select(20, 20);
    const double zero = r->xOfTextOffset(0);
    EXPECT_NEAR(r->leftIndentX() - zero, 30, 0.01);
    EXPECT_NEAR(r->firstLineIndentX() - zero, 40, 0.01);
    ASSERT_EQ(r->tabStopXs().size(), 1);
    EXPECT_NEAR(r->tabStopXs()[0] - zero, 100, 0.01);
    objc::send(area->handle(), "setMagnification:", 2.0);
    const double zero2 = r->xOfTextOffset(0);
    EXPECT_NEAR(r->leftIndentX() - zero2, 60, 0.01);
    EXPECT_NEAR(r->tabStopXs()[0] - zero2, 200, 0.01);
    // The right indent is counted from the right edge of the text.
    EXPECT_NEAR(r->xOfTextOffset(r->textOffsetOfX(r->rightIndentX())), r->rightIndentX(), 0.01);
    select(2, 2);
    EXPECT_NEAR(r->leftIndentX(), zero2, 0.01);
}

TEST_F(InspectorRulerTest, DraggingMarkersChangesTheSelectedParagraphs) {
    RulerView* r = ruler();
    select(2, 20); // the first two paragraphs
    const double bottom = r->height() - 4;
    const double cm = richtext::LengthScale::current().fromPoints(RulerView::kPointsPerCentimetre);
    // The left indent, one centimetre to the right; the first line keeps its place.
    drag(r, {r->leftIndentX(), bottom}, {r->xOfTextOffset(cm), bottom});
    for (int block : {0, 1}) {
        EXPECT_NEAR(blockAt(block).leftMargin(), cm, 0.5) << block;
        EXPECT_NEAR(blockAt(block).leftMargin() + blockAt(block).textIndent(), 0, 0.01) << block;
    }
    EXPECT_EQ(blockAt(2).leftMargin(), 0);
    undo(); // one step for the drag
    EXPECT_EQ(blockAt(0).leftMargin(), 0);
    EXPECT_EQ(blockAt(1).leftMargin(), 0);

    // The first-line marker, half a centimetre in.
    select(2, 2); // the undo left the caret where the change was
    drag(r, {r->firstLineIndentX(), 4}, {r->xOfTextOffset(cm / 2), 4});
    EXPECT_NEAR(blockAt(0).textIndent(), cm / 2, 0.5);
    EXPECT_EQ(blockAt(0).leftMargin(), 0);
    // The right indent, two centimetres in from the right.
    const double right = r->rightIndentX();
    drag(r, {right, bottom}, {right - 2 * cm, bottom});
    EXPECT_NEAR(blockAt(0).rightMargin(), 2 * cm, 0.5);
    // A click on the scale adds a tab stop; dragging it off the ruler removes it.
    const double tabX = r->xOfTextOffset(3 * cm);
    drag(r, {tabX, bottom}, {tabX, bottom});
    ASSERT_EQ(blockAt(0).tabPositions().size(), 1);
    EXPECT_NEAR(blockAt(0).tabPositions()[0].position, 3 * cm, 0.5);
    drag(r, {r->tabStopXs()[0] + 1, bottom}, {r->tabStopXs()[0] + 30, bottom});
    EXPECT_NEAR(blockAt(0).tabPositions()[0].position, 3 * cm + 29, 0.5);
    drag(r, {r->tabStopXs()[0] + 1, bottom}, {r->tabStopXs()[0], bottom + 60});
    EXPECT_TRUE(blockAt(0).tabPositions().isEmpty());

    // Read-only text is not changed.
    editor()->setReadOnly(true);
    drag(r, {r->leftIndentX(), bottom}, {r->xOfTextOffset(cm), bottom});
    EXPECT_EQ(blockAt(0).leftMargin(), 0);
}

TEST_F(InspectorRulerTest, CopiedRulersAndFontsArePastedOntoTheSelection) {
    QTextBlockFormat ruler;
    ruler.setAlignment(Qt::AlignHCenter);
    ruler.setLeftMargin(30);
    ruler.setTopMargin(6);
    ruler.setTabPositions({QTextOption::Tab(80, QTextOption::LeftTab)});
    QTextCursor(editor()->document()->findBlockByNumber(0)).mergeBlockFormat(ruler);
    QTextCharFormat font;
    font.setFontItalic(true);
    font.setFontPointSize(22);
    font.setForeground(QColor(Qt::blue));
    font.setAnchor(true);
    font.setAnchorHref("http://example.com");
    select(0, 5);
    editor()->textCursor().mergeCharFormat(font);

    select(2, 2);
    objc::send(textView(), "copyRuler:", nullptr);
    objc::send(textView(), "copyFont:", nullptr);
    select(20, 40); // the second and third paragraphs
    objc::send(textView(), "pasteRuler:", nullptr);
    for (int block : {1, 2}) {
        EXPECT_EQ(blockAt(block).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        EXPECT_EQ(blockAt(block).leftMargin(), 30);
        EXPECT_EQ(blockAt(block).topMargin(), 6);
        EXPECT_EQ(blockAt(block).tabPositions().size(), 1);
    }
    objc::send(textView(), "pasteFont:", nullptr);
    EXPECT_TRUE(formatAt(25).fontItalic());
    EXPECT_EQ(formatAt(25).fontPointSize(), 22);
    EXPECT_EQ(formatAt(25).foreground().color(), QColor(Qt::blue));
    EXPECT_FALSE(formatAt(25).isAnchor()); // a link is not a style
    undo();
    EXPECT_FALSE(formatAt(25).fontItalic());
    undo();
    EXPECT_EQ(blockAt(1).leftMargin(), 0);
}

// The font box names the font as the document does, whether or not a face of that name is
// installed; the installed face that draws it is not shown in its place.
TEST_F(InspectorRulerTest, TheFontBoxNamesTheFontAsTheDocumentDoes) {
    area->setTextFont("ヒラギノ明朝 ProN");
    InspectorBar* b = bar();
    const struct {
        int from, to;
        const char* font; // given to the run, or none (the base font)
    } cases[] = {{0, 5, nullptr}, {6, 10, "Osaka"}, {11, 16, "DejaVu Sans"}};
    for (const auto& c : cases) {
        if (c.font == nullptr) continue;
        select(c.from, c.to);
        area->setSelTextFont(c.font);
    }
    auto* box = b->findChild<QFontComboBox*>();
    ASSERT_NE(box, nullptr);
    for (const auto& c : cases) {
        select(c.from + 1, c.from + 1);
        const std::string expected = c.font ? c.font : "ヒラギノ明朝 ProN";
        EXPECT_EQ(box->currentText().toStdString(), expected) << "what the box shows";
        EXPECT_EQ(b->shownFamily().toStdString(), expected);
    }
}
