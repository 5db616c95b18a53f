// Writes a QTextDocument as RTF in the dialect of the macOS text view: the header with \cocoartf,
// font and colour tables, \expandedcolortbl, \uc0\uN for everything beyond ASCII, lists in
// \listtable, tables as \trowd...\cell...\row (nested with \itap), links as HYPERLINK fields.
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QTextDocument;

namespace richtext {

// Collects an attachment for an RTFD package: given the name the picture had (or a suggested
// one) and its bytes, stores it and answers the file name it is stored under.
using AttachmentSink = std::function<QString(const QString& name, const QByteArray& bytes)>;

struct RtfWriteOptions {
    int from = 0;  // character range [from, to) of the document; to < 0 means to the end
    int to = -1;
    AttachmentSink attachments; // set: pictures become \NeXTGraphic; unset: \pict
};

QByteArray writeRtf(const QTextDocument* document, const RtfWriteOptions& options = {});

} // namespace richtext
