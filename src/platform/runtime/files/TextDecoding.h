#pragma once
// Text files as Japanese writers meet them: UTF-8 (with or without a byte-order mark), UTF-16 with
// a byte-order mark, Shift_JIS (Windows code page 932), EUC-JP and ISO-2022-JP. The encoding is
// told from the bytes, as Japanese text editors do, and the text is answered in UTF-8.

#include <string>
#include <string_view>

namespace rt {

enum class TextEncoding { Utf8, Utf16LE, Utf16BE, ShiftJis, EucJp, Iso2022Jp, Windows1252 };

struct DecodedText {
    std::string utf8;
    TextEncoding encoding = TextEncoding::Utf8;
};

// Decodes bytes of an unknown encoding. A byte-order mark decides first; then valid UTF-8; then
// ISO-2022-JP's escape sequences; then whichever of Shift_JIS and EUC-JP reads the bytes as
// Japanese text. Bytes no candidate reads whole are decoded as the best one, with U+FFFD for what
// it cannot read.
DecodedText decodeText(std::string_view bytes);

// The encoding's usual name ("Shift_JIS", "EUC-JP", ...).
const char* encodingName(TextEncoding encoding);

} // namespace rt
