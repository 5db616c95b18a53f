// rtfconv IN OUT: converts between .rtf, .rtfd (folder), .txt and, for output, .html and .pdf,
// through the same text storage and codecs as the editor. Exit status 0 on success, 1 with a
// one-line message otherwise.
#include "platform/richtext/ListNumbering.h"
#include "platform/richtext/PdfExport.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/richtext/RtfdPackage.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTextDocument>

#include <cstdio>

namespace {

int fail(const QString& message) {
    std::fprintf(stderr, "rtfconv: %s\n", message.toLocal8Bit().constData());
    return 1;
}

QString suffixOf(const QString& path) {
    QString p = path;
    while (p.endsWith(QLatin1Char('/'))) p.chop(1);
    return QFileInfo(p).suffix().toLower();
}

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (file.write(bytes) != bytes.size()) return false;
    return file.commit();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) return fail(QStringLiteral("usage: rtfconv IN OUT"));
    const QString in = args[1], out = args[2];

    QTextDocument doc;
    const QString inType = suffixOf(in);
    if (inType == QLatin1String("txt")) {
        QFile file(in);
        if (!file.open(QIODevice::ReadOnly)) return fail(QStringLiteral("cannot read ") + in);
        doc.setPlainText(QString::fromUtf8(file.readAll()));
    } else if (QFileInfo(in).isDir() || inType == QLatin1String("rtf") ||
               inType == QLatin1String("rtfd")) {
        const richtext::ReadResult r = richtext::readRtfOrRtfd(in, &doc);
        if (!r) return fail(QStringLiteral("cannot read %1: %2").arg(in, r.error));
    } else {
        return fail(QStringLiteral("unknown input type: ") + in);
    }

    const QString outType = suffixOf(out);
    bool ok = false;
    if (outType == QLatin1String("rtfd")) {
        const richtext::ReadResult r = richtext::writeRtfdPackage(&doc, out);
        if (!r) return fail(QStringLiteral("cannot write %1: %2").arg(out, r.error));
        ok = true;
    } else if (outType == QLatin1String("rtf")) {
        ok = writeBytes(out, richtext::writeRtf(&doc));
    } else if (outType == QLatin1String("txt")) {
        // As the editor exports text: list markers with their items, no pictures.
        ok = writeBytes(out, richtext::plainTextWithListMarkers(&doc).toUtf8());
    } else if (outType == QLatin1String("html")) {
        ok = writeBytes(out, doc.toHtml().toUtf8());
    } else if (outType == QLatin1String("pdf")) {
        const QByteArray pdf = richtext::pdfFromDocument(&doc);
        ok = !pdf.isEmpty() && writeBytes(out, pdf);
    } else {
        return fail(QStringLiteral("unknown output type: ") + out);
    }
    if (!ok) return fail(QStringLiteral("cannot write ") + out);
    return 0;
}
