// The numbers and markers list items show. Qt numbers the items of each QTextList from 1; a
// list that starts elsewhere, or a long list read as several chained parts, shows numbers of its
// own, which the text view draws itself (see ownListMarkers) and the exports write as text.
#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextListFormat>

class QTextBlock;
class QTextDocument;
class QTextList;

namespace richtext {

// Whether the style numbers its items (decimal, alphabetic, roman) rather than marking them.
bool isNumberedStyle(QTextListFormat::Style style);

// A number in the list style's notation: "7", "g", "vii", "VII".
QString listNumberText(const QTextListFormat& format, int number);

// The text after a number: the format's own suffix, or "." where it names none, as Qt draws it.
QString listNumberSuffix(const QTextListFormat& format);

// The marker of an item as shown: "7." (with the format's prefix and suffix, or as its level
// text spells it, "1.7." with the numbers of the items above it in `levelNumbers`, by level) or
// "•", "◦", "▪" or the bullet text of the format.
QString listMarkerText(const QTextListFormat& format, int number,
                       const QStringList& levelNumbers = {});

// Whether the format's marker is one that Qt has no style for (a level text, a bullet text).
bool hasMarkerOfItsOwn(const QTextListFormat& format);

// Numbers of the items of a document, chained parts and start numbers taken into account. The
// chains are looked up once per numbering: make one for a pass over the document.
class ListNumbering {
public:
    explicit ListNumbering(const QTextDocument* document) : document_(document) {}

    // The number of a list item; 0 for a block that is in no list.
    int number(const QTextBlock& block);
    // Its marker as shown; empty for a block in no list.
    QString marker(const QTextBlock& block);

private:
    struct Part {
        int start = 1;  // the number of the part's first item
    };
    Part partOf(QTextList* list);
    QStringList levelNumbers(const QTextBlock& block, const QTextListFormat& format);

    const QTextDocument* document_;
    QHash<QTextList*, Part> parts_;
    bool chainsRead_ = false;
    QHash<int, QList<QTextList*>> chains_; // ListChain value -> parts in document order
};

// Whether Qt's own numbering shows the list right: it starts at 1 and is not one part of several.
bool qtNumbersListRight(QTextList* list);

// Marks each item of the list so that the text view draws its marker itself, with the number it
// really has (Qt's layout draws no marker for a block whose own list style is undefined).
void takeOverListMarkers(QTextList* list);

// Whether the text view draws the block's marker (see takeOverListMarkers).
bool drawsOwnListMarker(const QTextBlock& block);

// The plain text of [from, to) with each list item's marker and a tab before it, as the text is
// shown; otherwise as QTextDocument::toPlainText writes it, without the pictures' object characters.
QString plainTextWithListMarkers(const QTextDocument* document, int from = 0, int to = -1);

} // namespace richtext
