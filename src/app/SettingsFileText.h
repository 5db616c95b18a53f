#pragma once
// The text of the settings file: one compact JSON object of 14 members, and how it is read into
// the settings globals of GlobalModule.

#include <string>

namespace SettingsFileText {

// Reads the members into the globals, one by one in their fixed order, each stored before the
// next is read. A text that is not a JSON object, or a member that is missing or of the wrong
// type, throws rt::JSONException and leaves what was read before it. A member holding a value
// this program never writes (text that is not UTF-8, a number out of range, bad Base64 or colour
// text) takes its factory default and the reading goes on; the answer is true when that happened.
bool Read(const std::string& text);

// The 14 members from the globals' current values, in their fixed order.
std::string Write();

} // namespace SettingsFileText
