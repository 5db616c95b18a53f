// RTFD packages: a folder NAME.rtfd (any letter case) holding TXT.rtf and one file per
// attachment. Writing is atomic: the new package is built in a hidden working folder beside the
// old one, synced, and swapped in only when complete (see PackageWorkFolder.h).
#pragma once

#include "platform/richtext/PackageWorkFolder.h"
#include "platform/richtext/RtfReader.h"

#include <QString>

class QTextDocument;

namespace richtext {

// Reads the package folder into the document. Neither TXT.rtf nor an attachment name reaches
// outside the package: names with path separators, "..", links leading out, and anything but a
// regular file are refused.
ReadResult readRtfdPackage(const QString& packagePath, QTextDocument* document);

// Writes the document as a package at packagePath, replacing what is there only on success.
// Only a package is replaced: a file or a folder without TXT.rtf of that name, or a read-only
// package, is refused and left as it is. Pictures with the same bytes share one file.
ReadResult writeRtfdPackage(const QTextDocument* document, const QString& packagePath,
                            PackageSwap swap = PackageSwap::Exchange);

// A folder is read as an RTFD package, a file as RTF.
ReadResult readRtfOrRtfd(const QString& path, QTextDocument* document);

// Writes the RTF of the whole document to a file, replacing it only once the data is complete.
ReadResult writeRtfFile(const QTextDocument* document, const QString& path);

} // namespace richtext
