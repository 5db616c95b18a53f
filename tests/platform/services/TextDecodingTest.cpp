// Text files in the encodings Japanese writers meet, each read exactly, the encoding told from
// the bytes alone.

#include "platform/runtime/files/TextDecoding.h"

#include <gtest/gtest.h>

#include <iconv.h>

namespace {

// The text in the encoding, through the system's own converter.
std::string encode(const std::string& utf8, const char* encoding) {
    iconv_t cd = iconv_open(encoding, "UTF-8");
    EXPECT_NE(cd, iconv_t(-1)) << encoding;
    std::string out(utf8.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* o = out.data();
    std::size_t outLeft = out.size();
    EXPECT_NE(iconv(cd, &in, &inLeft, &o, &outLeft), std::size_t(-1)) << encoding;
    iconv(cd, nullptr, nullptr, &o, &outLeft);
    iconv_close(cd);
    out.resize(out.size() - outLeft);
    return out;
}

} // namespace

TEST(TextDecoding, EachEncodingIsToldFromItsBytesAndReadExactly) {
    using rt::TextEncoding;
    const std::string prose = "日本語のテキストです。漢字とかな、表示・ソフト（全角）ABC 123。\n二行目";
    const std::string halfWidth = prose + "、ｶﾀｶﾅ";
    struct Case { std::string name, bytes, text; TextEncoding encoding; };
    const Case cases[] = {
        {"UTF-8", halfWidth, halfWidth, TextEncoding::Utf8},
        {"UTF-8 with BOM", "\xEF\xBB\xBF" + halfWidth, halfWidth, TextEncoding::Utf8},
        {"UTF-16LE with BOM", "\xFF\xFE" + encode(halfWidth, "UTF-16LE"), halfWidth,
         TextEncoding::Utf16LE},
        {"UTF-16BE with BOM", "\xFE\xFF" + encode(halfWidth, "UTF-16BE"), halfWidth,
         TextEncoding::Utf16BE},
        // 表 and ソ end in a backslash byte in Shift_JIS.
        {"Shift_JIS", encode(halfWidth, "CP932"), halfWidth, TextEncoding::ShiftJis},
        {"Shift_JIS, kanji only", encode("漢字", "CP932"), "漢字", TextEncoding::ShiftJis},
        {"Shift_JIS, Windows signs", encode("①髙﨑～", "CP932"), "①髙﨑～", TextEncoding::ShiftJis},
        {"EUC-JP", encode(halfWidth, "EUC-JP"), halfWidth, TextEncoding::EucJp},
        {"EUC-JP, kana only", encode("ひらがなとカタカナ", "EUC-JP"), "ひらがなとカタカナ",
         TextEncoding::EucJp},
        {"ISO-2022-JP", encode(prose, "ISO-2022-JP"), prose, TextEncoding::Iso2022Jp},
        {"Windows-1252", encode("café résumé naïve", "CP1252"), "café résumé naïve",
         TextEncoding::Windows1252},
        {"ASCII", "plain text\n", "plain text\n", TextEncoding::Utf8},
        {"empty", "", "", TextEncoding::Utf8},
    };
    for (const Case& c : cases) {
        const rt::DecodedText decoded = rt::decodeText(c.bytes);
        EXPECT_EQ(decoded.utf8, c.text) << c.name;
        EXPECT_EQ(decoded.encoding, c.encoding) << c.name << ": " << rt::encodingName(decoded.encoding);
    }
}

TEST(TextDecoding, BytesNoEncodingReadsWholeKeepWhatCanBeRead) {
    // Shift_JIS cut in the middle of a character, then bytes no code page has.
    std::string bytes = "\x93\xfa\x96\x7b\x8c\xea\x82";
    const rt::DecodedText cut = rt::decodeText(bytes);
    EXPECT_EQ(cut.encoding, rt::TextEncoding::ShiftJis);
    EXPECT_EQ(cut.utf8, "日本語\xEF\xBF\xBD");
}
