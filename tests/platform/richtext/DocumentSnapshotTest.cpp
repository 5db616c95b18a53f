// The snapshot that PDF export and printing copy the document from is read and copied in pieces:
// the copy holds exactly what the copy of the document's one fragment holds, wherever the pieces
// join, and a document that changes or goes while the reading reports is copied as one version
// of it, or not at all.
#include "platform/richtext/DocumentSnapshot.h"
#include "platform/richtext/PdfExport.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"
#include "support/StablePdf.h"

#include <QCoreApplication>
#include <QDebug>
#include <QImage>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <vector>

using namespace richtext;

namespace {

using Doc = std::unique_ptr<QTextDocument>;

Doc fromRtf(const QByteArray& rtf) {
    auto doc = std::make_unique<QTextDocument>();
    EXPECT_TRUE(readRtf(rtf, doc.get()).ok);
    return doc;
}

QByteArray rtfOf(const QByteArray& body) {
    return "{\\rtf1\\ansi\\deff0{\\fonttbl\\f0 Helvetica;}\\f0\\fs24 " + body + "}";
}

// Rows of two cells, the first cell's number in bold; the reader builds a long one as parts.
QByteArray tableRows(int rows) {
    QByteArray rtf;
    for (int r = 1; r <= rows; ++r) {
        const QByteArray n = QByteArray::number(r);
        rtf += "\\trowd\\trgaph108\\cellx3000\\cellx6000\n\\pard\\intbl r{\\b " + n +
               "}c1\\cell \\pard\\intbl r" + n + "c2\\cell \\row\n";
    }
    return rtf;
}

// A bulleted list of n items, which the reader builds as parts of one list.
QByteArray bulletList(int n) {
    QByteArray rtf =
        "{\\*\\listtable{\\list\\listtemplateid1\\listhybrid{\\listlevel\\levelnfc23"
        "\\levelstartat1{\\*\\levelmarker \\{disc\\}}{\\leveltext ;}\\li720}\\listid1}}"
        "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}\n";
    for (int i = 1; i <= n; ++i)
        rtf += "\\pard\\ls1\\ilvl0 item " + QByteArray::number(i) + "\\par\n";
    return rtf;
}

Doc plainParagraphs() {
    auto doc = std::make_unique<QTextDocument>();
    QTextCursor c(doc.get());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    for (int i = 0; i < 30; ++i) {
        if (i)
            c.insertBlock(i % 3 ? QTextBlockFormat() : centred, i % 4 ? QTextCharFormat() : bold);
        c.insertText(QStringLiteral("段落 %1 ").arg(i));
        if (i % 2) c.insertText(QStringLiteral("bold"), bold);
        if (i % 5 == 0) c.block().setUserState(i);
    }
    // An empty paragraph with a character format of its own, and one to end on.
    QTextCharFormat large;
    large.setFontPointSize(30);
    c.insertBlock(QTextBlockFormat(), large);
    c.insertBlock();
    c.insertText(QStringLiteral("end"));
    return doc;
}

Doc nestedLists() {
    auto doc = std::make_unique<QTextDocument>();
    QTextCursor c(doc.get());
    c.insertText(QStringLiteral("before"));
    QTextListFormat outer;
    outer.setStyle(QTextListFormat::ListDecimal);
    QTextList* list = c.insertList(outer);
    c.insertText(QStringLiteral("one"));
    QTextListFormat inner;
    inner.setStyle(QTextListFormat::ListDisc);
    inner.setIndent(2);
    c.insertBlock();
    c.createList(inner);
    c.insertText(QStringLiteral("inner a"));
    c.insertBlock();
    c.insertText(QStringLiteral("inner b"));
    // The outer list goes on after the inner one: its items lie on both sides of it.
    c.insertBlock();
    list->add(c.block());
    c.insertText(QStringLiteral("two"));
    c.insertBlock(QTextBlockFormat());
    c.insertText(QStringLiteral("between"));
    c.insertBlock();
    list->add(c.block());
    c.insertText(QStringLiteral("three, after a paragraph of no list"));
    c.insertBlock(QTextBlockFormat());
    c.insertText(QStringLiteral("after"));
    return doc;
}

Doc tablesOfAllKinds() {
    auto doc = std::make_unique<QTextDocument>();
    QTextCursor c(doc.get());
    // The document begins with a table, and two tables meet with only Qt's paragraph between.
    QTextTableFormat bordered;
    bordered.setBorder(2);
    bordered.setCellPadding(3);
    QTextTable* first = c.insertTable(3, 3, bordered);
    for (int cell = 0; cell < 9; ++cell)
        first->cellAt(cell / 3, cell % 3).firstCursorPosition().insertText(QString::number(cell));
    first->mergeCells(0, 0, 2, 2);
    c.movePosition(QTextCursor::End);
    QTextTable* second = c.insertTable(2, 2);
    QTextCursor inCell = second->cellAt(1, 1).firstCursorPosition();
    inCell.insertText(QStringLiteral("outer"));
    QTextTable* nested = inCell.insertTable(2, 2);
    nested->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("nested"));
    QTextCharFormat shaded;
    shaded.setBackground(Qt::yellow);
    second->cellAt(0, 0).setFormat(shaded);
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("between"));
    c.insertBlock();
    c.insertText(QStringLiteral("more"));
    // The document ends with a table.
    c.insertTable(2, 1)->cellAt(1, 0).firstCursorPosition().insertText(QStringLiteral("last"));
    return doc;
}

