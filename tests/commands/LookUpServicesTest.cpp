// The look-up services' addresses with their public hosts, and hosts set in their place.

#include "commands/LookUpServices.h"

#include <gtest/gtest.h>

#include <string>

using LookUpServices::Service;

TEST(LookUpServices, AddressesWithThePublicHosts) {
    LookUpServices::ResetHosts();
    const std::string word = "a b\n&#%日本";
    const std::string w = "a%20b%0A%26%23%25%E6%97%A5%E6%9C%AC";
    const struct Case {
        Service service;
        std::string address;
    } cases[] = {
        {Service::MachineTranslator, "https://www.deepl.com/ja/translator#en/ja/" + w},
        {Service::EnglishJapanese, "https://ejje.weblio.jp/content/" + w},
        {Service::EnglishEnglish, "https://www.ldoceonline.com/jp/dictionary/" + w},
        {Service::EncyclopedicSearch, "https://kotobank.jp/gs/?q=" + w},
        {Service::Japanese, "https://www.weblio.jp/content/" + w},
        {Service::FreeDictionary, "https://sakura-paris.org/dict/" + w},
        {Service::Encyclopedia, "https://ja.wikipedia.org/wiki/" + w},
        {Service::Proverbs, "http://kotowaza-allguide.com/search.cgi?charset=utf8&q=" + w +
                                "&s=%E6%A4%9C%E7%B4%A2"},
        {Service::WordDictionary, "http://www.dictjuggler.net/word?p=" + w + "&d=0"},
        {Service::WebTranslator,
         "https://translate.google.com/?hl=ja&sl=en&tl=ja&text=" + w + "&op=translate"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LookUpServices::AddressFor(c.service, word), c.address);
    EXPECT_EQ(LookUpServices::TranslatorStartPage(), "https://translate.google.com");
    EXPECT_EQ(LookUpServices::TranslatorJapaneseStartPage(), "https://translate.google.com/?hl=ja");
}

TEST(LookUpServices, AHostSetForOneServiceChangesOnlyItsAddresses) {
    LookUpServices::SetHost(Service::WebTranslator, "127.0.0.1:8080");
    EXPECT_EQ(LookUpServices::TranslatorStartPage(), "https://127.0.0.1:8080");
    EXPECT_EQ(LookUpServices::AddressFor(Service::WebTranslator, "x"),
              "https://127.0.0.1:8080/?hl=ja&sl=en&tl=ja&text=x&op=translate");
    EXPECT_EQ(LookUpServices::AddressFor(Service::Encyclopedia, "x"),
              "https://ja.wikipedia.org/wiki/x");
    LookUpServices::ResetHosts();
    EXPECT_EQ(LookUpServices::Host(Service::WebTranslator), "translate.google.com");
    EXPECT_EQ(LookUpServices::Host(Service::WebTranslator),
              LookUpServices::DefaultHost(Service::WebTranslator));
}

TEST(LookUpServices, ALongWordIsSentAsFarAsItsFirstThousandCharactersAndNeverCutInsideOne) {
    const std::size_t limit = LookUpServices::kWordCharacterLimit;
    ASSERT_EQ(limit, 1000u);
    auto repeat = [](const std::string& unit, std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i)
            s += unit;
        return s;
    };
    const std::string kanji = "漢", face = "😀"; // three bytes; four (a surrogate pair in UTF-16)
    const struct Case {
        const char* what;
        std::string word, sent;
    } cases[] = {
        {"a word", "apple", "apple"},
        {"the empty word", "", ""},
        {"exactly the limit", repeat(kanji, limit), repeat(kanji, limit)},
        {"one over", repeat(kanji, limit + 1), repeat(kanji, limit)},
        {"250,000 kanji", repeat(kanji, 250000), repeat(kanji, limit)},
        {"a pair as the last character sent", repeat("a", limit - 1) + face + "bc",
         repeat("a", limit - 1) + face},
        {"a pair just past the limit", repeat("a", limit) + face, repeat("a", limit)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LookUpServices::WordToSend(c.word), c.sent);
    }
    // The address holds no more than the bounded word, encoded.
    LookUpServices::ResetHosts();
    const std::string address =
        LookUpServices::AddressFor(Service::Encyclopedia, repeat(kanji, 250000));
    EXPECT_EQ(address, "https://ja.wikipedia.org/wiki/" + repeat("%E6%BC%A2", limit));
}
