// The Format menu's commands on the document window: size, font, style, text colour and
// background members on a selection and at the caret, their check marks, the menu shortcuts that
// reach them, the font panel, ruler and style copy and paste, and the writing-direction caption.

#include "WindowTestSupport.h"

#include "app/Startup.h"
#include "menus/FontName.h"
#include "menus/MainMenuBar.h"
#include "platform/appkit/panels/FontPanel.h"
#include "platform/appkit/textview/NSTextView.h"
#include "platform/appkit/panels/TextPanels.h"
#include "platform/appkit/textview/TextViewWidget.h"
#include "platform/runtime/controls/TextArea.h"
#include "platform/runtime/kernel/Application.h"
#include "platform/runtime/kernel/Clipboard.h"
#include "platform/runtime/kernel/MenuBar.h"
#include "platform/runtime/kernel/MenuItem.h"
#include "platform/runtime/windows/Dialogs.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextCursor>

#include <cstdint>
#include <optional>
#include <vector>

using rt::DialogScript;
using Marks = std::vector<std::int64_t>;

namespace {

std::uint32_t rgbOf(rt::Color c) {
    return std::uint32_t(c.red) << 16 | std::uint32_t(c.green) << 8 | c.blue;
}

// The arrays that carry check marks, with the members each holds.
struct MarkedArray {
    const char* name;
    std::int64_t last;
};
constexpr MarkedArray kMarkedArrays[] = {{"TextSize", 14}, {"TextStyle", 7}, {"TextColor", 14},
                                        {"BackColor", 8}, {"Ruler", 2},     {"FontName", 5}};

} // namespace

class FormattingCommands : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (rt::Application::instance() == nullptr) _NewAppInstance();
        rt::Application::instance()->setMenuBar(&TheMainMenuBar());
        // Six fonts in the font list, as the application's Open step makes them.
        for (std::int64_t i = 0; i < 6; ++i) {
            rt::MenuItem* member = TheMainMenuBar().find("FontName", i);
            if (!member) member = FontName::Create();
            member->setText(rt::Application::font(int(i)));
        }
        clearMarks();
        TheMainMenuBar().find("Orientation")->setText("縦書きに変更");
        DialogScript::reset();
        DialogScript::enable(true);
        w = makeWindow(true);
        area().setText("abc def ghi");
        area().setFocus();
        QApplication::processEvents();
    }
    void TearDown() override {
        if (appkit::FontPanel* panel = appkit::FontPanel::existing()) {
            panel->hide();
            panel->setTarget(nullptr);
        }
        w.reset();
        DialogScript::reset();
        WindowTest::TearDown();
    }

    // The marks live in the one shared menu bar: every test starts with none.
    static void clearMarks() {
        for (const MarkedArray& a : kMarkedArrays)
            for (std::int64_t i = 0; i <= a.last; ++i)
                if (rt::MenuItem* item = TheMainMenuBar().find(a.name, i)) item->setChecked(false);
    }

    rt::TextArea& area() { return *w->MainTextArea(); }
    appkit::TextViewWidget* editor() {
        return static_cast<appkit::NSTextView*>(w->textView())->widget();
    }
    void select(std::int64_t start, std::int64_t length) {
        area().setSelStart(start);
        area().setSelLength(length);
    }
    // The members of an array that carry a check mark.
    static Marks marked(const char* array) {
        Marks on;
        for (std::int64_t i = 0; i <= 14; ++i)
            if (const rt::MenuItem* item = TheMainMenuBar().find(array, i); item && item->checked())
                on.push_back(i);
        return on;
    }
    // Reads the format of one character without disturbing the test's selection for long.
    template <class F> auto at(std::int64_t position, F read) {
        const std::int64_t start = area().selStart(), length = area().selLength();
        select(position, 1);
        const auto value = read(area());
        select(start, length);
        return value;
    }
    float sizeAt(std::int64_t p) {
        return at(p, [](rt::TextArea& a) { return a.selTextSize(); });
    }
    std::uint32_t colorAt(std::int64_t p) {
        return at(p, [](rt::TextArea& a) { return rgbOf(a.selTextColor()); });
    }
    std::string fontAt(std::int64_t p) {
        return at(p, [](rt::TextArea& a) { return a.selTextFont(); });
    }
    // bold, italic, underline as "BIU" with "-" for each style that is off.
    std::string stylesAt(std::int64_t p) {
        return at(p, [](rt::TextArea& a) {
            return std::string() + (a.selBold() ? 'B' : '-') + (a.selItalic() ? 'I' : '-') +
                   (a.selUnderline() ? 'U' : '-');
        });
    }
    // Typing at the caret, as the keyboard does it: each key pressed and released.
    void type(const QString& text) {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QString(c));
            QApplication::sendEvent(editor(), &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QString(c));
            QApplication::sendEvent(editor(), &release);
        }
    }
    // A key press with modifiers, as the platform delivers it: the override question first.
    void shortcut(Qt::Key key, Qt::KeyboardModifiers modifiers, const QString& text = {}) {
        QKeyEvent override(QEvent::ShortcutOverride, key, modifiers, text);
        QApplication::sendEvent(editor(), &override);
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(editor(), &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QApplication::sendEvent(editor(), &release);
    }

    std::unique_ptr<MainWindow> w;
};

