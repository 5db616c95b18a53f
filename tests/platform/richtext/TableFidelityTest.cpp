// Tables as the file draws them: each cell's borders read and written back, and column widths
// that survive a round trip, empty cells included.

#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/richtext/TextLengths.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace richtext;

namespace {

QTextTable* firstTable(QTextDocument& doc) {
    for (QTextFrame* f : doc.rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(f)) return t;
    return nullptr;
}

struct Sides {
    double top, left, bottom, right;
    bool operator==(const Sides&) const = default;
};

Sides sidesOf(const QTextTableCell& cell) {
    const QTextTableCellFormat f = cell.format().toTableCellFormat();
    return {f.topBorder(), f.leftBorder(), f.bottomBorder(), f.rightBorder()};
}

} // namespace

TEST(TableFidelity, CellBordersAreReadSideBySideAndWrittenBack) {
    // A word processor's table: the first cell has all four sides, the second only a thick red
    // bottom, the third none.
    const QByteArray rtf =
        "{\\rtf1\\ansi{\\colortbl;\\red255\\green0\\blue0;}\\trowd\\trgaph108"
        "\\clbrdrt\\brdrw15\\brdrs\\clbrdrl\\brdrw15\\brdrs\\clbrdrb\\brdrw15\\brdrs"
        "\\clbrdrr\\brdrw15\\brdrs\\cellx1440"
        "\\clbrdrb\\brdrdb\\brdrw40\\brdrcf1\\cellx2880"
        "\\clbrdrt\\brdrnone\\cellx4320"
        "\\pard\\intbl A\\cell B\\cell C\\cell\\row}";
    QTextDocument doc;
    ASSERT_TRUE(readRtf(rtf, &doc).ok);
    QTextTable* table = firstTable(doc);
    ASSERT_NE(table, nullptr);
    const double thin = LengthScale::current().fromPoints(0.75);
    EXPECT_EQ(sidesOf(table->cellAt(0, 0)), (Sides{thin, thin, thin, thin}));
    EXPECT_EQ(sidesOf(table->cellAt(0, 1)), (Sides{0, 0, LengthScale::current().fromPoints(2), 0}));
    EXPECT_EQ(sidesOf(table->cellAt(0, 2)), (Sides{0, 0, 0, 0}));
    const QTextTableCellFormat red = table->cellAt(0, 1).format().toTableCellFormat();
    EXPECT_EQ(red.bottomBorderStyle(), QTextFrameFormat::BorderStyle_Double);
    EXPECT_EQ(red.bottomBorderBrush().color(), QColor(255, 0, 0));

    // Written and read again, every side is as it was.
    QTextDocument back;
    ASSERT_TRUE(readRtf(writeRtf(&doc), &back).ok);
    QTextTable* again = firstTable(back);
    ASSERT_NE(again, nullptr);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(sidesOf(again->cellAt(0, c)), sidesOf(table->cellAt(0, c))) << c;
    const QTextTableCellFormat redBack = again->cellAt(0, 1).format().toTableCellFormat();
    EXPECT_EQ(redBack.bottomBorderStyle(), QTextFrameFormat::BorderStyle_Double);
    EXPECT_EQ(redBack.bottomBorderBrush().color(), QColor(255, 0, 0));
}

TEST(TableFidelity, ColumnWidthsOfANewTableSurviveARoundTripWithEmptyCells) {
    // A table as the table panel inserts it: no width constraints, only the first cell filled.
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextTableFormat tf;
    tf.setBorder(1);
    QTextTable* made = c.insertTable(2, 3, tf);
    made->cellAt(0, 0).firstCursorPosition().insertText("x");

    QTextDocument back;
    ASSERT_TRUE(readRtf(writeRtf(&doc), &back).ok);
    QTextTable* table = firstTable(back);
    ASSERT_NE(table, nullptr);
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 3);
    for (const QTextLength& w : widths) {
        EXPECT_EQ(w.type(), QTextLength::FixedLength);
        EXPECT_GE(w.rawValue(), 36.0); // at least half an inch, never collapsed to nothing
    }
    EXPECT_EQ(widths[1].rawValue(), widths[2].rawValue());
    EXPECT_GT(table->format().border(), 0);

    // And laid out, an empty column keeps its width.
    back.setTextWidth(600);
    back.documentLayout()->documentSize();
    QTextCursor empty = table->cellAt(0, 2).firstCursorPosition();
    QTextCursor filled = table->cellAt(0, 0).firstCursorPosition();
    const QRectF emptyRect = back.documentLayout()->blockBoundingRect(empty.block());
    const QRectF filledRect = back.documentLayout()->blockBoundingRect(filled.block());
    EXPECT_GT(emptyRect.left() - filledRect.left(), 30.0);
}

