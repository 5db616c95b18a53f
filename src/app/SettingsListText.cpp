#include "app/SettingsListText.h"

namespace SettingsListText {

std::string Join(const std::vector<std::string>& elements) {
    std::string text;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (i > 0) text += ',';
        for (char c : elements[i]) {
            if (c == ',' || c == '\\') text += '\\';
            text += c;
        }
    }
    return text;
}

std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> elements;
    if (text.empty()) return elements;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool escape = c == '\\' && i + 1 < text.size() &&
                            (text[i + 1] == ',' || text[i + 1] == '\\');
        if (escape) {
            current += text[++i];
        } else if (c == ',') {
            elements.push_back(std::move(current));
            current.clear();
        } else {
            current += c;
        }
    }
    elements.push_back(std::move(current));
    return elements;
}

} // namespace SettingsListText