Doc withImages() {
    auto doc = std::make_unique<QTextDocument>();
    QImage red(8, 6, QImage::Format_RGB32);
    red.fill(Qt::red);
    QImage blue(5, 5, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    doc->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("red.png")), red);
    doc->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("blue.png")), blue);
    QTextCursor c(doc.get());
    for (int i = 0; i < 12; ++i) {
        c.insertText(QStringLiteral("picture %1: ").arg(i));
        c.insertImage(i % 2 ? QStringLiteral("red.png") : QStringLiteral("blue.png"));
        c.insertBlock();
    }
    c.insertText(QStringLiteral("end"));
    // A paragraph's layout with an extra format of its own (as a preedit shows).
    QTextLayout::FormatRange range;
    range.start = 0;
    range.length = 3;
    range.format.setFontUnderline(true);
    doc->findBlockByNumber(5).layout()->setFormats({range});
    doc->setMetaInformation(QTextDocument::DocumentTitle, QStringLiteral("pictures"));
    doc->setDefaultFont(QFont(QStringLiteral("Helvetica"), 15));
    return doc;
}

Doc emptyWithFormats() {
    auto doc = std::make_unique<QTextDocument>();
    QTextCursor c(doc.get());
    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    c.setBlockFormat(right);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    c.setBlockCharFormat(italic);
    return doc;
}

// A format as text, its properties in order; the object it belongs to (a list, a table) as
// numbered in `objects`.
QString describe(const QTextFormat& format) {
    QString text;
    QDebug(&text).nospace() << format.type() << format.properties();
    return text;
}

// Everything of a document that its copy is to hold, in words: the document's HTML and RTF, its
// paragraphs with their formats, lists and frames, its frames and tables with their cells, and
// its settings, pictures and layouts' extra formats.
QString describe(QTextDocument& doc) {
    QString text = doc.toHtml() + QString::fromLatin1(writeRtf(&doc));
    QDebug out(&text);
    out.nospace();
    std::map<const QTextObject*, int> objects;
    auto objectNumber = [&](const QTextObject* object) {
        if (!object) return -1;
        return objects.emplace(object, int(objects.size())).first->second;
    };
    std::function<void(QTextFrame*, int)> frames = [&](QTextFrame* frame, int depth) {
        out << "\nframe " << depth << ' ' << objectNumber(frame) << ' ' << frame->firstPosition()
            << '-' << frame->lastPosition() << ' ' << describe(frame->frameFormat());
        if (auto* table = qobject_cast<QTextTable*>(frame)) {
            for (int r = 0; r < table->rows(); ++r)
                for (int col = 0; col < table->columns(); ++col) {
                    const QTextTableCell cell = table->cellAt(r, col);
                    out << "\ncell " << r << ',' << col << ' ' << cell.row() << ',' << cell.column()
                        << ' ' << cell.rowSpan() << 'x' << cell.columnSpan() << ' '
                        << cell.firstPosition() << '-' << cell.lastPosition() << ' '
                        << describe(cell.format());
                }
        }
        for (QTextFrame* child : frame->childFrames())
            frames(child, depth + 1);
    };
    frames(doc.rootFrame(), 0);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        out << "\nblock " << block.position() << ' ' << block.text() << ' ' << block.userState()
            << ' ' << describe(block.blockFormat()) << ' ' << describe(block.charFormat())
            << " list " << objectNumber(block.textList()) << ' '
            << (block.textList() ? describe(block.textList()->format()) : QString()) << " frame "
            << objectNumber(doc.frameAt(block.position()));
        for (auto it = block.begin(); !it.atEnd(); ++it)
            out << "\n  run " << it.fragment().text() << ' '
                << describe(it.fragment().charFormat());
        for (const QTextLayout::FormatRange& range : block.layout()->formats())
            out << "\n  layout " << range.start << '+' << range.length << describe(range.format);
    }
    out << "\nsettings " << doc.metaInformation(QTextDocument::DocumentTitle) << ' '
        << doc.defaultFont().toString() << ' ' << doc.pageSize() << ' ' << doc.indentWidth() << ' '
        << doc.characterCount() << ' ' << doc.blockCount();
    for (const QString& name : {QStringLiteral("red.png"), QStringLiteral("blue.png")})
        out << "\npicture " << name << ' '
            << doc.resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>().size();
    return text;
}

