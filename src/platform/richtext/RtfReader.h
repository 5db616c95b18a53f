// Reads RTF into a QTextDocument: text with its character and paragraph attributes, lists,
// tables (nested ones too), links, pictures and RTFD attachments.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>
#include <optional>

class QTextDocument;

namespace richtext {

struct ReadResult {
    bool ok = false;
    QString error; // a short reason when ok is false
    explicit operator bool() const { return ok; }
};

// Given an attachment's file name from \NeXTGraphic, the bytes of that file, or nothing when it
// is missing or not allowed.
using AttachmentResolver = std::function<std::optional<QByteArray>(const QString& name)>;

// Replaces the document's content with the RTF data. Data that does not start as RTF is
// refused and leaves the document untouched; damaged RTF keeps what could be read.
ReadResult readRtf(QByteArrayView data, QTextDocument* document,
                   const AttachmentResolver& attachments = {});

} // namespace richtext
