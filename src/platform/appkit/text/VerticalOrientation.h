#pragma once
// How a character stands in a vertical column: upright (ideographs, kana, full-width forms, CJK
// punctuation, which the font turns or moves through its vertical forms) or lying rotated 90°
// clockwise with its neighbours (Latin letters, digits and the other proportional scripts).

namespace appkit {

bool standsUprightInVerticalText(char32_t c);

// Characters that do not begin a column: a column that would start with one keeps it at its end
// instead (closing brackets, the full stop and comma, small kana, the long vowel mark).
bool hangsAtColumnEnd(char32_t c);

} // namespace appkit
