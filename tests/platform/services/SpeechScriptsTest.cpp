// The speech scripts of the bundle: Say returns while the speech goes on and hands the text over as
// data, StopSay ends it, SaySave writes an AIFF file. A stand-in synthesiser on PATH shows what
// Say passes; SaySave runs the real espeak-ng and sox when they are installed.

#include "platform/runtime/files/ScriptRunner.h"
#include "support/TestFolders.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>

using rt::FolderItem;

namespace {

const std::string resources = VELMARIN_SOURCE_DIR "/resources";

FolderItem script(const char* name) {
    return FolderItem(resources + "/" + name);
}

// Sets an environment variable for the test's lifetime.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name, QByteArray::fromStdString(value));
    }
    ~ScopedEnvironment() {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

bool alive(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

template <class F> bool waitUntil(F condition) {
    QDeadlineTimer deadline(10000);
    while (!condition() && !deadline.hasExpired())
        QThread::msleep(20);
    return condition();
}

class SpeechScripts : public TestFolders {
protected:
    void SetUp() override {
        TestFolders::SetUp();
        // The stand-in writes its arguments and the text file it was given, each whole before
        // its name appears (the test reads a file as soon as it exists), then keeps speaking.
        const std::string stub = root() + "/bin/espeak-ng";
        writeFile(stub, "#!/bin/bash\n"
                        "out='" +
                            root() +
                            "'\n"
                            "printf '%s\\n' \"$@\" > \"$out/espeak-arguments.part\" && mv "
                            "\"$out/espeak-arguments.part\" \"$out/espeak-arguments\"\n"
                            "while [ $# -gt 0 ]; do [ \"$1\" = -f ] && cat -- \"$2\" > "
                            "\"$out/espeak-text.part\" && mv \"$out/espeak-text.part\" "
                            "\"$out/espeak-text\"; shift; done\n"
                            "exec sleep 60\n");
        QFile::setPermissions(QString::fromStdString(stub),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QDir().mkpath(QString::fromStdString(root() + "/run"));
    }
    std::string pidFile() const { return root() + "/run/velmarin/say.pid"; }
};

} // namespace

TEST_F(SpeechScripts, SayReturnsWhileSpeakingAndStopSayEndsTheSpeech) {
    ScopedEnvironment path("PATH", root() + "/bin:" + qEnvironmentVariable("PATH").toStdString());
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", root() + "/run");
    // An English voice: the text reaches the synthesiser exactly as given.
    const std::string text = "Read $(touch " + root() + "/PWNED) `id` \"quoted\" 'x'\n-v en";

    EXPECT_EQ(rt::runScript(script("Say.scpt"), {text, "Alex"}), 0);
    ASSERT_TRUE(waitUntil([&] { return exists(root() + "/espeak-text") && exists(pidFile()); }));
    EXPECT_EQ(readFile(root() + "/espeak-text"), text);
    EXPECT_NE(readFile(root() + "/espeak-arguments").find("en-us+m3\n"), std::string::npos);
    EXPECT_FALSE(exists(root() + "/PWNED"));

    const pid_t speaker = std::stoi(readFile(pidFile()));
    EXPECT_TRUE(alive(speaker)); // the run has returned; the speech goes on

    EXPECT_EQ(rt::runScript(script("StopSay.scpt"), {}), 0);
    EXPECT_TRUE(waitUntil([&] { return !alive(speaker); }));
    EXPECT_FALSE(exists(pidFile()));
    if (alive(speaker)) ::kill(-speaker, SIGKILL);
}

TEST_F(SpeechScripts, VoiceNamesMapToTheirLanguagesIgnoringLetterCase) {
    ScopedEnvironment path("PATH", root() + "/bin:" + qEnvironmentVariable("PATH").toStdString());
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", root() + "/run");
    const std::pair<const char*, const char*> voices[] = {
        {"kyoko", "ja+f3"},      {"Otoya", "ja+m3"}, {"Alex", "en-us+m3"},
        {"Ting-Ting", "cmn+f3"}, {"Yuna", "ko+f3"},  {"Audrey", "fr-fr+f3"},
        {"Markus", "de+m3"},     {"Maged", "ar+m3"}, {"unknown", "ja"},
    };
    for (const auto& [name, voice] : voices) {
        SCOPED_TRACE(name);
        QFile::remove(QString::fromStdString(root() + "/espeak-arguments"));
        EXPECT_EQ(rt::runScript(script("Say.scpt"), {"テスト", name}), 0);
        ASSERT_TRUE(waitUntil([&] { return exists(root() + "/espeak-arguments"); }));
        EXPECT_NE(readFile(root() + "/espeak-arguments").find(std::string("\n") + voice + "\n"),
                  std::string::npos);
    }
    EXPECT_EQ(rt::runScript(script("StopSay.scpt"), {}), 0);
    // Nothing to say, nothing started; StopSay with nothing speaking is fine too.
    QFile::remove(QString::fromStdString(root() + "/espeak-arguments"));
    EXPECT_EQ(rt::runScript(script("Say.scpt"), {"", "Kyoko"}), 0);
    EXPECT_EQ(rt::runScript(script("StopSay.scpt"), {}), 0);
    EXPECT_FALSE(exists(root() + "/espeak-arguments"));
}

TEST_F(SpeechScripts, SaySaveWritesAnAiffFile) {
    if (QStandardPaths::findExecutable("espeak-ng").isEmpty() ||
        QStandardPaths::findExecutable("sox").isEmpty())
        GTEST_SKIP() << "espeak-ng and sox are needed";
    const std::string target = desktop() + "/音声 ファイル.aiff";
    EXPECT_EQ(rt::runScript(script("SaySave.scpt"),
                            {"こんにちは $(touch " + root() + "/PWNED)", "Kyoko", target}),
              0);
    const std::string bytes = readFile(target);
    ASSERT_GE(bytes.size(), 12u);
    EXPECT_EQ(bytes.substr(0, 4), "FORM");
    EXPECT_EQ(bytes.substr(8, 4), "AIFF");
    EXPECT_FALSE(exists(root() + "/PWNED"));
    EXPECT_EQ(QDir(QString::fromStdString(desktop())).entryList(QDir::Files | QDir::Hidden).size(),
              1);

    // No path, or a folder in the way: nothing written, a failure answered.
    EXPECT_NE(rt::runScript(script("SaySave.scpt"), {"x", "Kyoko"}), 0);
    EXPECT_NE(rt::runScript(script("SaySave.scpt"), {"x", "Kyoko", desktop()}), 0);
}

namespace {

bool holdsKanji(const std::string& utf8) {
    for (const QChar c : QString::fromStdString(utf8))
        if (c.script() == QChar::Script_Han) return true;
    return false;
}

} // namespace

// A Japanese voice is given kana readings, as the synthesiser reads each kanji as a foreign letter;
// what is not Japanese, and the shape of the text, stay as they were.
TEST_F(SpeechScripts, JapaneseVoicesAreGivenReadingsInsteadOfKanji) {
    if (QStandardPaths::findExecutable("mecab").isEmpty()) GTEST_SKIP() << "mecab is needed";
    ScopedEnvironment path("PATH", root() + "/bin:" + qEnvironmentVariable("PATH").toStdString());
    ScopedEnvironment runtime("XDG_RUNTIME_DIR", root() + "/run");
    struct Case { std::string text, voice; bool reading; std::string kept; };
    const Case cases[] = {
        {"東京へ行きます", "Kyoko", true, ""},
        {"今日は天気が良いです。\nABC 123 $(id)", "Otoya", true, "ABC 123 $(id)"},
        {"東京へ行きます", "Alex", false, ""}, // other voices get the text as it is
    };
    for (const Case& c : cases) {
        QFile::remove(QString::fromStdString(root() + "/espeak-text"));
        EXPECT_EQ(rt::runScript(script("Say.scpt"), {c.text, c.voice}), 0);
        ASSERT_TRUE(waitUntil([&] { return exists(root() + "/espeak-text"); })) << c.text;
        const std::string given = readFile(root() + "/espeak-text");
        if (!c.reading) {
            EXPECT_EQ(given, c.text);
            continue;
        }
        EXPECT_FALSE(holdsKanji(given)) << given;
        EXPECT_NE(given.find(c.kept), std::string::npos) << given;
        EXPECT_EQ(std::count(given.begin(), given.end(), '\n'),
                  std::count(c.text.begin(), c.text.end(), '\n')) << given;
    }
    EXPECT_EQ(rt::runScript(script("StopSay.scpt"), {}), 0);
}

// With the real synthesiser, the reading is what makes the recording short: read kanji by kanji,
// each ideograph is spoken as a foreign word.
TEST_F(SpeechScripts, AJapaneseRecordingSpeaksReadingsNotKanjiNames) {
    if (QStandardPaths::findExecutable("espeak-ng").isEmpty() ||
        QStandardPaths::findExecutable("sox").isEmpty() ||
        QStandardPaths::findExecutable("mecab").isEmpty())
        GTEST_SKIP() << "espeak-ng, sox and mecab are needed";
    const std::string target = desktop() + "/tokyo.aiff";
    EXPECT_EQ(rt::runScript(script("SaySave.scpt"), {"東京へ行きます", "Kyoko", target}), 0);
    const qint64 withReading = QFileInfo(QString::fromStdString(target)).size();
    // The same text as the synthesiser reads it alone.
    const std::string wav = root() + "/kanji.wav";
    ASSERT_EQ(std::system(("espeak-ng -v ja+f3 -w '" + wav + "' '東京へ行きます'").c_str()), 0);
    const std::string kanjiAiff = root() + "/kanji.aiff";
    ASSERT_EQ(std::system(("sox '" + wav + "' -t aiff '" + kanjiAiff + "'").c_str()), 0);
    const qint64 kanjiByKanji = QFileInfo(QString::fromStdString(kanjiAiff)).size();
    EXPECT_GT(withReading, 0);
    EXPECT_LT(withReading, kanjiByKanji);
}

TEST(ResourceScripts, CarryTheirNamesAndAreExecutable) {
    for (const char* name : {"Say.scpt", "SaySave.scpt", "StopSay.scpt", "KeyBordOpen.scpt",
                             "DicRegistration.scpt", "AcsessbilityOpen.scpt", "bin/open"}) {
        const QFileInfo info(QString::fromStdString(resources + "/" + name));
        EXPECT_TRUE(info.isFile()) << name;
        EXPECT_TRUE(info.isExecutable()) << name;
    }
}
