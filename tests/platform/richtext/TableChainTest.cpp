// Long tables: a file that is one table of many rows reads as parts of bounded size, which are
// written back as the one table they were, show and count as one table, and stay whole through
// edits next to the joint between two parts. Tables nested far too deep are built flatter.
#include "platform/richtext/RichTextProperties.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/richtext/ListNumbering.h"
#include "platform/richtext/TableChain.h"
#include "platform/runtime/controls/TextCounts.h"

#include "support/EventLoop.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

#include <memory>

using namespace richtext;

namespace {

// One table of `rows` rows of two cells, "r<i>c<j>", the first cell's number in bold, bordered
// when asked; an ordinary paragraph before and after it.
QByteArray tableRtf(int rows, bool bordered = false) {
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl\\f0 Helvetica;}\\f0\\fs24 Before\\par\n";
    const QByteArray edges = bordered ? "\\clbrdrt\\brdrs\\brdrw20\\clbrdrb\\brdrs\\brdrw20"
                                      : "";
    for (int r = 1; r <= rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        rtf += "\\trowd\\trgaph108" + edges + "\\cellx3000" + edges + "\\cellx6000\n";
        rtf += "\\pard\\intbl r{\\b " + n + "}c1\\cell \\pard\\intbl r" + n + "c2\\cell \\row\n";
    }
    return rtf + "\\pard After}";
}

std::unique_ptr<QTextDocument> read(const QByteArray& rtf) {
    auto doc = std::make_unique<QTextDocument>();
    EXPECT_TRUE(readRtf(rtf, doc.get()).ok);
    return doc;
}

QList<QTextTable*> topLevelTables(const QTextDocument& doc) {
    QList<QTextTable*> tables;
    for (QTextFrame* f : doc.rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(f)) tables.append(t);
    return tables;
}

// The same document with its parts built as one table by hand, cell by cell, with the
// cells' formats and text: what the reader made before it built parts.
std::unique_ptr<QTextDocument> joinedCopy(const QTextDocument& doc) {
    auto copy = std::make_unique<QTextDocument>();
    copy->setDefaultFont(doc.defaultFont());
    const QList<QTextTable*> parts = topLevelTables(doc);
    int rows = 0;
    for (QTextTable* t : parts) rows += t->rows();
    auto copyBlock = [](const QTextBlock& from, QTextCursor& to) {
        to.setBlockFormat(from.blockFormat());
        to.setBlockCharFormat(from.charFormat());
        for (auto it = from.begin(); !it.atEnd(); ++it)
            to.insertText(it.fragment().text(), it.fragment().charFormat());
    };
    QTextCursor c(copy.get());
    copyBlock(doc.begin(), c);
    QTextTableFormat format = parts.first()->format();
    format.clearProperty(TableChain);
    QTextTable* table = c.insertTable(rows, parts.first()->columns(), format);
    int row = 0;
    for (QTextTable* t : parts) {
        for (int r = 0; r < t->rows(); ++r, ++row) {
            for (int col = 0; col < t->columns(); ++col) {
                const QTextTableCell from = t->cellAt(r, col);
                QTextTableCell to = table->cellAt(row, col);
                QTextCursor cc = to.firstCursorPosition();
                copyBlock(doc.findBlock(from.firstPosition()), cc);
                to.setFormat(from.format());
            }
        }
    }
    c = table->lastCursorPosition();
    c.movePosition(QTextCursor::NextBlock);
    copyBlock(doc.lastBlock(), c);
    return copy;
}

// Long texts compared, a failure showing where they part.
std::string firstDifference(const QString& a, const QString& b) {
    if (a == b) return {};
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    return "differ at " + std::to_string(i) + ": \"" + a.mid(std::max<qsizetype>(0, i - 40), 80).toStdString() +
           "\" vs \"" + b.mid(std::max<qsizetype>(0, i - 40), 80).toStdString() + "\"";
}
#define EXPECT_SAME(a, b) EXPECT_EQ(firstDifference(QString(a), QString(b)), std::string())

struct Counts {
    std::int64_t characters, lines;
};

Counts countsOf(QTextDocument* doc) {
    QTextEdit view;
    view.setDocument(doc);
    rt::TextCounts counts(&view);
    const Counts result{counts.length(), counts.lineBreaks()};
    view.setDocument(nullptr);
    return result;
}

// Rows of two short cells in a part: each cell costs 2.
constexpr int kPartRows = kTablePartCost / 4;
// The editing document: three parts, the last one half full.
constexpr int kRows = 2 * kPartRows + kPartRows / 2;

