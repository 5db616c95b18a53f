#include "platform/appkit/ListEditing.h"

#include "platform/richtext/RichTextProperties.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

namespace appkit {

void applyListStyle(QTextCursor& cursor, QTextListFormat::Style style) {
    if (QTextList* list = cursor.currentList()) {
        for (QTextList* part : richtext::listChain(list)) {
            QTextListFormat format = part->format();
            format.setStyle(style);
            part->setFormat(format);
        }
        return;
    }
    QTextListFormat format;
    format.setStyle(style);
    format.setIndent(1);
    cursor.createList(format);
}

void removeFromLists(QTextCursor& cursor) {
    QTextDocument* doc = cursor.document();
    const QTextBlock last = doc->findBlock(cursor.selectionEnd());
    for (QTextBlock b = doc->findBlock(cursor.selectionStart()); b.isValid(); b = b.next()) {
        if (QTextList* list = b.textList()) {
            list->remove(b);
            QTextCursor blockCursor(b);
            QTextBlockFormat format = b.blockFormat();
            format.setIndent(0);
            blockCursor.setBlockFormat(format);
        }
        if (b == last) break;
    }
}

} // namespace appkit
