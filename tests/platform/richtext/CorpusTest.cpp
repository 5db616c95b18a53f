// Every file of the public RTF corpora opens, shows no RTF syntax as text, and the pandoc files
// read as pandoc's own expectation says (text, emphasis, lists, tables, links).
#include "DocumentOutline.h"

#include "platform/richtext/RichTextProperties.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/richtext/RtfdPackage.h"
#include "platform/richtext/TextLengths.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>

#include <gtest/gtest.h>

using namespace richtext;

namespace {

const QString kCorpus = QStringLiteral(VELMARIN_CORPUS_DIR);

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// RTF syntax that must never reach the text: control words and ignorable-destination marks.
const QRegularExpression kLeak(QStringLiteral(R"(\\[a-zA-Z]{2,}-?\d*|\\\*|\\'[0-9a-fA-F]{2})"));

// The files built to be refused: not RTF at all, or RTF of another version.
const QStringList kNotRtf = {
    QStringLiteral("RtfInterpreterTest_fail_0.rtf"), QStringLiteral("RtfInterpreterTest_fail_1.rtf"),
    QStringLiteral("RtfInterpreterTest_fail_2.rtf"), QStringLiteral("RtfInterpreterTest_fail_3.rtf"),
    QStringLiteral("RtfInterpreterTest_fail_4.rtf"), QStringLiteral("RtfParserTest_fail_0.rtf"),
    QStringLiteral("RtfParserTest_fail_5.rtf"),      QStringLiteral("RtfParserTest_fail_6.rtf")};

} // namespace

// A clone of the project alone has no corpus beside it: its tests skip and say why.
#define REQUIRE_CORPUS()                                                                       \
    if (!QDir(kCorpus).exists())                                                               \
    GTEST_SKIP() << "the corpus " << kCorpus.toStdString() << " is absent"

TEST(RtfCorpus, OsxcartFilesOpenWithoutLeakingControlWords) {
    REQUIRE_CORPUS();
    const QStringList files = QDir(kCorpus + "/osxcart").entryList({"*.rtf"}, QDir::Files);
    ASSERT_GT(files.size(), 90);
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("before"));
        const ReadResult r = readRtf(bytesOf(kCorpus + "/osxcart/" + name), &doc);
        if (kNotRtf.contains(name)) {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(doc.toPlainText(), QStringLiteral("before")) << "a refused file changed the document";
            continue;
        }
        ASSERT_TRUE(r.ok) << r.error.toStdString();
        // A control word in the text is a leak unless the file wrote it as text (\\f0).
        const QByteArray source = bytesOf(kCorpus + "/osxcart/" + name);
        auto it = kLeak.globalMatch(doc.toPlainText());
        while (it.hasNext()) {
            const QString word = it.next().captured();
            const QByteArray rest = word.toLatin1().mid(1, 2);
            EXPECT_TRUE(source.contains("\\\\" + rest) || source.contains("\\'5c" + rest))
                << word.toStdString();
        }
    }
}

TEST(RtfCorpus, DamagedOsxcartFilesKeepTheirText) {
    REQUIRE_CORPUS();
    // Trailing junk, an extra brace and a missing closing brace: the text is still all there.
    for (const char* name : {"RtfParserTest_fail_1.rtf", "RtfParserTest_fail_2.rtf",
                             "RtfParserTest_fail_3.rtf"}) {
        SCOPED_TRACE(name);
        QTextDocument doc;
        ASSERT_TRUE(readRtf(bytesOf(kCorpus + "/osxcart/" + name), &doc).ok);
        EXPECT_TRUE(doc.toPlainText().startsWith(QStringLiteral("Hello world in {RTF}…")))
            << doc.toPlainText().toStdString();
    }
}

TEST(RtfCorpus, OsxcartRtfdPackageOpensWithItsPicture) {
    REQUIRE_CORPUS();
    QTextDocument doc;
    const ReadResult r = readRtfOrRtfd(kCorpus + "/osxcart/rtfdtest.rtfd", &doc);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QString text = doc.toPlainText();
    EXPECT_TRUE(text.startsWith(QStringLiteral("before") + QChar::ObjectReplacementCharacter +
                                QStringLiteral("after\n")))
        << text.toStdString();
    // The last sentence crosses bold and italic runs and a Mac Roman \'d1 (an em dash).
    EXPECT_TRUE(text.contains(
        QRegularExpression(QStringLiteral("learn about the RTF format, but for the real details, "
                                          "you have to dive into the [a-z]+—yecch!$"))))
        << text.toStdString();
    int images = 0;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                const QTextImageFormat f = it.fragment().charFormat().toImageFormat();
                EXPECT_EQ(f.property(AttachmentFileName).toString(), QStringLiteral("rtfpocketguide.jpeg"));
                EXPECT_EQ(imageTypeOf(imageBytes(&doc, f)), QStringLiteral("jpeg"));
                EXPECT_DOUBLE_EQ(f.width(), LengthScale::current().fromPoints(59));
                ++images;
            }
    EXPECT_EQ(images, 1);
}

class PandocCorpus : public ::testing::TestWithParam<const char*> {};

TEST_P(PandocCorpus, ReadsAsPandocExpects) {
    REQUIRE_CORPUS();
    const QString base = kCorpus + "/pandoc/" + GetParam();
    QTextDocument doc;
    const ReadResult r = readRtf(bytesOf(base + ".rtf"), &doc);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    const QByteArray json = outline::pandocJson(base + ".native", QStringLiteral("native"));
    ASSERT_FALSE(json.isEmpty()) << "pandoc could not read the expectation";
    EXPECT_EQ(outline::outlineOf(doc).join('\n').toStdString(),
              outline::outlineOfPandocJson(json).join('\n').toStdString());
}

// pandoc reads what our writer makes of each corpus document as it reads our document.
class PandocReadsOurs : public ::testing::TestWithParam<const char*> {};

TEST_P(PandocReadsOurs, TextEmphasisListsTablesAndLinks) {
    REQUIRE_CORPUS();
    const QString base = kCorpus + "/pandoc/" + GetParam();
    QTextDocument doc;
    ASSERT_TRUE(readRtf(bytesOf(base + ".rtf"), &doc).ok);
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out.rtf"));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(writeRtf(&doc));
    f.close();
    const QByteArray json = outline::pandocJson(out, QStringLiteral("rtf"));
    ASSERT_FALSE(json.isEmpty());
    EXPECT_EQ(outline::outlineOfPandocJson(json).join('\n').toStdString(),
              outline::outlineOf(doc).join('\n').toStdString());
}

INSTANTIATE_TEST_SUITE_P(Files, PandocCorpus,
                         ::testing::Values("accent", "bookmark", "footnote", "formatting",
                                           "heading", "image", "link", "list_complex",
                                           "list_legacy", "list_multiparagraph", "list_simple",
                                           "table_error_codes", "table_nested",
                                           "table_nested_malformed_itap", "table_simple",
                                           "unicode"));

// Nested tables are left out here: pandoc flattens the nested rows we write (our own reader
// reads them back whole, see the round-trip tests).
INSTANTIATE_TEST_SUITE_P(Files, PandocReadsOurs,
                         ::testing::Values("accent", "bookmark", "footnote", "formatting",
                                           "heading", "image", "link", "list_complex",
                                           "list_legacy", "list_multiparagraph", "list_simple",
                                           "table_error_codes", "table_simple", "unicode"));
