// Exported PDFs give back the text as typed: kanji whose glyph the CJK faces share with a radical
// (日 and ⽇) are copied and found as the kanji, Latin text and the file's structure stay intact,
// and a file in any other shape is handed back untouched.
#include "platform/richtext/PdfTextMap.h"
#include "platform/richtext/FontNameMap.h"
#include "platform/richtext/PdfExport.h"

#include <QBuffer>
#include <QFile>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <map>

using namespace richtext;

namespace {

QTextDocument* newDocument(const QStringList& paragraphs, const QString& font) {
    auto* doc = new QTextDocument;
    QTextCursor c(doc);
    QTextCharFormat f;
    f.setFontFamilies(FontNameMap::fontFamilies(font));
    f.setFontPointSize(14);
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        if (i) c.insertBlock();
        c.insertText(paragraphs[i], f);
    }
    return doc;
}

struct ToolRun {
    int exitCode = -1;
    QString out;
};

// Runs a poppler tool on the PDF bytes; exitCode -1 when the tool is not there.
ToolRun poppler(const QString& tool, const QByteArray& pdf, QStringList args) {
    if (QStandardPaths::findExecutable(tool).isEmpty()) return {};
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("a.pdf")));
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(pdf);
    f.close();
    args << f.fileName();
    if (tool == QLatin1String("pdftotext")) args << QStringLiteral("-");
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit) return {};
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput())};
}

// The extracted text's lines (the page number Qt prints in the footer comes last).
QStringList pdfLines(const QByteArray& pdf) {
    const ToolRun r = poppler(QStringLiteral("pdftotext"), pdf, {QStringLiteral("-enc"), "UTF-8"});
    EXPECT_EQ(r.exitCode, 0);
    return r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

bool hasRadical(const QString& s) {
    for (char32_t c : s.toUcs4())
        if (c >= 0x2E80 && c <= 0x2FDF) return true;
    return false;
}

// Object number -> offset, read from the file's classic cross-reference table.
std::map<int, qsizetype> xrefOffsets(const QByteArray& pdf, qsizetype* tablePos = nullptr) {
    std::map<int, qsizetype> offsets;
    const QRegularExpression startxref(QStringLiteral("startxref\\s+(\\d+)\\s+%%EOF\\s*$"));
    const auto m = startxref.match(QString::fromLatin1(pdf));
    if (!m.hasMatch()) return offsets;
    const qsizetype table = m.captured(1).toLongLong();
    if (tablePos) *tablePos = table;
    if (pdf.mid(table, 4) != "xref") return offsets;
    const QRegularExpression head(QStringLiteral("^xref\\s+(\\d+) (\\d+)\\s+"));
    const QString tail = QString::fromLatin1(pdf.mid(table));
    const auto h = head.match(tail);
    if (!h.hasMatch()) return offsets;
    const int first = h.captured(1).toInt();
    const int count = h.captured(2).toInt();
    for (int i = 0; i < count; ++i) {
        const QString entry = tail.mid(h.capturedEnd() + i * 20, 20);
        if (entry.at(17) == QLatin1Char('n')) offsets[first + i] = entry.left(10).toLongLong();
    }
    return offsets;
}

// Every in-use entry of the table points at its object and startxref at the table.
void expectSoundXref(const QByteArray& pdf) {
    qsizetype table = -1;
    const auto offsets = xrefOffsets(pdf, &table);
    ASSERT_FALSE(offsets.empty());
    EXPECT_EQ(pdf.mid(table, 4), "xref");
    for (const auto& [num, offset] : offsets)
        EXPECT_TRUE(pdf.mid(offset).startsWith(QByteArray::number(num) + " 0 obj"))
            << "object " << num << " at " << offset;
}

// The same PDF rewritten the way other writers store text maps: Flate-compressed, with the
// length in an object of its own and CRLF around the data.
QByteArray withCompressedTextMaps(const QByteArray& pdf) {
    qsizetype table = -1;
    const auto offsets = xrefOffsets(pdf, &table);
    std::map<qsizetype, int> byOffset;
    for (const auto& [num, offset] : offsets)
        byOffset[offset] = num;
    std::map<int, QByteArray> objects;
    for (auto it = byOffset.begin(); it != byOffset.end(); ++it) {
        const auto next = std::next(it);
        const qsizetype end = next == byOffset.end() ? table : next->first;
        objects[it->second] = pdf.mid(it->first, end - it->first);
    }
    int size = objects.rbegin()->first + 1;
    const QRegularExpression ref(QStringLiteral("/ToUnicode (\\d+) 0 R"));
    for (const auto& m : ref.globalMatch(QString::fromLatin1(pdf))) {
        const int num = m.captured(1).toInt();
        const QByteArray& obj = objects[num];
        const qsizetype start = obj.indexOf("stream\n") + 7;
        const qsizetype end = obj.lastIndexOf("endstream");
        const QByteArray cmap = obj.mid(start, end - start).trimmed();
        const QByteArray deflated = qCompress(cmap).mid(4); // drop Qt's length prefix
        const int lengthObj = size++;
        objects[num] = QByteArray::number(num) + " 0 obj\n<< /Filter [/FlateDecode] /Length " +
                       QByteArray::number(lengthObj) + " 0 R >>\nstream\r\n" + deflated +
                       "\r\nendstream\nendobj\n";
        objects[lengthObj] = QByteArray::number(lengthObj) + " 0 obj\n" +
                             QByteArray::number(deflated.size()) + "\nendobj\n";
    }
    QByteArray out = pdf.left(byOffset.begin()->first);
    std::map<int, qsizetype> placed;
    for (const auto& [num, obj] : objects) {
        placed[num] = out.size();
        out += obj;
    }
    const qsizetype xref = out.size();
    out += "xref\n0 " + QByteArray::number(size) + "\n0000000000 65535 f \n";
    for (int i = 1; i < size; ++i)
        out += placed.count(i)
                   ? QByteArray::number(placed[i]).rightJustified(10, '0') + " 00000 n \n"
                   : QByteArray("0000000000 65535 f \n");
    const qsizetype trailer = pdf.indexOf("trailer", table);
    QString tail =
        QString::fromLatin1(pdf.mid(trailer, pdf.indexOf("startxref", trailer) - trailer));
    tail.replace(QRegularExpression(QStringLiteral("/Size \\d+")),
                 QStringLiteral("/Size ") + QString::number(size));
    out += tail.toLatin1() + "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return out;
}

// What QPdfWriter alone makes of the document, radicals in its text maps.
QByteArray enginePdf(const QTextDocument* doc) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    doc->print(&writer);
    return out;
}

