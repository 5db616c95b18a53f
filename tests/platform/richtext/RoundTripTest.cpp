// What the writer makes, the reader reads back with nothing lost; Japanese in Shift-JIS and \u;
// hostile input ends in bounded time; RTFD packages are written atomically and stay closed.
#include "DocumentOutline.h"

#include "platform/richtext/FontNameMap.h"
#include "platform/richtext/ListNumbering.h"
#include "platform/richtext/PdfExport.h"
#include "platform/richtext/RichTextProperties.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/richtext/RtfdPackage.h"
#include "platform/richtext/TextLengths.h"

#include <QBuffer>
#include <QDir>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QFile>
#include <QFontInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <functional>

using namespace richtext;

namespace {

const QString kCorpus = QStringLiteral(VELMARIN_CORPUS_DIR);

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QTextCharFormat styled(const QString& family, double size) {
    QTextCharFormat f;
    f.setFontFamilies(FontNameMap::fontFamilies(family));
    f.setFontPointSize(size);
    return f;
}

// A document with every attribute the codec models.
void fill(QTextDocument& doc) {
    QTextCursor c(&doc);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    centred.setTopMargin(6);
    centred.setBottomMargin(12);
    c.setBlockFormat(centred);
    QTextCharFormat title = styled(QStringLiteral("ヒラギノ明朝 ProN"), 18);
    title.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("日本語の見出し 😀"), title);

    QTextBlockFormat body;
    body.setLeftMargin(36);
    body.setTextIndent(-18);
    body.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    body.setTabPositions({QTextOption::Tab(72, QTextOption::LeftTab),
                          QTextOption::Tab(144, QTextOption::RightTab)});
    c.insertBlock(body);
    QTextCharFormat plain = styled(QStringLiteral("Osaka"), 12);
    c.insertText(QStringLiteral("普通\t{braces} \\ and "), plain);
    QTextCharFormat it = plain;
    it.setFontItalic(true);
    it.setForeground(QColor(200, 0, 0));
    it.setBackground(QColor(255, 255, 0));
    c.insertText(QStringLiteral("斜体"), it);
    QTextCharFormat u = plain;
    u.setUnderlineStyle(QTextCharFormat::SingleUnderline);
    u.setFontStrikeOut(true);
    c.insertText(QStringLiteral(" under"), u);
    QTextCharFormat half = plain; // sizes are half points: \fs21
    half.setFontPointSize(10.5);
    c.insertText(QStringLiteral(" 小さめ"), half);
    QTextCharFormat sup = plain;
    sup.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    c.insertText(QStringLiteral("2"), sup);
    QTextCharFormat link = plain;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://example.org/a?b=1"));
    c.insertText(QStringLiteral(" リンク"), link);

    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    bullets.setIndent(1);
    c.insertBlock(QTextBlockFormat(), plain);
    c.insertText(QStringLiteral("one"), plain);
    QTextList* outer = c.createList(bullets);
    c.insertBlock(QTextBlockFormat(), plain);
    c.insertText(QStringLiteral("two"), plain);
    outer->add(c.block());
    QTextListFormat numbers;
    numbers.setStyle(QTextListFormat::ListDecimal);
    numbers.setIndent(2);
    numbers.setNumberSuffix(QStringLiteral(")"));
    c.insertBlock(QTextBlockFormat(), plain);
    c.insertText(QStringLiteral("two.a"), plain);
    c.createList(numbers);

