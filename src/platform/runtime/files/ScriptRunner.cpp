#include "platform/runtime/files/ScriptRunner.h"

#include <QFileInfo>
#include <QProcess>

namespace rt {

int runScript(const FolderItem& script, const std::vector<std::string>& parameters) {
    if (script.isNull()) return -1;
    // An absolute path, so that the name is never looked up as a command.
    const QString program =
        QFileInfo(QString::fromStdString(script.nativePath())).absoluteFilePath();
    QStringList arguments;
    for (const std::string& p : parameters)
        arguments << QString::fromStdString(p);

    QProcess process;
    // No pipes: a process the script leaves behind (speech going on) must not hold the runner up,
    // and its messages go where the program's own go.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    if (!process.waitForStarted(-1)) return -1;
    process.waitForFinished(-1);
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace rt
