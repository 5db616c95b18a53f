// The shell (one command, words split without a shell, the bundle's commands first on PATH), the
// script runner (parameters arrive verbatim, never read as code) and the bundle's "open" command.

#include "platform/runtime/files/Shell.h"
#include "platform/runtime/kernel/Application.h"
#include "platform/runtime/files/ScriptRunner.h"
#include "support/TestFolders.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

using rt::FolderItem;
using rt::Shell;

namespace {

const std::vector<std::string> trickyArguments = {
    "with space",
    "double \"quoted\"",
    "single 'quoted'",
    "$(touch PWNED)",
    "`touch PWNED`",
    "; touch PWNED",
    "",
    "-n",
    "line\nbreak",
    "日本語のテキスト",
    "*",
};

class Scripts : public TestFolders {
protected:
    // An executable in <root>/Resources that writes its arguments, each ended by a NUL.
    FolderItem argumentWriter(const std::string& name, int exitCode = 0) {
        const std::string path = root() + "/Resources/" + name;
        writeFile(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$(dirname "
                        "\"$0\")/arguments\"\nexit " +
                            std::to_string(exitCode) + "\n");
        makeExecutable(path);
        return FolderItem(path);
    }
    static void makeExecutable(const std::string& path) {
        QFile::setPermissions(QString::fromStdString(path),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    std::vector<std::string> writtenArguments() const {
        const std::string bytes = readFile(root() + "/Resources/arguments");
        std::vector<std::string> args;
        std::size_t start = 0;
        for (std::size_t end; (end = bytes.find('\0', start)) != std::string::npos; start = end + 1)
            args.push_back(bytes.substr(start, end - start));
        return args;
    }
    bool nothingWasRun() const {
        return !exists(root() + "/PWNED") && !exists(root() + "/Resources/PWNED") &&
               !exists("PWNED");
    }
};

bool waitFor(const std::string& path) {
    QDeadlineTimer deadline(10000);
    while (!QFile::exists(QString::fromStdString(path)) && !deadline.hasExpired())
        QThread::msleep(20);
    return QFile::exists(QString::fromStdString(path));
}

} // namespace

TEST(ShellWords, SplitsASimpleCommandLineWithoutInterpretingIt) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {R"(open -a "Calculator")", {"open", "-a", "Calculator"}},
        {R"(open -a "Digital Color Meter")", {"open", "-a", "Digital Color Meter"}},
        {"  a\t b  ", {"a", "b"}},
        {R"(x 'it''s' "a'b" 'c"d')", {"x", "its", "a'b", "c\"d"}},
        {R"(x a\ b \"q\" "\"in\"")", {"x", "a b", "\"q\"", "\"in\""}},
        {R"(x "" '')", {"x", "", ""}},
        {"echo $(rm -rf x) `y` $HOME *", {"echo", "$(rm", "-rf", "x)", "`y`", "$HOME", "*"}},
        {"", {}},
    };
    for (const auto& [line, words] : cases)
        EXPECT_EQ(Shell::splitCommandLine(line), words) << line;
}

TEST_F(Scripts, ShellRunsOneProgramWithVerbatimArgumentsAndAnswersItsResult) {
    const FolderItem writer = argumentWriter("writer");
    Shell shell;
    shell.execute(writer.nativePath(), trickyArguments);
    EXPECT_EQ(shell.exitCode(), 0);
    EXPECT_EQ(writtenArguments(), trickyArguments);
    EXPECT_TRUE(nothingWasRun());

    shell.execute("printf 'out:%s' \"a  b\"");
    EXPECT_EQ(shell.exitCode(), 0);
    EXPECT_EQ(shell.result(), "out:a  b");

    shell.execute("sh -c 'echo err >&2; exit 3'");
    EXPECT_EQ(shell.exitCode(), 3);
    EXPECT_EQ(shell.result(), "err\n");

    shell.execute(R"(open-no-such-command-anywhere -a "Calculator")");
    EXPECT_EQ(shell.exitCode(), 127);
    EXPECT_NE(shell.result().find("not found"), std::string::npos);

    shell.setTimeout(100);
    shell.execute("sleep 30");
    EXPECT_EQ(shell.exitCode(), -1);
}

TEST_F(Scripts, ShellPutsTheBundleCommandsFirstOnPath) {
    Shell shell;
    shell.execute("printenv PATH");
    const std::string own = rt::Application::resourcesFolder().child("bin").nativePath();
    EXPECT_EQ(shell.result().rfind(own + ":", 0), 0u) << shell.result();
}

TEST_F(Scripts, ScriptRunnerHandsParametersOverUnchangedAndAnswersTheExitCode) {
    const FolderItem script = argumentWriter("Say.scpt", 4);
    EXPECT_EQ(rt::runScript(script, trickyArguments), 4);
    EXPECT_EQ(writtenArguments(), trickyArguments);
    EXPECT_TRUE(nothingWasRun());

    EXPECT_EQ(rt::runScript(argumentWriter("StopSay.scpt"), {}), 0);
    EXPECT_TRUE(writtenArguments().empty());

    // Missing or not executable: not started, nothing thrown.
    EXPECT_EQ(rt::runScript(FolderItem(root() + "/Resources/Missing.scpt"), {"x"}), -1);
    writeFile(root() + "/Resources/Plain.scpt", "#!/bin/sh\nexit 0\n");
    EXPECT_EQ(rt::runScript(FolderItem(root() + "/Resources/Plain.scpt"), {}), -1);
    EXPECT_EQ(rt::runScript(FolderItem(), {}), -1);
}