const QString kSentence = QStringLiteral("日本語の文章。月曜日に人が入る。");

} // namespace

TEST(PdfTextMap, JapaneseTextIsExtractedExactlyAsTyped) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    struct Case {
        QString text;
        QString font;
    };
    const Case cases[] = {
        {kSentence, QStringLiteral("ヒラギノ明朝 ProN")},
        {kSentence, QStringLiteral("ヒラギノ角ゴシック")},
        // ⼾ decomposes to 戶, but the Japanese faces draw it as 戸: the document decides.
        {QStringLiteral("江戸の戸籍と一戸建て、母と長女の見る夢。"),
         QStringLiteral("ヒラギノ明朝 ProN")},
        // Radicals Supplement: ⺟ shares 母's glyph, ⽏ 毋's.
        {QStringLiteral("日月火水木金土、母毋。"), QStringLiteral("Osaka")},
        // Kanji whose radicals follow each other in code order: the engine names them by one
        // linear range, which has to be written out entry by entry.
        {QStringLiteral("一丨丶丿乙亅二亠人儿入八冂冖"), QStringLiteral("Osaka")},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QTextDocument> doc(newDocument({c.text}, c.font));
        const QByteArray pdf = pdfFromDocument(doc.get());
        ASSERT_TRUE(pdf.startsWith("%PDF"));
        const QStringList lines = pdfLines(pdf);
        ASSERT_FALSE(lines.isEmpty()) << c.text.toStdString();
        EXPECT_EQ(lines.front(), c.text) << lines.front().toStdString();
        EXPECT_FALSE(hasRadical(lines.join(QLatin1Char('\n'))));
        expectSoundXref(pdf);
        const ToolRun info = poppler(QStringLiteral("pdfinfo"), pdf, {});
        if (info.exitCode != -1) {
            EXPECT_EQ(info.exitCode, 0);
        }
        const ToolRun check = poppler(QStringLiteral("qpdf"), pdf, {QStringLiteral("--check")});
        if (check.exitCode != -1) {
            EXPECT_EQ(check.exitCode, 0) << check.out.toStdString();
        }
    }
}

