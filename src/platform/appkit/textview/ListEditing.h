#pragma once
// List edits shared by the inspector bar, the list panel and the text view's Backspace.

#include <QTextCursor>
#include <QTextListFormat>

namespace appkit {

// Gives the list at the cursor the style (a long list read in parts changes as one), or makes the
// cursor's paragraphs a new list of that style.
void applyListStyle(QTextCursor& cursor, QTextListFormat::Style style);
// Takes the selected paragraphs out of their lists. A paragraph that leaves a list lines up with
// the plain paragraphs around it: it takes the left indent of the nearest paragraph before it
// that is in no list (after it, when there is none before), in the same table cell or frame, and
// no indent when there is none at all. What only a list item has goes with the list: the left
// margin a file's item has to make up for its list's own indent, and where its marker stands.
void removeFromLists(QTextCursor& cursor);

} // namespace appkit