TEST_F(FormattingCommands, SizeMembersSetTheSelectionsSizeAndMoveTheMark) {
    const float fixed[] = {9, 10, 12, 14, 18, 24, 36, 48, 72, 96, 144, 192};
    for (std::int64_t index = 0; index <= 13; ++index) {
        area().setTextSize(20);
        select(4, 3);
        ASSERT_TRUE(w->_TextSize_Action(index));
        const float expected = index < 12 ? fixed[index] : index == 12 ? 22.0f : 18.0f;
        EXPECT_EQ(sizeAt(4), expected) << index;
        EXPECT_EQ(sizeAt(6), expected) << index;
        EXPECT_EQ(sizeAt(3), 20) << index << ": outside the selection";
        EXPECT_EQ(sizeAt(7), 20) << index << ": outside the selection";
        EXPECT_EQ(marked("TextSize"), index < 12 ? Marks{index} : Marks{}) << index;

        // With nothing selected the size is for what is typed next.
        area().setTextSize(20);
        select(4, 0);
        w->_TextSize_Action(index);
        type("x");
        EXPECT_EQ(sizeAt(4), expected) << index << ": typed";
        EXPECT_EQ(sizeAt(5), 20) << index << ": the text after the caret";
        area().setText("abc def ghi");
    }
}

TEST_F(FormattingCommands, LargerAndSmallerStepFromTheSelectionsOwnSize) {
    select(0, 3);
    area().setSelTextSize(14);
    w->_TextSize_Action(12);
    EXPECT_EQ(sizeAt(0), 16);
    w->_TextSize_Action(13);
    w->_TextSize_Action(13);
    EXPECT_EQ(sizeAt(2), 12);
    // The step takes the first character's size as its base.
    select(0, 5);
    w->_TextSize_Action(12);
    EXPECT_EQ(sizeAt(0), 14);
    EXPECT_EQ(sizeAt(4), 14);
}

TEST_F(FormattingCommands, StyleMembersOnTheSelectionAndAtTheCaret) {
    struct Case {
        std::int64_t index;
        const char* before; // the styles of "def" before the choice
        const char* after;
    } cases[] = {
        {0, "BIU", "---"}, {1, "---", "B--"}, {1, "B-U", "--U"}, {2, "---", "-I-"},
        {2, "-I-", "---"}, {3, "---", "--U"}, {3, "BIU", "BI-"}, {4, "B--", "B--"},
        {5, "-I-", "-I-"}, {6, "--U", "--U"}, {7, "BIU", "BIU"},
    };
    for (const Case& c : cases) {
        area().setText("abc def ghi");
        select(4, 3);
        area().setSelBold(c.before[0] == 'B');
        area().setSelItalic(c.before[1] == 'I');
        area().setSelUnderline(c.before[2] == 'U');
        ASSERT_TRUE(w->_TextStyle_Action(c.index));
        EXPECT_EQ(stylesAt(4), c.after) << c.index << " on " << c.before;
        EXPECT_EQ(stylesAt(6), c.after) << c.index << " on " << c.before;
        EXPECT_EQ(stylesAt(3), "---") << c.index << ": outside the selection";
        EXPECT_EQ(marked("TextStyle"), Marks{c.index});
    }
    // Nothing selected: the style of what is typed next.
    for (std::int64_t index : {1, 2, 3}) {
        area().setText("abc def ghi");
        select(4, 0);
        w->_TextStyle_Action(index);
        type("x");
        const std::string expected = index == 1 ? "B--" : index == 2 ? "-I-" : "--U";
        EXPECT_EQ(stylesAt(4), expected) << index;
        EXPECT_EQ(stylesAt(5), "---") << index;
    }
}

