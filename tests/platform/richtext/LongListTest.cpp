// Long lists: a file that is one list of many thousand items opens in bounded time, reads as
// parts of one list that number on, and is written back as the one RTF list it was.
#include "DocumentOutline.h"

#include "platform/richtext/RichTextProperties.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

#include <memory>

using namespace richtext;

namespace {

struct ListDef {
    int ls;
    bool numbered;
    int start = 1;
};

QByteArray listTable(const std::vector<ListDef>& lists) {
    QByteArray out = "{\\*\\listtable";
    for (const ListDef& l : lists) {
        const QByteArray id = QByteArray::number(l.ls);
        out += "{\\list\\listtemplateid" + id + "\\listhybrid";
        for (int level = 0; level < 2; ++level) {
            out += QByteArray("{\\listlevel\\levelnfc") + (l.numbered ? "0" : "23") +
                   "\\levelstartat" + QByteArray::number(l.start) + "{\\*\\levelmarker " +
                   (l.numbered ? "\\{decimal\\}." : "\\{disc\\}") + "}{\\leveltext ;}\\li" +
                   QByteArray::number(720 * (level + 1)) + "}";
        }
        out += "\\listid" + id + "}";
    }
    out += "}{\\*\\listoverridetable";
    for (const ListDef& l : lists) {
        const QByteArray id = QByteArray::number(l.ls);
        out += "{\\listoverride\\listid" + id + "\\listoverridecount0\\ls" + id + "}";
    }
    return out + "}\n";
}

// A list paragraph; the last one of a file has no \par, or an empty item would follow it.
QByteArray item(int ls, int level, const QByteArray& text, bool last = false) {
    return "\\pard\\ls" + QByteArray::number(ls) + "\\ilvl" + QByteArray::number(level) + " " +
           text + (last ? "\n" : "\\par\n");
}

// One list of n items, "item 1" to "item n".
QByteArray oneListRtf(int n, bool numbered, int start = 1) {
    QByteArray rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl\\f0 Helvetica;}" + listTable({{1, numbered, start}});
    for (int i = 1; i <= n; ++i)
        rtf += item(1, 0, "item " + QByteArray::number(i), i == n);
    return rtf + "}";
}

std::unique_ptr<QTextDocument> read(const QByteArray& rtf) {
    auto doc = std::make_unique<QTextDocument>();
    doc->setUndoRedoEnabled(false);
    EXPECT_TRUE(readRtf(rtf, doc.get()).ok);
    return doc;
}

int startOf(const QTextList* list) {
    const QTextListFormat f = list->format();
    return f.hasProperty(ListStartNumber) ? f.intProperty(ListStartNumber) : 1;
}

// The number each list paragraph shows when a part starts at its ListStartNumber, or 0.
std::vector<int> shownNumbers(const QTextDocument& doc) {
    std::vector<int> numbers;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (QTextList* l = b.textList()) numbers.push_back(startOf(l) + l->itemNumber(b));
    return numbers;
}

// The marker texts the writer gives the paragraphs of \lsN, in order, one string to compare.
std::string writtenMarkers(const QByteArray& rtf, int ls) {
    QStringList markers;
    const QRegularExpression re(
        QStringLiteral("\\\\ls%1\\\\ilvl\\d+\\s*\\{\\\\listtext\\t([^\\t]*)\\t\\}").arg(ls));
    for (auto it = re.globalMatch(QString::fromLatin1(rtf)); it.hasNext();)
        markers << it.next().captured(1);
    return markers.join(u' ').toStdString();
}

std::string countingFrom(int first, int n) {
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QString::number(first + i) + QLatin1Char('.');
    return out.join(u' ').toStdString();
}

} // namespace

TEST(LongLists, TwentyThousandItemsOpenInBoundedTimeAsPartsOfOneList) {
    constexpr int kItems = 20'000;
    for (const bool numbered : {false, true}) {
        SCOPED_TRACE(numbered ? "numbered" : "bulleted");
        const QByteArray rtf = oneListRtf(kItems, numbered);
        QElapsedTimer timer;
        timer.start();
        auto doc = read(rtf);
        // Built as one QTextList this takes minutes; in parts, well under a second.
        EXPECT_LT(timer.elapsed(), 5000);

        QTextList* first = doc->begin().textList();
        ASSERT_NE(first, nullptr);
        const QList<QTextList*> parts = listChain(first);
        const int partItems = numbered ? kNumberedListPartItems : kBulletListPartItems;
        EXPECT_EQ(parts.size(), (kItems + partItems - 1) / partItems);
        int items = 0, expectedStart = 1;
        for (QTextList* part : parts) {
            EXPECT_EQ(part->format().style(),
                      numbered ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc);
            EXPECT_EQ(part->format().indent(), 1);
            EXPECT_EQ(startOf(part), expectedStart);
            EXPECT_LE(part->count(), partItems);
            items += part->count();
            expectedStart += part->count();
        }
        EXPECT_EQ(items, kItems);

        // Every paragraph is an item, in order, and counts on across the parts.
        const std::vector<int> numbers = shownNumbers(*doc);
        ASSERT_EQ(numbers.size(), size_t(kItems));
        for (int i = 0; i < kItems; ++i)
            ASSERT_EQ(numbers[i], i + 1) << "paragraph " << i;
        EXPECT_EQ(doc->lastBlock().text(), QStringLiteral("item 20000"));
        EXPECT_EQ(doc->lastBlock().textList(), parts.last());
    }
}

