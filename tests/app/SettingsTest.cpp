// The settings file: factory defaults, the save/load round trip, and what happens with files that
// are missing, damaged or written by an earlier version.

#include "app/App.h"
#include "app/GlobalModule.h"
#include "app/SettingsListText.h"
#include "platform/runtime/windows/Dialogs.h"
#include "support/TestFolders.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <functional>
#include <map>

#include <sys/stat.h>

using namespace GlobalModule;

namespace {

class Settings : public TestFolders {
protected:
    void SetUp() override {
        TestFolders::SetUp();
        ResetToFactoryDefaults();
    }
    void TearDown() override {
        ResetToFactoryDefaults();
        TestFolders::TearDown();
    }
    std::string settingsFolder() const { return applicationData() + "/Velmarin"; }
    std::string settingsFile() const { return settingsFolder() + "/Velmarin.json"; }
    void writeSettings(const std::string& text) { writeFile(settingsFile(), text); }
    std::size_t messagesShown() const {
        std::size_t n = 0;
        for (const auto& d : rt::DialogScript::shown())
            if (d.kind == rt::ShownDialog::Kind::Message) ++n;
        return n;
    }
    App app;
};

} // namespace

TEST_F(Settings, FactoryDefaults) {
    EXPECT_TRUE(OpenNewWindowFlag);
    EXPECT_FALSE(FindFlag);
    EXPECT_EQ(sysFontName, "ヒラギノ明朝 ProN");
    EXPECT_EQ(sysFontSize, 14);
    EXPECT_EQ(selectVoice, "kyoko");
    EXPECT_EQ(sysPaperType, "A4 縦");
    EXPECT_EQ(sysWindowWidth, 909);
    EXPECT_DOUBLE_EQ(zoomValue, 1.0);
    EXPECT_EQ(sysFontColor, rt::Color::fromRGB(0x000000));
    EXPECT_EQ(printerSetupStr, "");
    EXPECT_TRUE(RecentOpenFile.empty());
    EXPECT_TRUE(RecentOpenTitle.empty());
    EXPECT_TRUE(ClipBordTexts.empty());
    EXPECT_EQ(bookTitles, std::vector<std::string>(10));
}

TEST_F(Settings, MissingFolderOrFileLeavesTheDefaultsWithoutAMessage) {
    app.LoadPreferences(); // no "Velmarin" folder
    writeFile(settingsFolder() + "/other.txt", "x");
    app.LoadPreferences(); // folder, but no file
    EXPECT_EQ(sysFontName, "ヒラギノ明朝 ProN");
    EXPECT_EQ(messagesShown(), 0u);
}

TEST_F(Settings, FirstSaveCreatesTheFolderWithFourteenMembersInOrder) {
    app.SavePreferences();
    const std::string text = readFile(settingsFile());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find('\n'), std::string::npos) << "compact form";
    EXPECT_EQ(text.find(": "), std::string::npos) << "compact form";

    const char* keys[] = {"OpenNewWindowFlag", "FindFlag",       "sysFontName",    "sysFontSize",
                          "selectVoice",       "sysPaperType",   "sysWindowWidth", "zoomValue",
                          "sysFontColor",      "printerSetupStr", "RecentOpenFile", "RecentOpenTitle",
                          "ClipBordTexts",     "bookTitles"};
    std::size_t at = 0;
    for (const char* key : keys) {
        const auto found = text.find(std::string("\"") + key + "\":", at);
        ASSERT_NE(found, std::string::npos) << key << " missing or out of order in " << text;
        at = found;
    }
    const QJsonObject object = QJsonDocument::fromJson(QByteArray::fromStdString(text)).object();
    EXPECT_EQ(object.size(), 14);
    EXPECT_EQ(object["bookTitles"].toString(), ",,,,,,,,,") << "ten empty titles: nine commas";
    EXPECT_TRUE(object["OpenNewWindowFlag"].isBool());
    EXPECT_TRUE(object["sysWindowWidth"].isDouble());
    EXPECT_NE(text.find("\"zoomValue\":1.0"), std::string::npos) << "zoom written as a real number";
}

