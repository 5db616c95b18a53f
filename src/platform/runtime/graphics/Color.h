#pragma once
// An RGBA colour with 8-bit channels, and its text form for settings files.

#include <cstdint>
#include <optional>
#include <string>

namespace rt {

struct Color {
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 255;

    // &hRRGGBB as the program writes colours.
    static constexpr Color fromRGB(std::uint32_t rrggbb) {
        return {std::uint8_t(rrggbb >> 16), std::uint8_t(rrggbb >> 8), std::uint8_t(rrggbb), 255};
    }
    static constexpr Color fromRGBA(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
        return {r, g, b, a};
    }

    // Text form "&hAARRGGBB" (alpha first, so an opaque colour reads &hFF...). fromText also takes
    // "&hRRGGBB" (opaque) and "#RRGGBB"/"#AARRGGBB"; anything else gives no colour.
    std::string toText() const;
    static std::optional<Color> fromText(const std::string& text);

    friend bool operator==(const Color&, const Color&) = default;
};

} // namespace rt