TEST(PdfTextMap, LatinTextAndLatinOnlyFilesAreUnaffected) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    const QString latin = QStringLiteral("Hello, world: Ærø café naïve 1234 (x) <y> [z] %");
    std::unique_ptr<QTextDocument> mixed(
        newDocument({latin, kSentence}, QStringLiteral("Helvetica")));
    const QStringList lines = pdfLines(pdfFromDocument(mixed.get()));
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines[0], latin);
    EXPECT_EQ(lines[1], kSentence);

    // Nothing to mend: the engine's bytes come back as they are.
    std::unique_ptr<QTextDocument> plain(newDocument({latin}, QStringLiteral("Times")));
    const QByteArray pdf = enginePdf(plain.get());
    EXPECT_TRUE(pdfWithIdeographTextMaps(pdf) == pdf);
    EXPECT_EQ(pdfLines(pdfFromDocument(plain.get())).value(0), latin);
}

TEST(PdfTextMap, CompressedMapsWithIndirectLengthsAreMended) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    std::unique_ptr<QTextDocument> doc(
        newDocument({kSentence}, QStringLiteral("ヒラギノ明朝 ProN")));
    const QByteArray variant = withCompressedTextMaps(enginePdf(doc.get()));
    expectSoundXref(variant);
    const QStringList before = pdfLines(variant);
    ASSERT_FALSE(before.isEmpty());
    EXPECT_TRUE(hasRadical(before.front())) << before.front().toStdString();

    const QByteArray fixed = pdfWithIdeographTextMaps(variant);
    EXPECT_NE(fixed.indexOf("/Filter [/FlateDecode]"), -1); // the stream stays compressed
    expectSoundXref(fixed);
    const QStringList after = pdfLines(fixed);
    ASSERT_FALSE(after.isEmpty());
    EXPECT_EQ(after.front(), kSentence);
    // Only the text map objects differ: the bytes up to the first of them are the same.
    const qsizetype firstMap = variant.indexOf("/Filter [/FlateDecode]");
    EXPECT_EQ(fixed.left(firstMap), variant.left(firstMap));
}

TEST(PdfTextMap, TextMapDestinationsNameTheIdeograph) {
    const QByteArray head = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                            "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    const QByteArray tail = "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    struct Case {
        const char* body;
        const char* expected; // nullptr: unchanged
    };
    const Case cases[] = {
        {"1 beginbfchar\n<0003> <2F47>\nendbfchar\n", "1 beginbfchar\n<0003> <65E5>\nendbfchar\n"},
        {"1 beginbfrange\n<0001> <0003> [<2F47> <672C> <2f49>]\nendbfrange\n",
         "1 beginbfrange\n<0001> <0003> [<65E5> <672C> <6708>]\nendbfrange\n"},
        // A linear run through radicals becomes an array; a run without them stays.
        {"2 beginbfrange\n<0010> <0012> <2F46>\n<0020> <0021> <0041>\nendbfrange\n",
         "2 beginbfrange\n<0010> <0012> [<65E0> <65E5> <66F0>]\n<0020> <0021> "
         "<0041>\nendbfrange\n"},
        // Radicals Supplement: ⺟ decomposes to 母; ⺀ has no decomposition and stays.
        {"2 beginbfchar\n<0001> <2E9F>\n<0002> <2E80>\nendbfchar\n",
         "2 beginbfchar\n<0001> <6BCD>\n<0002> <2E80>\nendbfchar\n"},
        // Several code units, and a pair beyond the BMP next to a radical.
        {"2 beginbfchar\n<0001> <00662F47>\n<0002> <D840DC0B2F08>\nendbfchar\n",
         "2 beginbfchar\n<0001> <006665E5>\n<0002> <D840DC0B4EBA>\nendbfchar\n"},
        {"1 beginbfchar\n<0001> <0041>\nendbfchar\n", nullptr},
        // Unreadable maps are left alone, even where they hold radicals.
        {"1 beginbfchar\n<0001> <2F47>\n", nullptr},
        {"1 beginbfchar\n<0001> /x\nendbfchar\n", nullptr},
        {"1 beginbfrange\n<0001> <0002> (x)\nendbfrange\n", nullptr},
        {"1 beginbfrange\n<0001> <0002> [<2F47> <0041>\nendbfrange\n", nullptr},
        {"1 beginbfrange\n<0005> <0001> <2F47>\nendbfrange\n", nullptr},
    };
    for (const Case& c : cases) {
        const QByteArray in = head + c.body + tail;
        const QByteArray expected = c.expected ? head + c.expected + tail : in;
        EXPECT_EQ(ideographTextMap(in), expected) << c.body;
    }
}

