#include "platform/appkit/textview/ListEditing.h"

#include "platform/richtext/RichTextProperties.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <optional>

namespace appkit {

namespace {

struct PlainIndent {
    double leftMargin = 0;
    int indent = 0;
};

// Where a paragraph stands: its frame and, in a table, its cell.
struct Place {
    const QTextFrame* frame = nullptr;
    int row = -1, column = -1;
    friend bool operator==(const Place&, const Place&) = default;
};

Place placeOf(const QTextBlock& block) {
    const QTextCursor c(block);
    Place place{c.currentFrame()};
    if (const QTextTable* table = c.currentTable()) {
        const QTextTableCell cell = table->cellAt(block.position());
        place.row = cell.row();
        place.column = cell.column();
    }
    return place;
}

std::optional<PlainIndent> plainIndentOf(const QTextBlock& block, const Place& place) {
    if (block.textList() || placeOf(block) != place) return std::nullopt;
    const QTextBlockFormat f = block.blockFormat();
    return PlainIndent{f.leftMargin(), f.indent()};
}

// The indent of the plain paragraphs around the block: the nearest one before it in its place,
// else the nearest one after it. The walk ends at the first plain paragraph of another place.
PlainIndent plainIndentAround(const QTextBlock& block) {
    const Place place = placeOf(block);
    for (QTextBlock b = block.previous(); b.isValid(); b = b.previous()) {
        if (const auto plain = plainIndentOf(b, place)) return *plain;
        if (!b.textList()) break;
    }
    for (QTextBlock b = block.next(); b.isValid(); b = b.next()) {
        if (const auto plain = plainIndentOf(b, place)) return *plain;
        if (!b.textList()) break;
    }
    return {};
}

void takeOutOfList(QTextBlock block, QTextList* list, PlainIndent plain) {
    list->remove(block);
    QTextBlockFormat format = block.blockFormat();
    format.setIndent(plain.indent);
    format.setLeftMargin(plain.leftMargin);
    format.clearProperty(richtext::ListMarkerOffset);
    format.clearProperty(QTextFormat::ListStyle);
    QTextCursor(block).setBlockFormat(format);
}

} // namespace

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
    // Found once for the paragraphs of one place: the plain paragraphs around a long list lie
    // at its ends.
    std::optional<Place> place;
    PlainIndent plain;
    for (QTextBlock b = doc->findBlock(cursor.selectionStart()); b.isValid(); b = b.next()) {
        if (QTextList* list = b.textList()) {
            if (const Place own = placeOf(b); own != place) {
                place = own;
                plain = plainIndentAround(b);
            }
            takeOutOfList(b, list, plain);
        }
        if (b == last) break;
    }
}

} // namespace appkit