TEST(TableFidelity, ATableAsWideAsTheTextStaysAsWideWithItsEmptyColumns) {
    // The table panel's table: 100 % of the text width, columns without widths of their own.
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextTableFormat tf;
    tf.setBorder(1);
    tf.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    c.insertTable(2, 3, tf)->cellAt(0, 0).firstCursorPosition().insertText("x");

    QTextDocument back;
    ASSERT_TRUE(readRtf(writeRtf(&doc), &back).ok);
    QTextTable* table = firstTable(back);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->format().width().type(), QTextLength::PercentageLength);
    EXPECT_DOUBLE_EQ(table->format().width().rawValue(), 100.0);
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 3);
    for (const QTextLength& w : widths) EXPECT_NEAR(w.rawValue(), 100.0 / 3, 0.1);

    // Laid out at any width, the last (empty) column reaches the right side of the text.
    for (qreal textWidth : {500.0, 900.0}) {
        back.setTextWidth(textWidth);
        const QRectF last = back.documentLayout()->blockBoundingRect(
            table->cellAt(0, 2).firstCursorPosition().block());
        EXPECT_GT(last.left(), textWidth * 0.6) << textWidth;
    }
}

TEST(TableFidelity, RowsOfMoreEdgesThanATableHoldsKeepEveryCellsText) {
    // Two rows of 40 cells whose edges all differ: 80 edges, more columns than a table keeps.
    QByteArray rtf = "{\\rtf1\\ansi";
    for (int row = 0; row < 2; ++row) {
        rtf += "\\trowd";
        for (int c = 1; c <= 40; ++c) rtf += "\\cellx" + QByteArray::number(c * 200 + row * 50);
        rtf += "\\pard\\intbl ";
        for (int c = 0; c < 40; ++c) rtf += "r" + QByteArray::number(row) + "c" + QByteArray::number(c) + "\\cell ";
        rtf += "\\row";
    }
    rtf += "}";
    QTextDocument doc;
    ASSERT_TRUE(readRtf(rtf, &doc).ok);
    QTextTable* table = firstTable(doc);
    ASSERT_NE(table, nullptr);
    EXPECT_LE(table->columns(), 63);
    const QString text = doc.toPlainText();
    for (int row = 0; row < 2; ++row)
        for (int c = 0; c < 40; ++c)
            EXPECT_TRUE(text.contains(QStringLiteral("r%1c%2\n").arg(row).arg(c)) ||
                        text.endsWith(QStringLiteral("r%1c%2").arg(row).arg(c)))
                << row << "," << c;
}

TEST(TableFidelity, RowsOfMoreCellsThanEdgesHaveAColumnForEachCell) {
    // One edge for four cells: the edges tell nothing, each cell is a column of its own.
    QTextDocument doc;
    ASSERT_TRUE(readRtf("{\\rtf1\\ansi\\trowd\\cellx10836\\pard\\intbl A\\cell B\\cell C\\cell D"
                        "\\cell\\row\\trowd\\cellx10836\\pard\\intbl E\\cell F\\cell\\row}",
                        &doc)
                    .ok);
    QTextTable* table = firstTable(doc);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->columns(), 4);
    EXPECT_EQ(table->rows(), 2);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(table->cellAt(0, c).firstCursorPosition().block().text(), QString(QChar('A' + c)));
}
