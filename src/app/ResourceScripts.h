#pragma once
// The resource scripts, each run by its own name with its parameters in order.

#include <string>
#include <vector>

namespace ResourceScripts {

using Parameters = std::vector<std::string>;

void Say(const Parameters& parameters);      // text, voice name
void SaySave(const Parameters& parameters);  // text, voice name, path of the AIFF file
void StopSay(const Parameters& parameters);
void KeyBordOpen(const Parameters& parameters);
void DicRegistration(const Parameters& parameters);
void AcsessbilityOpen(const Parameters& parameters);

} // namespace ResourceScripts