    c.insertBlock(QTextBlockFormat(), plain);
    c.insertText(QStringLiteral("表の前"), plain);
    QTextTableFormat tf;
    tf.setBorder(1);
    tf.setCellSpacing(0);
    tf.setBorderCollapse(true);
    tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 100),
                                  QTextLength(QTextLength::FixedLength, 150)});
    QTextTable* t = c.insertTable(2, 2, tf);
    const char* cells[] = {"A1", "B1", "A2", "B2"};
    for (int i = 0; i < 4; ++i) {
        QTextCursor cc = t->cellAt(i / 2, i % 2).firstCursorPosition();
        cc.insertText(QString::fromLatin1(cells[i]), plain);
    }
    QTextCursor inner = t->cellAt(1, 1).lastCursorPosition();
    inner.insertBlock(QTextBlockFormat(), plain);
    inner.insertText(QStringLiteral("second line"), plain);
    c = t->lastCursorPosition();
    c.movePosition(QTextCursor::NextBlock);
    c.insertText(QStringLiteral("after the table"), plain);

    // An image as the editor inserts it: a QImage resource.
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pasted:1")), image);
    QTextImageFormat img;
    img.merge(plain);
    img.setName(QStringLiteral("pasted:1"));
    img.setWidth(40);
    img.setHeight(20);
    img.setProperty(AttachmentFileName, QStringLiteral("picture.png"));
    c.insertBlock(QTextBlockFormat(), plain);
    c.insertImage(img);
}

QString roundTrip(const QTextDocument& doc, const RtfWriteOptions& o = {}) {
    QTextDocument back;
    const ReadResult r = readRtf(writeRtf(&doc, o), &back);
    EXPECT_TRUE(r.ok) << r.error.toStdString();
    return outline::dumpOf(back);
}

} // namespace

TEST(RtfRoundTrip, StyledDocumentComesBackWhole) {
    QTextDocument doc;
    fill(doc);
    // Pictures come back as their bytes; the dump compares the modelled attributes and text.
    QTextDocument once;
    const QByteArray rtf = writeRtf(&doc);
    EXPECT_TRUE(QString::fromLatin1(rtf).contains(QRegularExpression(QStringLiteral("\\\\fs21(?!\\d)"))))
        << "10.5 pt";
    ASSERT_TRUE(readRtf(rtf, &once).ok);
    QString expected = outline::dumpOf(doc);
    QString got = outline::dumpOf(once);
    // The editor's QImage resource is written as PNG bytes: compare everything but the size.
    expected.replace(QRegularExpression(QStringLiteral("<\\d+>")), QStringLiteral("<img>"));
    got.replace(QRegularExpression(QStringLiteral("<\\d+>")), QStringLiteral("<img>"));
    // Plain RTF has no attachment names; the RTFD tests check those.
    expected.remove(QStringLiteral("picture.png"));
    EXPECT_EQ(got.toStdString(), expected.toStdString());
    EXPECT_EQ(once.toPlainText(), doc.toPlainText());
    // And a second trip changes nothing, bytes of the picture included.
    EXPECT_EQ(roundTrip(once).toStdString(), outline::dumpOf(once).toStdString());
}

// A numbered list shows the markers Qt draws ("2." where the format names no suffix), and the
// file keeps them: read back, the list shows the same markers.
TEST(RtfRoundTrip, NumberedListsKeepTheMarkersTheyShow) {
    struct Case {
        QTextListFormat::Style style;
        const char* suffix; // nullptr: the format names none
    };
    const Case cases[] = {{QTextListFormat::ListDecimal, nullptr},
                          {QTextListFormat::ListDecimal, ")"},
                          {QTextListFormat::ListDecimal, ""},
                          {QTextListFormat::ListUpperRoman, nullptr},
                          {QTextListFormat::ListLowerAlpha, nullptr}};
    for (const Case& c : cases) {
        QTextDocument doc;
        QTextCursor cursor(&doc);
        QTextListFormat format;
        format.setStyle(c.style);
        if (c.suffix) format.setNumberSuffix(QString::fromUtf8(c.suffix));
        cursor.createList(format);
        cursor.insertText(QStringLiteral("一"));
        cursor.insertBlock();
        cursor.insertText(QStringLiteral("二"));
        const QTextBlock second = doc.lastBlock();
        const QString shown = second.textList()->itemText(second);
        const std::string label = shown.toStdString();
        EXPECT_EQ(listMarkerText(format, 2).toStdString(), label);

        QTextDocument back;
        ASSERT_TRUE(readRtf(writeRtf(&doc), &back).ok) << label;
        const QTextBlock reread = back.findBlockByNumber(1);
        ASSERT_NE(reread.textList(), nullptr) << label;
        EXPECT_EQ(reread.textList()->itemText(reread).toStdString(), label);
    }
}