// The written table is one table: its rows follow one another with nothing between them.
void expectOneTable(const QByteArray& rtf, int rows) {
    EXPECT_EQ(rtf.count("\\trowd"), rows);
    EXPECT_EQ(rtf.count("\\row\n"), rows);
    const int first = rtf.indexOf("\\pard\\trowd");
    const int last = rtf.lastIndexOf("\\row\n");
    ASSERT_GE(first, 0);
    EXPECT_FALSE(rtf.mid(first, last - first).contains("\\par\n")) << "a paragraph between rows";
}

TEST(LongTables, PartsAreWrittenCountedAndShownAsTheOneTableTheyWere) {
    const struct {
        int rows;
        int parts;
        bool bordered;
    } cases[] = {{40, 1, false},
                 {kPartRows, 1, false},
                 {kPartRows + 1, 2, false},
                 {kRows, 3, true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.rows);
        auto doc = read(tableRtf(k.rows, k.bordered));
        const QList<QTextTable*> parts = topLevelTables(*doc);
        ASSERT_EQ(parts.size(), k.parts);
        int rows = 0;
        for (QTextTable* t : parts) {
            EXPECT_EQ(isTablePart(t), k.parts > 1);
            EXPECT_TRUE(samePartsChain(parts.first(), t) || k.parts == 1);
            rows += t->rows();
        }
        EXPECT_EQ(rows, k.rows);
        EXPECT_EQ(tableJointPositions(doc.get()).size(), k.parts - 1);

        auto joined = joinedCopy(*doc);
        ASSERT_EQ(topLevelTables(*joined).size(), 1);
        const QByteArray written = writeRtf(doc.get());
        EXPECT_SAME(written, writeRtf(joined.get()));
        expectOneTable(written, k.rows);
        // read back, it is the same parts again
        EXPECT_SAME(writeRtf(read(written).get()), written);

        EXPECT_SAME(plainText(doc.get()), joined->toPlainText());
        EXPECT_SAME(plainTextWithListMarkers(doc.get()), plainTextWithListMarkers(joined.get()));
        QTextCursor all(doc.get());
        all.select(QTextCursor::Document);
        QTextCursor allJoined(joined.get());
        allJoined.select(QTextCursor::Document);
        EXPECT_SAME(plainText(all), plainText(allJoined));
        const Counts counts = countsOf(doc.get()), expected = countsOf(joined.get());
        EXPECT_EQ(counts.characters, expected.characters);
        EXPECT_EQ(counts.lines, expected.lines);

        // The joints take no room: the parts lie one below the other as the rows of the one
        // table do, borders aside.
        doc->setTextWidth(600);
        joined->setTextWidth(600);
        const qreal height = doc->documentLayout()->documentSize().height();
        const qreal expectedHeight = joined->documentLayout()->documentSize().height();
        if (k.bordered)
            EXPECT_NEAR(height, expectedHeight, 4.0 * (k.parts - 1));
        else
            EXPECT_EQ(height, expectedHeight);
        for (int joint : tableJointPositions(doc.get())) {
            const QTextBlock b = doc->findBlock(joint);
            EXPECT_TRUE(isTableJoint(b));
            const QTextTable* next = QTextCursor(doc->findBlock(joint + 1)).currentTable();
            const QTextTable* prev = QTextCursor(doc->findBlock(joint - 1)).currentTable();
            ASSERT_TRUE(next && prev);
            EXPECT_NEAR(doc->documentLayout()->frameBoundingRect(const_cast<QTextTable*>(next)).top(),
                        doc->documentLayout()->frameBoundingRect(const_cast<QTextTable*>(prev)).bottom(),
                        0.01);
        }
    }
}

// A document of three parts in an editor with its undo history, the caret placed by position.
struct Editing {
    QTextEdit view;
    std::unique_ptr<QTextDocument> doc = read(tableRtf(kRows));
    QByteArray original;
    QString originalText;

    Editing() {
        doc->setUndoRedoEnabled(true);
        doc->clearUndoRedoStacks();
        view.setDocument(doc.get());
        view.resize(600, 400);
        view.show();
        original = writeRtf(doc.get());
        originalText = plainText(doc.get());
    }
    ~Editing() { view.setDocument(nullptr); }

