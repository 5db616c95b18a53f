// The speech commands: which script runs with which parameters, the save dialogs they ask, and a
// long text, which reaches the scripts through a private file since the system refuses one very
// long argument. Stand-in scripts in the bundle record every run; the end-to-end cases run the
// bundle's own Say and SaySave with stand-ins for the synthesiser and the converter.

#include "WindowTestSupport.h"

#include "app/App.h"
#include "app/GlobalModule.h"
#include "app/Startup.h"
#include "platform/runtime/kernel/Application.h"
#include "platform/runtime/kernel/Clipboard.h"
#include "platform/runtime/windows/Dialogs.h"
#include "platform/runtime/controls/TextArea.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QThread>

#include <cstdlib>
#include <filesystem>
#include <functional>

using rt::DialogScript;
using rt::FolderItem;

namespace {

struct ScriptRun {
    std::string script;
    std::vector<std::string> arguments;
    // For an "@file:" argument: what the named file held while the script ran, and its mode.
    std::vector<std::string> fileContents;
    std::vector<std::string> fileModes;
};

} // namespace

class Speech : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        for (const char* name : {"Say", "SaySave", "StopSay", "KeyBordOpen", "DicRegistration"})
            installRecorder(name);
        QGuiApplication::clipboard()->clear();
    }

    std::string resources() const { return applicationFolder() + "/Velmarin/Resources"; }

    // A stand-in for the script (or program) of the file name that records each of its runs.
    void installRecorder(const std::string& name, std::string fileName = {}) {
        if (fileName.empty()) fileName = name + ".scpt";
        const std::string path = resources() + "/" + fileName;
        writeFile(path,
                  "#!/bin/bash\n"
                  "d='" +
                      root() +
                      "/runs'; mkdir -p \"$d\"\n"
                      "n=$(ls \"$d\" | wc -l); r=\"$d/$(printf %04d \"$n\")\"; mkdir \"$r\"\n"
                      "printf %s '" +
                      name +
                      "' > \"$r/name\"\n"
                      "i=0; for a in \"$@\"; do printf %s \"$a\" > \"$r/arg$i\"\n"
                      "  if [[ \"$a\" == @file:* ]]; then cat -- \"${a#@file:}\" > \"$r/file$i\"\n"
                      "    stat -c %a -- \"${a#@file:}\" > \"$r/mode$i\"; fi\n"
                      "  i=$((i+1)); done\n"
                      "printf %s \"$i\" > \"$r/count\"\n");
        QFile::setPermissions(QString::fromStdString(path),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    std::vector<ScriptRun> runs() const {
        std::vector<ScriptRun> out;
        const QDir dir(QString::fromStdString(root() + "/runs"));
        for (const QString& entry : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
            const std::string r = dir.filePath(entry).toStdString();
            ScriptRun run;
            run.script = readFile(r + "/name");
            const int count = std::stoi(readFile(r + "/count"));
            for (int i = 0; i < count; ++i) {
                const std::string n = std::to_string(i);
                run.arguments.push_back(readFile(r + "/arg" + n));
                run.fileContents.push_back(exists(r + "/file" + n) ? readFile(r + "/file" + n)
                                                                   : "");
                run.fileModes.push_back(exists(r + "/mode" + n) ? readFile(r + "/mode" + n) : "");
            }
            out.push_back(run);
        }
        return out;
    }

    bool temporaryFolderEmpty() const {
        return QDir(QString::fromStdString(root() + "/tmp"))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
            .isEmpty();
    }

    static void select(MainWindow& w, std::int64_t start, std::int64_t length) {
        w.MainTextArea()->setSelStart(start);
        w.MainTextArea()->setSelLength(length);
    }
};

TEST_F(Speech, SpeakingTakesTheSelectionElseTheWholeTextAndTheVoiceOfTheMoment) {
    auto w = makeWindow();
    w->_SpeachOn_Action();
    EXPECT_TRUE(runs().empty()) << "an empty document speaks nothing";

    w->MainTextArea()->setText("今日は良い天気");
    GlobalModule::selectVoice = "Otoya";
    select(*w, 0, 0);
    EXPECT_TRUE(w->_SpeachOn_Action());
    select(*w, 3, 2);
    GlobalModule::selectVoice = "Kyoko";
    EXPECT_TRUE(w->_SpeachOn_Action());

    const auto r = runs();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].script, "Say");
    EXPECT_EQ(r[0].arguments, (std::vector<std::string>{"今日は良い天気", "Otoya"}));
    EXPECT_EQ(r[1].arguments, (std::vector<std::string>{"良い", "Kyoko"}));
}

