// Base64 in lines of 76 characters as the settings keep the printer set-up, and URL-component
// encoding of UTF-8 words as the look-up addresses carry them.

#include "platform/runtime/files/Encoding.h"

#include <gtest/gtest.h>

TEST(Base64, MatchesTheStandardVectors) {
    const std::pair<std::string, std::string> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\xFF\xFE\x00", 3), "//4A"},
    };
    for (const auto& [bytes, encoded] : vectors) {
        EXPECT_EQ(rt::encodeBase64(bytes), encoded) << encoded;
        EXPECT_EQ(rt::decodeBase64(encoded), bytes) << encoded;
    }
}

TEST(Base64, BreaksLinesOf76AndReadsThemBack) {
    std::string bytes;
    for (int i = 0; i < 1000; ++i)
        bytes += char(i * 7 + 3);
    const std::string text = rt::encodeBase64(bytes, 76);
    std::size_t start = 0, lines = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::size_t length = end - start;
        ++lines;
        if (end < text.size())
            EXPECT_EQ(length, 76u) << "line " << lines;
        else
            EXPECT_LE(length, 76u);
        start = end + 1;
    }
    EXPECT_EQ(lines, (rt::encodeBase64(bytes).size() + 75) / 76);
    EXPECT_EQ(text.back() == '\n', false);
    EXPECT_EQ(rt::decodeBase64(text), bytes);
    // Exactly one line's worth has no break at all.
    EXPECT_EQ(rt::encodeBase64(std::string(57, 'a'), 76).find('\n'), std::string::npos);
}

TEST(Base64, DecodingSkipsWhiteSpaceAndStopsAtTheFirstInvalidCharacter) {
    EXPECT_EQ(rt::decodeBase64("Zm9v\r\nYmFy\n"), "foobar");
    EXPECT_EQ(rt::decodeBase64("  Zm 9v\tYg = ="), "foob");
    EXPECT_EQ(rt::decodeBase64("Zm9v!!YmFy"), "foo");
    EXPECT_EQ(rt::decodeBase64("Zm9vY"), "foo"); // a lone last digit holds no whole byte
    EXPECT_EQ(rt::decodeBase64("%%%"), "");
}

TEST(URLComponent, EncodesJapaneseByteByByteAndKeepsTheUnreservedSet) {
    EXPECT_EQ(rt::encodeURLComponent("日本語"), "%E6%97%A5%E6%9C%AC%E8%AA%9E");
    EXPECT_EQ(rt::encodeURLComponent("テキストがありません"),
              "%E3%83%86%E3%82%AD%E3%82%B9%E3%83%88%E3%81%8C%E3%81%82%E3%82%8A%E3%81%BE%E3%81%9B%"
              "E3%82%93");
    EXPECT_EQ(rt::encodeURLComponent("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(rt::encodeURLComponent("a b&c=d/e?f#g+h%"), "a%20b%26c%3Dd%2Fe%3Ff%23g%2Bh%25");
    for (const std::string text : {"日本語 テスト", "100%", "a+b", "\n\t", "😀"})
        EXPECT_EQ(rt::decodeURLComponent(rt::encodeURLComponent(text)), text);
    // A "%" that starts no escape is kept; "+" is not a blank.
    EXPECT_EQ(rt::decodeURLComponent("%zz%4%e6%97%a5+"), "%zz%4日+");
}
