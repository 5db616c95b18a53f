// libFuzzer target: any bytes as RTF. The reader must neither crash nor hang; whatever it makes
// of the bytes must survive the writer (whole, as a range and with attachments) and be
// readable again, and reading in parts beside the build must make the same document.
#include "FuzzSupport.h"

#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QTextDocument>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::startApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // Attachments named in \NeXTGraphic resolve to a small picture, except names starting with
    // "x", which are missing.
    const richtext::AttachmentResolver resolver =
        [](const QString& name) -> std::optional<QByteArray> {
        if (name.startsWith(QLatin1Char('x'))) return std::nullopt;
        return fuzz::tinyPng();
    };
    QTextDocument doc;
    if (!richtext::readRtf(bytes, &doc, resolver).ok) return 0;

    const QByteArray again = richtext::writeRtf(&doc);
    QTextDocument inParts;
    if (!richtext::readRtf(bytes, &inParts, resolver, {1, true}).ok) std::abort();
    if (richtext::writeRtf(&inParts) != again) std::abort();
    QTextDocument back;
    if (!richtext::readRtf(again, &back).ok) std::abort(); // our own output must read as RTF

    richtext::RtfWriteOptions range;
    const int chars = doc.characterCount();
    range.from = static_cast<int>(size % static_cast<size_t>(chars + 1));
    range.to = range.from + static_cast<int>((size / 7) % static_cast<size_t>(chars + 1));
    int attachments = 0;
    range.attachments = [&](const QString& name, const QByteArray&) {
        return name + QString::number(++attachments);
    };
    QTextDocument part;
    if (!richtext::readRtf(richtext::writeRtf(&doc, range), &part).ok) std::abort();
    return 0;
}