TEST(RtfRoundTrip, CorpusDocumentsSurviveASecondTrip) {
    if (!QDir(kCorpus).exists())
        GTEST_SKIP() << "the corpus " << kCorpus.toStdString() << " is absent";
    for (const QString& dir : {QStringLiteral("pandoc"), QStringLiteral("osxcart")}) {
        for (const QString& name : QDir(kCorpus + '/' + dir).entryList({"*.rtf"}, QDir::Files)) {
            SCOPED_TRACE((dir + '/' + name).toStdString());
            QTextDocument doc;
            if (!readRtf(bytesOf(kCorpus + '/' + dir + '/' + name), &doc).ok) continue;
            // The first trip names what the file left implicit (default font, automatic column
            // widths); from then on nothing changes.
            QTextDocument once;
            ASSERT_TRUE(readRtf(writeRtf(&doc), &once).ok);
            EXPECT_EQ(roundTrip(once).toStdString(), outline::dumpOf(once).toStdString());
            EXPECT_EQ(once.toPlainText(), doc.toPlainText());
        }
    }
}

TEST(RtfRoundTrip, RangeWritesOnlyTheRange) {
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("first\nsecond line\nthird"));
    RtfWriteOptions o;
    o.from = 6;
    o.to = 12;
    QTextDocument back;
    ASSERT_TRUE(readRtf(writeRtf(&doc, o), &back).ok);
    EXPECT_EQ(back.toPlainText(), QStringLiteral("second"));
}

TEST(RtfRoundTrip, WriterSpeaksTheTextViewDialect) {
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("あ"));
    const QByteArray rtf = writeRtf(&doc);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\cocoartf"));
    EXPECT_TRUE(rtf.contains("{\\*\\expandedcolortbl;;"));
    EXPECT_TRUE(rtf.contains("\\uc0\\u12354 "));
    for (char c : rtf) EXPECT_LT(static_cast<unsigned char>(c), 0x80);
}

struct Fixture {
    const char* name;
    QByteArray rtf;
    QString text;
};

TEST(RtfReaderFixtures, JapaneseEncodingsAndTextEditHeaders) {
    const Fixture cases[] = {
        {"Shift-JIS hex", "{\\rtf1\\ansi\\ansicpg932{\\fonttbl\\f0\\fnil\\fcharset128 MS;}\\f0 \\'82\\'a0\\'82\\'a2}",
         QStringLiteral("あい")},
        {"Shift-JIS raw with 0x5C trail", "{\\rtf1\\ansi{\\fonttbl\\f0\\fnil\\fcharset128 MS;}\\f0 \x83\x5c\x83\x74\x83\x67}",
         QStringLiteral("ソフト")},
        {"\\u with \\uc1 fallback", "{\\rtf1\\ansi\\uc1 \\u26085?\\u26412?}", QStringLiteral("日本")},
        {"\\uc2 skips hex pairs", "{\\rtf1\\ansi\\uc2 \\u26085\\'93\\'fa!}", QStringLiteral("日!")},
        {"negative \\u", "{\\rtf1\\ansi\\uc0\\u-3913 }", QString(QChar(0xF0B7))},
        {"surrogate pair", "{\\rtf1\\ansi\\uc0\\u55357 \\u56832 }", QStringLiteral("😀")},
        {"Mac Roman", "{\\rtf1\\mac\\ansicpg10000 caf\\'8e}", QStringLiteral("café")},
        {"TextEdit header",
         "{\\rtf1\\ansi\\ansicpg1252\\cocoartf2639\n\\cocoatextscaling0\\cocoaplatform0{\\fonttbl\\f0\\fswiss\\fcharset0 "
         "Helvetica;}\n{\\colortbl;\\red255\\green255\\blue255;}\n{\\*\\expandedcolortbl;;\\cssrgb\\c0\\c0\\c0;}\n"
         "\\paperw11900\\paperh16840\\margl1440\\margr1440\\vieww11520\\viewh8400\\viewkind0\n"
         "\\pard\\tx566\\pardirnatural\\partightenfactor0\n\n\\f0\\fs24 \\cf0 one\\\ntwo}",
         QStringLiteral("one\ntwo")},
        {"unknown destinations skipped", "{\\rtf1{\\*\\foo bar}{\\header h}{\\info{\\title t}}x\\zzz y}", QStringLiteral("xy")},
        {"bad hex dropped", "{\\rtf1 a\\'zzb\\'4}", QStringLiteral("azzb")},
        {"\\bin data skipped", "{\\rtf1 a\\bin3 {}\\b}", QStringLiteral("ab")},
        // A count larger than what is left: the data up to the end of its group is skipped and
        // the text after the group is read.
        {"\\bin past the end", "{\\rtf1 a{\\pict\\bin999999 xx{y}z}b \\par c}", QStringLiteral("ab \nc")},
        // In the document's own group no data is taken and the text after the word is read.
        {"\\bin past the end in the body", "{\\rtf1\\ansi before \\bin1000 xx after\\par}",
         QStringLiteral("before xx after\n")},
    };
    for (const Fixture& f : cases) {
        SCOPED_TRACE(f.name);
        QTextDocument doc;
        ASSERT_TRUE(readRtf(f.rtf, &doc).ok);
        EXPECT_EQ(doc.toPlainText().toStdString(), f.text.toStdString());
    }
}

