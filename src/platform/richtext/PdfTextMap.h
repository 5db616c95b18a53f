// The text map (/ToUnicode) of a PDF written by QPdfWriter, mended for CJK fonts.
//
// The CJK faces draw a Kangxi or CJK radical and its ideograph with one glyph (⽇ U+2F47 and
// 日 U+65E5). Qt's PDF engine names each glyph by the lowest code point that reaches it, so
// copying or searching an exported page gives radicals in place of everyday kanji. These
// functions rewrite the destinations of those maps to the ideograph and leave the rest of the
// file as it was.
#pragma once

#include <QByteArray>
#include <QHash>

class QTextDocument;

namespace richtext {

// Radical code point -> the ideograph a document's own fonts draw with the radical's glyph.
// It settles the cases where compatibility decomposition names another form than the face
// shows: the Japanese faces draw ⼾ U+2F3E as 戸 U+6238, whose decomposition is 戶 U+6236.
using RadicalPreference = QHash<char32_t, char32_t>;

// The ideograph a text map names for `codePoint`: for a code point in U+2E80..U+2FDF, the
// preferred ideograph or else its compatibility decomposition when that is one CJK unified
// ideograph; any other code point is answered unchanged. A radical the writer really typed
// shares the glyph, so it reads back as the ideograph too; that loss is the price of a page
// whose everyday text copies right.
char32_t ideographForRadical(char32_t codePoint, const RadicalPreference& preferred = {});

// A ToUnicode CMap with every radical destination (bfchar, bfrange, ranges given as arrays)
// named by its ideograph. A range whose run of destinations holds a radical is written out as
// an array. Answers `cmap` itself when nothing changes or the map cannot be read.
QByteArray ideographTextMap(const QByteArray& cmap, const RadicalPreference& preferred = {});

// The PDF with every /ToUnicode stream passed through ideographTextMap: the streams are
// decoded (none or FlateDecode), rewritten, encoded as before, and the object offsets of the
// cross-reference table and startxref follow the new lengths. Answers `pdf` itself when no map
// changes or the file is not laid out as QPdfWriter writes it (one classic xref section): a
// file with radicals in its text map is better than a broken one.
QByteArray pdfWithIdeographTextMaps(const QByteArray& pdf, const RadicalPreference& preferred = {});

// Which ideograph each radical stands for in `document`: the one of its characters that one
// of its fonts (or the face that font falls back to for Japanese) draws with the radical's
// glyph. A radical whose glyph matches none or several of the characters is left out.
RadicalPreference radicalPreferencesFor(const QTextDocument* document);

} // namespace richtext
