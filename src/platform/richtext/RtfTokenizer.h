// Single-pass tokenizer for RTF bytes. It never copies the input: text, control words and binary
// data are views into the buffer given to the constructor, which must outlive the tokenizer.
#pragma once

#include <cstdint>
#include <string_view>

namespace richtext {

enum class RtfTokenType {
    GroupOpen,     // {
    GroupClose,    // }
    ControlWord,   // \word or \wordN
    ControlSymbol, // \x for a non-letter x (\~, \-, \*, \{, ...)
    HexByte,       // \'hh: one byte in the current code page, value in param
    Text,          // a run of plain bytes (CR and LF removed by splitting runs)
    Binary,        // the N bytes after \binN
    End,
};

struct RtfToken {
    RtfTokenType type = RtfTokenType::End;
    std::string_view word; // control word name, without the backslash
    bool hasParam = false;
    int32_t param = 0;
    char symbol = 0;       // the character of a control symbol
    std::string_view data; // Text and Binary payload
};

class RtfTokenizer {
  public:
    explicit RtfTokenizer(std::string_view input) : in_(input) {}

    RtfToken next();

    // While a double-byte code page is in force, a lead byte takes the following byte with it
    // even when that byte is a backslash or brace, as Shift-JIS and GBK writers emit them raw.
    // The table has 256 entries; nullptr turns this off.
    void setLeadByteTable(const bool* table) { leadBytes_ = table; }

    size_t position() const { return pos_; }
    size_t size() const { return in_.size(); }

  private:
    // Bytes from `from` up to the brace that ends the group the position lies in.
    size_t bytesToGroupEnd(size_t from) const;
    RtfToken readControl();

    std::string_view in_;
    size_t pos_ = 0;
    int depth_ = 0; // of the braces read so far
    const bool* leadBytes_ = nullptr;
};

} // namespace richtext
