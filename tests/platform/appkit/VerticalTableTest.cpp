// Tables in vertical writing against the same tables in horizontal writing: a cell's extent down
// the columns is the cell's width across horizontal text of the same width, from the same place.

#include "platform/appkit/text/FlowLayout.h"
#include "platform/appkit/text/VerticalLayout.h"
#include "platform/appkit/text/VerticalPrinting.h"
#include "support/PdfWords.h"
#include "support/TestFolders.h"

#include <QApplication>
#include <QGlyphRun>
#include <QRawFont>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// Each cell holds a paragraph set to its start ("始") and one set to its end ("終"), and the
// text its row gives it between them.
struct TableCase {
    std::string name;
    int rows = 2;
    int columns = 3;
    std::function<void(QTextTableFormat&)> shape;
    std::vector<QString> texts; // per grid place, row by row (empty: the marks alone)
    std::function<void(QTextTable*)> merge = {};
};

void fillCell(QTextTableCell cell, const QString& text) {
    QTextCursor in = cell.firstCursorPosition();
    QTextBlockFormat start;
    start.setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    in.setBlockFormat(start);
    in.insertText(QStringLiteral("始") + text);
    QTextBlockFormat end;
    end.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    in.insertBlock(end);
    in.insertText(QStringLiteral("終"));
}

const QString kWide = QStringLiteral("内容の長い升目です");

std::vector<TableCase> tableCases() {
    return {
        {"fixed widths",
         2,
         3,
         [](QTextTableFormat& f) {
             f.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 60),
                                          QTextLength(QTextLength::FixedLength, 120),
                                          QTextLength(QTextLength::FixedLength, 90)});
         },
         {}},
        {"percentages",
         2,
         2,
         [](QTextTableFormat& f) {
             f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
             f.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 30),
                                          QTextLength(QTextLength::PercentageLength, 70)});
         },
         {}},
        {"content-sized",
         2,
         3,
         [](QTextTableFormat&) {},
         {QString(), kWide, QStringLiteral("中"), QStringLiteral("短い"), QString(), QString()}},
        {"fixed beside content-sized",
         2,
         2,
         [](QTextTableFormat& f) {
             f.setWidth(QTextLength(QTextLength::PercentageLength, 80));
             f.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 50),
                                          QTextLength(QTextLength::VariableLength, 0)});
         },
         {QString(), kWide}},
        {"merged cells",
         3,
         3,
         [](QTextTableFormat& f) {
             f.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 70),
                                          QTextLength(QTextLength::FixedLength, 40),
                                          QTextLength(QTextLength::VariableLength, 0)});
         },
         {QString(), QString(), kWide},
         [](QTextTable* t) {
             t->mergeCells(0, 0, 1, 2);
             t->mergeCells(1, 1, 2, 2);
         }},
    };
}

} // namespace

TEST(VerticalTables, CellsAreAsLongDownTheColumnsAsTheyAreWideAcrossHorizontalText) {
    constexpr double kTextWidth = 420;
    for (const TableCase& c : tableCases()) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        QTextCursor at(&doc);
        at.insertText(QStringLiteral("前"));
        QTextTableFormat format;
        format.setBorder(1);
        format.setCellPadding(3);
        c.shape(format);
        QTextTable* table = at.insertTable(c.rows, c.columns, format);
        if (c.merge) c.merge(table);
        std::vector<QTextTableCell> cells;
        for (int r = 0; r < c.rows; ++r)
            for (int col = 0; col < c.columns; ++col) {
                const QTextTableCell cell = table->cellAt(r, col);
                if (cell.row() != r || cell.column() != col) continue;
                const std::size_t place = std::size_t(r) * c.columns + col;
                fillCell(cell, place < c.texts.size() ? c.texts[place] : QString());
                cells.push_back(cell);
            }

        const double margin = doc.documentMargin();
        doc.setDocumentLayout(new appkit::FlowLayout(&doc));
        doc.setTextWidth(kTextWidth + 2 * margin);
        appkit::VerticalLayout vertical(&doc);
        vertical.setViewSize(600, kTextWidth + 2 * margin);
        QApplication::processEvents();

        for (const QTextTableCell& cell : cells) {
            SCOPED_TRACE(QString("cell %1,%2").arg(cell.row()).arg(cell.column()).toStdString());
            const QTextBlock first = doc.findBlock(cell.firstPosition());
            const QTextBlock last = doc.findBlock(cell.lastPosition());
            ASSERT_NE(first, last);
            const QRectF across = doc.documentLayout()->blockBoundingRect(first);
            ASSERT_GT(across.width(), 0);
            const double top = vertical.characterRect(first.position()).top();
            const double foot = vertical.characterRect(last.position()).bottom();
            EXPECT_NEAR(top, across.left(), 1);
            EXPECT_NEAR(foot, across.right(), 1);
        }
    }
}