TEST_F(FormattingCommands, TextColourMembersOnTheSelectionAndAtTheCaret) {
    const std::uint32_t colours[] = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x00FFFF,
                                     0xFF00FF, 0xFFFF00, 0x0080FF, 0x8000FF, 0x996633,
                                     0xFF7F00, 0x333333, 0x666666};
    for (std::int64_t index = 0; index <= 12; ++index) {
        area().setText("abc def ghi");
        area().setTextColor(rt::Color::fromRGB(0x123456));
        select(4, 3);
        ASSERT_TRUE(w->_TextColor_Action(index));
        EXPECT_EQ(colorAt(4), colours[index]) << index;
        EXPECT_EQ(colorAt(6), colours[index]) << index;
        EXPECT_EQ(colorAt(3), 0x123456u) << index << ": outside the selection";
        EXPECT_EQ(marked("TextColor"), Marks{index});

        select(8, 0);
        w->_TextColor_Action(index);
        type("x");
        EXPECT_EQ(colorAt(8), colours[index]) << index << ": typed";
        EXPECT_EQ(colorAt(9), 0x123456u) << index;
    }
}

TEST_F(FormattingCommands, ThePickerMembersColourTheSelectionOrTheBackground) {
    struct Case {
        std::int64_t index;
        std::optional<std::uint32_t> picked; // nullopt: cancelled
        const char* prompt;
        std::uint32_t text, background;
    } cases[] = {
        {13, 0x4080C0, "テキストカラー選択", 0x4080C0, 0xFFFFFF},
        {13, std::nullopt, "テキストカラー選択", 0x000000, 0xFFFFFF},
        {14, 0xFFEEDD, "バックカラー選択", 0x000000, 0xFFEEDD},
        {14, std::nullopt, "バックカラー選択", 0x000000, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        area().setText("abc def ghi");
        area().setTextColor(rt::Color::fromRGB(0x000000));
        area().setBackgroundColor(rt::Color::fromRGB(0xFFFFFF));
        w->TranspearentFlag = false;
        w->_TextColor_Action(2); // a mark that the picker members clear in any case
        select(4, 3);
        DialogScript::reset();
        DialogScript::enable(true);
        // A colour with some transparency is taken opaque.
        DialogScript::answerNextColor(
            c.picked ? std::optional(rt::Color::fromRGBA(std::uint8_t(*c.picked >> 16),
                                                         std::uint8_t(*c.picked >> 8),
                                                         std::uint8_t(*c.picked), 128))
                     : std::nullopt);
        ASSERT_TRUE(w->_TextColor_Action(c.index));
        ASSERT_EQ(DialogScript::shown().size(), 1u);
        EXPECT_EQ(DialogScript::shown()[0].message, c.prompt);
        EXPECT_EQ(colorAt(5), c.text) << c.index;
        EXPECT_EQ(area().selTextColor().alpha, 255);
        EXPECT_EQ(colorAt(0), 0x000000u);
        EXPECT_EQ(rgbOf(area().backgroundColor()), c.background) << c.index;
        EXPECT_EQ(area().backgroundColor().alpha, 255);
        EXPECT_FALSE(w->TranspearentFlag);
        EXPECT_EQ(marked("TextColor"), Marks{});
    }
}

TEST_F(FormattingCommands, BackgroundMembersColourTheEditorAndEndTheSeeThroughMode) {
    const std::uint32_t colours[] = {0xFFFFFF, 0xF0F0F0, 0xE0E0E0, 0xFFDDAA,
                                     0xCCFFCC, 0xCCFFFF, 0xFFCCCC, 0x333333};
    for (std::int64_t index = 0; index <= 7; ++index) {
        w->_BackColor_Action(8); // see-through on
        ASSERT_TRUE(w->TranspearentFlag);
        ASSERT_TRUE(w->_BackColor_Action(index));
        EXPECT_EQ(rgbOf(area().backgroundColor()), colours[index]) << index;
        EXPECT_FALSE(w->TranspearentFlag);
        EXPECT_TRUE(objc::send(w->scrollView(), "drawsBackground").asBool());
        EXPECT_TRUE(objc::send(w->textView(), "drawsBackground").asBool());
        EXPECT_EQ(marked("BackColor"), Marks{index});
    }
    // The see-through switch moves no mark; twice it is off again.
    w->_BackColor_Action(8);
    EXPECT_TRUE(w->TranspearentFlag);
    w->_BackColor_Action(8);
    EXPECT_FALSE(w->TranspearentFlag);
    EXPECT_EQ(marked("BackColor"), Marks{7});
}

TEST_F(FormattingCommands, FontMembersOnTheSelectionOrTheWholeText) {
    const std::string second = TheMainMenuBar().find("FontName", 1)->text();
    const std::string third = TheMainMenuBar().find("FontName", 2)->text();
    const std::string base = fontAt(0);
    select(4, 3);
    w->_FontName_Action(1);
    EXPECT_EQ(fontAt(4), second);
    EXPECT_EQ(fontAt(0), base);
    // Nothing selected: the whole text takes the font, not only what is typed next.
    select(2, 0);
    w->_FontName_Action(2);
    for (std::int64_t p : {0, 4, 10})
        EXPECT_EQ(fontAt(p), third) << p;
}

TEST_F(FormattingCommands, CheckMarksAfterASequenceOfChoices) {
    using Step = std::function<void(MainWindow&)>;
    struct Case {
        const char* what;
        std::vector<Step> steps;
        const char* array;
        Marks expected;
    } cases[] = {
        {"a fixed size", {[](MainWindow& m) { m._TextSize_Action(5); }}, "TextSize", {5}},
        {"larger after a fixed size",
         {[](MainWindow& m) { m._TextSize_Action(5); },
          [](MainWindow& m) { m._TextSize_Action(12); }},
         "TextSize",
         {}},
        {"a size then a style keeps the size's mark",
         {[](MainWindow& m) { m._TextSize_Action(3); },
          [](MainWindow& m) { m._TextStyle_Action(5); }},
         "TextSize",
         {3}},
        {"the same font twice stays checked",
         {[](MainWindow& m) { m._FontName_Action(3); },
          [](MainWindow& m) { m._FontName_Action(3); }},
         "FontName",
         {3}},
        {"the first font's choice clears member 0",
         {[](MainWindow& m) { m._FontName_Action(0); },
          [](MainWindow& m) { m._FontName_Action(4); }},
         "FontName",
         {4}},
        {"member 0 chosen first stays checked",
         {[](MainWindow& m) { m._FontName_Action(0); }},
         "FontName",
         {0}},
        {"a fixed colour then the cancelled picker",
         {[](MainWindow& m) { m._TextColor_Action(4); },
          [](MainWindow& m) { m._TextColor_Action(13); }},
         "TextColor",
         {}},
        {"background then see-through",
         {[](MainWindow& m) { m._BackColor_Action(3); },
          [](MainWindow& m) { m._BackColor_Action(8); }},
         "BackColor",
         {3}},
    };
    for (const Case& c : cases) {
        // A fresh window and no marks.
        w.reset();
        clearMarks();
        w = makeWindow(true);
        area().setText("abc def ghi");
        select(0, 3);
        for (const Step& step : c.steps)
            step(*w);
        EXPECT_EQ(marked(c.array), c.expected) << c.what;
    }
}

TEST_F(FormattingCommands, EachWindowRemembersItsOwnLastFont) {
    auto other = makeWindow(true);
    w->_FontName_Action(3);
    other->_FontName_Action(5);
    // The second window cleared its own last choice, member 0: both marks stay.
    EXPECT_EQ(marked("FontName"), (Marks{3, 5}));
    EXPECT_EQ(w->selectFontNo, 3);
    EXPECT_EQ(other->selectFontNo, 5);
}

TEST_F(FormattingCommands, MenuShortcutsFormatTheSelection) {
    struct Case {
        Qt::Key key;
        const char* text;
        std::string styles;
        float size;
    } cases[] = {
        {Qt::Key_B, "", "B--", 12},     {Qt::Key_I, "", "-I-", 12},      {Qt::Key_U, "", "--U", 12},
        {Qt::Key_Plus, "+", "---", 14}, {Qt::Key_Minus, "-", "---", 10},
    };
    for (const Case& c : cases) {
        area().setText("abc def ghi");
        area().setTextSize(12);
        select(4, 3);
        shortcut(c.key, Qt::ControlModifier, c.text);
        EXPECT_EQ(area().text(), "abc def ghi") << c.text << ": the key typed nothing";
        EXPECT_EQ(stylesAt(5), c.styles) << int(c.key);
        EXPECT_EQ(sizeAt(5), c.size) << int(c.key);
        EXPECT_EQ(stylesAt(0), "---") << int(c.key);
    }
    // Ctrl+T makes the selection plain again.
    select(0, 7);
    area().setSelBold(true);
    area().setSelUnderline(true);
    shortcut(Qt::Key_T, Qt::ControlModifier);
    EXPECT_EQ(stylesAt(0), "---");
    EXPECT_EQ(stylesAt(6), "---");
    EXPECT_EQ(marked("TextStyle"), Marks{0});
}

TEST_F(FormattingCommands, TheFontPanelWorksOnTheWindowsSelection) {
    select(4, 3);
    ASSERT_TRUE(w->_FontPanelOpen_Action());
    appkit::FontPanel* panel = appkit::FontPanel::existing();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->target(), editor());
    panel->size->setText("31");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(panel->size, &enter);
    EXPECT_EQ(sizeAt(4), 31);
    EXPECT_EQ(sizeAt(6), 31);
    EXPECT_NE(sizeAt(3), 31);
    // The panel follows the selection.
    select(0, 2);
    EXPECT_DOUBLE_EQ(panel->shownSize(), sizeAt(0));
    select(5, 1);
    EXPECT_DOUBLE_EQ(panel->shownSize(), 31);
}

