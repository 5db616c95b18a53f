// RTFD packages: a folder NAME.rtfd (any letter case) holding TXT.rtf and one file per
// attachment. Writing is atomic: the new package is built beside the old one and swapped in
// only when complete.
#pragma once

#include "platform/richtext/RtfReader.h"

#include <QString>

class QTextDocument;

namespace richtext {

// Reads the package folder into the document. Attachment names from the file never reach
// outside the package: names with path separators, "..", or links leading out are refused.
ReadResult readRtfdPackage(const QString& packagePath, QTextDocument* document);

// Writes the document as a package at packagePath, replacing what is there only on success.
ReadResult writeRtfdPackage(const QTextDocument* document, const QString& packagePath);

// A folder is read as an RTFD package, a file as RTF.
ReadResult readRtfOrRtfd(const QString& path, QTextDocument* document);

// Writes the RTF of the whole document to a file, replacing it only once the data is complete.
ReadResult writeRtfFile(const QTextDocument* document, const QString& path);

} // namespace richtext