    int joint() const { return tableJointPositions(doc.get()).first(); }
    void placeCaret(int position, int anchor = -1) {
        QTextCursor c(doc.get());
        c.setPosition(anchor < 0 ? position : anchor);
        if (anchor >= 0) c.setPosition(position, QTextCursor::KeepAnchor);
        view.setTextCursor(c);
    }
    void press(int key, const QString& text = {}) {
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&view, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(&view, &up);
        runEventLoop(0);
    }
    void undoAll() {
        while (doc->isUndoAvailable()) doc->undo();
    }
    // What was written reads back as the same text: nothing of the edit got lost on the way.
    QByteArray writtenReadingBack() {
        const QByteArray written = writeRtf(doc.get());
        EXPECT_SAME(plainText(read(written).get()), plainText(doc.get()));
        return written;
    }
};

TEST(LongTables, TypingInTheLastRowOfAPartKeepsOneTable) {
    Editing e;
    const QTextTable* first = topLevelTables(*e.doc).first();
    e.placeCaret(first->cellAt(first->rows() - 1, 1).lastPosition());
    e.press(Qt::Key_X, QStringLiteral("x"));
    const QByteArray written = e.writtenReadingBack();
    expectOneTable(written, kRows);
    EXPECT_TRUE(written.contains("r" + QByteArray::number(kPartRows) + "c2x\\cell"));
    e.undoAll();
    EXPECT_SAME(writeRtf(e.doc.get()), e.original);
}

TEST(LongTables, ReturnOrTextInTheJointIsAParagraphBetweenTwoTables) {
    for (const QString& typed : {QString(), QStringLiteral("z")}) {
        SCOPED_TRACE(typed.toStdString());
        Editing e;
        e.placeCaret(e.joint());
        if (typed.isEmpty()) e.press(Qt::Key_Return, QStringLiteral("\r"));
        else e.press(Qt::Key_Z, typed);
        EXPECT_EQ(tableJointPositions(e.doc.get()).size(), 1); // the other joint stays
        const QByteArray written = e.writtenReadingBack();
        EXPECT_EQ(written.count("\\trowd"), kRows);
        if (!typed.isEmpty()) {
            EXPECT_TRUE(written.contains("z\\par\n\\pard\\trowd"));
        }
        // The text is all there, with what was typed between the parts' rows.
        QString expected = e.originalText;
        const QString lastOfPart = QStringLiteral("r%1c2").arg(kPartRows);
        const int at = int(expected.indexOf(lastOfPart) + lastOfPart.size());
        expected.insert(at, QStringLiteral("\n") + (typed.isEmpty() ? QStringLiteral("\n") : typed));
        EXPECT_SAME(plainText(e.doc.get()), expected);
        e.undoAll();
        EXPECT_SAME(writeRtf(e.doc.get()), e.original);
        EXPECT_SAME(plainText(e.doc.get()), e.originalText);
    }
}

// Rows whose "r<i>c2" is in the text.
std::vector<int> rowsIn(const QString& text, int rows) {
    std::vector<int> present;
    for (int r = 1; r <= rows; ++r)
        if (text.contains(QStringLiteral("\nr%1c2\n").arg(r))) present.push_back(r);
    return present;
}

std::vector<int> rowRange(int first, int last) {
    std::vector<int> rows;
    for (int r = first; r <= last; ++r) rows.push_back(r);
    return rows;
}

TEST(LongTables, DeletingAcrossTheJointLosesOnlyWhatWasSelected) {
    Editing e;
    const QList<QTextTable*> parts = topLevelTables(*e.doc);
    // From the first part's row before last into row 3 of the second: Qt selects both parts
    // whole, and shows them selected; the third part and the paragraphs around stay.
    e.placeCaret(parts[1]->cellAt(2, 0).firstPosition(),
                 parts[0]->cellAt(kPartRows - 2, 0).firstPosition());
    EXPECT_EQ(rowsIn(plainText(e.view.textCursor()), kRows), rowRange(1, 2 * kPartRows));
    e.press(Qt::Key_Delete);
    const QString left = plainText(e.doc.get());
    EXPECT_EQ(rowsIn(left, kRows), rowRange(2 * kPartRows + 1, kRows));
    EXPECT_TRUE(left.startsWith(QStringLiteral("Before\n")) && left.endsWith(QStringLiteral("\nAfter")));
    const QByteArray written = e.writtenReadingBack();
    EXPECT_EQ(written.count("\\trowd"), kRows - 2 * kPartRows);

    // Whole rows taken out of either side of the joint keep the rest one table.
    e.undoAll();
    EXPECT_SAME(writeRtf(e.doc.get()), e.original);
    topLevelTables(*e.doc)[1]->removeRows(0, 2);
    topLevelTables(*e.doc)[0]->removeRows(kPartRows - 2, 2);
    expectOneTable(e.writtenReadingBack(), kRows - 4);
    std::vector<int> kept = rowRange(1, kPartRows - 2);
    for (int r = kPartRows + 3; r <= kRows; ++r) kept.push_back(r);
    EXPECT_EQ(rowsIn(plainText(e.doc.get()), kRows), kept);
    e.undoAll();
    EXPECT_SAME(writeRtf(e.doc.get()), e.original);

    // All rows of the middle part: the parts on either side meet at one joint.
    QTextTable* middle = topLevelTables(*e.doc)[1];
    middle->removeRows(0, middle->rows());
    EXPECT_EQ(topLevelTables(*e.doc).size(), 2);
    expectOneTable(e.writtenReadingBack(), kRows - kPartRows);
    e.undoAll();
    EXPECT_SAME(writeRtf(e.doc.get()), e.original);
}

