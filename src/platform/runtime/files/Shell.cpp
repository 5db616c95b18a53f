#include "platform/runtime/files/Shell.h"

#include "platform/runtime/kernel/Application.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace rt {

namespace {

constexpr int kNotStarted = 127;

QString bundleCommands() {
    const FolderItem resources = Application::resourcesFolder();
    return resources ? QString::fromStdString(resources.child("bin").nativePath()) : QString();
}

} // namespace

std::vector<std::string> Shell::splitCommandLine(const std::string& commandLine) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (std::size_t i = 0; i < commandLine.size(); ++i) {
        const char c = commandLine[i];
        if (quote == '\'') {
            if (c == '\'')
                quote = 0;
            else
                word += c;
            continue;
        }
        if (c == '\\' && i + 1 < commandLine.size()) {
            word += commandLine[++i];
            inWord = true;
            continue;
        }
        if (quote == '"') {
            if (c == '"')
                quote = 0;
            else
                word += c;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            inWord = true; // "" is an empty word of its own
        } else if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

void Shell::execute(const std::string& commandLine) {
    std::vector<std::string> words = splitCommandLine(commandLine);
    if (words.empty()) {
        result_.clear();
        exitCode_ = 0;
        return;
    }
    const std::string program = words.front();
    words.erase(words.begin());
    execute(program, words);
}

void Shell::execute(const std::string& program, const std::vector<std::string>& arguments) {
    result_.clear();
    exitCode_ = kNotStarted;

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QStringList path =
        environment.value(QStringLiteral("PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (path.isEmpty())
        path = {QStringLiteral("/usr/local/bin"), QStringLiteral("/usr/bin"),
                QStringLiteral("/bin")};
    const QString own = bundleCommands();
    if (!own.isEmpty()) path.prepend(own);
    environment.insert(QStringLiteral("PATH"), path.join(QLatin1Char(':')));

    // The command is looked up in the command's own PATH, the bundle's folder first.
    QString executable = QString::fromStdString(program);
    if (!executable.contains(QLatin1Char('/'))) {
        const QString found = QStandardPaths::findExecutable(executable, path);
        if (found.isEmpty()) {
            result_ = program + ": command not found\n";
            return;
        }
        executable = found;
    }

    QStringList args;
    for (const std::string& a : arguments)
        args << QString::fromStdString(a);

    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(executable, args);
    if (!process.waitForStarted(-1)) {
        result_ = program + ": " + process.errorString().toStdString() + "\n";
        return;
    }
    if (!process.waitForFinished(timeout_)) {
        process.kill();
        process.waitForFinished(-1);
        exitCode_ = -1;
    } else {
        exitCode_ = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    result_ = process.readAllStandardOutput().toStdString() +
              process.readAllStandardError().toStdString();
}

} // namespace rt