TEST_F(Speech, TheClipboardIsSpokenAlsoWhenItHoldsNoText) {
    auto w = makeWindow();
    GlobalModule::selectVoice = "Alex";
    EXPECT_TRUE(w->_SpeachCrip_Action());
    rt::Clipboard::setText("copied words");
    EXPECT_TRUE(w->_SpeachCrip_Action());
    const auto r = runs();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0].arguments, (std::vector<std::string>{"", "Alex"}));
    EXPECT_EQ(r[1].arguments, (std::vector<std::string>{"copied words", "Alex"}));
}

TEST_F(Speech, ScriptsWithoutParameters) {
    auto w = makeWindow();
    EXPECT_TRUE(w->_SpeachOff_Action());
    EXPECT_TRUE(w->_KeyBordViewer_Action());
    EXPECT_TRUE(w->_TextDictRegist_Action());
    const auto r = runs();
    ASSERT_EQ(r.size(), 3u);
    const char* names[] = {"StopSay", "KeyBordOpen", "DicRegistration"};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r[i].script, names[i]);
        EXPECT_TRUE(r[i].arguments.empty()) << names[i];
    }
}

TEST_F(Speech, SoundFileAsksOnTheDesktopAndRecordsTheTextAsItIsAfterTheDialog) {
    struct Case {
        std::string text;
        std::int64_t selStart, selLength;
        std::string prompt;
    };
    const Case cases[] = {
        {"first second", 6, 6, "選択文で音声ファイル作成(.aiff)"},
        {"first second", 0, 0, "書類全文で音声ファイル作成(.aiff)"},
        {"", 0, 0, "データーがありません。"},
    };
    for (const Case& c : cases) {
        auto w = makeWindow();
        w->setTitle("報告書.rtf");
        w->MainTextArea()->setText(c.text);
        select(*w, c.selStart, c.selLength);
        DialogScript::reset();
        DialogScript::enable(true);
        DialogScript::answerNextSave(FolderItem());
        EXPECT_TRUE(w->_Speachfile_Action());
        ASSERT_EQ(DialogScript::shown().size(), 1u);
        const rt::ShownDialog& d = DialogScript::shown()[0];
        EXPECT_EQ(d.kind, rt::ShownDialog::Kind::Save);
        EXPECT_EQ(d.message, c.prompt);
        EXPECT_EQ(d.suggestedFileName, "報告書.aiff") << "the title, with the sound file's ending";
        EXPECT_EQ(d.initialFolder, FolderItem(desktop()));
        EXPECT_TRUE(d.filter.empty());
        EXPECT_TRUE(d.asSheet);
    }
    EXPECT_TRUE(runs().empty()) << "a cancelled dialog records nothing";

    auto w = makeWindow();
    w->MainTextArea()->setText("first second");
    select(*w, 0, 5);
    const std::string path = desktop() + "/voice -x.aiff";
    DialogScript::answerNextSave(FolderItem(path));
    GlobalModule::selectVoice = "Susan";
    w->_Speachfile_Action();
    ASSERT_EQ(runs().size(), 1u);
    EXPECT_EQ(runs()[0].script, "SaySave");
    EXPECT_EQ(runs()[0].arguments, (std::vector<std::string>{"first", "Susan", path}));

    // An empty document shows its prompt and records nothing, even when a file is chosen.
    auto empty = makeWindow();
    DialogScript::answerNextSave(FolderItem(path));
    empty->_Speachfile_Action();
    EXPECT_EQ(runs().size(), 1u);
}

TEST_F(Speech, ClipboardSoundFileRecordsTheClipboardAsItWasWhenChosen) {
    auto w = makeWindow();
    rt::Clipboard::setText("before the dialog");
    DialogScript::answerNextSave(FolderItem());
    w->_SpeachCripfile_Action();
    ASSERT_EQ(DialogScript::shown().size(), 1u);
    const rt::ShownDialog& d = DialogScript::shown()[0];
    EXPECT_EQ(d.title, "クリップボードで音声ファイル作成");
    EXPECT_EQ(d.suggestedFileName, "名称未設定.aiff");
    EXPECT_EQ(d.initialFolder, FolderItem(desktop()));
    EXPECT_TRUE(d.message.empty());
    EXPECT_TRUE(d.asSheet);
    EXPECT_TRUE(runs().empty());

    // The save answer is taken while the dialog is up; the clipboard was read before it.
    const std::string path = desktop() + "/clip.aiff";
    DialogScript::answerNextSave(FolderItem(path));
    GlobalModule::selectVoice = "Tom";
    w->_SpeachCripfile_Action();
    ASSERT_EQ(runs().size(), 1u);
    EXPECT_EQ(runs()[0].arguments, (std::vector<std::string>{"before the dialog", "Tom", path}));
}

