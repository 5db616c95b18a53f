#include "platform/richtext/RtfdPackage.h"

#include "platform/richtext/RtfWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QSet>
#include <QTextDocument>

#include <algorithm>

namespace richtext {

namespace {

// Bounds on what one package may make the editor load.
constexpr qint64 kMaxTextBytes = 1LL << 30;
constexpr qint64 kMaxAttachmentBytes = 256LL << 20;

const QString kTextName = QStringLiteral("TXT.rtf");

bool safeName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QChar(0)))
        return false;
    return true;
}

// Reads what the file holds, up to limit bytes. The buffer grows with the data: asking QFile for
// read(limit + 1) would allocate the whole limit (a gigabyte for a text) for every file opened.
std::optional<QByteArray> readBounded(const QString& path, qint64 limit) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) return std::nullopt;
    const qint64 size = file.size();
    if (size > limit) return std::nullopt;
    QByteArray data;
    // One more byte than announced, so that a file as large as it says ends in one read.
    data.resize(static_cast<qsizetype>(std::max<qint64>(size, 0) + 1));
    qsizetype used = 0;
    for (;;) {
        if (used == data.size()) {
            if (used > limit) return std::nullopt; // the file grew past the limit while read
            data.resize(
                static_cast<qsizetype>(std::min<qint64>(limit + 1, qint64(used) * 2 + 4096)));
        }
        const qint64 n = file.read(data.data() + used, data.size() - used);
        if (n < 0) return std::nullopt;
        if (n == 0) break;
        used += static_cast<qsizetype>(n);
    }
    if (used > limit) return std::nullopt;
    data.truncate(used);
    return data;
}

QString textFileOf(const QDir& dir) {
    if (QFileInfo(dir.filePath(kTextName)).isFile()) return dir.filePath(kTextName);
    const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden);
    for (const QString& e : entries)
        if (e.compare(kTextName, Qt::CaseInsensitive) == 0) return dir.filePath(e);
    return {};
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString siblingName(const QFileInfo& target, const char* what) {
    return target.absolutePath() + QLatin1String("/.") + target.fileName() + QLatin1Char('.') +
           QLatin1String(what) + QLatin1Char('-') +
           QString::number(QRandomGenerator::global()->generate(), 36);
}

} // namespace

ReadResult readRtfdPackage(const QString& packagePath, QTextDocument* document) {
    const QFileInfo info(packagePath);
    if (!info.isDir()) return {false, QStringLiteral("not a package folder")};
    const QDir dir(info.absoluteFilePath());
    const QString canonicalDir = QFileInfo(dir.absolutePath()).canonicalFilePath();
    const QString text = textFileOf(dir);
    if (text.isEmpty()) return {false, QStringLiteral("the package has no TXT.rtf")};
    std::optional<QByteArray> data = readBounded(text, kMaxTextBytes);
    if (!data) return {false, QStringLiteral("cannot read TXT.rtf")};

    AttachmentResolver resolver = [&](const QString& name) -> std::optional<QByteArray> {
        if (!safeName(name)) return std::nullopt;
        const QFileInfo file(dir.filePath(name));
        if (!file.exists() || !file.isFile()) return std::nullopt;
        // Links may point inside the package only.
        const QFileInfo real(file.canonicalFilePath());
        if (real.absolutePath() != canonicalDir) return std::nullopt;
        return readBounded(real.absoluteFilePath(), kMaxAttachmentBytes);
    };
    return readRtf(*data, document, resolver);
}

ReadResult writeRtfdPackage(const QTextDocument* document, const QString& packagePath) {
    if (!document) return {false, QStringLiteral("no document")};
    const QFileInfo target(QFileInfo(packagePath).absoluteFilePath());
    if (target.fileName().isEmpty() || !QFileInfo(target.absolutePath()).isDir())
        return {false, QStringLiteral("the folder for the package does not exist")};

    const QString temp = siblingName(target, "new");
    if (!QDir().mkdir(temp)) return {false, QStringLiteral("cannot create the package")};
    auto discard = [&](const QString& why) {
        QDir(temp).removeRecursively();
        return ReadResult{false, why};
    };

    bool failed = false;
    QSet<QString> used{kTextName.toLower()};
    RtfWriteOptions options;
    options.attachments = [&](const QString& wanted, const QByteArray& bytes) -> QString {
        QString name = wanted;
        name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
        name.remove(QChar(0));
        while (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
        if (name.isEmpty()) name = QStringLiteral("image");
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        const QString stem = dot > 0 ? name.left(dot) : name;
        const QString ext = dot > 0 ? name.mid(dot) : QString();
        for (int n = 2; used.contains(name.toLower()); ++n)
            name = stem + QLatin1Char(' ') + QString::number(n) + ext;
        used.insert(name.toLower());
        if (!writeFile(temp + QLatin1Char('/') + name, bytes)) failed = true;
        return name;
    };
    const QByteArray rtf = writeRtf(document, options);
    if (failed) return discard(QStringLiteral("cannot write an attachment"));
    if (!writeFile(temp + QLatin1Char('/') + kTextName, rtf))
        return discard(QStringLiteral("cannot write TXT.rtf"));

    // Swap: the old package steps aside, the new one takes its name, the old one goes.
    const QString path = target.absoluteFilePath();
    QString backup;
    if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
        backup = siblingName(target, "old");
        if (!QDir().rename(path, backup))
            return discard(QStringLiteral("cannot replace the old package"));
    }
    if (!QDir().rename(temp, path)) {
        if (!backup.isEmpty()) QDir().rename(backup, path);
        return discard(QStringLiteral("cannot put the package in place"));
    }
    if (!backup.isEmpty()) {
        if (QFileInfo(backup).isDir() && !QFileInfo(backup).isSymLink()) QDir(backup).removeRecursively();
        else QFile::remove(backup);
    }
    return {true, QString()};
}

ReadResult readRtfOrRtfd(const QString& path, QTextDocument* document) {
    const QFileInfo info(path);
    if (info.isDir()) return readRtfdPackage(path, document);
    if (!info.isFile()) return {false, QStringLiteral("no such file")};
    std::optional<QByteArray> data = readBounded(path, kMaxTextBytes);
    if (!data) return {false, QStringLiteral("cannot read the file")};
    return readRtf(*data, document);
}

ReadResult writeRtfFile(const QTextDocument* document, const QString& path) {
    if (!document) return {false, QStringLiteral("no document")};
    if (!writeFile(path, writeRtf(document))) return {false, QStringLiteral("cannot write the file")};
    return {true, QString()};
}

} // namespace richtext
