#pragma once
// The web services the look-up commands address. An address is the service's scheme, "://", its
// host, a fixed path and query, the word in URL-component encoding and, for some, a fixed ending.
// Scheme, path and ending belong to the service; the host is a setting, one per service, shared by
// every command that uses the service.

#include <cstddef>
#include <string>

namespace LookUpServices {

enum class Service {
    MachineTranslator,
    EnglishJapanese,
    EnglishEnglish,
    EncyclopedicSearch,
    Japanese,
    FreeDictionary,
    Encyclopedia,
    Proverbs,
    WordDictionary,
    WebTranslator,
};
inline constexpr int kServiceCount = 10;

// The host of a service (a name, optionally with ":port"), and the public host it starts with.
std::string Host(Service service);
std::string DefaultHost(Service service);
void SetHost(Service service, const std::string& host);
void ResetHosts();

// The most characters of a word that a look-up sends. A word, or a passage for a translator, fits
// many times over; an address of megabytes is refused by the services and the page shows nothing.
inline constexpr std::size_t kWordCharacterLimit = 1000;

// The word as far as it is sent: whole, or its first kWordCharacterLimit characters (Unicode code
// points, so the cut never falls inside one).
std::string WordToSend(const std::string& word);

// The address that looks the word up (the word is bounded and encoded here).
std::string AddressFor(Service service, const std::string& word);

// The web translator's pages that take no word: its start page and its Japanese start page.
std::string TranslatorStartPage();
std::string TranslatorJapaneseStartPage();

} // namespace LookUpServices