TEST_F(FormattingCommands, TheOperationsNoCommandReaches) {
    select(4, 3);
    DialogScript::answerNextColor(rt::Color::fromRGB(0x00AA00));
    ASSERT_TRUE(w->_OpenColorPanel_Action());
    ASSERT_EQ(DialogScript::shown().size(), 1u);
    EXPECT_EQ(DialogScript::shown()[0].message, "Select a color");
    EXPECT_EQ(colorAt(4), 0x00AA00u);
    EXPECT_EQ(colorAt(0), 0x000000u);
    DialogScript::answerNextColor(std::nullopt);
    w->OpenColorPanel();
    EXPECT_EQ(colorAt(4), 0x00AA00u);

    w->SetFontSize(21);
    for (std::int64_t p : {0, 4, 10})
        EXPECT_EQ(sizeAt(p), 21) << p;

    w->OpenFontPanel();
    ASSERT_NE(appkit::FontPanel::existing(), nullptr);
    EXPECT_TRUE(appkit::FontPanel::existing()->isVisible());

    // The inspector bar alone, by its own flag.
    const bool barShown = objc::send(w->textView(), "usesInspectorBar").asBool();
    w->ShowTabBar();
    EXPECT_TRUE(w->TitleBarFlag);
    EXPECT_TRUE(objc::send(w->textView(), "usesInspectorBar").asBool());
    w->ShowTabBar();
    EXPECT_FALSE(w->TitleBarFlag);
    EXPECT_FALSE(objc::send(w->textView(), "usesInspectorBar").asBool());
    EXPECT_TRUE(barShown);
    EXPECT_TRUE(w->InspectorBarFlag) << "the other flags stay";
}