// What the copy was before it went in pieces: the document's one fragment inserted into a new
// document, with the document's settings and pictures.
QString wholeCopy(const QTextDocument& doc) {
    return describe(*DocumentSnapshot(doc, INT_MAX).copy());
}

struct DocumentCase {
    const char* name;
    std::function<Doc()> make;
};

const std::vector<DocumentCase>& documentCases() {
    static const std::vector<DocumentCase> cases = {
        {"plain paragraphs", plainParagraphs},
        {"nested lists", nestedLists},
        {"a long list in parts",
         [] { return fromRtf(rtfOf("Before\\par\n" + bulletList(300) + "\\pard After")); }},
        {"tables of all kinds", tablesOfAllKinds},
        {"a long table in parts",
         [] { return fromRtf(rtfOf("Before\\par\n" + tableRows(700) + "\\pard After")); }},
        {"a long table last", [] { return fromRtf(rtfOf("Before\\par\n" + tableRows(600))); }},
        {"pictures", withImages},
        {"empty", [] { return std::make_unique<QTextDocument>(); }},
        {"empty with formats", emptyWithFormats},
    };
    return cases;
}

} // namespace

TEST(DocumentSnapshot, PiecesCopyAsTheWholeFragmentCopies) {
    for (const DocumentCase& testCase : documentCases()) {
        const Doc doc = testCase.make();
        const QString whole = wholeCopy(*doc);
        for (int pieceCost : {1, 60, 700, DocumentSnapshot::kPieceCost}) {
            SCOPED_TRACE(testing::Message() << testCase.name << ", pieces of " << pieceCost);
            const DocumentSnapshot snapshot(*doc, pieceCost);
            if (pieceCost == 1 && !doc->isEmpty()) {
                EXPECT_GT(snapshot.pieceCount(), 2) << "the joins are exercised";
            }
            EXPECT_EQ(describe(*snapshot.copy()), whole);
            // Taken with reports, copied with reports.
            std::vector<double> taking, copying;
            const auto taken = DocumentSnapshot::take(
                doc.get(),
                [&](double fraction) {
                    taking.push_back(fraction);
                    return true;
                },
                pieceCost);
            ASSERT_TRUE(taken);
            EXPECT_EQ(taken->pieceCount(), snapshot.pieceCount());
            const std::size_t pieces = std::max(1, snapshot.pieceCount());
            EXPECT_EQ(taking.size(), pieces) << "first, then between";
            const auto copy = taken->copy([&](double fraction) {
                copying.push_back(fraction);
                return true;
            });
            ASSERT_TRUE(copy);
            EXPECT_EQ(describe(*copy), whole);
            EXPECT_EQ(copying.size(), std::size_t(snapshot.pieceCount())) << "after each";
            for (const auto& heard : {taking, copying}) {
                EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
                EXPECT_TRUE(std::all_of(heard.begin(), heard.end(),
                                        [](double f) { return f >= 0 && f <= 1; }));
            }
        }
    }
}

TEST(DocumentSnapshot, ListsAndTablesAreNeverSplitBetweenPieces) {
    // The nested lists' document can be cut only before its first list and after its outer
    // list's last item; a long table's parts each go whole into a piece.
    const Doc lists = nestedLists();
    EXPECT_EQ(DocumentSnapshot(*lists, 1).pieceCount(), 3);
    const Doc table = fromRtf(rtfOf("Before\\par\n" + tableRows(700) + "\\pard After"));
    int parts = 0;
    for (QTextFrame* frame : table->rootFrame()->childFrames())
        parts += qobject_cast<QTextTable*>(frame) ? 1 : 0;
    ASSERT_GT(parts, 1);
    EXPECT_EQ(DocumentSnapshot(*table, 1).pieceCount(), parts + 1);
}