TEST_F(Settings, RoundTripRestoresEverythingButTheFontSize) {
    OpenNewWindowFlag = false;
    FindFlag = true;
    sysFontName = "Osaka";
    sysFontSize = 22;
    selectVoice = "Tomas";
    sysPaperType = "B5 縦";
    sysWindowWidth = 700;
    zoomValue = 1.7;
    sysFontColor = rt::Color::fromRGB(0x123456);
    printerSetupStr = std::string(200, 'p') + "プリンタ";
    RecentOpenFile = {"/tmp/a.rtfd", "/tmp/b.rtf"};
    RecentOpenTitle = {"a", "b"};
    ClipBordTexts = {"最新", "older text", ""};
    bookTitles = {"小説", "", "メモ", "", "", "", "", "", "", "最後"};
    app.SavePreferences();

    const auto saved = std::make_tuple(OpenNewWindowFlag, FindFlag, sysFontName, selectVoice,
                                       sysPaperType, sysWindowWidth, zoomValue, sysFontColor,
                                       printerSetupStr, RecentOpenFile, RecentOpenTitle,
                                       ClipBordTexts, bookTitles);
    ResetToFactoryDefaults();
    app.LoadPreferences();
    EXPECT_EQ(std::make_tuple(OpenNewWindowFlag, FindFlag, sysFontName, selectVoice, sysPaperType,
                              sysWindowWidth, zoomValue, sysFontColor, printerSetupStr,
                              RecentOpenFile, RecentOpenTitle, ClipBordTexts, bookTitles),
              saved);
    EXPECT_EQ(sysFontSize, 14);
    EXPECT_EQ(messagesShown(), 0u);
}

TEST_F(Settings, PrinterSetupIsBase64InLinesOf76) {
    printerSetupStr = std::string(300, 'x');
    app.SavePreferences();
    const QJsonObject object =
        QJsonDocument::fromJson(QByteArray::fromStdString(readFile(settingsFile()))).object();
    const QStringList lines = object["printerSetupStr"].toString().split('\n');
    ASSERT_GT(lines.size(), 1);
    for (int i = 0; i + 1 < lines.size(); ++i) EXPECT_EQ(lines[i].size(), 76);
    EXPECT_EQ(QByteArray::fromBase64(object["printerSetupStr"].toString().remove('\n').toLatin1()),
              QByteArray(300, 'x'));
}

TEST_F(Settings, ListElementsHoldingCommasComeBackAsWritten) {
    bookTitles = {"上,中,下", "a\\b", "trailing\\", "", "", "", "", "", "", "last"};
    ClipBordTexts = {"1, 2, 3", ","};
    app.SavePreferences();
    const auto titles = bookTitles;
    const auto clips = ClipBordTexts;
    ResetToFactoryDefaults();
    app.LoadPreferences();
    EXPECT_EQ(bookTitles, titles);
    EXPECT_EQ(ClipBordTexts, clips);
}

