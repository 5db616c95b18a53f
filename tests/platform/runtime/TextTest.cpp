#include "platform/runtime/kernel/Text.h"
#include "platform/runtime/graphics/Color.h"

#include <gtest/gtest.h>

namespace {

struct CaseCase {
    const char* a;
    const char* b;
    bool equal;
};

TEST(Text, EqualityIgnoresCaseAcrossScripts) {
    const CaseCase cases[] = {
        {"FileSave", "filesave", true},
        {"Ａｂｃ", "ａＢＣ", true}, // full-width Latin
        {"ÄÖÜ", "äöü", true},
        {"straße", "STRASSE", true}, // a fold that changes the length
        {"ΣΊΣΥΦΟΣ", "σίσυφος", true},
        {"ファイル", "ファイル", true},
        {"ファイル", "ﾌｧｲﾙ", false},     // half-width kana is another text, not another case
        {"ひらがな", "ヒラガナ", false}, // nor is katakana
        {"Books00", "Books01", false},
        {"", "", true},
        {"a", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rt::equalsIgnoringCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST(Text, StartsAndEndsIgnoringCase) {
    EXPECT_TRUE(rt::startsWithIgnoringCase("Velmarin について...", "VELMARIN"));
    EXPECT_TRUE(rt::endsWithIgnoringCase("Document.RTFD", ".rtfd"));
    EXPECT_TRUE(rt::endsWithIgnoringCase("書類.ＲＴＦ", ".ｒｔｆ"));
    EXPECT_TRUE(rt::startsWithIgnoringCase("anything", ""));
    EXPECT_FALSE(rt::startsWithIgnoringCase("RTF", "RTFD"));
    EXPECT_FALSE(rt::endsWithIgnoringCase("a.rtf", ".rtfd"));
}

TEST(Text, CountsCharactersNotBytes) {
    EXPECT_EQ(rt::characterCount(""), 0u);
    EXPECT_EQ(rt::characterCount("abc"), 3u);
    EXPECT_EQ(rt::characterCount("日本語"), 3u);
    EXPECT_EQ(rt::characterCount("a😀b"), 3u); // outside the basic plane: one character
}

TEST(Text, Utf8CharacterLengthsAndValidity) {
    const struct {
        const char* what;
        std::string bytes;
        std::size_t length; // of the character at byte 0
    } cases[] = {
        {"ASCII", "a", 1},
        {"two bytes", "\xC3\xA9", 2},
        {"three bytes", "日", 3},
        {"four bytes", "😀", 4},
        {"stray continuation byte", "\x80", 0},
        {"cut off", "\xE6\x97", 0},
        {"overlong slash", "\xC0\xAF", 0},
        {"surrogate", "\xED\xA0\x80", 0},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"no lead byte of five", "\xF8\x88\x80\x80\x80", 0},
        {"empty", "", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rt::utf8CharacterLengthAt(c.bytes, 0), c.length) << c.what;
        EXPECT_EQ(rt::isValidUtf8(c.bytes + "a"), c.length > 0 || c.bytes.empty()) << c.what;
    }
    EXPECT_EQ(rt::utf8CharacterLengthAt("a日", 1), 3u);
    EXPECT_EQ(rt::utf8CharacterLengthAt("a日", 2), 0u); // inside the character
    EXPECT_TRUE(rt::isValidUtf8(""));
}

TEST(Text, SplitAndJoinAreInverse) {
    using V = std::vector<std::string>;
    EXPECT_EQ(rt::split("", ","), V{""});
    EXPECT_EQ(rt::split("a,b,,c", ","), (V{"a", "b", "", "c"}));
    EXPECT_EQ(rt::split(",a,", ","), (V{"", "a", ""}));
    EXPECT_EQ(rt::split("本::棚::", "::"), (V{"本", "棚", ""}));
    EXPECT_EQ(rt::split("abc", ""), V{"abc"});
    for (const char* text : {"", "a", "a,b", ",,", "書類,本棚,"})
        EXPECT_EQ(rt::join(rt::split(text, ","), ","), text);
}

TEST(Color, TextRoundTripKeepsAllFourChannels) {
    const rt::Color colours[] = {rt::Color::fromRGB(0x000000), rt::Color::fromRGB(0xFFFFFF),
                                 rt::Color::fromRGB(0x12AB9F), rt::Color::fromRGBA(1, 2, 3, 0),
                                 rt::Color::fromRGBA(255, 128, 0, 77)};
    for (const auto& c : colours) {
        const auto back = rt::Color::fromText(c.toText());
        ASSERT_TRUE(back.has_value()) << c.toText();
        EXPECT_EQ(*back, c) << c.toText();
    }
    EXPECT_EQ(rt::Color::fromRGB(0x12AB9F).toText(), "&hFF12AB9F");
}

TEST(Color, ReadsTheOtherFormsAndRefusesGarbage) {
    EXPECT_EQ(rt::Color::fromText("&h000000"), rt::Color::fromRGB(0));
    EXPECT_EQ(rt::Color::fromText("&Hff8000"), rt::Color::fromRGB(0xFF8000));
    EXPECT_EQ(rt::Color::fromText("#336699"), rt::Color::fromRGB(0x336699));
    EXPECT_EQ(rt::Color::fromText("#80336699"), rt::Color::fromRGBA(0x33, 0x66, 0x99, 0x80));
    for (const char* bad : {"", "&h", "#", "&h12345", "&h1234567", "&h12345G", "336699", "&h 12345",
                            "#-12345", "&h123456789"})
        EXPECT_FALSE(rt::Color::fromText(bad).has_value()) << bad;
}

} // namespace