TEST(DocumentSnapshot, PdfOfPiecesIsThePdfOfTheWhole) {
    const Doc doc = tablesOfAllKinds();
    QTextCursor c(doc.get());
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("A last paragraph of the top level."));
    auto pdfOf = [&](int pieceCost) {
        const DocumentSnapshot snapshot(*doc, pieceCost);
        return stablePdf(
            pdfOfPages(doc.get(), QPageSize(QPageSize::A4), QMarginsF(20, 20, 20, 20), {},
                       [&](const QTextDocument*, QPagedPaintDevice* device,
                           const PageProgress& report, double* reached) {
                           return paintSnapshotPages(snapshot, device, report, reached);
                       }));
    };
    const QByteArray whole = pdfOf(INT_MAX);
    ASSERT_FALSE(whole.isEmpty());
    EXPECT_EQ(pdfOf(1), whole);
}

namespace {

// What happens to the document at the third report of the reading, from an event the event loop
// delivers then.
enum class Meanwhile {
    Nothing,
    TextTyped,
    FormatChanged,
    DocumentDeleted,
    ChangedAtEveryReport,
    ExportCancelled
};

} // namespace

TEST(DocumentSnapshot, ADocumentChangedOrDeletedWhileReadIsCopiedAsOneVersionOrNotAtAll) {
    // A change starts the reading again; one at every report has it read at once the third
    // time, without reports.
    struct Case {
        Meanwhile meanwhile;
        bool copied;
        bool readToTheEnd;
    };
    const Case cases[] = {
        {Meanwhile::Nothing, true, true},           {Meanwhile::TextTyped, true, true},
        {Meanwhile::FormatChanged, true, true},     {Meanwhile::ChangedAtEveryReport, true, false},
        {Meanwhile::DocumentDeleted, false, false}, {Meanwhile::ExportCancelled, false, false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(int(testCase.meanwhile));
        QPointer<QTextDocument> doc =
            fromRtf(rtfOf("Before\\par\n" + tableRows(700) + "\\pard After")).release();
        auto change = [&] {
            if (!doc) return;
            // In the first paragraph, which was read before.
            QTextCursor c(doc);
            if (testCase.meanwhile == Meanwhile::FormatChanged) {
                c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
                QTextCharFormat bold;
                bold.setFontWeight(QFont::Bold);
                c.mergeCharFormat(bold);
            } else {
                c.insertText(QStringLiteral("typed "));
            }
        };
        int reports = 0;
        std::vector<double> heard;
        const auto snapshot = DocumentSnapshot::take(
            doc,
            [&](double fraction) {
                heard.push_back(fraction);
                ++reports;
                const bool now =
                    reports == 3 ||
                    (testCase.meanwhile == Meanwhile::ChangedAtEveryReport && reports > 1);
                if (now && testCase.meanwhile == Meanwhile::ExportCancelled) return false;
                if (now && testCase.meanwhile == Meanwhile::DocumentDeleted)
                    QMetaObject::invokeMethod(
                        qApp, [&] { delete doc.data(); }, Qt::QueuedConnection);
                else if (now && testCase.meanwhile != Meanwhile::Nothing)
                    QMetaObject::invokeMethod(qApp, change, Qt::QueuedConnection);
                QCoreApplication::processEvents();
                return true;
            },
            1);
        if (testCase.readToTheEnd)
            EXPECT_GT(reports, 3);
        else
            EXPECT_EQ(reports, 3);
        EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
        ASSERT_EQ(bool(snapshot), testCase.copied);
        if (snapshot) {
            ASSERT_TRUE(doc);
            EXPECT_EQ(describe(*snapshot->copy()), wholeCopy(*doc));
        }
        delete doc.data();
    }
}

TEST(DocumentSnapshot, ExportOfADocumentDeletedWhileReadEndsWithoutData) {
    QPointer<QTextDocument> doc =
        fromRtf(rtfOf("Before\\par\n" + tableRows(30'000) + "\\pard After")).release();
    int reports = 0;
    const QByteArray pdf =
        pdfFromDocument(doc, QPageSize(QPageSize::A4), QMarginsF(20, 20, 20, 20), [&](double) {
            if (++reports == 2)
                QMetaObject::invokeMethod(
                    qApp, [&] { delete doc.data(); }, Qt::QueuedConnection);
            QCoreApplication::processEvents();
            return true;
        });
    EXPECT_TRUE(pdf.isEmpty());
    EXPECT_FALSE(doc);
    EXPECT_EQ(reports, 2) << "stopped at the first report after the deletion";
}
