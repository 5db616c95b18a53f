// Test support: a document reduced to what the checks compare (paragraph text, emphasis spans,
// list depth, links, table structure), built either from a QTextDocument or from pandoc's JSON.
#pragma once

#include <QString>
#include <QStringList>

class QTextDocument;

namespace richtext::outline {

// One line per paragraph or table, e.g.
//   P|L2o|text|**bold**|_emph_|[click me](#x)
//   T{a;b|c/d|e}
QStringList outlineOf(const QTextDocument& document);

// The same from a pandoc document in JSON (pandoc -t json); footnotes become their number in
// the text and paragraphs at the end, as the reader keeps them.
QStringList outlineOfPandocJson(const QByteArray& json);

// Runs pandoc on a file (format "native" or "rtf") and answers its JSON, or empty on failure.
QByteArray pandocJson(const QString& path, const QString& format);

// A full dump of text and modelled attributes, for round-trip equality.
QString dumpOf(const QTextDocument& document);

} // namespace richtext::outline
