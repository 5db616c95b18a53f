#include "PeakMemory.h"

#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTextDocument>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace bench {

namespace {

constexpr const char* kChildFlag = "--velmarin-peak";

} // namespace

qint64 statusBytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (!line.startsWith(key)) continue;
        const QByteArray kb = line.mid(key.size()).trimmed().split(' ').value(0);
        bool ok = false;
        const qint64 v = kb.toLongLong(&ok);
        return ok ? v * 1024 : -1;
    }
    return -1;
}

namespace {

// Sets the high-water mark back to the current resident set (Linux 4.0 and later).
bool resetHighWaterMark() {
    std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f) return false;
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

QByteArray readAll(const char* path) {
    QFile file(QString::fromLocal8Bit(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

int runPeakMemoryChild(int argc, char** argv) {
    if (argc != 4 || std::strcmp(argv[1], kChildFlag) != 0) return -1;
    const bool read = std::strcmp(argv[2], "read") == 0;
    std::unique_ptr<QTextDocument> source;
    if (!read) {
        // Writing starts from the document the file makes; building it is not measured.
        source = std::make_unique<QTextDocument>();
        if (!richtext::readRtf(readAll(argv[3]), source.get()).ok) return 2;
    }
    const bool hwm = resetHighWaterMark() && statusBytes("VmHWM") > 0;
    const qint64 before = statusBytes("VmRSS");
    QElapsedTimer timer;
    timer.start();
    if (read) {
        const QByteArray data = readAll(argv[3]);
        if (data.isEmpty()) return 2;
        QTextDocument document;
        if (!richtext::readRtf(data, &document).ok) return 2;
        const qint64 outputBytes = document.characterCount();
        const double seconds = timer.nsecsElapsed() / 1e9;
        // Measured while the document is still alive: the open document is what the editor keeps.
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const qint64 peak = hwm ? statusBytes("VmHWM") : qint64(usage.ru_maxrss) * 1024;
        std::printf("peak %lld %.6f %s %lld\n", static_cast<long long>(peak - before), seconds,
                    hwm ? "VmHWM" : "ru_maxrss", static_cast<long long>(outputBytes));
    } else {
        const QByteArray rtf = richtext::writeRtf(source.get());
        const double seconds = timer.nsecsElapsed() / 1e9;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        const qint64 peak = hwm ? statusBytes("VmHWM") : qint64(usage.ru_maxrss) * 1024;
        std::printf("peak %lld %.6f %s %lld\n", static_cast<long long>(peak - before), seconds,
                    hwm ? "VmHWM" : "ru_maxrss", static_cast<long long>(rtf.size()));
    }
    std::fflush(stdout);
    return 0;
}

PeakMemory measurePeakMemory(PeakOperation operation, const QString& rtfFile) {
    PeakMemory result;
    QProcess child;
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments(
        {QString::fromLatin1(kChildFlag),
         operation == PeakOperation::ReadRtf ? QStringLiteral("read") : QStringLiteral("write"),
         rtfFile});
    child.start();
    if (!child.waitForFinished(600000) || child.exitStatus() != QProcess::NormalExit ||
        child.exitCode() != 0) {
        // Its messages matter only then; otherwise they are Qt's start-up chatter.
        result.error = QStringLiteral("the measuring child failed (exit %1): %2")
                           .arg(child.exitCode())
                           .arg(QString::fromLocal8Bit(child.readAllStandardError()).trimmed());
        return result;
    }
    const QList<QByteArray> words = child.readAllStandardOutput().trimmed().split(' ');
    if (words.size() < 4 || words[0] != "peak") {
        result.error = QStringLiteral("the measuring child answered nothing usable");
        return result;
    }
    result.bytes = words[1].toLongLong();
    result.seconds = words[2].toDouble();
    result.method = QString::fromLatin1(words[3]);
    result.ok = true;
    return result;
}

} // namespace bench