TEST_F(FormattingCommands, RulerAndStyleAreCopiedAndPasted) {
    area().setText("centred line\nplain line");
    QTextCursor first(editor()->document()->findBlockByNumber(0));
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    first.mergeBlockFormat(centred);
    auto alignmentOf = [&](int block) {
        return editor()->document()->findBlockByNumber(block).blockFormat().alignment() &
               Qt::AlignHorizontal_Mask;
    };
    select(2, 0);
    w->_Ruler_Action(1);
    select(15, 0);
    w->_Ruler_Action(2);
    EXPECT_EQ(alignmentOf(1), Qt::AlignHCenter);

    select(0, 7);
    area().setSelBold(true);
    area().setSelTextSize(19);
    w->_Style_Action(1);
    select(13, 5);
    w->_Style_Action(2);
    EXPECT_EQ(stylesAt(13), "B--");
    EXPECT_EQ(sizeAt(17), 19);
    EXPECT_EQ(stylesAt(19), "---");
    // Neither copy nor paste touches a check mark.
    EXPECT_EQ(marked("Ruler"), Marks{});
}

TEST_F(FormattingCommands, RulerItemTogglesTheRulerAndItsMarkAndStyleItemOpensTheSpacingPanel) {
    const bool shown = objc::send(w->textView(), "isRulerVisible").asBool();
    const bool rolerFlag = w->ShowRolerFlag;
    w->_Ruler_Action(0);
    EXPECT_NE(objc::send(w->textView(), "isRulerVisible").asBool(), shown);
    EXPECT_EQ(marked("Ruler"), Marks{0});
    EXPECT_EQ(w->ShowRolerFlag, rolerFlag);
    EXPECT_TRUE(area().hasFocus());
    w->_Ruler_Action(0);
    EXPECT_EQ(objc::send(w->textView(), "isRulerVisible").asBool(), shown);
    EXPECT_EQ(marked("Ruler"), Marks{});
    // Any other member does nothing.
    EXPECT_TRUE(w->_Ruler_Action(3));
    EXPECT_TRUE(w->_Style_Action(3));

    EXPECT_TRUE(w->_Style_Action(0));
    appkit::TextPanel* spacing = appkit::textPanelOf(editor(), appkit::TextPanelKind::Spacing);
    ASSERT_NE(spacing, nullptr);
    EXPECT_TRUE(spacing->isVisible());
    spacing->hide();
}