TEST(RtfReaderFixtures, TablesListsLinksAndImages) {
    QTextDocument doc;
    QByteArray png;
    {
        QImage img(3, 2, QImage::Format_RGB32);
        img.fill(Qt::red);
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        img.save(&b, "PNG");
    }
    const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl\\f0 Helvetica;}"
                           "{\\field{\\*\\fldinst{HYPERLINK \"http://x.jp/\"}}{\\fldrslt link}}\\par "
                           "\\trowd\\cellx1000\\cellx2000\\pard\\intbl a\\cell b\\cell\\row "
                           "\\pard{\\pict\\pngblip\\picwgoal600\\pichgoal400 " + png.toHex() + "}}";
    ASSERT_TRUE(readRtf(rtf, &doc).ok);
    EXPECT_EQ(outline::outlineOf(doc).join('\n').toStdString(),
              "P||link|[link](http://x.jp/)\nT{P||a|P||b}\nP||IMG");
    // Shown at the size the file gives (30 by 20 points).
    const LengthScale scale = LengthScale::current();
    EXPECT_NE(outline::dumpOf(doc).indexOf(QStringLiteral("img %1x%2")
                                               .arg(scale.fromPoints(30))
                                               .arg(scale.fromPoints(20))),
              -1);
}

TEST(RtfReaderRobustness, HostileInputEndsQuicklyWithoutCrashing) {
    const QByteArray deep = "{\\rtf1 " + QByteArray(200000, '{') + "x" + QByteArray(200000, '}') + "}";
    const QByteArray hugeBin = "{\\rtf1 a\\bin2147483647 abc}";
    const QByteArray truncated = "{\\rtf1{\\fonttbl{\\f0 Times;}}{\\b bold {\\i and";
    const QByteArray unclosedPict = "{\\rtf1 {\\pict\\pngblip 89504e47";
    const QByteArray manyCells = "{\\rtf1 \\trowd" + QByteArray("\\cellx100").repeated(10000) +
                                 QByteArray("\\intbl x\\cell").repeated(10000) + "\\row}";
    const QByteArray itaps = "{\\rtf1 \\pard\\intbl\\itap99999 x\\nestcell\\nestrow\\cell\\row}";
    QElapsedTimer timer;
    timer.start();
    for (const QByteArray& data : {deep, hugeBin, truncated, unclosedPict, manyCells, itaps}) {
        QTextDocument doc;
        readRtf(data, &doc);
    }
    EXPECT_LT(timer.elapsed(), 20000);
    QTextDocument doc;
    ASSERT_TRUE(readRtf(truncated, &doc).ok);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("bold and"));
    ASSERT_TRUE(readRtf(deep, &doc).ok);
}