namespace {

// A table of two rows of two cells whose second cell holds a paragraph ("外") and then a table
// of two rows of two cells, one mark in each; answers the positions of the marks.
struct NestedTable {
    int outer = 0;          // the paragraph before the table within the cell
    int before = 0;         // the outer cell before the one holding the table
    std::vector<int> marks; // 甲乙 in the inner table's first row, 丙丁 in its second
    int below = 0;          // the outer table's second row
};

NestedTable insertNestedTable(QTextDocument* doc) {
    NestedTable at;
    QTextCursor c(doc);
    c.insertText(QStringLiteral("前の段落"));
    QTextTableFormat format;
    format.setBorder(1);
    format.setCellPadding(2);
    QTextTable* outer = c.insertTable(2, 2, format);
    outer->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("一"));
    QTextCursor in = outer->cellAt(0, 1).firstCursorPosition();
    in.insertText(QStringLiteral("外"));
    in.insertBlock();
    QTextTable* inner = in.insertTable(2, 2, format);
    const QString marks = QStringLiteral("甲乙丙丁");
    for (int i = 0; i < 4; ++i)
        inner->cellAt(i / 2, i % 2).firstCursorPosition().insertText(marks.mid(i, 1));
    outer->cellAt(1, 0).firstCursorPosition().insertText(QStringLiteral("下"));
    at.before = outer->cellAt(0, 0).firstPosition();
    at.outer = outer->cellAt(0, 1).firstPosition();
    for (int i = 0; i < 4; ++i)
        at.marks.push_back(inner->cellAt(i / 2, i % 2).firstPosition());
    at.below = outer->cellAt(1, 0).firstPosition();
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("後の段落"));
    return at;
}

} // namespace

// Paragraphs put in before a table that holds a table within a cell: both tables move with their
// paragraphs, and every character stands where a layout made afresh puts it.
TEST(VerticalTables, ATableWithinACellMovesWithTheParagraphsBeforeIt) {
    QTextDocument doc;
    (void)doc.documentLayout(); // a document tells of its changes once it has a layout
    const NestedTable at = insertNestedTable(&doc);
    appkit::VerticalLayout layout(&doc);
    layout.setViewSize(400, 300);
    while (layout.shapeSome(100)) {
    }
    (void)layout.characterRect(at.marks[3]); // the inner grid is in use before the edit
    QTextCursor(&doc).insertText(QStringLiteral("新しい段落\nもう一つ\n"));
    while (layout.shapeSome(100)) {
    }
    appkit::VerticalLayout fresh(&doc);
    fresh.setViewSize(400, 300);
    while (fresh.shapeSome(100)) {
    }
    EXPECT_DOUBLE_EQ(layout.width(), fresh.width());
    for (int p = 0; p + 1 < doc.characterCount(); ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(layout.characterRect(p), fresh.characterRect(p));
    }
}

// A table within a cell is laid out in the cell as tables are: its rows are bands within the
// cell, its cells one below the other, drawn with their borders; its text takes the caret.
TEST(VerticalTables, ATableWithinACellStandsInItsRowsAndTakesTheCaret) {
    QTextDocument doc;
    const NestedTable at = insertNestedTable(&doc);
    appkit::VerticalLayout layout(&doc);
    layout.setViewSize(400, 300);
    auto rect = [&](int position) { return layout.characterRect(position); };
    const QRectF a = rect(at.marks[0]), b = rect(at.marks[1]), c = rect(at.marks[2]),
                 d = rect(at.marks[3]);
    EXPECT_NEAR(b.center().x(), a.center().x(), 0.5) << "a row of the inner table: one band";
    EXPECT_GT(b.top(), a.bottom() + 2) << "its cells one below the other";
    EXPECT_NEAR(d.center().x(), c.center().x(), 0.5);
    EXPECT_LT(c.right(), a.left()) << "its next row left of the first";
    EXPECT_NEAR(c.top(), a.top(), 0.5);
    // Within its cell: after the cell's paragraph, below the cell before it, right of the outer
    // table's next row.
    const QRectF outer = rect(at.outer);
    EXPECT_LT(a.right(), outer.left());
    EXPECT_GE(a.top(), outer.top());
    EXPECT_GT(a.top(), rect(at.before).bottom());
    EXPECT_GT(std::min(c.left(), d.left()), rect(at.below).right());
    // The caret: a click on a mark stands before it, and the caret is drawn in its column.
    for (int position : at.marks) {
        SCOPED_TRACE(position);
        const QRectF mark = rect(position);
        EXPECT_EQ(layout.hitTest(QPointF(mark.center().x(), mark.top() + 1)), position);
        EXPECT_NEAR(layout.caretRect(position).center().x(), mark.center().x(), 0.5);
    }

    // The inner table's borders: a line between its bands and between the cells of a band.
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        appkit::VerticalLayout::PaintContext context;
        context.clip = QRectF(0, 0, 400, 300);
        context.palette.setColor(QPalette::Text, Qt::black);
        layout.draw(&painter, context);
    }
    auto darkAlong = [&](QPointF from, QPointF to) {
        int dark = 0;
        for (double t = 0; t <= 1; t += 0.05) {
            const QPoint p = (from + (to - from) * t).toPoint();
            if (image.rect().contains(p) && qGray(image.pixel(p)) < 128) ++dark;
        }
        return dark;
    };
    EXPECT_GT(
        darkAlong(QPointF(c.right() + 1, a.center().y()), QPointF(a.left() - 1, a.center().y())),
        0);
    EXPECT_GT(
        darkAlong(QPointF(a.center().x(), a.bottom() + 1), QPointF(a.center().x(), b.top() - 1)),
        0);
}

