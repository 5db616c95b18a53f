// The font panel: brought up by the shared font manager, showing the format of the front text
// view's selection as it moves, applying family, typeface and size to it (one undo step each),
// and following the keyboard focus to another text view.

#include "platform/textview/TextViewFixture.h"

#include "platform/appkit/panels/FontPanel.h"

#include <QFontDatabase>
#include <QLineEdit>
#include <QListWidget>
#include <QTextCursor>
#include <QTextDocument>

using appkit::FontPanel;
using textview_test::TextViewTest;

namespace {

const QString Serif = QStringLiteral("DejaVu Serif");

} // namespace

class FontPanelTest : public TextViewTest {
protected:
    void SetUp() override {
        TextViewTest::SetUp();
        area->setText("first second third");
        editor()->setFocus();
        QApplication::processEvents();
    }
    void TearDown() override {
        if (FontPanel* panel = FontPanel::existing()) {
            panel->hide();
            panel->setTarget(nullptr);
        }
        TextViewTest::TearDown();
    }
    FontPanel* orderFront() {
        const objc::Id manager =
            objc::send(objc::NSClassFromString("NSFontManager"), "sharedFontManager").asId();
        objc::send(manager, "orderFrontFontPanel:", nullptr);
        return FontPanel::existing();
    }
    void select(appkit::TextViewWidget* view, int from, int to) {
        QTextCursor c = view->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        view->setTextCursor(c);
    }
    QFont fontAt(appkit::TextViewWidget* view, int position) const {
        QTextCursor c(view->document());
        c.setPosition(position + 1);
        return c.charFormat().font().resolve(view->document()->defaultFont());
    }
    static void enterSize(FontPanel* panel, const QString& text) {
        panel->size->setText(text);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
        QApplication::sendEvent(panel->size, &enter);
    }
};

TEST_F(FontPanelTest, ComesUpOnTheFrontTextViewAndShowsItsSelection) {
    select(editor(), 6, 12);
    area->setSelTextSize(30);
    area->setSelTextFont("DejaVu Sans");
    FontPanel* panel = orderFront();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->target(), editor());
    EXPECT_TRUE(editor()->hasFocus()) << "the text keeps the keyboard focus";
    EXPECT_EQ(panel->shownFamily(), QStringLiteral("DejaVu Sans"));
    EXPECT_DOUBLE_EQ(panel->shownSize(), 30);
    EXPECT_EQ(panel->previewFont().family(), QStringLiteral("DejaVu Sans"));

    // The panel follows the selection as it moves.
    select(editor(), 0, 3);
    EXPECT_NE(panel->shownFamily(), QStringLiteral("DejaVu Sans"));
    EXPECT_DOUBLE_EQ(panel->shownSize(), fontAt(editor(), 0).pointSizeF());
    // A second request shows the same panel.
    EXPECT_EQ(orderFront(), panel);
}

TEST_F(FontPanelTest, EachChoiceAppliesToTheSelectionAsOneUndoStep) {
    if (!QFontDatabase::families().contains(Serif)) GTEST_SKIP() << "DejaVu Serif not installed";
    FontPanel* panel = orderFront();
    ASSERT_NE(panel, nullptr);
    const QFont before = fontAt(editor(), 6);
    auto pick = [](QListWidget* list, const QString& text) {
        const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << text.toStdString();
        list->setCurrentItem(found.first());
    };
    struct Case {
        const char* what;
        std::function<void()> choose;
        int steps;
        std::function<bool(const QFont&)> applied;
    } cases[] = {
        {"family", [&] { pick(panel->families, Serif); }, 1,
         [](const QFont& f) { return f.family() == Serif; }},
        {"size field", [&] { enterSize(panel, "27"); }, 1,
         [](const QFont& f) { return f.pointSizeF() == 27; }},
        {"size list", [&] { pick(panel->sizes, "48"); }, 1,
         [](const QFont& f) { return f.pointSizeF() == 48; }},
        {"typeface",
         [&] {
             pick(panel->families, Serif);
             pick(panel->typefaces, "Bold Italic");
         },
         2, [](const QFont& f) { return f.family() == Serif && f.bold() && f.italic(); }},
    };
    for (const Case& c : cases) {
        select(editor(), 6, 12);
        c.choose();
        EXPECT_TRUE(c.applied(fontAt(editor(), 6))) << c.what;
        EXPECT_TRUE(c.applied(fontAt(editor(), 11))) << c.what;
        EXPECT_FALSE(c.applied(fontAt(editor(), 0))) << c.what << ": outside the selection";
        EXPECT_FALSE(c.applied(fontAt(editor(), 13))) << c.what << ": outside the selection";
        for (int i = 0; i < c.steps; ++i)
            editor()->document()->undo();
        EXPECT_EQ(fontAt(editor(), 6), before) << c.what;
        EXPECT_FALSE(editor()->document()->isUndoAvailable()) << c.what;
    }
}

