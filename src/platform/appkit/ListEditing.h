#pragma once
// List edits shared by the inspector bar and the list panel.

#include <QTextCursor>
#include <QTextListFormat>

namespace appkit {

// Gives the list at the cursor the style (a long list read in parts changes as one), or makes the
// cursor's paragraphs a new list of that style.
void applyListStyle(QTextCursor& cursor, QTextListFormat::Style style);
// Takes the selected paragraphs out of their lists, back to no indent.
void removeFromLists(QTextCursor& cursor);

} // namespace appkit
