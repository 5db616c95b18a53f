// libFuzzer target: an RTFD package folder made from the input, read back. The input is the
// TXT.rtf, then any number of parts, each starting on a line of its own:
//   "#file NAME"  the bytes up to the next part are the attachment NAME
//   "#link NAME"  NAME is a symbolic link to a file outside the package
// Beside the package lies a file with secret bytes; nothing of it may reach the document, by a
// name with a path, "..", or a link. What was read is written as a package again: the names it
// carries must not put files anywhere but in that package.
#include "FuzzSupport.h"

#include "platform/richtext/RichTextProperties.h"
#include "platform/richtext/RtfdPackage.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

QTemporaryDir* base = nullptr;
QByteArray secret;

QString packagePath() {
    return base->filePath(QStringLiteral("p.rtfd"));
}

// A name the fuzzer may create inside the package: no separators, no dot names, not too long.
QString usableName(QByteArray raw) {
    raw.replace('/', '_');
    raw.replace('\0', '_');
    raw = raw.left(80);
    const QString name = QString::fromUtf8(raw);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')))
        return {};
    return name;
}

bool writeBytes(const QString& path, QByteArrayView bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes.data(), bytes.size()) == bytes.size();
}

void checkNoSecret(const QTextDocument& doc) {
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            if (!f.isImageFormat()) continue;
            const QByteArray bytes = richtext::imageBytes(&doc, f.toImageFormat());
            if (bytes.contains(secret.mid(8))) {
                std::fprintf(stderr, "a file from outside the package reached the document\n");
                std::abort();
            }
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::startApplication();
    base = new QTemporaryDir();
    if (!base->isValid()) std::abort();
    secret = QByteArray("\x89PNG\r\n\x1a\n", 8);
    for (int i = 0; i < 4; ++i)
        secret += QByteArray::number(QRandomGenerator::system()->generate64(), 36);
    if (!writeBytes(base->filePath(QStringLiteral("secret.png")), secret)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString pkg = packagePath();
    QDir(pkg).removeRecursively();
    if (!QDir().mkdir(pkg)) std::abort();

    // Cut the input into its parts.
    qsizetype partStart = input.indexOf(QByteArrayView("\n#"));
    const QByteArrayView text = partStart < 0 ? input : input.first(partStart);
    if (!writeBytes(pkg + QStringLiteral("/TXT.rtf"), text)) std::abort();
    int parts = 0;
    while (partStart >= 0 && parts < 8) {
        const qsizetype headStart = partStart + 2;
        const qsizetype headEnd = input.indexOf('\n', headStart);
        if (headEnd < 0) break;
        const QByteArrayView head = input.sliced(headStart, headEnd - headStart);
        // The header's own line end may start the next part: the body is empty then.
        const qsizetype next = input.indexOf(QByteArrayView("\n#"), headEnd);
        const qsizetype bodyEnd = std::max(headEnd + 1, next < 0 ? input.size() : next);
        const QByteArrayView body = input.sliced(headEnd + 1, bodyEnd - headEnd - 1);
        partStart = next;
        ++parts;
        if (head.startsWith("file ")) {
            const QString name = usableName(head.sliced(5).toByteArray());
            if (!name.isEmpty()) writeBytes(pkg + QLatin1Char('/') + name, body);
        } else if (head.startsWith("link ")) {
            const QString name = usableName(head.sliced(5).toByteArray());
            if (!name.isEmpty())
                QFile::link(QStringLiteral("../secret.png"), pkg + QLatin1Char('/') + name);
        }
    }

    QTextDocument doc;
    if (!richtext::readRtfdPackage(pkg, &doc).ok) return 0;
    checkNoSecret(doc);

    const QString out = base->filePath(QStringLiteral("out.rtfd"));
    if (!richtext::writeRtfdPackage(&doc, out).ok) std::abort();
    const QStringList beside =
        QDir(base->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    if (beside.size() != 3) { // secret.png, p.rtfd and out.rtfd
        std::fprintf(stderr, "writing the package left %s\n", qPrintable(beside.join(' ')));
        std::abort();
    }
    QTextDocument back;
    if (!richtext::readRtfOrRtfd(out, &back).ok) std::abort();
    return 0;
}