TEST(RtfdPackage, WritesAtomicallyAndReadsBack) {
    QTemporaryDir dir;
    QTextDocument doc;
    fill(doc);
    const QString path = dir.filePath(QStringLiteral("文書.RTFD"));
    ASSERT_TRUE(writeRtfdPackage(&doc, path).ok);
    EXPECT_TRUE(QFile::exists(path + "/TXT.rtf"));
    EXPECT_TRUE(QFile::exists(path + "/picture.png"));
    QTextDocument back;
    ASSERT_TRUE(readRtfOrRtfd(path, &back).ok);
    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
    // A second save over it keeps the attachment's name and leaves nothing beside it.
    ASSERT_TRUE(writeRtfdPackage(&back, path).ok);
    EXPECT_TRUE(QFile::exists(path + "/picture.png"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
    QTextDocument again;
    ASSERT_TRUE(readRtfOrRtfd(path, &again).ok);
    EXPECT_EQ(outline::dumpOf(again).toStdString(), outline::dumpOf(back).toStdString());
}

namespace {

// While it lives, no file may grow past the given size: writes beyond it fail with EFBIG as on
// a full disk, whatever the rights of the user (root included) running the test.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        handler_ = std::signal(SIGXFSZ, SIG_IGN); // the default action would end the process
        rlimit limit = old_;
        limit.rlim_cur = std::min(bytes, old_.rlim_max);
        ok_ = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, handler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return ok_; }

  private:
    rlimit old_{};
    void (*handler_)(int) = SIG_DFL;
    bool ok_ = false;
};

} // namespace

TEST(RtfdPackage, FailedWriteLeavesTheOldPackage) {
    // The new package fails half way: its TXT.rtf, or an attachment before it, cannot be written.
    struct Case {
        const char* what;
        std::function<void(QTextDocument&)> fill;
    };
    const Case cases[] = {
        {"text too large", [](QTextDocument& d) { d.setPlainText(QString(40000, QChar(0x65B0))); }},
        {"attachment too large",
         [](QTextDocument& d) {
             // Noise does not compress: its PNG is far beyond the limit.
             QImage noise(200, 200, QImage::Format_RGB32);
             quint32 seed = 1;
             for (int y = 0; y < noise.height(); ++y)
                 for (int x = 0; x < noise.width(); ++x) {
                     seed = seed * 1664525u + 1013904223u;
                     noise.setPixel(x, y, seed >> 8);
                 }
             d.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("pasted:1")), noise);
             QTextImageFormat img;
             img.setName(QStringLiteral("pasted:1"));
             QTextCursor c(&d);
             c.insertText(QStringLiteral("new"));
             c.insertImage(img);
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.rtfd"));
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("old"));
        ASSERT_TRUE(writeRtfdPackage(&doc, path).ok);
        QTextDocument next;
        test.fill(next);
        ReadResult wrote;
        {
            FileSizeLimit limit(16 * 1024);
            ASSERT_TRUE(limit.ok());
            wrote = writeRtfdPackage(&next, path);
        }
        EXPECT_FALSE(wrote.ok);
        EXPECT_FALSE(wrote.error.isEmpty());
        QTextDocument back;
        ASSERT_TRUE(readRtfOrRtfd(path, &back).ok);
        EXPECT_EQ(back.toPlainText(), QStringLiteral("old"));
        // The half-built package is gone: only the old one is in the folder.
        EXPECT_EQ(
            QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("a.rtfd")});
        EXPECT_EQ(QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("TXT.rtf")});
    }
}

