#pragma once
// Small text and colour forms the window's parts share.

#include "platform/runtime/graphics/Color.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace windowtext {

// A floating-point number in its default text form: as few digits as it needs ("1", "1.3"), so
// that steps of 0.1 do not show their binary remainder.
inline std::string numberText(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.7g", value);
    return buffer;
}

// The name up to, and not including, its first "." (the whole name when it holds none).
inline std::string nameBeforeFirstDot(const std::string& name) {
    return name.substr(0, name.find('.'));
}

// The folder name of book i: "Books0" followed by the index.
inline std::string bookFolderName(std::int64_t index) {
    std::string name = "Books0";
    name += std::to_string(index);
    return name;
}

// Colour components as the program writes them; the colour constructor holds each to 0..255.
inline rt::Color colorOf(int red, int green, int blue, int alpha) {
    auto channel = [](int v) { return std::uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); };
    return rt::Color::fromRGBA(channel(red), channel(green), channel(blue), channel(alpha));
}

} // namespace windowtext
