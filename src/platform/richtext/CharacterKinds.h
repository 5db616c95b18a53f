// The kinds of characters that RTF gives fonts and sizes of their own (\loch, \hich, \dbch and
// the right-to-left scripts of \rtlch): a Japanese run names its kanji and kana's font and size
// apart from those of the Latin letters around them.
#pragma once

#include <cstdint>

namespace richtext {

enum class CharKind : uint8_t {
    Low,     // ASCII
    High,    // the other Latin letters and Western punctuation
    Double,  // CJK: kanji, kana, hangul, full-width forms and the symbols set among them
    Complex, // Hebrew, Arabic and the other right-to-left scripts
};
constexpr int kCharKinds = 4;

inline CharKind charKindOf(char16_t u) {
    if (u < 0x80) return CharKind::Low;
    if (u < 0x0590) return CharKind::High;
    if (u < 0x0900) return CharKind::Complex;
    if (u < 0x1100) return CharKind::High;
    if (u < 0x1200) return CharKind::Double;
    if (u == 0x203B) return CharKind::Double; // ※
    if (u < 0x2190) return CharKind::High;
    if (u < 0x2200) return CharKind::Double; // arrows
    if (u < 0x2460) return CharKind::High;
    if (u < 0x27C0) return CharKind::Double; // circled numbers, box drawing, shapes
    if (u < 0x2E80) return CharKind::High;
    if (u < 0xA4D0) return CharKind::Double;
    if (u >= 0xA960 && u < 0xA980) return CharKind::Double;
    if (u >= 0xAC00 && u < 0xE000) return CharKind::Double; // hangul, and the pairs of CJK ext.
    if (u >= 0xF900 && u < 0xFB00) return CharKind::Double;
    if (u >= 0xFB1D && u < 0xFE00) return CharKind::Complex;
    if (u >= 0xFE30 && u < 0xFE50) return CharKind::Double;
    if (u >= 0xFE70 && u < 0xFF00) return CharKind::Complex;
    if (u >= 0xFF00 && u < 0xFFF0) return CharKind::Double;
    return CharKind::High;
}

} // namespace richtext
