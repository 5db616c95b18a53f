#include "platform/runtime/kernel/Text.h"

#include <QString>

namespace rt {

namespace {

// Upper-casing first applies the full mappings that change a text's length ("ß" -> "SS",
// "ﬁ" -> "FI"); folding the result then gives a key in which every case variant of a text meets,
// so "straße" and "STRASSE" compare equal, as do full-width "Ａ" and "ａ".
QString folded(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size())).toUpper().toCaseFolded();
}

bool isAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Item and handler names are ASCII and compared often (every menu update compares each item's
// name with the bound names): they take a path that allocates nothing.
bool asciiEqual(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i])) return false;
    return true;
}

} // namespace

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a == b) return true;
    if (isAscii(a) && isAscii(b)) return asciiEqual(a, b);
    return folded(a) == folded(b);
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.substr(0, prefix.size()) == prefix) return true;
    if (isAscii(text) && isAscii(prefix))
        return text.size() >= prefix.size() && asciiEqual(text.substr(0, prefix.size()), prefix);
    return folded(text).startsWith(folded(prefix));
}

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    if (text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix)
        return true;
    if (isAscii(text) && isAscii(suffix))
        return text.size() >= suffix.size() &&
               asciiEqual(text.substr(text.size() - suffix.size()), suffix);
    return folded(text).endsWith(folded(suffix));
}

std::size_t characterCount(std::string_view utf8) {
    // Every byte that does not continue a sequence starts a character.
    std::size_t count = 0;
    for (unsigned char byte : utf8)
        if ((byte & 0xC0) != 0x80) ++count;
    return count;
}

std::vector<std::string> split(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    if (separator.empty()) {
        parts.emplace_back(text);
        return parts;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) joined += separator;
        joined += parts[i];
    }
    return joined;
}

std::size_t utf8CharacterLengthAt(std::string_view text, std::size_t at) {
    if (at >= text.size()) return 0;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + at;
    const unsigned char c = *p;
    if (c < 0x80) return 1;
    std::size_t length = 0;
    char32_t cp = 0;
    if ((c & 0xE0) == 0xC0)
        length = 2, cp = c & 0x1F;
    else if ((c & 0xF0) == 0xE0)
        length = 3, cp = c & 0x0F;
    else if ((c & 0xF8) == 0xF0)
        length = 4, cp = c & 0x07;
    else
        return 0;
    if (text.size() - at < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    const char32_t minimum = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = utf8CharacterLengthAt(text, at);
        if (length == 0) return false;
        at += length;
    }
    return true;
}

} // namespace rt
