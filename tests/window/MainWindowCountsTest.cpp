// The text area's key rule, the count timer's labels and growth rule, and the base font the text
// area takes when it opens.

#include "WindowTestSupport.h"

#include "app/GlobalModule.h"
#include "platform/runtime/controls/Label.h"
#include "platform/runtime/controls/TextArea.h"
#include "platform/runtime/kernel/Timer.h"

class MainWindowCounts : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        w = makeWindow();
    }
    void TearDown() override {
        w.reset();
        WindowTest::TearDown();
    }
    // A key press as it reaches the text area; answers whether the key was swallowed.
    bool press(const std::string& key = "a") { return w->MainTextArea()->KeyDown(key); }
    void tick() { ASSERT_TRUE(w->TextCountTimer()->fire()); }
    std::string characters() const { return w->BarText(3)->text(); }
    std::string lines() const { return w->BarText(5)->text(); }

    std::unique_ptr<MainWindow> w;
};

TEST_F(MainWindowCounts, TheEleventhKeyPressMarksTheDocumentChanged) {
    // Arrow keys and other keys that type nothing count like any other.
    const std::string keys[] = {"a", "\x1C", "\x1D", "\r", "\t", "\x08", "あ", "A", "1", " "};
    for (const std::string& key : keys) {
        EXPECT_FALSE(press(key)) << "every key goes on to the text area";
        EXPECT_FALSE(w->textChangFlag);
    }
    EXPECT_EQ(w->KeyDownCount, 10);
    EXPECT_FALSE(press());
    EXPECT_TRUE(w->textChangFlag);
    EXPECT_EQ(w->KeyDownCount, 11);
}

TEST_F(MainWindowCounts, TheKeyCountIsNeverResetSoAfterASaveTheNextPressMarksAgain) {
    for (int i = 0; i < 11; ++i)
        press();
    ASSERT_TRUE(w->textChangFlag);
    w->textChangFlag = false; // as a save or a newly opened document leaves it
    w->textCount = 0;
    press();
    EXPECT_TRUE(w->textChangFlag);
    EXPECT_EQ(w->KeyDownCount, 12);
}

TEST_F(MainWindowCounts, LabelsShowCharactersAndLinesFromTheFirstTickOn) {
    EXPECT_EQ(characters(), "0") << "until the first tick";
    EXPECT_EQ(lines(), "0");
    struct Case {
        std::string text, characters, lines;
    } cases[] = {
        {"", "0", "1"},
        {"a", "1", "1"},
        {"一行目\n二行目\n三", "9", "3"},
        {"末尾に改行\n", "6", "2"},
        {"😀🎉", "2", "1"}, // characters above U+FFFF count one each
        {std::string(5000, 'x'), "5000", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        const std::string before = characters();
        w->MainTextArea()->setText(c.text);
        EXPECT_EQ(characters(), before) << "labels change only at a tick";
        tick();
        EXPECT_EQ(characters(), c.characters);
        EXPECT_EQ(lines(), c.lines);
    }
}

TEST_F(MainWindowCounts, GrowthOfMoreThan100CharactersMarksTheDocumentAtTheNextTick) {
    struct Case {
        std::int64_t textCount;
        std::size_t length;
        bool marked;
    } cases[] = {
        {0, 100, false}, {0, 101, true},    {50, 150, false},  {50, 151, true},
        {300, 0, false}, {300, 250, false}, {300, 300, false}, {300, 401, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.textCount) + " / " + std::to_string(c.length));
        w->textChangFlag = false;
        w->textCount = c.textCount;
        w->MainTextArea()->setText(std::string(c.length, 'y'));
        tick();
        EXPECT_EQ(w->textChangFlag, c.marked);
        EXPECT_EQ(w->textCount, c.textCount) << "the tick never takes a new base";
    }
    // The tick never clears the flag.
    editText(*w, "");
    ASSERT_TRUE(w->textChangFlag);
    w->MainTextArea()->setText("");
    tick();
    EXPECT_TRUE(w->textChangFlag);
}

TEST_F(MainWindowCounts, JapaneseTextGrowsByCharactersNotBytes) {
    // 60 characters of three bytes each: 180 bytes, yet no more than 100 characters.
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "字";
    w->MainTextArea()->setText(text);
    tick();
    EXPECT_FALSE(w->textChangFlag);
    EXPECT_EQ(characters(), "60");
}

TEST_F(MainWindowCounts, TheTextAreaOpensWithTheBaseFont) {
    GlobalModule::sysFontName = "Osaka";
    GlobalModule::sysFontSize = 18;
    GlobalModule::sysFontColor = rt::Color::fromRGB(0x123456);
    auto other = makeWindow();
    rt::TextArea& area = *other->MainTextArea();
    EXPECT_EQ(area.textFont(), "Osaka");
    EXPECT_EQ(area.textSize(), 18.0f);
    EXPECT_EQ(area.textColor(), rt::Color::fromRGB(0x123456));
    EXPECT_EQ(other->textCount, 0);
}
