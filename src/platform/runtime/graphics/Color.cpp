#include "platform/runtime/graphics/Color.h"

#include <cstdio>

namespace rt {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads exactly six or eight hex digits; anything else (blanks, signs, other lengths) is refused so
// that a damaged settings value never turns into some arbitrary colour.
std::optional<Color> fromHexDigits(const std::string& digits) {
    if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        const int d = hexDigit(c);
        if (d < 0) return std::nullopt;
        value = (value << 4) | std::uint32_t(d);
    }
    if (digits.size() == 6) return Color::fromRGB(value);
    return Color::fromRGBA(std::uint8_t(value >> 16), std::uint8_t(value >> 8), std::uint8_t(value),
                           std::uint8_t(value >> 24));
}

} // namespace

std::string Color::toText() const {
    char text[16];
    std::snprintf(text, sizeof text, "&h%02X%02X%02X%02X", unsigned(alpha), unsigned(red),
                  unsigned(green), unsigned(blue));
    return text;
}

std::optional<Color> Color::fromText(const std::string& text) {
    if (text.size() > 2 && text[0] == '&' && (text[1] == 'h' || text[1] == 'H'))
        return fromHexDigits(text.substr(2));
    if (text.size() > 1 && text[0] == '#') return fromHexDigits(text.substr(1));
    return std::nullopt;
}

} // namespace rt