TEST(RtfdPackage, OpeningTakesMemoryForWhatTheFilesHoldNotForTheLimits) {
    // Files and attachments are read under generous size limits; the buffers must follow the
    // data, not the limits. With only 200 MB of address space to spare, a package and a plain
    // file open.
    QTemporaryDir dir;
    const QString pkg = dir.filePath(QStringLiteral("p.rtfd"));
    ASSERT_TRUE(QDir().mkdir(pkg));
    QFile png(pkg + QStringLiteral("/a.png"));
    ASSERT_TRUE(png.open(QIODevice::WriteOnly));
    png.write("\x89PNG\r\n\x1a\nbytes");
    png.close();
    QFile txt(pkg + QStringLiteral("/TXT.rtf"));
    ASSERT_TRUE(txt.open(QIODevice::WriteOnly));
    txt.write("{\\rtf1 a{{\\NeXTGraphic a.png}\\'ac}b}");
    txt.close();
    QFile::copy(pkg + QStringLiteral("/TXT.rtf"), dir.filePath(QStringLiteral("plain.rtf")));
    QTextDocument warm; // let Qt set up what a first document needs before the limit
    ASSERT_TRUE(readRtfOrRtfd(pkg, &warm).ok);

    QFile status(QStringLiteral("/proc/self/status"));
    ASSERT_TRUE(status.open(QIODevice::ReadOnly));
    const QByteArray text = status.readAll();
    const QRegularExpressionMatch vm =
        QRegularExpression(QStringLiteral("VmSize:\\s*(\\d+) kB")).match(QString::fromLatin1(text));
    ASSERT_TRUE(vm.hasMatch());
    rlimit old{};
    getrlimit(RLIMIT_AS, &old);
    rlimit tight = old;
    tight.rlim_cur = static_cast<rlim_t>(vm.captured(1).toLongLong() * 1024 + (200LL << 20));
    ASSERT_EQ(setrlimit(RLIMIT_AS, &tight), 0);
    QTextDocument doc, plain;
    ReadResult fromPackage, fromFile;
    try {
        fromPackage = readRtfOrRtfd(pkg, &doc);
        fromFile = readRtfOrRtfd(dir.filePath(QStringLiteral("plain.rtf")), &plain);
    } catch (const std::bad_alloc&) {
        fromPackage.error = QStringLiteral("out of memory");
    }
    setrlimit(RLIMIT_AS, &old);
    ASSERT_TRUE(fromPackage.ok) << fromPackage.error.toStdString();
    ASSERT_TRUE(fromFile.ok) << fromFile.error.toStdString();
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("a") + QChar::ObjectReplacementCharacter + "b");
    EXPECT_EQ(plain.toPlainText(), QStringLiteral("ab"));
}

TEST(RtfdPackage, TextsAroundTheLargeBufferSizeOpenWhole) {
    // Texts from 2 MB on are read into memory of another kind than smaller ones: on each side of
    // that size, and across it, a package and a plain file give the document of their bytes.
    constexpr qsizetype kTwoMb = qsizetype(2) << 20;
    QTemporaryDir dir;
    for (const qsizetype size : {kTwoMb - 2, kTwoMb - 1, kTwoMb + 1}) {
        SCOPED_TRACE(size);
        QByteArray rtf("{\\rtf1\\ansi ");
        const QByteArray words = QByteArray("words ").repeated(170);
        for (int line = 0; rtf.size() < size - 2048; ++line)
            rtf += "line " + QByteArray::number(line) + ' ' + words + "\\par\n";
        const QByteArray end("the end}");
        rtf += QByteArray(size - rtf.size() - end.size(), 'x') + end;
        ASSERT_EQ(rtf.size(), size);
        const QString pkg = dir.filePath(QStringLiteral("p%1.rtfd").arg(size));
        ASSERT_TRUE(QDir().mkdir(pkg));
        const QString plain = dir.filePath(QStringLiteral("p%1.rtf").arg(size));
        for (const QString& path : {pkg + QStringLiteral("/TXT.rtf"), plain}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(rtf), size);
        }
        QTextDocument expected;
        ASSERT_TRUE(readRtf(rtf, &expected).ok);
        ASSERT_TRUE(expected.toPlainText().endsWith(QStringLiteral("xthe end")));
        for (const QString& path : {pkg, plain}) {
            QTextDocument doc;
            ASSERT_TRUE(readRtfOrRtfd(path, &doc).ok) << path.toStdString();
            EXPECT_EQ(doc.toPlainText(), expected.toPlainText()) << path.toStdString();
        }
    }
}

