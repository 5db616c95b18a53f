#pragma once
// Text helpers shared by the whole program. Program texts are UTF-8 std::string; every equality and
// starts/ends test of texts ignores letter case (full Unicode case folding, not just ASCII).

#include <string>
#include <string_view>
#include <vector>

namespace rt {

bool equalsIgnoringCase(std::string_view a, std::string_view b);
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix);
bool endsWithIgnoringCase(std::string_view text, std::string_view suffix);

// Number of characters (Unicode code points) in a UTF-8 text.
std::size_t characterCount(std::string_view utf8);

// True when every byte sequence is a well-formed UTF-8 character (no overlong forms, no
// surrogates, nothing beyond U+10FFFF).
bool isValidUtf8(std::string_view text);
// The length of the well-formed UTF-8 character that starts at byte at (1 for ASCII), or 0 where
// the bytes there form none: a stray continuation byte, a cut-off, overlong or surrogate sequence,
// or one beyond U+10FFFF.
std::size_t utf8CharacterLengthAt(std::string_view text, std::size_t at);

// Splits at every occurrence of the separator; "" gives one empty element.
std::vector<std::string> split(std::string_view text, std::string_view separator);
std::string join(const std::vector<std::string>& parts, std::string_view separator);

} // namespace rt