TEST_F(Scripts, OpenCommandStartsTheDesktopCounterpartOfEachUtility) {
    const std::string stubs = root() + "/stubs";
    for (const char* program :
         {"gnome-calculator", "gpick", "gnome-font-viewer", "gnome-dictionary", "evince", "orca"}) {
        const std::string path = stubs + "/" + program;
        writeFile(path, "#!/bin/sh\nprintf '%s\\0' \"$(basename \"$0\")\" \"$@\" > \"" + root() +
                            "/started.tmp\"\nmv \"" + root() + "/started.tmp\" \"" + root() +
                            "/started\"\n");
        makeExecutable(path);
    }
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"-a", "Calculator"}, std::string("gnome-calculator\0", 17)},
        {{"-a", "Digital Color Meter"}, std::string("gpick\0", 6)},
        {{"-a", "Font Book"}, std::string("gnome-font-viewer\0", 18)},
        {{"-a", "Dictionary"}, std::string("gnome-dictionary\0", 17)},
        {{"-a", "Preview", "/tmp/a b.pdf"}, std::string("evince\0/tmp/a b.pdf\0", 20)},
        {{"-a", "VoiceOver Utility"}, std::string("orca\0--setup\0", 13)},
    };
    const QString open = QStringLiteral(VELMARIN_SOURCE_DIR "/resources/bin/open");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", QString::fromStdString(stubs) + ":/usr/bin:/bin");
    for (const auto& [arguments, started] : cases) {
        SCOPED_TRACE(arguments[1]);
        QFile::remove(QString::fromStdString(root() + "/started"));
        QProcess process;
        process.setProcessEnvironment(environment);
        QStringList args;
        for (const auto& a : arguments)
            args << QString::fromStdString(a);
        process.start(open, args);
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        ASSERT_TRUE(waitFor(root() + "/started"));
        EXPECT_EQ(readFile(root() + "/started"), started);
    }

    QProcess unknown;
    unknown.setProcessEnvironment(environment);
    unknown.start(open, {"-a", "No Such Utility Anywhere"});
    ASSERT_TRUE(unknown.waitForFinished(10000));
    EXPECT_EQ(unknown.exitCode(), 1);
    EXPECT_NE(QString::fromUtf8(unknown.readAllStandardError()).indexOf(
                  QStringLiteral("「No Such Utility Anywhere」というプログラム")),
              -1);
}

// A utility none of whose programs is installed is named, with the package that brings it; so is
// a desktop tool of the resource scripts.
TEST_F(Scripts, TheOpenCommandNamesThePackageOfAMissingUtility) {
    // Only what the script itself needs is on the path: none of the utilities' programs.
    const std::string tools = root() + "/tools";
    QDir().mkpath(QString::fromStdString(tools));
    for (const char* tool : {"bash", "env", "tr", "dirname", "readlink"})
        QFile::link(QStandardPaths::findExecutable(QString::fromLatin1(tool)),
                    QString::fromStdString(tools + "/" + tool));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", QString::fromStdString(tools));
    const std::pair<const char*, const char*> cases[] = {
        {"Calculator", "gnome-calculator"}, {"Digital Color Meter", "gpick"},
        {"Font Book", "gnome-font-viewer"}, {"Dictionary", "goldendict"},
        {"Preview", "evince"},
    };
    for (const auto& [utility, package] : cases) {
        SCOPED_TRACE(utility);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VELMARIN_SOURCE_DIR "/resources/bin/open"),
                      {QStringLiteral("-a"), QString::fromUtf8(utility)});
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitCode(), 1);
        const QString said = QString::fromUtf8(process.readAllStandardError());
        EXPECT_NE(said.indexOf(QStringLiteral("パッケージ ") + QString::fromUtf8(package)), -1)
            << said.toStdString();
    }
    // The scripts of the desktop's tools say the same of theirs.
    const std::pair<const char*, const char*> scripts[] = {
        {"KeyBordOpen.scpt", "onboard"},
        {"AcsessbilityOpen.scpt", "gnome-control-center"},
    };
    for (const auto& [script, package] : scripts) {
        SCOPED_TRACE(script);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VELMARIN_SOURCE_DIR "/resources/") + QString::fromUtf8(script),
                      {});
        ASSERT_TRUE(process.waitForFinished(10000));
        EXPECT_EQ(process.exitCode(), 1);
        const QString said = QString::fromUtf8(process.readAllStandardError());
        EXPECT_NE(said.indexOf(QStringLiteral("パッケージ ") + QString::fromUtf8(package)), -1)
            << said.toStdString();
    }
}
