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

#include <csignal>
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
        // The stand-in writes its arguments and the text file it was given, then keeps speaking.
        const std::string stub = root() + "/bin/espeak-ng";
        writeFile(stub, "#!/bin/bash\n"
                        "out='" +
                            root() +
                            "'\n"
                            "printf '%s\\n' \"$@\" > \"$out/espeak-arguments\"\n"
                            "while [ $# -gt 0 ]; do [ \"$1\" = -f ] && cat -- \"$2\" > "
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
    const std::string text = "読み上げ $(touch " + root() + "/PWNED) `id` \"引用\" 'x'\n-v en";

    EXPECT_EQ(rt::runScript(script("Say.scpt"), {text, "Kyoko"}), 0);
    ASSERT_TRUE(waitUntil([&] { return exists(root() + "/espeak-text") && exists(pidFile()); }));
    EXPECT_EQ(readFile(root() + "/espeak-text"), text);
    EXPECT_NE(readFile(root() + "/espeak-arguments").find("ja+f3\n"), std::string::npos);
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

TEST(ResourceScripts, CarryTheirNamesAndAreExecutable) {
    for (const char* name : {"Say.scpt", "SaySave.scpt", "StopSay.scpt", "KeyBordOpen.scpt",
                             "DicRegistration.scpt", "AcsessbilityOpen.scpt", "bin/open"}) {
        const QFileInfo info(QString::fromStdString(resources + "/" + name));
        EXPECT_TRUE(info.isFile()) << name;
        EXPECT_TRUE(info.isExecutable()) << name;
    }
}
