// Tables as the file draws them: each cell's borders read and written back, and column widths
// that survive a round trip, empty cells included.

#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/richtext/RtfdPackage.h"
#include "platform/richtext/TextLengths.h"

#include <QAbstractTextDocumentLayout>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

#include <functional>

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

// The padding a cell's text has on each side, its own or the table's.
Sides paddingOf(QTextTable* table, int row, int column) {
    const QTextTableCellFormat f = table->cellAt(row, column).format().toTableCellFormat();
    const double shared = table->format().cellPadding();
    auto side = [&](QTextFormat::Property p) {
        return f.hasProperty(p) ? f.doubleProperty(p) : shared;
    };
    return {side(QTextFormat::TableCellTopPadding), side(QTextFormat::TableCellLeftPadding),
            side(QTextFormat::TableCellBottomPadding), side(QTextFormat::TableCellRightPadding)};
}

// The colour of a cell's left line as it is drawn: the cell's own line (black unless it names a
// colour), else the table's.
QColor leftLineColorOf(QTextTable* table, int row, int column) {
    const QTextTableCellFormat f = table->cellAt(row, column).format().toTableCellFormat();
    if (!f.hasProperty(QTextFormat::TableCellLeftBorder)) return table->format().borderBrush().color();
    const QBrush brush = f.leftBorderBrush();
    return brush.style() == Qt::NoBrush ? QColor(Qt::black) : brush.color();
}

void expectNear(const Sides& got, const Sides& expected, const char* where) {
    const double twip = LengthScale::current().fromTwips(1);
    EXPECT_NEAR(got.top, expected.top, twip) << where;
    EXPECT_NEAR(got.left, expected.left, twip) << where;
    EXPECT_NEAR(got.bottom, expected.bottom, twip) << where;
    EXPECT_NEAR(got.right, expected.right, twip) << where;
}

} // namespace

TEST(TableFidelity, CellPaddingAndBorderColourSurviveRtfAndRtfd) {
    // A table as the table panel inserts it (grey lines, padded cells), one cell padded on its own.
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextTableFormat tf;
    tf.setBorder(1);
    tf.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    tf.setBorderBrush(QColor(0x80, 0x80, 0x80));
    tf.setCellPadding(4);
    tf.setCellSpacing(0);
    QTextTable* table = c.insertTable(2, 2, tf);
    QTextTableCellFormat own = table->cellAt(0, 1).format().toTableCellFormat();
    own.setLeftPadding(10);
    own.setTopPadding(2);
    table->cellAt(0, 1).setFormat(own);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("表"));

    const QByteArray rtf = writeRtf(&doc);
    // As office programs read them: padding in twips with its unit, the line's colour from the
    // colour table, a cell's left padding as \clpadt.
    const QByteArray pad = QByteArray::number(LengthScale::current().toTwips(4));
    EXPECT_TRUE(rtf.contains("\\trpaddfl3\\trpaddl" + pad + "\\trpaddft3\\trpaddt" + pad)) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\clpadft3\\clpadt" +
                             QByteArray::number(LengthScale::current().toTwips(10))))
        << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\red128\\green128\\blue128;")) << rtf.constData();
    const QByteArray line = QByteArray::number(LengthScale::current().toTwips(1));
    EXPECT_TRUE(rtf.contains("\\clbrdrl\\brdrs\\brdrw" + line + "\\brdrcf1")) << rtf.constData();

    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("表.rtfd"));
    ASSERT_TRUE(writeRtfdPackage(&doc, package).ok);
    struct Case {
        const char* name;
        std::function<bool(QTextDocument*)> read;
    } cases[] = {
        {"rtf", [&](QTextDocument* d) { return readRtf(rtf, d).ok; }},
        {"rtfd", [&](QTextDocument* d) { return readRtfOrRtfd(package, d).ok; }},
    };
    for (const Case& k : cases) {
        QTextDocument back;
        ASSERT_TRUE(k.read(&back)) << k.name;
        QTextTable* again = firstTable(back);
        ASSERT_NE(again, nullptr) << k.name;
        for (int r = 0; r < 2; ++r) {
            for (int col = 0; col < 2; ++col) {
                expectNear(paddingOf(again, r, col), paddingOf(table, r, col), k.name);
                EXPECT_EQ(leftLineColorOf(again, r, col), QColor(0x80, 0x80, 0x80)) << k.name;
            }
        }
    }
}

TEST(TableFidelity, OfficeCellPaddingIsReadOnTheSidesItMeans) {
    // An office program's row: no row padding, each cell 108 twips to the left (\clpadt) and
    // the right, 30 twips above (\clpadl).
    const QByteArray rtf =
        "{\\rtf1\\ansi\\trowd\\trgaph108\\trpaddft3\\trpaddt0\\trpaddfl3\\trpaddl0\\trpaddfb3"
        "\\trpaddb0\\trpaddfr3\\trpaddr0\\clpadft3\\clpadt108\\clpadfl3\\clpadl30\\clpadfr3"
        "\\clpadr108\\cellx2000\\cellx4000\\pard\\intbl A\\cell B\\cell\\row}";
    QTextDocument doc;
    ASSERT_TRUE(readRtf(rtf, &doc).ok);
    QTextTable* table = firstTable(doc);
    ASSERT_NE(table, nullptr);
    const LengthScale scale = LengthScale::current();
    expectNear(paddingOf(table, 0, 0),
               {scale.fromTwips(30), scale.fromTwips(108), 0, scale.fromTwips(108)}, "own");
    expectNear(paddingOf(table, 0, 1), {0, 0, 0, 0}, "the row's");
}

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
