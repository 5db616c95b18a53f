// Properties and helpers that the reader, the writer and the text view share for attachments,
// lists and tables in a QTextDocument.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextFormat>

class QTextCharFormat;
class QTextDocument;
class QTextImageFormat;
class QTextList;
class QTextListFormat;

namespace richtext {

enum Property : int {
    // QTextImageFormat: the attachment's file name inside an RTFD package (a re-save keeps it).
    AttachmentFileName = QTextFormat::UserProperty + 0x5200,
    // QTextListFormat: a Cocoa marker that Qt has no style for ("hyphen", "check", ...), so
    // that the writer gives back the marker the document had.
    ListMarkerName,
    // QTextTableFormat: per column, whether its width was fixed (cellx) rather than automatic.
    TableColumnsAuto,
    // QTextListFormat: the number the list starts at, when not 1.
    ListStartNumber,
    // QTextListFormat: lists that carry the same number are parts of one long list, in
    // document order (see listChain). Qt marks every item of a QTextList as changed each time
    // a paragraph joins it, so one list of n items costs n*n/2 block look-ups to build (20,000
    // items: a minute); the reader builds a long list as parts of at most listPartItems items
    // instead, each later part with ListStartNumber set to the number of its first item. The
    // writer writes the parts as one list.
    ListChain,
    // QTextTableFormat: tables that carry the same number are parts of one long table, in
    // document order, each part's rows following the last row of the part before it; an empty
    // paragraph lies between two parts (Qt needs one between two frames) that is no text of the
    // document (see TableChain.h). The writer writes the parts as one table.
    TableChain,
    // QTextCharFormat: the font families as one text (see setFontFamilies).
    FontFamiliesKey,
    // QTextCharFormat of a ruby's base text: the reading shown small above it (beside it in
    // vertical writing). The text is the base; the reading is no text of the document. A file
    // keeps ruby as an EQ field, `EQ <switches> \o\<alignment>(\s\up <raise>(reading),base)`;
    // the other properties keep that field's parts, so that it is written back as it was read:
    RubyText,
    RubyAlignment, // QString: "ad", "al", "ac", "ar" (\o's alignment switch), empty for none
    RubyRaise,     // int: \up's raise of the reading in points
    RubySwitches,  // QString: the \* switches before \o (\* jc2, \* hps10, \* "Font:..."), as read
    // QTextListFormat: the marker of a numbered level as its list table spells it, with %1 to %9
    // standing for the numbers of levels 1 to 9 ("%1.%2." shows "1.1." on a second level) and
    // %% for a percent sign. Absent: the number and the format's prefix and suffix.
    ListLevelText,
    // QTextListFormat: the text of a bullet that none of Qt's styles draws ("–", "★").
    ListBulletText,
    // QTextListFormat: lists with the same number are the levels of one list of the file (its
    // \ls); a level's marker takes the numbers of the items of the levels above it from these.
    ListFamily,
    // QTextBlockFormat of a list item: where its marker starts, from its text's start, in layout
    // units (a file's first-line indent of a list item, negative before the text). The text view
    // draws such markers itself. Absent: a blank's width before the text, as Qt's layout does.
    ListMarkerOffset,
};

// The indent of each list level in Qt's layouts, in layout units (QTextDocument's default
// indentWidth). A list item whose file gives its left indent has a left margin that makes up
// the difference, so that its text starts where the file says.
constexpr double kListLevelIndent = 40;

// The distance between default tab stops in Qt's layouts where a document sets none, in layout
// units.
constexpr double kDefaultTabDistance = 80;

// Sets the format's font families, and FontFamiliesKey with them. Qt hashes a list of names as
// its type alone, so formats that differ only in their font share one hash, and Qt's format
// collection compares each new format with all of them: a document of thousands of fonts took
// minutes to build. A text hashes by its value. Every place that sets families goes through here,
// so that a merged format never keeps the key of the families it replaced.
void setFontFamilies(QTextCharFormat& format, const QStringList& families);

// QTextCharFormat: the font a file or a writer named, where the format's families render it in
// another face (see FontNameMap::renderingFamilies); empty where the families name it.
// setFontFamilies sets it empty, so that a font chosen later replaces it in a merge too.
constexpr int kOriginalFontFamily = QTextFormat::UserProperty + 0x5280;

// Sets the format's font to the one a file or a writer names: the families that render it and,
// where they do not name it, kOriginalFontFamily. Where no face of its own renders it, the
// format takes `defaultFamilies`, or none (the document's default font) when that is empty.
void setFontName(QTextCharFormat& format, const QString& name,
                 const QStringList& defaultFamilies = {});

// The font a format's text is in as its file and its writer name it: what the writer writes
// and what the font controls show. Empty where the format names no font.
QString fontFamilyOf(const QTextCharFormat& format);

// The most items the reader puts in one QTextList. Each item that joins a part costs a look-up
// of every item already in it, so parts are short; the view, the layouts and the writer number
// the items across all parts of one list (ListNumbering), so no part shows where it begins.
constexpr int kBulletListPartItems = 128;
constexpr int kNumberedListPartItems = 128;
int listPartItems(const QTextListFormat& format);

// The lists that make up the long list `list` belongs to, in document order; just `list` when
// it was not split. A change meant for the whole list (its style, say) goes to each of them.
QList<QTextList*> listChain(QTextList* list);

// "png", "jpeg", "gif", "tiff", "bmp" from the leading bytes, or "" when unknown.
QString imageTypeOf(const QByteArray& bytes);

// The encoded bytes of the image an image format shows: the bytes the document was read with
// when the resource holds them, otherwise the image encoded as PNG. Empty if there is none.
QByteArray imageBytes(const QTextDocument* document, const QTextImageFormat& format);

// The pixel size of encoded image bytes without decoding the whole picture (0x0 if unreadable).
QSize imagePixelSize(const QByteArray& bytes);

} // namespace richtext
