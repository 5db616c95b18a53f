// Reading in parts: a long file is read in a thread of its own that hands its model over a few
// top-level blocks at a time, built meanwhile. Whatever the parts, the document is the one the
// whole model gives at once: text, formats, lists (long ones in parts of their own), tables
// (long ones as chains, nested, merged), links, pictures and notes, and what is written back.
#include "DocumentOutline.h"

#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>

using namespace richtext;

namespace {

QByteArray pngOf(QColor colour) {
    QByteArray png;
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(colour);
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QByteArray listTable() {
    QByteArray out = "{\\*\\listtable";
    for (int id : {1, 2}) {
        const bool numbered = id == 2;
        out += "{\\list\\listtemplateid" + QByteArray::number(id) + "\\listhybrid";
        for (int level = 0; level < 2; ++level)
            out += QByteArray("{\\listlevel\\levelnfc") + (numbered ? "0" : "23") +
                   "\\levelstartat1{\\*\\levelmarker " + (numbered ? "\\{decimal\\}." : "\\{disc\\}") +
                   "}{\\leveltext ;}\\li" + QByteArray::number(720 * (level + 1)) + "}";
        out += "\\listid" + QByteArray::number(id) + "}";
    }
    out += "}{\\*\\listoverridetable";
    for (int id : {1, 2})
        out += "{\\listoverride\\listid" + QByteArray::number(id) + "\\listoverridecount0\\ls" +
               QByteArray::number(id) + "}";
    return out + "}\n";
}

// Every kind of top-level block, `rounds` times over, so that parts begin and end at each kind
// and lists and tables run across many parts; the file ends in a table.
QByteArray everythingRtf(int rounds) {
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg932\\deff0{\\fonttbl{\\f0 Helvetica;}"
                     "{\\f1\\fcharset128 Mincho;}}{\\colortbl;\\red200\\green0\\blue0;}" +
                     listTable() + "\\f0\\fs24\n";
    const QByteArray png = pngOf(Qt::darkCyan).toHex();
    for (int round = 0; round < rounds; ++round) {
        const QByteArray n = QByteArray::number(round);
        rtf += "\\pard\\qj\\fi360 Round " + n + " {\\b bold} {\\i\\cf1 red} {\\f1 \\u26085 \\u26412 }"
               "{\\super 2}\\par\n";
        rtf += "{\\field{\\*\\fldinst{HYPERLINK \"https://example.com/" + n +
               "\"}}{\\fldrslt link " + n + "}} and a note{\\footnote note " + n + "}\\par\n";
        // A long bulleted list (more items than one part of a list holds) and a numbered one.
        for (int i = 0; i < 140; ++i)
            rtf += "\\pard\\ls1\\ilvl" + QByteArray::number(i % 7 == 6 ? 1 : 0) + " bullet " +
                   QByteArray::number(i) + "\\par\n";
        for (int i = 0; i < 12; ++i)
            rtf += "\\pard\\ls2\\ilvl0 number " + QByteArray::number(i) + "\\par\n";
        rtf += "\\pard{\\pict\\pngblip\\picwgoal600\\pichgoal400 " + png + "}\\par\n";
        // A long table (a chain of parts), then one with merged cells right after it.
        for (int r = 0; r < 300; ++r)
            rtf += "\\trowd\\trgaph108\\cellx3000\\cellx6000\\pard\\intbl r" +
                   QByteArray::number(r) + "\\cell {\\b c}\\cell\\row\n";
        rtf += "\\trowd\\clmgf\\cellx2000\\clmrg\\cellx4000\\cellx6000\\pard\\intbl wide\\cell"
               "\\cell x\\cell\\row\n";
        rtf += "\\pard\\par\n";
        // A table in a table.
        rtf += "\\trowd\\cellx9000\\pard\\intbl\\itap2 a" + n + "\\nestcell \\pard\\intbl\\itap2 b"
               "\\nestcell {\\*\\nesttableprops \\trowd\\cellx2000\\cellx4000\\nestrow}"
               "\\pard\\intbl\\itap1 outer\\cell \\row\n";
        rtf += "\\pard\\page after page\\par\n";
    }
    rtf += "\\trowd\\cellx3000\\pard\\intbl last\\cell\\row\n";
    return rtf + "}";
}

struct Read {
    std::unique_ptr<QTextDocument> document = std::make_unique<QTextDocument>();
    ReadResult result;
};

Read readWith(const QByteArray& rtf, const ReadPlan& plan) {
    Read r;
    r.result = readRtf(rtf, r.document.get(), {}, plan);
    return r;
}

const QString kCorpus = QStringLiteral(VELMARIN_CORPUS_DIR);

} // namespace

TEST(ReadInParts, PartsOfAnySizeGiveTheDocumentOfTheWholeModel) {
    const QByteArray rtf = everythingRtf(3);
    const Read whole = readWith(rtf, {});
    ASSERT_TRUE(whole.result.ok);
    const QString dump = outline::dumpOf(*whole.document);
    const QByteArray written = writeRtf(whole.document.get());
    const ReadPlan plans[] = {{1, false}, {1, true}, {2, true}, {5, false}, {256, true}};
    for (const ReadPlan& plan : plans) {
        SCOPED_TRACE(testing::Message() << "parts of " << plan.partBlocks << " blocks"
                                        << (plan.besideBuild ? ", read beside the build" : ""));
        const Read parts = readWith(rtf, plan);
        ASSERT_TRUE(parts.result.ok);
        EXPECT_EQ(parts.document->characterCount(), whole.document->characterCount());
        EXPECT_EQ(parts.document->blockCount(), whole.document->blockCount());
        EXPECT_EQ(outline::dumpOf(*parts.document), dump);
        EXPECT_EQ(writeRtf(parts.document.get()), written);
        EXPECT_FALSE(parts.document->isModified());
        EXPECT_FALSE(parts.document->isUndoAvailable());
    }
}

// Long data takes the way beside the build by itself.
TEST(ReadInParts, ALongFileIsReadBesideItsBuildAsTheWholeModelWouldBe) {
    const QByteArray rtf = everythingRtf(40);
    ASSERT_GT(rtf.size(), 512 * 1024);
    QTextDocument byItself;
    ASSERT_TRUE(readRtf(rtf, &byItself).ok);
    const Read whole = readWith(rtf, {});
    EXPECT_EQ(outline::dumpOf(byItself), outline::dumpOf(*whole.document));
    EXPECT_EQ(writeRtf(&byItself), writeRtf(whole.document.get()));
}

// What is not RTF, or RTF that says nothing, is answered as before, beside the build too.
TEST(ReadInParts, RefusedAndEmptyDataLeaveWhatTheyLeftBefore) {
    const QByteArray cases[] = {"", "plain text", "{\\rtf2 other}", "{\\rtf1}", "{\\rtf1 {\\b"};
    for (const QByteArray& data : cases) {
        SCOPED_TRACE(data.toStdString());
        QTextDocument whole, beside;
        whole.setPlainText(QStringLiteral("kept"));
        beside.setPlainText(QStringLiteral("kept"));
        const ReadResult a = readRtf(data, &whole, {}, {});
        const ReadResult b = readRtf(data, &beside, {}, {1, true});
        EXPECT_EQ(a.ok, b.ok);
        EXPECT_EQ(a.error, b.error);
        EXPECT_EQ(beside.toPlainText(), whole.toPlainText());
    }
}

TEST(ReadInParts, CorpusFilesReadTheSameInParts) {
    if (!QDir(kCorpus).exists())
        GTEST_SKIP() << "the corpus " << kCorpus.toStdString() << " is absent";
    int files = 0;
    for (const QString& folder : {QStringLiteral("/osxcart"), QStringLiteral("/pandoc")}) {
        const QDir dir(kCorpus + folder);
        for (const QString& name : dir.entryList({QStringLiteral("*.rtf")}, QDir::Files)) {
            SCOPED_TRACE((folder + "/" + name).toStdString());
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray rtf = file.readAll();
            const Read whole = readWith(rtf, {});
            const Read parts = readWith(rtf, {1, true});
            EXPECT_EQ(parts.result.ok, whole.result.ok);
            EXPECT_EQ(outline::dumpOf(*parts.document), outline::dumpOf(*whole.document));
            EXPECT_EQ(writeRtf(parts.document.get()), writeRtf(whole.document.get()));
            ++files;
        }
    }
    EXPECT_GT(files, 100);
}
