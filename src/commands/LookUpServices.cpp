#include "commands/LookUpServices.h"

#include "platform/runtime/files/Encoding.h"
#include "platform/runtime/kernel/Text.h"

#include <algorithm>
#include <array>

namespace LookUpServices {

namespace {

struct ServiceAddress {
    const char* scheme;
    const char* publicHost;
    const char* beforeWord;
    const char* afterWord;
};

// In the order of Service.
constexpr std::array<ServiceAddress, kServiceCount> kTable = {{
    {"https", "www.deepl.com", "/ja/translator#en/ja/", ""},
    {"https", "ejje.weblio.jp", "/content/", ""},
    {"https", "www.ldoceonline.com", "/jp/dictionary/", ""},
    {"https", "kotobank.jp", "/gs/?q=", ""},
    {"https", "www.weblio.jp", "/content/", ""},
    {"https", "sakura-paris.org", "/dict/", ""},
    {"https", "ja.wikipedia.org", "/wiki/", ""},
    {"http", "kotowaza-allguide.com", "/search.cgi?charset=utf8&q=", "&s=%E6%A4%9C%E7%B4%A2"},
    {"http", "www.dictjuggler.net", "/word?p=", "&d=0"},
    {"https", "translate.google.com", "/?hl=ja&sl=en&tl=ja&text=", "&op=translate"},
}};

const ServiceAddress& entry(Service service) {
    return kTable.at(static_cast<std::size_t>(service));
}

std::array<std::string, kServiceCount>& hosts() {
    static std::array<std::string, kServiceCount> list = [] {
        std::array<std::string, kServiceCount> h;
        for (std::size_t i = 0; i < kTable.size(); ++i)
            h[i] = kTable[i].publicHost;
        return h;
    }();
    return list;
}

std::string origin(Service service) {
    return std::string(entry(service).scheme) + "://" + Host(service);
}

} // namespace

std::string Host(Service service) {
    return hosts().at(static_cast<std::size_t>(service));
}

std::string DefaultHost(Service service) {
    return entry(service).publicHost;
}

void SetHost(Service service, const std::string& host) {
    hosts().at(static_cast<std::size_t>(service)) = host;
}

void ResetHosts() {
    for (std::size_t i = 0; i < kTable.size(); ++i)
        hosts()[i] = kTable[i].publicHost;
}

std::string WordToSend(const std::string& word) {
    std::size_t end = 0;
    for (std::size_t characters = 0; end < word.size() && characters < kWordCharacterLimit;
         ++characters)
        end += std::max<std::size_t>(1, rt::utf8CharacterLengthAt(word, end));
    return word.substr(0, end);
}

std::string AddressFor(Service service, const std::string& word) {
    const ServiceAddress& s = entry(service);
    return origin(service) + s.beforeWord + rt::encodeURLComponent(WordToSend(word)) + s.afterWord;
}

std::string TranslatorStartPage() {
    return origin(Service::WebTranslator);
}

std::string TranslatorJapaneseStartPage() {
    return origin(Service::WebTranslator) + "/?hl=ja";
}

} // namespace LookUpServices