// Texts past 100 KiB, and texts that begin with the file mark themselves, go through a private file
// that is gone once the script has run; shorter ones go as they are.
TEST_F(Speech, LongTextsReachTheScriptsThroughAPrivateFile) {
    auto w = makeWindow();
    std::string longText;
    while (longText.size() < 300 * 1024)
        longText += "長い文章を読み上げます。 ";
    const std::string cases[] = {std::string(100 * 1024, 'a'), longText, "@file:/etc/passwd"};

    for (const std::string& text : cases) {
        w->MainTextArea()->setText(text);
        select(*w, 0, 0);
        w->_SpeachOn_Action();
        DialogScript::answerNextSave(FolderItem(desktop() + "/long.aiff"));
        w->_Speachfile_Action();
    }
    rt::Clipboard::setText(longText);
    w->_SpeachCrip_Action();
    DialogScript::answerNextSave(FolderItem(desktop() + "/clip.aiff"));
    w->_SpeachCripfile_Action();

    const auto r = runs();
    ASSERT_EQ(r.size(), 8u);
    EXPECT_EQ(r[0].arguments[0], cases[0]) << "100 KiB still goes as it is";
    EXPECT_EQ(r[1].arguments[0], cases[0]);
    for (std::size_t i = 2; i < r.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(r[i].arguments[0].rfind("@file:", 0), 0u);
        EXPECT_EQ(r[i].fileContents[0], i == 4 || i == 5 ? cases[2] : longText);
        EXPECT_EQ(r[i].fileModes[0], "600\n") << "private to the user";
    }
    EXPECT_TRUE(temporaryFolderEmpty()) << "each file is removed after its run";
}

// The text view speaks through the same scripts as the commands, in their default voice: its
// selection, or its whole text.
TEST_F(Speech, TheTextViewSpeaksAndStopsThroughTheSameScripts) {
    auto w = makeWindow();
    GlobalModule::selectVoice = "Alex";
    w->MainTextArea()->setText("紫陽花の花が咲いた。");
    select(*w, 0, 0);
    w->SpeakTextArea();
    select(*w, 0, 3);
    w->SpeakTextArea();
    w->SpeakStop();
    const auto r = runs();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].script, "Say");
    EXPECT_EQ(r[0].arguments, (std::vector<std::string>{"紫陽花の花が咲いた。", ""}));
    EXPECT_EQ(r[1].arguments, (std::vector<std::string>{"紫陽花", ""}));
    EXPECT_EQ(r[2].script, "StopSay");
    EXPECT_TRUE(r[2].arguments.empty());
}

TEST_F(Speech, HelpStartsTheHelpViewerOnce) {
    installRecorder("Manuscope", "Manuscope.app");
    auto w = makeWindow();
    w->Help();
    // The viewer starts on its own; its record is complete once it has written its count.
    QDeadlineTimer deadline(10000);
    while (!exists(root() + "/runs/0000/count") && !deadline.hasExpired())
        QThread::msleep(20);
    QThread::msleep(300); // a second start would have shown by now
    ASSERT_FALSE(exists(root() + "/runs/0001")) << "a second viewer started";
    const auto r = runs();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].script, "Manuscope");
    EXPECT_TRUE(rt::DialogScript::shown().empty()) << "no message";
}

