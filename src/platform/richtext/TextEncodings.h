// Byte-to-Unicode decoding for the code pages RTF files declare (\ansicpg, \fcharset), through
// glibc's iconv. Single-byte code pages are turned into a 256-entry table once, so that decoding
// large documents costs one lookup per byte; double-byte code pages go through iconv per run.
#pragma once

#include <QString>

#include <array>
#include <memory>
#include <string_view>
#include <unordered_map>

namespace richtext {

// The Windows/Mac code page that an RTF \fcharset value stands for; 0 when the charset means
// "the document's ANSI code page" (or is unknown).
int codePageForCharset(int charset);

// The iconv name of a code page, or nullptr when it has none here.
const char* iconvNameForCodePage(int codePage);

// Shift-JIS, GBK, Big5, UHC and Johab: bytes can come in pairs.
bool isDoubleByteCodePage(int codePage);

class TextDecoder {
  public:
    TextDecoder();
    ~TextDecoder();
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    // Appends the UTF-16 form of bytes in the code page to out. Bytes that are not valid in the
    // code page become U+FFFD; an unknown code page is read as Windows-1252.
    void decode(int codePage, std::string_view bytes, QString& out);

    // The lead-byte table (256 entries) of a double-byte code page, or nullptr.
    const bool* leadByteTable(int codePage);

  private:
    struct SingleByte {
        std::array<char16_t, 256> map;
    };
    struct DoubleByte;
    const SingleByte* singleByte(int codePage);
    DoubleByte* doubleByte(int codePage);

    std::unordered_map<int, std::unique_ptr<SingleByte>> single_;
    std::unordered_map<int, std::unique_ptr<DoubleByte>> double_;
};

} // namespace richtext
