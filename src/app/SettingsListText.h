#pragma once
// The text form of a string list in the settings file: the elements joined with ",". A "," or "\"
// inside an element is written with a "\" before it, so every element comes back as written; a
// text without such escapes (every file written before they existed) splits at each "," as always.

#include <string>
#include <vector>

namespace SettingsListText {

std::string Join(const std::vector<std::string>& elements);
// "" gives no element.
std::vector<std::string> Split(const std::string& text);

} // namespace SettingsListText