TEST(RtfdPackage, AttachmentNamesStayInsideThePackage) {
    QTemporaryDir dir;
    QFile secret(dir.filePath(QStringLiteral("secret.png")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("\x89PNG\r\n\x1a\nsecret");
    secret.close();
    const QString pkg = dir.filePath(QStringLiteral("p.rtfd"));
    QDir().mkdir(pkg);
    QFile::link(dir.filePath(QStringLiteral("secret.png")), pkg + "/link.png");
    QFile txt(pkg + "/TXT.rtf");
    ASSERT_TRUE(txt.open(QIODevice::WriteOnly));
    txt.write("{\\rtf1 a{{\\NeXTGraphic ../secret.png}\\'ac}b{{\\NeXTGraphic link.png}\\'ac}c"
              "{{\\NeXTGraphic " + dir.filePath("secret.png").toUtf8() + "}\\'ac}d{{\\NeXTGraphic missing.png}\\'ac}e}");
    txt.close();
    QTextDocument doc;
    ASSERT_TRUE(readRtfOrRtfd(pkg, &doc).ok);
    EXPECT_EQ(doc.toPlainText(), QStringLiteral("abcde"));
}

TEST(FontNames, SettingsFontsResolveToInstalledFacesAndKeepTheirName) {
    EXPECT_EQ(FontNameMap::installedFace(QStringLiteral("ヒラギノ明朝 ProN")), QStringLiteral("Noto Serif CJK JP"));
    EXPECT_EQ(FontNameMap::installedFace(QStringLiteral("Osaka")), QStringLiteral("Noto Sans CJK JP"));
    EXPECT_EQ(FontNameMap::installedFace(QStringLiteral("ヒラギノ角ゴシック")), QStringLiteral("Noto Sans CJK JP"));
    EXPECT_EQ(FontNameMap::installedFace(QStringLiteral("HiraMinProN-W3")), QStringLiteral("Noto Serif CJK JP"));
    QTextDocument doc;
    ASSERT_TRUE(readRtf("{\\rtf1{\\fonttbl\\f0\\fnil\\fcharset128 \\uc0\\u28216 \\u26126 \\u20307 ;}\\f0 x}", &doc).ok);
    EXPECT_NE(writeRtf(&doc).indexOf("\\u28216 \\u26126 \\u20307 ;"), -1);
}

namespace {

// RTF text for a name: other than ASCII as \u escapes.
QByteArray rtfName(const QString& name) {
    QByteArray out;
    for (QChar c : name)
        out += c.unicode() < 0x80 ? QByteArray(1, char(c.unicode()))
                                  : "\\u" + QByteArray::number(c.unicode()) + ' ';
    return out;
}

// Names of fonts that no machine has, unique to `stem`: every third one says Gothic, every
// third Mincho, so that past the names the font system matches, each takes its own kind of face.
QString unknownFontName(const QString& stem, int i) {
    static const char* const kinds[] = {"", " Gothic", " Mincho"};
    return stem + QString::number(i) + QLatin1String(kinds[i % 3]);
}

// A file whose font table names `count` such fonts, each the font of the word "w<i>".
QByteArray unknownFontsRtf(const QString& stem, int count) {
    QByteArray table = "{\\rtf1\\ansi\\uc0\\deff0{\\fonttbl", text;
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        table += "{\\f" + n + "\\fnil " + rtfName(unknownFontName(stem, i)) + ";}";
        text += "\\f" + n + " w" + n + ' ';
    }
    return table + "}\n" + text + "\\par}";
}

// The character format of each word "w<i>" of the document, by i.
std::vector<QTextCharFormat> wordFormats(const QTextDocument& doc, int count) {
    std::vector<QTextCharFormat> formats(count);
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            for (const QString& word : it.fragment().text().split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                const int i = word.mid(1).toInt();
                if (i >= 0 && i < count) formats[i] = it.fragment().charFormat();
            }
    return formats;
}

} // namespace

TEST(FontNames, ThousandsOfUnknownFontsKeepEveryNameThroughASave) {
    constexpr int kCount = 2000;
    const QString stem = QStringLiteral("Qzx Unknown ");
    QTextDocument read;
    ASSERT_TRUE(readRtf(unknownFontsRtf(stem, kCount), &read).ok);
    const QByteArray written = writeRtf(&read);
    QTextDocument back;
    ASSERT_TRUE(readRtf(written, &back).ok);

    const auto first = wordFormats(read, kCount), second = wordFormats(back, kCount);
    int matchedByName = 0;
    for (int i = 0; i < kCount; ++i) {
        const QString name = unknownFontName(stem, i);
        ASSERT_EQ(fontFamilyOf(first[i]), name) << i;
        ASSERT_EQ(fontFamilyOf(second[i]), name) << i;
        ASSERT_TRUE(written.contains(rtfName(name) + ';')) << i;
        const QStringList families = first[i].fontFamilies().toStringList();
        if (families.value(0) == name) {
            ++matchedByName;
            continue;
        }
        // A name past those the font system matches renders in the face its words suggest, or
        // in the document's default font.
        const char* face = i % 3 == 1 ? "Noto Sans CJK JP" : i % 3 == 2 ? "Noto Serif CJK JP" : "";
        ASSERT_EQ(families.value(0), QLatin1String(face)) << i;
    }
    EXPECT_LE(matchedByName, FontNameMap::kMatchedNames);
}

TEST(FontNames, InstalledAndMappedNamesRenderAsBeforePastManyUnknownOnes) {
    QTextDocument many;
    ASSERT_TRUE(readRtf(unknownFontsRtf(QStringLiteral("Qzx Past "), FontNameMap::kMatchedNames + 1), &many).ok);
    const struct {
        const char* name;
        const char* face;
    } cases[] = {
        {"DejaVu Serif", "DejaVu Serif"},              // installed
        {"dejavu sans mono", "DejaVu Sans Mono"},      // installed, in other letter case
        {"ヒラギノ明朝 ProN", "Noto Serif CJK JP"},     // mapped by name
        {"Osaka", "Noto Sans CJK JP"},
        {"HiraKakuProN-W3", "Noto Sans CJK JP"},       // mapped by its words
        {"ＭＳ 明朝", "Noto Serif CJK JP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromUtf8(c.name);
        QTextDocument doc;
        ASSERT_TRUE(readRtf("{\\rtf1\\ansi\\uc0{\\fonttbl\\f0\\fnil " + rtfName(name) + ";}\\f0 w0\\par}", &doc).ok);
        const QTextCharFormat format = wordFormats(doc, 1)[0];
        EXPECT_EQ(fontFamilyOf(format), name);
        EXPECT_EQ(QFontInfo(format.font()).family(), QLatin1String(c.face));
        QTextDocument back;
        ASSERT_TRUE(readRtf(writeRtf(&doc), &back).ok);
        EXPECT_EQ(fontFamilyOf(wordFormats(back, 1)[0]), name);
    }
}

TEST(PdfExport, JapaneseTextIsEmbeddedAndSelectable) {
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("縦書きの日本語テキスト"), styled(QStringLiteral("ヒラギノ明朝 ProN"), 14));
    const QByteArray pdf = pdfFromDocument(&doc);
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    QTemporaryDir dir;
    QFile f(dir.filePath("a.pdf"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pdf);
    f.close();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {f.fileName(), QStringLiteral("-")});
    if (!p.waitForStarted()) GTEST_SKIP() << "pdftotext is not installed";
    p.waitForFinished();
    // Qt's glyph-to-text map may name a CJK radical for a glyph it shares with the ideograph
    // (U+2F47 for 日); compatibility normalisation folds those back.
    const QString text = QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC);
    EXPECT_TRUE(text.contains(QStringLiteral("縦書きの日本語テキスト"))) << text.toStdString();
}