class SpeechScriptsEndToEnd : public Speech {
protected:
    void SetUp() override {
        Speech::SetUp();
        // The bundle's own scripts, with stand-ins on PATH for the synthesiser and the converter.
        for (const char* name : {"Say.scpt", "SaySave.scpt", "StopSay.scpt", "lib/desktop.bash"}) {
            const std::string target = resources() + "/" + name;
            std::filesystem::create_directories(std::filesystem::path(target).parent_path());
            std::filesystem::copy_file(VELMARIN_SOURCE_DIR "/resources/" + std::string(name),
                                       target, std::filesystem::copy_options::overwrite_existing);
        }
        const std::string bin = root() + "/bin";
        writeFile(bin + "/espeak-ng",
                  "#!/bin/bash\n"
                  "out='" +
                      root() +
                      "/spoken'; wav=\n"
                      "while [ $# -gt 0 ]; do\n"
                      "  [ \"$1\" = -f ] && text=$2; [ \"$1\" = -w ] && wav=$2\n"
                      "  shift; done\n"
                      "if [ -n \"$wav\" ]; then cat -- \"$text\" > \"$wav\"\n"
                      "else cat -- \"$text\" > \"$out.part\"; mv \"$out.part\" \"$out\"; fi\n");
        writeFile(bin + "/sox", "#!/bin/bash\ncat -- \"$1\" > \"$4\"\n");
        for (const char* tool : {"/espeak-ng", "/sox"})
            makeExecutable(bin + tool);
        oldPath_ = qgetenv("PATH");
        oldRuntime_ = qgetenv("XDG_RUNTIME_DIR");
        hadRuntime_ = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        qputenv("PATH", QByteArray::fromStdString(bin + ":") + oldPath_);
        QDir().mkpath(QString::fromStdString(root() + "/run"));
        QFile::setPermissions(QString::fromStdString(root() + "/run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(root() + "/run"));
    }
    void TearDown() override {
        qputenv("PATH", oldPath_);
        if (hadRuntime_)
            qputenv("XDG_RUNTIME_DIR", oldRuntime_);
        else
            qunsetenv("XDG_RUNTIME_DIR");
        Speech::TearDown();
    }

    static void makeExecutable(const std::string& path) {
        QFile::setPermissions(QString::fromStdString(path),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // The synthesiser's stand-in runs the shell commands given.
    void installSynthesiser(const std::string& commands) {
        writeFile(root() + "/bin/espeak-ng", "#!/bin/bash\n" + commands + "\n");
        makeExecutable(root() + "/bin/espeak-ng");
    }
    std::string speechFolder() const { return root() + "/run/velmarin"; }
    // The process of the speech that Say recorded, 0 for none.
    int recordedSpeech() const {
        const std::string record = speechFolder() + "/say.pid";
        return exists(record) ? std::atoi(readFile(record).c_str()) : 0;
    }
    // Whether the process runs (an ended one may linger unreaped).
    static bool running(int pid) {
        QFile stat(QString("/proc/%1/stat").arg(pid));
        if (pid <= 0 || !stat.open(QIODevice::ReadOnly)) return false;
        const QByteArray fields = stat.readAll();
        const qsizetype state = fields.lastIndexOf(')') + 2;
        return state < fields.size() && fields[state] != 'Z';
    }

private:
    QByteArray oldPath_, oldRuntime_;
    bool hadRuntime_ = false;
};

TEST_F(SpeechScriptsEndToEnd, ALongTextIsSpokenAndRecordedWhole) {
    std::string longText;
    while (longText.size() < 200 * 1024)
        longText += "The whole of a long text, spoken. ";
    // An English voice takes the text as it is, so the synthesiser must get every byte of it.
    GlobalModule::selectVoice = "Alex";
    auto w = makeWindow();
    w->MainTextArea()->setText(longText);
    select(*w, 0, 0);

    w->_SpeachOn_Action();
    const std::string spoken = root() + "/spoken";
    QDeadlineTimer deadline(10000);
    while (!exists(spoken) && !deadline.hasExpired())
        QThread::msleep(20);
    ASSERT_TRUE(exists(spoken));
    EXPECT_EQ(readFile(spoken), longText);

    const std::string target = desktop() + "/long.aiff";
    DialogScript::answerNextSave(FolderItem(target));
    w->_Speachfile_Action();
    ASSERT_TRUE(exists(target));
    EXPECT_EQ(readFile(target), longText);
    EXPECT_TRUE(temporaryFolderEmpty());
}

// What keeps a speech from being heard shows in the synthesiser's first moments and is told with
// what is missing and the package that brings it; a speech still going then is left to run until
// it is stopped, and nothing of a failed one stays behind.
TEST_F(SpeechScriptsEndToEnd, SpeechThatCannotBeHeardIsToldWithWhatIsMissing) {
    struct Case {
        const char* name;
        std::string synthesiser;
        std::vector<std::string> told; // none: nothing is shown
        bool goesOn = false;
    };
    const Case cases[] = {
        {"no sound device",
         "echo 'ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default' >&2\n"
         "echo 'error: No such file or directory' >&2",
         {"音声を再生できません（サウンドデバイスが見つかりません）。", "pulseaudio",
          "pipewire-pulse"}},
        {"synthesiser failing",
         "echo 'Error: The specified espeak-ng voice does not exist.' >&2; exit 1",
         {"音声を合成できませんでした", "voice does not exist", "espeak-ng-data"}},
        {"a short speech heard", "exit 0", {}},
        {"a long speech going on", "exec sleep 30", {}, true},
    };
    auto w = makeWindow();
    w->MainTextArea()->setText("本文を読み上げます。");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        installSynthesiser(c.synthesiser);
        DialogScript::reset();
        DialogScript::enable(true);
        w->_SpeachOn_Action();
        const auto& shown = DialogScript::shown();
        if (c.told.empty()) {
            EXPECT_TRUE(shown.empty()) << shown.front().message;
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].message.rfind("読み上げできませんでした。", 0), 0u);
            for (const std::string& part : c.told)
                EXPECT_NE(shown[0].message.find(part), std::string::npos) << shown[0].message;
        }
        const int speech = recordedSpeech();
        EXPECT_EQ(running(speech), c.goesOn);
        if (c.goesOn) {
            w->_SpeachOff_Action();
            QDeadlineTimer deadline(5000);
            while (running(speech) && !deadline.hasExpired())
                QThread::msleep(20);
            EXPECT_FALSE(running(speech)) << "the speech ends when stopped";
        }
        EXPECT_TRUE(QDir(QString::fromStdString(speechFolder()))
                        .entryList(QDir::Files | QDir::Hidden)
                        .isEmpty());
    }
    DialogScript::reset();
}

// A speech script that fails says why in a message, instead of the command seeming to do nothing.
TEST_F(Speech, AFailingScriptIsReportedWithItsReason) {
    for (const char* name : {"Say", "SaySave"}) {
        const std::string path = resources() + "/" + name + ".scpt";
        writeFile(path, "#!/bin/bash\necho 'espeak-ng がインストールされていません。' >&2\nexit 1\n");
        QFile::setPermissions(QString::fromStdString(path),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    struct Case { bool (MainWindow::*command)(); std::string message; };
    const Case cases[] = {
        {&MainWindow::_SpeachOn_Action, "読み上げできませんでした。"},
        {&MainWindow::_SpeachCrip_Action, "読み上げできませんでした。"},
        {&MainWindow::_Speachfile_Action, "音声ファイルを作成できませんでした。"},
    };
    auto w = makeWindow();
    w->MainTextArea()->setText("本文");
    rt::Clipboard::setText("クリップ");
    for (const Case& c : cases) {
        DialogScript::reset();
        DialogScript::enable(true);
        DialogScript::answerNextSave(FolderItem(desktop() + "/x.aiff"));
        EXPECT_TRUE(((*w).*c.command)());
        const auto& shown = DialogScript::shown();
        ASSERT_FALSE(shown.empty()) << c.message;
        const rt::ShownDialog& message = shown.back();
        EXPECT_EQ(message.kind, rt::ShownDialog::Kind::Message);
        EXPECT_EQ(message.message.rfind(c.message, 0), 0u) << message.message;
        EXPECT_NE(message.message.find("espeak-ng がインストールされていません。"),
                  std::string::npos);
    }
    DialogScript::reset();
}

// A desktop tool that is not installed is named, with the package that brings it, in a message:
// the scripts and the bundle's "open" say what is missing and the command shows it.
TEST_F(Speech, AMissingDesktopToolIsNamedWithItsPackage) {
    if (rt::Application::instance() == nullptr) _NewAppInstance();
    ASSERT_NE(TheApp(), nullptr);
    auto failing = [&](const std::string& path, const std::string& message) {
        writeFile(path, "#!/bin/bash\necho '" + message + "' >&2\nexit 1\n");
        QFile::setPermissions(QString::fromStdString(path),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    auto w = makeWindow();
    struct Case {
        std::string program; // in Resources
        std::function<bool()> command;
        std::string message;
    } cases[] = {
        {"KeyBordOpen.scpt", [&] { return w->_KeyBordViewer_Action(); }, "onboard がありません"},
        {"DicRegistration.scpt", [&] { return w->_TextDictRegist_Action(); },
         "mozc-utils-gui がありません"},
        {"AcsessbilityOpen.scpt", [&] { return TheApp()->_Acssebility_Action(); },
         "gnome-control-center がありません"},
        {"bin/open", [&] { return TheApp()->_Caluculator_Action(); },
         "gnome-calculator がありません"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        failing(resources() + "/" + c.program, c.message);
        DialogScript::reset();
        DialogScript::enable(true);
        c.command();
        const auto& shown = DialogScript::shown();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown.back().kind, rt::ShownDialog::Kind::Message);
        EXPECT_EQ(shown.back().message, c.message);
    }
}
