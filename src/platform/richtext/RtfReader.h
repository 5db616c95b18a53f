// Reads RTF into a QTextDocument: text with its character and paragraph attributes (Japanese
// runs in their associated fonts and sizes), lists, tables (nested ones too), links, ruby,
// pictures, the text and pictures of shapes, and RTFD attachments.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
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
// Long data (half a megabyte on) is read in a thread of its own, which hands the model over in
// parts that this thread builds into the document meanwhile.
ReadResult readRtf(QByteArrayView data, QTextDocument* document,
                   const AttachmentResolver& attachments = {});

// How a read goes about it; readRtf chooses by the data's length. The document comes out the
// same whichever way it is read.
struct ReadPlan {
    std::size_t partBlocks = 0; // top-level blocks handed over at a time; 0: all at the end
    bool besideBuild = false;   // the reading in a thread of its own, beside the building
};
ReadResult readRtf(QByteArrayView data, QTextDocument* document,
                   const AttachmentResolver& attachments, const ReadPlan& plan);

} // namespace richtext