namespace {
class VerticalTablePages : public TestFolders {};
} // namespace

// On paper too: the inner table's rows are bands within its cell, between the cell's paragraph
// and the outer table's next row, each of its marks in the text layer where it is drawn.
TEST_F(VerticalTablePages, ShowATableWithinACellInItsRows) {
    if (!hasPdfTools()) GTEST_SKIP() << "no pdftotext or pdftoppm";
    QTextDocument doc;
    insertNestedTable(&doc);
    const auto pages = pdfWords(
        appkit::verticalPdf(&doc, QPageSize(QPageSize::A5), QMarginsF(10, 10, 10, 10)), root());
    ASSERT_EQ(pages.size(), 1u);
    const QString marks = QStringLiteral("甲乙丙丁");
    std::vector<QRectF> boxes;
    for (const QChar mark : marks) {
        boxes.push_back(boxOf(pages[0], mark));
        ASSERT_FALSE(boxes.back().isNull()) << QString(mark).toStdString();
    }
    EXPECT_NEAR(boxes[1].center().x(), boxes[0].center().x(), 1);
    EXPECT_GT(boxes[1].top(), boxes[0].bottom());
    EXPECT_NEAR(boxes[3].center().x(), boxes[2].center().x(), 1);
    EXPECT_LT(boxes[2].right(), boxes[0].left());
    EXPECT_NEAR(boxes[2].top(), boxes[0].top(), 1);
    EXPECT_LT(boxes[0].right(), boxOf(pages[0], QStringLiteral("外")).left());
    EXPECT_GT(boxes[0].top(), boxOf(pages[0], QStringLiteral("一")).bottom());
    EXPECT_GT(boxes[2].left(), boxOf(pages[0], QStringLiteral("下")).right());
}

// A tab in vertical writing, in a cell as in a paragraph of its own, is blank space one em long
// down the column (vertical text has no tab stops): the face's blank, not its missing-glyph box.
TEST(VerticalTables, ATabIsBlankSpaceOneEmDownTheColumn) {
    QTextDocument doc;
    QFont font = doc.defaultFont();
    font.setPixelSize(20);
    doc.setDefaultFont(font);
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("前\t後"));
    c.insertBlock();
    QTextTable* table = c.insertTable(1, 2);
    table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("升\t目"));
    appkit::VerticalLayout layout(&doc);
    layout.setViewSize(400, 300);
    while (layout.shapeSome(100)) {
    }
    const struct {
        const char* where;
        int tab;
    } cases[] = {
        {"in a paragraph", 1},
        {"in a table's cell", table->cellAt(0, 1).firstPosition() + 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.where);
        ASSERT_EQ(doc.characterAt(k.tab), QLatin1Char('\t'));
        const QGlyphRun drawn = layout.glyphsAt(k.tab);
        const QList<quint32> blank = drawn.rawFont().glyphIndexesForString(QStringLiteral(" "));
        ASSERT_FALSE(blank.isEmpty());
        EXPECT_EQ(drawn.glyphIndexes(), QList<quint32>{blank.front()});
        const QRectF tab = layout.characterRect(k.tab);
        EXPECT_NEAR(tab.height(), 20, 0.5);
        EXPECT_NEAR(layout.characterRect(k.tab + 1).top(), tab.bottom(), 0.5);
    }
}
