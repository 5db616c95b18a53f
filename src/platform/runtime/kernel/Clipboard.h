#pragma once
// The system clipboard's text.

#include <string>

namespace rt {

class Clipboard {
public:
    // Whether the clipboard holds some text (plain text or anything carrying a text form).
    static bool hasText();
    // The clipboard's text in UTF-8; the empty text when it holds none.
    static std::string text();
    // Replaces the clipboard's contents with the text.
    static void setText(const std::string& text);
};

} // namespace rt