TEST(PdfTextMap, TheDocumentsFontsChooseTheIdeographOfAGlyph) {
    EXPECT_EQ(ideographForRadical(0x2F3E), char32_t(0x6236)); // ⼾ -> 戶 by decomposition
    EXPECT_EQ(ideographForRadical(0x2F3E, {{0x2F3E, 0x6238}}), char32_t(0x6238));
    EXPECT_EQ(ideographForRadical(0x65E5, {{0x65E5, 0x41}}), char32_t(0x65E5)); // only radicals
    EXPECT_EQ(ideographForRadical(0x3042), char32_t(0x3042));

    std::unique_ptr<QTextDocument> doc(
        newDocument({QStringLiteral("江戸の日々")}, QStringLiteral("ヒラギノ明朝 ProN")));
    const RadicalPreference p = radicalPreferencesFor(doc.get());
    EXPECT_EQ(p.value(0x2F3E), char32_t(0x6238));
    EXPECT_EQ(p.value(0x2F47), char32_t(0x65E5));
    EXPECT_FALSE(p.contains(0x2F49)); // 月 is not in the text

    std::unique_ptr<QTextDocument> latin(
        newDocument({QStringLiteral("abc")}, QStringLiteral("Times")));
    EXPECT_TRUE(radicalPreferencesFor(latin.get()).isEmpty());
    EXPECT_TRUE(radicalPreferencesFor(nullptr).isEmpty());
}

TEST(PdfTextMap, FilesOfAnotherShapeComeBackUntouched) {
    std::unique_ptr<QTextDocument> doc(
        newDocument({kSentence}, QStringLiteral("ヒラギノ明朝 ProN")));
    const QByteArray raw = enginePdf(doc.get());
    ASSERT_NE(pdfWithIdeographTextMaps(raw), raw);

    QByteArray updated = raw; // an incremental update: earlier offsets would go stale
    updated.replace("/Root 2 0 R", "/Root 2 0 R /Prev 9");
    QByteArray longer = raw; // the radical map's length runs past its data
    const qsizetype at = longer.lastIndexOf("/Length", longer.indexOf("<2F47>"));
    longer.replace(at, 8, "/Length 9");
    QByteArray noXref = raw;
    noXref.replace("xref\n0 ", "xreg\n0 ");
    const QByteArray damaged[] = {updated,
                                  longer,
                                  noXref,
                                  raw.left(raw.size() / 2),
                                  QByteArray("%PDF-1.4\nstartxref\n999999\n%%EOF\n"),
                                  QByteArray(),
                                  QByteArray("startxref")};
    for (const QByteArray& pdf : damaged)
        EXPECT_TRUE(pdfWithIdeographTextMaps(pdf) == pdf) << "case " << (&pdf - damaged);

    // Cut anywhere, keeping the trailer: offsets point into the wrong places, and the rewrite
    // must neither crash nor read past the data.
    for (qsizetype n = 0; n < raw.size(); n += 97)
        (void)pdfWithIdeographTextMaps(raw.left(n) + raw.right(64));
}
