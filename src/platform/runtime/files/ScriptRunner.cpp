#include "platform/runtime/files/ScriptRunner.h"

#include <QFileInfo>
#include <QProcess>

#include <cstdio>

namespace rt {

int runScript(const FolderItem& script, const std::vector<std::string>& parameters,
              std::string* errorOutput) {
    if (errorOutput) errorOutput->clear();
    if (script.isNull()) return -1;
    // An absolute path, so that the name is never looked up as a command.
    const QString program =
        QFileInfo(QString::fromStdString(script.nativePath())).absoluteFilePath();
    QStringList arguments;
    for (const std::string& p : parameters)
        arguments << QString::fromStdString(p);

    QProcess process;
    // Only the error output is a pipe, read when the script has ended: the runner waits for the
    // script's own end, never for the pipe to close, so a process the script leaves behind (speech
    // going on) cannot hold it up.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setReadChannel(QProcess::StandardError);
    process.start(program, arguments);
    if (!process.waitForStarted(-1)) return -1;
    QByteArray errors;
    constexpr qsizetype kKept = 4096;
    while (!process.waitForFinished(200)) {
        if (process.state() == QProcess::NotRunning) break;
        errors += process.readAllStandardError();
        if (errors.size() > kKept) errors = errors.right(kKept);
    }
    errors += process.readAllStandardError();
    if (errors.size() > kKept) errors = errors.right(kKept);
    if (!errors.isEmpty()) {
        std::fwrite(errors.constData(), 1, std::size_t(errors.size()), stderr);
        if (errorOutput) *errorOutput = QString::fromUtf8(errors).trimmed().toStdString();
    }
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace rt
