// Generated styled Japanese RTF for the benchmarks: headings, justified and indented paragraphs of
// runs in bold, italic, underline, colours and sizes, bulleted and numbered lists, tables and
// links, the way the text view and word processors write them. The same seed gives the same bytes.
#pragma once

#include <QByteArray>

#include <cstddef>

namespace bench {

enum class JapaneseEncoding {
    Unicode,  // \uc0\uN for everything beyond ASCII, as the text view writes it
    ShiftJis, // \ansicpg932 and \fcharset128: \'hh pairs and raw double-byte runs
};

// A complete RTF document of at least targetBytes: the last paragraph, list or table may take
// it a few kilobytes beyond.
QByteArray styledJapaneseRtf(size_t targetBytes, JapaneseEncoding encoding, unsigned seed = 1);

} // namespace bench