// A tower of tables `depth` levels deep in one top-level cell: each level one row of two cells,
// the first holding "level <n>" and the next level, the second "second <n>"; the innermost
// holds "inner".
QByteArray towerRtf(int depth) {
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl\\f0 Helvetica;}\\f0\\fs24 \n\\trowd\\cellx9000\n";
    auto itap = [](int level) { return "\\pard\\intbl\\itap" + QByteArray::number(level) + ' '; };
    for (int level = 2; level <= depth; ++level)
        rtf += itap(level) + "level " + QByteArray::number(level) + "\\par\n";
    for (int level = depth; level >= 2; --level) {
        rtf += itap(level) + (level == depth ? "inner" : "") + "\\nestcell " + itap(level) +
               "second " + QByteArray::number(level) +
               "\\nestcell {\\*\\nesttableprops \\trowd\\cellx2000\\cellx4000\\nestrow}\n";
    }
    return rtf + "\\pard\\intbl\\itap1 \\cell \\row\n}";
}

int deepestTable(const QTextFrame* frame, int level = 0) {
    int deepest = level;
    for (const QTextFrame* child : frame->childFrames())
        deepest = std::max(deepest, deepestTable(child, level + (qobject_cast<const QTextTable*>(child) ? 1 : 0)));
    return deepest;
}

TEST(NestedTables, ATowerTooDeepToLayOutIsBuiltFlatterWithAllItsText) {
    const struct {
        int depth;
        int keptAtLeast, keptAtMost;
    } cases[] = {{4, 4, 4}, {16, 5, 9}, {3000, 1, 9}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.depth);
        auto doc = read(towerRtf(k.depth));
        const int kept = deepestTable(doc->rootFrame());
        EXPECT_GE(kept, k.keptAtLeast);
        EXPECT_LE(kept, k.keptAtMost);
        const QString text = plainText(doc.get());
        EXPECT_TRUE(text.contains(QStringLiteral("inner")));
        for (int level = 2; level <= k.depth; ++level) {
            ASSERT_TRUE(text.contains(QStringLiteral("level %1\n").arg(level))) << level;
            ASSERT_TRUE(text.contains(QStringLiteral("second %1\n").arg(level))) << level;
        }
        // What is kept is written back as it is.
        const QByteArray written = writeRtf(doc.get());
        EXPECT_EQ(written.count("\\nestrow"), kept - 1);
        EXPECT_SAME(writeRtf(read(written).get()), written);
        doc->setTextWidth(600);
        EXPECT_GT(doc->documentLayout()->documentSize().height(), 0);
    }
}

// Nesting that costs only in proportion to its content keeps its structure: one top-level cell
// holding a table of 1,500 rows.
TEST(NestedTables, ABigTableInACellStaysATable) {
    QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl\\f0 Helvetica;}\\f0\\fs24 \n\\trowd\\cellx9000\n";
    for (int r = 1; r <= 1500; ++r)
        rtf += "\\pard\\intbl\\itap2 a" + QByteArray::number(r) + "\\nestcell \\pard\\intbl\\itap2 b\\nestcell "
               "{\\*\\nesttableprops \\trowd\\cellx2000\\cellx4000\\nestrow}\n";
    rtf += "\\pard\\intbl\\itap1 \\cell \\row\n}";
    auto doc = read(rtf);
    EXPECT_EQ(deepestTable(doc->rootFrame()), 2);
    const QByteArray written = writeRtf(doc.get());
    EXPECT_EQ(written.count("\\nestrow"), 1500);
    EXPECT_SAME(writeRtf(read(written).get()), written);
}

} // namespace