TEST(SettingsListText, TextsWithoutEscapesSplitAsBefore) {
    struct Case {
        std::string text;
        std::vector<std::string> elements;
    };
    const Case cases[] = {
        {"", {}},
        {",,,,,,,,,", std::vector<std::string>(10)},
        {"a,b", {"a", "b"}},
        {"C:\\path,x", {"C:\\path", "x"}}, // a lone backslash stays as it is
        {"a\\,b", {"a,b"}},
        {"a\\\\,b", {"a\\", "b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SettingsListText::Split(c.text), c.elements) << c.text;
    EXPECT_EQ(SettingsListText::Join({"a,b", "c\\"}), "a\\,b,c\\\\");
}

TEST_F(Settings, AnOldFileWithFewerTitlesFillsTheRestEmpty) {
    writeSettings(R"({"OpenNewWindowFlag":true,"FindFlag":false,"sysFontName":"Osaka",)"
                  R"("sysFontSize":9,"selectVoice":"Kyoko","sysPaperType":"A4 縦",)"
                  R"("sysWindowWidth":907,"zoomValue":1.2,"sysFontColor":"&h00FF0000",)"
                  R"("printerSetupStr":"","RecentOpenFile":"","RecentOpenTitle":"",)"
                  R"("ClipBordTexts":"x,y","bookTitles":"one,two"})");
    app.LoadPreferences();
    EXPECT_EQ(sysFontName, "Osaka");
    EXPECT_EQ(sysFontSize, 14);
    EXPECT_DOUBLE_EQ(zoomValue, 1.2);
    EXPECT_EQ(sysFontColor, rt::Color::fromRGB(0xFF0000)) << "opaque, as older files meant it";
    EXPECT_EQ(ClipBordTexts, (std::vector<std::string>{"x", "y"}));
    ASSERT_EQ(bookTitles.size(), 10u);
    EXPECT_EQ(bookTitles[0], "one");
    EXPECT_EQ(bookTitles[1], "two");
    EXPECT_EQ(bookTitles[2], "");
    EXPECT_EQ(messagesShown(), 0u);
}

// A damaged file: the values read before the damage stay, one message says so, and the file is
// kept aside so that the save at quit does not destroy it.
TEST_F(Settings, DamagedFilesAreReportedOnceAndKeptAside) {
    struct Case {
        const char* what;
        std::string text;
        std::string expectedFont; // read before the failure, or still the default
        double expectedZoom;
    };
    const Case cases[] = {
        {"not JSON", "{\"OpenNewWindowFlag\":tru", "ヒラギノ明朝 ProN", 1.0},
        {"an array", "[1,2,3]", "ヒラギノ明朝 ProN", 1.0},
        {"white space only", "  \n\t ", "ヒラギノ明朝 ProN", 1.0},
        {"zoomValue missing",
         R"({"OpenNewWindowFlag":false,"FindFlag":true,"sysFontName":"Osaka","selectVoice":"Alex"})",
         "Osaka", 1.0},
        {"wrong type", R"({"OpenNewWindowFlag":"yes"})", "ヒラギノ明朝 ProN", 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rt::DialogScript::reset();
        rt::DialogScript::enable(true);
        ResetToFactoryDefaults();
        std::filesystem::remove(settingsFile() + ".broken");
        writeSettings(c.text);
        app.LoadPreferences();
        EXPECT_EQ(sysFontName, c.expectedFont);
        EXPECT_DOUBLE_EQ(zoomValue, c.expectedZoom);
        EXPECT_EQ(sysFontSize, 14);
        EXPECT_EQ(messagesShown(), 1u);
        EXPECT_EQ(readFile(settingsFile() + ".broken"), c.text);
        EXPECT_FALSE(exists(settingsFile()));

        app.SavePreferences();
        EXPECT_EQ(readFile(settingsFile() + ".broken"), c.text) << "the save keeps the damaged copy";
        EXPECT_TRUE(QJsonDocument::fromJson(QByteArray::fromStdString(readFile(settingsFile())))
                        .isObject());
    }
}

// A settings file that is no regular file is never waited on or read: it is damage, reported and
// put aside, and the save writes a file in its place.
TEST_F(Settings, ASettingsFileThatIsNoRegularFileIsDamage) {
    const struct {
        const char* what;
        std::function<void(const std::string& path)> make;
    } cases[] = {
        {"a pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"a link to an endless device",
         [](const std::string& p) { std::filesystem::create_symlink("/dev/zero", p); }},
        {"a folder", [](const std::string& p) { std::filesystem::create_directories(p + "/x"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rt::DialogScript::reset();
        rt::DialogScript::enable(true);
        ResetToFactoryDefaults();
        std::filesystem::remove_all(settingsFolder());
        std::filesystem::create_directories(settingsFolder());
        c.make(settingsFile());
        app.LoadPreferences();
        EXPECT_EQ(messagesShown(), 1u);
        EXPECT_EQ(sysFontName, "ヒラギノ明朝 ProN");
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(settingsFile())));
        EXPECT_TRUE(
            std::filesystem::exists(std::filesystem::symlink_status(settingsFile() + ".broken")));
        app.SavePreferences();
        EXPECT_TRUE(std::filesystem::is_regular_file(settingsFile()));
    }
}

TEST_F(Settings, MissingMemberKeepsWhatWasReadBeforeIt) {
    writeSettings(R"({"OpenNewWindowFlag":false,"FindFlag":true,"sysFontName":"Osaka",)"
                  R"("sysFontSize":30,"selectVoice":"Alex","sysPaperType":"B4 縦"})");
    sysWindowWidth = 1234;
    app.LoadPreferences();
    EXPECT_FALSE(OpenNewWindowFlag);
    EXPECT_TRUE(FindFlag);
    EXPECT_EQ(selectVoice, "Alex");
    EXPECT_EQ(sysFontSize, 14);
    EXPECT_EQ(sysPaperType, "A4 縦") << "read after zoomValue, which is missing";
    EXPECT_EQ(sysWindowWidth, 1234);
}

TEST_F(Settings, TheSaveReplacesTheOldFileWhole) {
    writeSettings(R"({"extra":"old member","OpenNewWindowFlag":true})");
    app.SavePreferences();
    const QJsonObject object =
        QJsonDocument::fromJson(QByteArray::fromStdString(readFile(settingsFile()))).object();
    EXPECT_FALSE(object.contains("extra"));
    EXPECT_EQ(object.size(), 14);
}

namespace {

// A whole settings file as this program writes it, with some members' JSON text replaced.
std::string settingsText(const std::map<std::string, std::string>& replaced) {
    const std::pair<const char*, const char*> members[] = {
        {"OpenNewWindowFlag", "false"},  {"FindFlag", "true"},
        {"sysFontName", "\"Osaka\""},    {"sysFontSize", "14"},
        {"selectVoice", "\"Alex\""},     {"sysPaperType", "\"B5 縦\""},
        {"sysWindowWidth", "700"},       {"zoomValue", "1.5"},
        {"sysFontColor", "\"&h00FF0000\""}, {"printerSetupStr", "\"cHJpbnRlcg==\""},
        {"RecentOpenFile", "\"a\""},     {"RecentOpenTitle", "\"b\""},
        {"ClipBordTexts", "\"c1,c2\""},  {"bookTitles", "\"t0,t1\""},
    };
    std::string text = "{";
    for (const auto& [key, value] : members) {
        if (text.size() > 1) text += ',';
        const auto found = replaced.find(key);
        text += std::string("\"") + key + "\":" + (found != replaced.end() ? found->second : value);
    }
    return text + "}";
}

} // namespace

// A value this program never writes (text that is not UTF-8, a number out of range, bad Base64 or
// colour text) is damage: that member takes its factory default, the others are still read, and
// the file is reported and kept aside as it was.
TEST_F(Settings, ValuesOutOfRangeOrNotUtf8FallBackToTheirFactoryDefaults) {
    struct Case {
        const char* key;
        std::string json;
        bool damaged;
    };
    const Case cases[] = {
        {"zoomValue", "1e308", true},
        {"zoomValue", "0", true},
        {"zoomValue", "-3", true},
        {"zoomValue", "2.7", true},
        {"zoomValue", "0.3", false},
        {"zoomValue", "2.6000000000000005", false},
        {"sysWindowWidth", "-5", true},
        {"sysWindowWidth", "0", true},
        {"sysWindowWidth", "100000", true},
        {"sysWindowWidth", "1", false},
        {"sysWindowWidth", "32767", false},
        {"printerSetupStr", "\"not base64!\"", true},
        {"printerSetupStr", "\"QUJD=RA==\"", true},
        {"printerSetupStr", "\"Q\"", true},
        {"printerSetupStr", "\"cHJp\\nbnRlcg\"", false}, // unpadded, broken into lines
        {"printerSetupStr", "\"\"", false},
        {"sysFontColor", "\"purple\"", true},
        {"sysFontName", "\"Osa\xFFka\"", true},
        {"selectVoice", "\"\xC0\xAF\"", true},             // an overlong "/"
        {"sysPaperType", "\"\xED\xA0\x80\"", true},       // a surrogate
        {"sysPaperType", "\"A4\\ud800\"", true},           // half of an escaped pair
        {"sysPaperType", "\"\\ud83d\\ude00\"", false},   // a whole pair
        {"RecentOpenFile", "\"/tmp/\xE3\x81\"", true},     // cut short
        {"ClipBordTexts", "\"ok,\xF5\x80\x80\x80\"", true}, // beyond U+10FFFF
        {"bookTitles", "\"\x80\"", true},
        {"bookTitles", "\"小説,メモ\"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.json);
        rt::DialogScript::reset();
        rt::DialogScript::enable(true);
        ResetToFactoryDefaults();
        std::filesystem::remove_all(settingsFolder());
        const std::string text = settingsText({{c.key, c.json}});
        writeSettings(text);
        app.LoadPreferences();

        EXPECT_EQ(messagesShown(), c.damaged ? 1u : 0u);
        EXPECT_EQ(exists(settingsFile() + ".broken"), c.damaged);
        if (c.damaged) {
            EXPECT_EQ(readFile(settingsFile() + ".broken"), text);
        }
        EXPECT_EQ(selectVoice == "Alex", std::string(c.key) != "selectVoice") << "read on";
        EXPECT_EQ(bookTitles[0] == "t0", std::string(c.key) != "bookTitles") << "read to the end";
        if (!c.damaged) continue;
        const std::string key = c.key;
        if (key == "zoomValue") {
            EXPECT_DOUBLE_EQ(zoomValue, 1.0);
        }
        if (key == "sysWindowWidth") {
            EXPECT_EQ(sysWindowWidth, 909);
        }
        if (key == "printerSetupStr") {
            EXPECT_EQ(printerSetupStr, "");
        }
        if (key == "sysFontColor") {
            EXPECT_EQ(sysFontColor, rt::Color::fromRGB(0x000000));
        }
        if (key == "sysFontName") {
            EXPECT_EQ(sysFontName, "ヒラギノ明朝 ProN");
        }
        if (key == "selectVoice") {
            EXPECT_EQ(selectVoice, "kyoko");
        }
        if (key == "sysPaperType") {
            EXPECT_EQ(sysPaperType, "A4 縦");
        }
        if (key == "RecentOpenFile") {
            EXPECT_TRUE(RecentOpenFile.empty());
        }
        if (key == "ClipBordTexts") {
            EXPECT_TRUE(ClipBordTexts.empty());
        }
        if (key == "bookTitles") {
            EXPECT_EQ(bookTitles, std::vector<std::string>(10));
        }

        // What is saved again is the default, never the damaged value or a replacement character.
        app.SavePreferences();
        const std::string saved = readFile(settingsFile());
        EXPECT_EQ(saved.find("\xEF\xBF\xBD"), std::string::npos);
        EXPECT_EQ(saved.find("\"" + key + "\":" + c.json), std::string::npos) << saved;
    }
}

// Text colours are opaque: what this program writes and what older files hold read as such, a
// colour the text could be seen through is damage and gives the factory black.
TEST_F(Settings, TextColoursAreReadOpaque) {
    const struct {
        const char* text;
        rt::Color color;
        bool damaged;
    } cases[] = {
        {"&hFF123456", rt::Color::fromRGB(0x123456), false}, // as this program writes colours
        {"&h123456", rt::Color::fromRGB(0x123456), false},
        {"&h00000000", rt::Color::fromRGB(0x000000), false}, // an older file's black
        {"&h00FF0000", rt::Color::fromRGB(0xFF0000), false},
        {"&h80FF0000", rt::Color::fromRGB(0x000000), true}, // half-transparent
        {"&h01FFFFFF", rt::Color::fromRGB(0x000000), true},
        {"#FE123456", rt::Color::fromRGB(0x000000), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        rt::DialogScript::reset();
        rt::DialogScript::enable(true);
        ResetToFactoryDefaults();
        std::filesystem::remove_all(settingsFolder());
        writeSettings(settingsText({{"sysFontColor", std::string("\"") + c.text + "\""}}));
        app.LoadPreferences();
        EXPECT_EQ(sysFontColor, c.color);
        EXPECT_EQ(sysFontColor.alpha, 255);
        EXPECT_EQ(messagesShown(), c.damaged ? 1u : 0u);
    }
}

TEST_F(Settings, EveryDamagedFileIsKeptUnderItsOwnName) {
    const std::string texts[] = {"first damage", "[2]", settingsText({{"zoomValue", "0"}})};
    for (const auto& text : texts) {
        writeSettings(text);
        app.LoadPreferences();
        app.SavePreferences();
    }
    EXPECT_EQ(readFile(settingsFile() + ".broken"), texts[0]);
    EXPECT_EQ(readFile(settingsFile() + ".broken.2"), texts[1]);
    EXPECT_EQ(readFile(settingsFile() + ".broken.3"), texts[2]);
    EXPECT_EQ(messagesShown(), 3u);
}

TEST_F(Settings, AStoredHistoryIsHeldToItsNewestTenEntries) {
    std::string history = "\"0";
    for (int i = 1; i < 20000; ++i) history.append(",").append(std::to_string(i));
    writeSettings(settingsText({{"ClipBordTexts", history + "\""}}));
    app.LoadPreferences();
    EXPECT_EQ(ClipBordTexts,
              (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
    EXPECT_EQ(messagesShown(), 0u) << "a long history is no damage";
}