TEST_F(FontPanelTest, WithNothingSelectedTheChoiceIsForWhatIsTypedNext) {
    FontPanel* panel = orderFront();
    ASSERT_NE(panel, nullptr);
    select(editor(), 5, 5);
    enterSize(panel, "33");
    EXPECT_NE(fontAt(editor(), 4).pointSizeF(), 33);
    EXPECT_NE(fontAt(editor(), 5).pointSizeF(), 33);
    type(editor(), "x");
    EXPECT_EQ(area->text(), "firstx second third");
    EXPECT_EQ(fontAt(editor(), 5).pointSizeF(), 33);
    EXPECT_DOUBLE_EQ(panel->shownSize(), 33);
}

TEST_F(FontPanelTest, FollowsTheFocusToAnotherTextViewThatUsesThePanel) {
    extraAreas.push_back(makeArea(*window));
    rt::TextArea& second = *extraAreas.back();
    second.setBounds(10, 420, 600, 60);
    second.setText("other text");
    FontPanel* panel = orderFront();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->target(), editor());

    editor(second)->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(panel->target(), editor(second));
    select(editor(second), 0, 5);
    enterSize(panel, "41");
    EXPECT_EQ(fontAt(editor(second), 0).pointSizeF(), 41);
    EXPECT_NE(fontAt(editor(), 0).pointSizeF(), 41);

    // A text view that does not use the panel is passed over.
    objc::send(textView(), "setUsesFontPanel:", false);
    editor()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(panel->target(), editor(second));
}

// Each typeface chosen stays the one shown, and the text takes its weight and slant; oblique
// faces slant the text as italic ones do.
TEST_F(FontPanelTest, TheChosenTypefaceIsAppliedAndStaysShown) {
    const QString sans = QStringLiteral("DejaVu Sans");
    if (!QFontDatabase::styles(sans).contains("Bold Oblique")) GTEST_SKIP() << "no DejaVu Sans";
    FontPanel* panel = orderFront();
    ASSERT_NE(panel, nullptr);
    select(editor(), 6, 12);
    panel->families->setCurrentItem(panel->families->findItems(sans, Qt::MatchExactly).first());
    const struct {
        const char* typeface;
        bool bold, italic;
    } cases[] = {{"Oblique", false, true},
                 {"Bold", true, false},
                 {"Bold Oblique", true, true},
                 {"Book", false, false}};
    for (const auto& c : cases) {
        const QList<QListWidgetItem*> found =
            panel->typefaces->findItems(c.typeface, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << c.typeface;
        panel->typefaces->setCurrentItem(found.first());
        const QFont applied = fontAt(editor(), 8);
        EXPECT_EQ(applied.bold(), c.bold) << c.typeface;
        EXPECT_EQ(applied.italic(), c.italic) << c.typeface;
        EXPECT_EQ(panel->shownTypeface().toStdString(), c.typeface);
    }
}
