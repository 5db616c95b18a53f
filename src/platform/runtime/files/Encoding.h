#pragma once
// Base64 (standard alphabet) and URL-component encoding of UTF-8 texts.

#include <string>

namespace rt {

// lineLength 0 gives one line; otherwise lines of that many characters joined by "\n".
std::string encodeBase64(const std::string& bytes, int lineLength = 0);
// Line breaks and other white space are ignored; invalid input decodes as far as it is valid.
std::string decodeBase64(const std::string& text);
// True for a text that decodeBase64 reads whole: digits of the standard alphabet in groups of four,
// the last group padded with "=" or left short by one or two digits, white space anywhere.
bool isBase64(const std::string& text);

// Percent-encodes every byte outside the unreserved set A-Z a-z 0-9 - . _ ~.
std::string encodeURLComponent(const std::string& text);
std::string decodeURLComponent(const std::string& text);

} // namespace rt
