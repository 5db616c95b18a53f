// The text area's character and line counts, which it keeps between changes: after any edit they
// equal a full count of the plain text, and while nothing changes the change serial stays.

#include "TextViewFixture.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <random>

using textview_test::TextViewTest;

namespace {

struct FullCount {
    std::int64_t length, lastLine;
};

FullCount countPlainText(const QTextDocument* doc) {
    const QString plain = doc->toPlainText();
    return {std::int64_t(plain.toUcs4().size()), std::int64_t(plain.count(u'\n'))};
}

} // namespace

TEST_F(TextViewTest, CountsEqualAFullCountAfterRandomEdits) {
    area->setText("はじめの行\n二行目");
    std::mt19937 random(11);
    const QString pieces[] = {QStringLiteral("a"),
                              QStringLiteral("漢字かな"),
                              QStringLiteral("\n"),
                              QString(QChar::LineSeparator),
                              QString::fromUcs4(U"\U0001F600x\U00020BB7"),
                              QStringLiteral("\t ")};
    for (int step = 0; step < 300; ++step) {
        QTextDocument* doc = editor()->document();
        QTextCursor c(doc);
        const int end = doc->characterCount() - 1;
        c.setPosition(int(random() % (end + 1)));
        switch (random() % 8) {
        case 0:
        case 1:
        case 2:
            c.insertText(pieces[random() % std::size(pieces)]);
            break;
        case 3:
            c.setPosition(std::min(end, c.position() + int(random() % 5)), QTextCursor::KeepAnchor);
            c.removeSelectedText();
            break;
        case 4:
            doc->undo();
            break;
        case 5:
            doc->redo();
            break;
        case 6:
            if (step % 50 == 6)
                c.insertTable(2, 2);
            else
                c.insertBlock();
            break;
        case 7:
            if (step % 40 == 7)
                area->setText("新しい\n本文");
            else {
                c.setPosition(std::min(end, c.position() + 3), QTextCursor::KeepAnchor);
                QTextCharFormat bold;
                bold.setFontWeight(QFont::Bold);
                c.mergeCharFormat(bold);
            }
            break;
        }
        const FullCount full = countPlainText(editor()->document());
        ASSERT_EQ(area->length(), full.length) << "step " << step;
        ASSERT_EQ(area->lineNumAtCharPos(area->length()), full.lastLine) << "step " << step;
        ASSERT_EQ(area->lineNumAtCharPos(full.length + 7), full.lastLine) << "step " << step;
    }
}

TEST_F(TextViewTest, TheChangeSerialMovesWithTheTextAndOnlyThen) {
    area->setText("abc\ndef");
    const std::uint64_t before = area->changeSerial();
    EXPECT_EQ(area->length(), 7);
    area->setSelStart(2);
    EXPECT_EQ(area->changeSerial(), before) << "reading and moving the caret change nothing";

    type(editor(), QStringLiteral("x"));
    const std::uint64_t typed = area->changeSerial();
    EXPECT_NE(typed, before);
    EXPECT_EQ(area->length(), 8);

    // A document put in place of the old one is another text, even before anything is edited.
    auto* fresh = new QTextDocument;
    QTextCursor(fresh).insertText(QStringLiteral("1\n2\n3"));
    editor()->replaceDocument(fresh);
    EXPECT_NE(area->changeSerial(), typed);
    EXPECT_EQ(area->length(), 5);
    EXPECT_EQ(area->lineNumAtCharPos(5), 2);
    EXPECT_EQ(area->lineNumAtCharPos(2), 1) << "positions inside the text are counted as before";
}
