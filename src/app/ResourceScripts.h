#pragma once
// The resource scripts, each run by its own name with its parameters in order. Each answers an
// error text, the empty text when the script ran and succeeded.

#include <string>
#include <vector>

namespace ResourceScripts {

using Parameters = std::vector<std::string>;

std::string Say(const Parameters& parameters);     // text, voice name
std::string SaySave(const Parameters& parameters);  // text, voice name, path of the AIFF file
std::string StopSay(const Parameters& parameters);
std::string KeyBordOpen(const Parameters& parameters);
std::string DicRegistration(const Parameters& parameters);
std::string AcsessbilityOpen(const Parameters& parameters);

} // namespace ResourceScripts
