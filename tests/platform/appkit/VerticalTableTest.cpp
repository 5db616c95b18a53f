// Tables in vertical writing against the same tables in horizontal writing: a cell's extent down
// the columns is the cell's width across horizontal text of the same width, from the same place.

#include "platform/appkit/text/FlowLayout.h"
#include "platform/appkit/text/VerticalLayout.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>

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
        {"fixed widths", 2, 3,
         [](QTextTableFormat& f) {
             f.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 60),
                                          QTextLength(QTextLength::FixedLength, 120),
                                          QTextLength(QTextLength::FixedLength, 90)});
         },
         {}},
        {"percentages", 2, 2,
         [](QTextTableFormat& f) {
             f.setWidth(QTextLength(QTextLength::PercentageLength, 100));
             f.setColumnWidthConstraints({QTextLength(QTextLength::PercentageLength, 30),
                                          QTextLength(QTextLength::PercentageLength, 70)});
         },
         {}},
        {"content-sized", 2, 3, [](QTextTableFormat&) {},
         {QString(), kWide, QStringLiteral("中"), QStringLiteral("短い"), QString(), QString()}},
        {"fixed beside content-sized", 2, 2,
         [](QTextTableFormat& f) {
             f.setWidth(QTextLength(QTextLength::PercentageLength, 80));
             f.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 50),
                                          QTextLength(QTextLength::VariableLength, 0)});
         },
         {QString(), kWide}},
        {"merged cells", 3, 3,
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