TEST(LongLists, ShortListsStayOneListWithoutChainMark) {
    for (const bool numbered : {false, true}) {
        SCOPED_TRACE(numbered ? "numbered" : "bulleted");
        const int items = numbered ? kNumberedListPartItems : kBulletListPartItems;
        auto doc = read(oneListRtf(items, numbered));
        QTextList* list = doc->begin().textList();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count(), items);
        EXPECT_FALSE(list->format().hasProperty(ListChain));
        EXPECT_EQ(listChain(list), QList<QTextList*>{list});
        EXPECT_EQ(doc->lastBlock().textList(), list);
    }
}

TEST(LongLists, PartsAreWrittenBackAsOneListAndReadTheSame) {
    constexpr int kItems = 2500;
    auto doc = read(oneListRtf(kItems, true, 5));
    ASSERT_GT(listChain(doc->begin().textList()).size(), 1);

    const QByteArray rtf = writeRtf(doc.get());
    EXPECT_EQ(rtf.count("{\\list\\listtemplateid"), 1);
    EXPECT_EQ(rtf.count("\\ls1\\ilvl0"), kItems);
    EXPECT_EQ(rtf.count("\\ls2"), 0);
    EXPECT_EQ(rtf.count("\\levelstartat5"), 1);
    EXPECT_EQ(writtenMarkers(rtf, 1), countingFrom(5, kItems));

    auto back = read(rtf);
    EXPECT_EQ(outline::dumpOf(*back).toStdString(), outline::dumpOf(*doc).toStdString());
    EXPECT_EQ(shownNumbers(*back), shownNumbers(*doc));
    EXPECT_EQ(writeRtf(back.get()).toStdString(), rtf.toStdString());
}

TEST(LongLists, NumberingCountsOnAfterEditsAndAroundOtherContent) {
    // \ls1 goes on after a nested list of its own, a paragraph of \ls2 and a plain one.
    QByteArray rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl\\f0 Helvetica;}" + listTable({{1, true}, {2, false}});
    for (int i = 1; i <= 1100; ++i)
        rtf += item(1, 0, "a" + QByteArray::number(i));
    for (int i = 1; i <= 3; ++i)
        rtf += item(1, 1, "nested" + QByteArray::number(i));
    rtf += item(2, 0, "other") + "\\pard plain\\par\n";
    for (int i = 1101; i <= 2200; ++i)
        rtf += item(1, 0, "a" + QByteArray::number(i), i == 2200);
    rtf += "}";
    auto doc = read(rtf);

    QTextList* first = doc->begin().textList();
    ASSERT_NE(first, nullptr);
    const QList<QTextList*> parts = listChain(first);
    // The open part takes the items after the interruption until it is full.
    ASSERT_EQ(parts.size(), (2200 + kNumberedListPartItems - 1) / kNumberedListPartItems);
    const QTextBlock other = doc->findBlockByNumber(1103);
    ASSERT_EQ(other.text(), QStringLiteral("other"));
    EXPECT_FALSE(parts.contains(other.textList()));

    QByteArray written = writeRtf(doc.get());
    EXPECT_EQ(written.count("\\ls1\\ilvl0"), 2200);
    EXPECT_EQ(written.count("\\ls1\\ilvl1"), 3);
    EXPECT_EQ(written.count("\\ls2\\ilvl0"), 1);
    std::string expected =
        countingFrom(1, 1100) + ' ' + countingFrom(1, 3) + ' ' + countingFrom(1101, 1100);
    EXPECT_EQ(writtenMarkers(written, 1), expected);

    // Items taken out of the first part: the parts written after it count on from there,
    // whatever number the reader gave them.
    QTextCursor c(doc->findBlockByNumber(10));
    c.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, 5);
    c.removeSelectedText();
    written = writeRtf(doc.get());
    expected = countingFrom(1, 1095) + ' ' + countingFrom(1, 3) + ' ' + countingFrom(1096, 1100);
    EXPECT_EQ(writtenMarkers(written, 1), expected);
}

TEST(LongLists, PartsOfListsFromDifferentReadsNeverJoin) {
    auto a = read(oneListRtf(600, false));
    auto b = read(oneListRtf(600, false));
    const int chainA = a->begin().textList()->format().intProperty(ListChain);
    const int chainB = b->begin().textList()->format().intProperty(ListChain);
    EXPECT_NE(chainA, 0);
    EXPECT_NE(chainA, chainB);
}