TEST_F(FormattingCommands, TheOrientationItemSwitchesTheLayoutAndNamesTheNextOne) {
    rt::MenuItem* item = TheMainMenuBar().find("Orientation");
    const struct {
        std::int64_t layout;
        const char* caption;
        bool flag;
    } after[] = {{1, "横書きに変更", true}, {0, "縦書きに変更", false}, {1, "横書きに変更", true}};
    EXPECT_EQ(objc::send(w->textView(), "layoutOrientation").asInt(), 0);
    for (const auto& a : after) {
        ASSERT_TRUE(w->_Orientation_Action());
        EXPECT_EQ(objc::send(w->textView(), "layoutOrientation").asInt(), a.layout);
        EXPECT_EQ(item->text(), a.caption);
        EXPECT_EQ(w->OrientationFlag, a.flag);
    }
    EXPECT_EQ(area().text(), "abc def ghi");
}

// Plain paste over a selection: the text area's own font and size, and nothing of the character
// before the selection (here bold, red and 30 points), from whichever end the selection was made.
TEST_F(FormattingCommands, PlainPasteTakesTheSameStyleWhicheverWayTheSelectionWasMade) {
    const struct {
        const char* what;
        bool fromTheRight; // made with Shift+Left from its end, so the caret is at its start
    } cases[] = {{"made from left to right", false}, {"made from right to left", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        area().setText("abc def ghi");
        select(0, 4);
        area().setSelTextSize(30);
        area().setSelBold(true);
        area().setSelTextColor(rt::Color{255, 0, 0});
        if (c.fromTheRight) {
            select(7, 0);
            for (int i = 0; i < 3; ++i)
                shortcut(Qt::Key_Left, Qt::ShiftModifier);
            ASSERT_EQ(editor()->textCursor().position(), 4);
            ASSERT_EQ(editor()->textCursor().anchor(), 7);
        } else {
            select(4, 3);
        }
        rt::Clipboard::setText("XYZ");
        EXPECT_TRUE(w->_EditPastePlain_Action());
        EXPECT_EQ(area().text(), "abc XYZ ghi");
        for (std::int64_t p = 4; p < 7; ++p) {
            EXPECT_EQ(sizeAt(p), area().textSize()) << p;
            EXPECT_EQ(fontAt(p), area().textFont()) << p;
            EXPECT_EQ(stylesAt(p), "---") << p;
            EXPECT_EQ(colorAt(p), colorAt(8)) << p;
        }
    }
}

// One menu bar serves every window: its caption follows the window in front.
TEST_F(FormattingCommands, TheOrientationCaptionNamesTheFrontWindowsNextLayout) {
    rt::MenuItem* item = TheMainMenuBar().find("Orientation");
    ASSERT_TRUE(w->_Orientation_Action()); // this one vertical
    auto other = makeWindow(true);         // the other horizontal, in front
    QApplication::processEvents();
    const struct {
        MainWindow* front;
        const char* caption;
    } cases[] = {
        {other.get(), "縦書きに変更"}, {w.get(), "横書きに変更"}, {other.get(), "縦書きに変更"}};
    for (const auto& c : cases) {
        c.front->show();
        QApplication::processEvents();
        ASSERT_EQ(rt::Window::frontWindow(), c.front);
        rt::Application::instance()->updateMenus();
        EXPECT_EQ(item->text(), c.caption);
    }
}
