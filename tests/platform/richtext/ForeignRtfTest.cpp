// RTF as other word processors write it: Japanese runs in associated fonts and sizes, ruby
// fields, list level texts and bullets of their own, text boxes and pictures in shapes. Each
// fixture is checked by what the reader sees (the text, and its sizes and places in the PDF as
// poppler measures them), then written, read again and checked the same way.
#include "platform/appkit/text/FlowLayout.h"
#include "platform/appkit/text/VerticalPrinting.h"
#include "platform/richtext/ListNumbering.h"
#include "platform/richtext/PdfExport.h"
#include "platform/richtext/RichTextProperties.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QBuffer>
#include <QFontInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace richtext;

namespace {

// Fixtures are written with their Japanese as text; RTF carries it as \uN.
QByteArray rtf(const QString& source) {
    QByteArray out;
    for (QChar c : source) {
        if (c.unicode() < 0x80) out += char(c.unicode());
        else out += "\\u" + QByteArray::number(c.unicode()) + '?';
    }
    return out;
}

struct Word {
    QString text;
    QRectF box; // points, y down
};

// The words of the PDF's text layer with poppler's bounding boxes.
std::vector<Word> pdfWords(const QByteArray& pdf) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.pdf"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(pdf);
    // Closed before pdftotext starts, so that the other process finds all the bytes on disk. The
    // temporary folder goes away with dir when the function returns.
    file.close();
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {"-enc", "UTF-8", "-bbox-layout", path, "-"});
    // Neither the wait's result nor the exit code is looked at: a run that fails shows up as
    // missing words, and the callers assert on the words they need.
    p.waitForFinished(30000);
    const QString xml = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    std::vector<Word> words;
    // Words of all pages go into one list in poppler's order, without their page; the coordinates
    // are those of the page each word stands on. The text is kept as the XML has it, so an
    // ampersand would stay an entity.
    for (auto it = word.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        words.push_back({m.captured(5), QRectF(topLeft, bottomRight)});
    }
    return words;
}

// Matches within a word, since poppler joins Japanese text that has no spaces: 紫陽花 is found in a
// word that runs on into の花. The pointer is into the caller's vector and lasts only as long as
// that does; null when no word matches.
const Word* wordWith(const std::vector<Word>& words, const QString& text) {
    for (const Word& w : words)
        if (w.text.contains(text)) return &w;
    return nullptr;
}

// The format of the character at the first place `text` stands.
QTextCharFormat formatAt(const QTextDocument& doc, const QString& text) {
    const QTextCursor found = doc.find(text);
    if (found.isNull()) return {};
    // QTextCursor takes only a non-const document; the cursor is used for reading alone, so the
    // document stays as it was.
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    // QTextCursor::charFormat() answers for the character before the cursor, so the cursor goes
    // one past the start of the match. At the start itself it would give the format of the
    // preceding character.
    c.setPosition(found.selectionStart() + 1);
    return c.charFormat();
}

// List markers are no part of QTextDocument's own text, so checks on lists go through this: a
// numbered item comes out as its marker, a tab and the text, as in "1.\tone".
QString exported(const QTextDocument& doc) { return plainTextWithListMarkers(&doc); }

// The checks run twice, on the document as read and on the one read back from the writer's output,
// so they must hold for both. The pdf check gets words only where pdftotext is installed.
struct Fixture {
    const char* name;
    QString source;
    // What the reader must see of the document, and of its PDF (null: no PDF checked).
    std::function<void(const QTextDocument&)> text;
    std::function<void(const QTextDocument&, const std::vector<Word>&)> pdf;
};

// The fixtures refer to these fonts by number: \f0 for Latin text, \f1 and \f2 for Japanese, \f3
// for the Wingdings bullet in the list table. Renumbering them here changes what the fixtures say.
const QString kFonts = QStringLiteral(
    R"({\fonttbl{\f0\froman Nimbus Roman;}{\f1\fnil\fcharset128 Noto Serif CJK JP;}{\f2\fnil\fcharset128 Noto Sans CJK JP;})"
    R"({\f3\fnil\fcharset2 Wingdings;}})");

// The header stands between the font table and the body, so a list table given there can name
// fonts already declared and is known before the first \ls. The last character closes the group
// opened by {\rtf1.
QString document(const QString& body, const QString& header = QString()) {
    return QStringLiteral(R"({\rtf1\ansi\deff0)") + kFonts + header + body + QLatin1Char('}');
}

// A run of Japanese in an associated size is as wide as that many ems of the size.
Fixture associatedSize(const char* name, const QString& run, double points, const QString& family) {
    // RTF counts sizes in half points, so the surrounding \fs24 is 12 points. The run brings its
    // own group, and the "abc" after it must be back at 12 points whatever the run set.
    return {name, document(QStringLiteral(R"(\f0\fs24 )") + run + QStringLiteral(R"( abc\par)")),
            [=](const QTextDocument& doc) {
                const QTextCharFormat f = formatAt(doc, QStringLiteral("大きい"));
                EXPECT_DOUBLE_EQ(f.fontPointSize(), points);
                EXPECT_EQ(f.fontFamilies().toStringList().value(0), family);
                EXPECT_DOUBLE_EQ(formatAt(doc, QStringLiteral("abc")).fontPointSize(), 12);
            },
            [=](const QTextDocument&, const std::vector<Word>& words) {
                const Word* w = wordWith(words, QStringLiteral("大きい"));
                ASSERT_TRUE(w);
                // Each of the three characters is one em wide, so a third of the box is the size.
                // At 28 points the box may be 81 to 87 points wide; the run drawn at \fs24 would
                // be about 36. The space before "abc" keeps the Latin letters out of the word.
                EXPECT_NEAR(w->box.width() / 3, points, 1.0);
            }};
}

// The 4 by 3 pixels match the \picw4\pich3 in the picture fixtures.
QByteArray tinyPng() {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

const QString kRubyText = QStringLiteral("紫陽花の花が咲いた。");

Fixture ruby(const char* name, const QString& alignment) {
    return {name,
            document(QStringLiteral(R"(\f1\fs24 {\field{\*\fldinst EQ \\* jc2 \\* hps12 \\o)") +
                     alignment + QStringLiteral(R"((\\s\\up 11(あじさい),紫陽花)}{\fldrslt }}の花が咲いた。\par)")),
            [](const QTextDocument& doc) {
                // The text holds the base alone; the reading travels as a property on the base's
                // characters and must end with them, not spill onto の花.
                EXPECT_EQ(doc.toPlainText().trimmed(), kRubyText);
                const QTextCharFormat f = formatAt(doc, QStringLiteral("紫陽花"));
                EXPECT_EQ(f.stringProperty(RubyText), QStringLiteral("あじさい"));
                EXPECT_FALSE(formatAt(doc, QStringLiteral("の花")).hasProperty(RubyText));
            },
            [](const QTextDocument&, const std::vector<Word>& words) {
                const Word* base = wordWith(words, QStringLiteral("紫陽花"));
                ASSERT_TRUE(base);
                // The reading, small, above the base and over its width.
                QRectF reading;
                // The reading may come as one word or several, so all words made up only of its
                // letters are united. A word such as 咲いた shares い but has other letters too, and
                // is passed over.
                for (const Word& w : words)
                    if (!w.text.isEmpty() &&
                        std::all_of(w.text.begin(), w.text.end(),
                                    [](QChar c) { return QStringLiteral("あじさい").contains(c); }))
                        reading |= w.box;
                ASSERT_FALSE(reading.isEmpty());
                EXPECT_LT(reading.top(), base->box.top());
                EXPECT_LT(reading.bottom(), base->box.center().y());
                EXPECT_LT(reading.height(), base->box.height());
                EXPECT_GT(reading.right(), base->box.left());
                // The base is three characters at 12 points, 36 points wide. Its word may go on
                // into the rest of the sentence, so the box's right edge would not tell where the
                // base ends. The bounds ask only for overlap, which holds for each of the three
                // alignments.
                EXPECT_LT(reading.left(), base->box.left() + 3 * 12);
            }};
}

// A level text starts with its length, and the bytes \'00, \'01 and \'02 in it are replaced by the
// numbers of those levels; \levelnumbers gives their positions. Level two, \'03\'00.\'01, is three
// characters with numbers at the first and third, giving "1.1" with no final dot. Lists 2 to 4
// have bullets instead: a dash, a private-use code (-3913 is 65536 - 3913 = U+F0B7), and a letter
// in Wingdings. Each \lsN leads to \listidN.
const QString kListTable = QStringLiteral(
    R"({\*\listtable{\list\listtemplateid1)"
    R"({\listlevel\levelnfc0\levelstartat1{\leveltext\'02\'00.;}{\levelnumbers\'01;}\fi-360\li720})"
    R"({\listlevel\levelnfc0\levelstartat1{\leveltext\'03\'00.\'01;}{\levelnumbers\'01\'03;}\fi-360\li1440})"
    R"({\listlevel\levelnfc0\levelstartat1{\leveltext\'05\'00.\'01.\'02;}{\levelnumbers\'01\'03\'05;}\fi-360\li2160})"
    R"(\listid1})"
    R"({\list\listtemplateid2{\listlevel\levelnfc23{\leveltext\'01\u8211 ?;}{\levelnumbers;}\fi-360\li720}\listid2})"
    R"({\list\listtemplateid3{\listlevel\levelnfc23{\leveltext\'01\u-3913 ?;}{\levelnumbers;}\fi-360\li720}\listid3})"
    R"({\list\listtemplateid4{\listlevel\levelnfc23{\leveltext\'01l;}{\levelnumbers;}\f3\fi-360\li720}\listid4}})"
    R"({\*\listoverridetable{\listoverride\listid1\listoverridecount0\ls1})"
    R"({\listoverride\listid2\listoverridecount0\ls2}{\listoverride\listid3\listoverridecount0\ls3})"
    R"({\listoverride\listid4\listoverridecount0\ls4}})");

std::vector<Fixture> fixtures() {
    std::vector<Fixture> all;
    // Two fonts and sizes stand on one run: \af1\afs56 after \dbch, and \f0\fs24 after \loch. The
    // Japanese must take the first pair, so 56 half points make 28.
    all.push_back(associatedSize("double-byte size and font", QStringLiteral(R"({\dbch\af1\afs56\loch\f0\fs24 大きい})"), 28,
                                 QStringLiteral("Noto Serif CJK JP")));
    all.push_back(associatedSize("small double-byte size", QStringLiteral(R"({\dbch\af2\afs16\loch\f0\fs24 大きい})"), 8,
                                 QStringLiteral("Noto Sans CJK JP")));
    // The font comes from a plain \f1 here, which belongs to the Japanese text because it follows
    // \dbch; the size is still the associated one, 36 half points.
    all.push_back(associatedSize("font under dbch", QStringLiteral(R"({\loch\f0\dbch\f1\afs36 大きい})"), 18,
                                 QStringLiteral("Noto Serif CJK JP")));
    // The right-to-left scripts' associated size is not the Japanese one.
    all.push_back(associatedSize("rtlch associated size", QStringLiteral(R"({\rtlch\af2\afs20\ltrch\loch\f1\fs56 大きい})"), 28,
                                 QStringLiteral("Noto Serif CJK JP")));

    // One run holds both scripts, so it must be split by character: 太字 takes \ab\ai from \dbch,
    // "abc" takes \b0 from \loch. The \ab0 after \rtlch must not reach the Japanese.
    all.push_back({"associated bold and italic",
                   document(QStringLiteral(R"({\rtlch\ab0\ltrch\dbch\ab\ai\loch\b0 太字 abc}\par)")),
                   [](const QTextDocument& doc) {
                       const QTextCharFormat japanese = formatAt(doc, QStringLiteral("太字"));
                       EXPECT_EQ(japanese.fontWeight(), QFont::Bold);
                       EXPECT_TRUE(japanese.fontItalic());
                       const QTextCharFormat latin = formatAt(doc, QStringLiteral("abc"));
                       EXPECT_NE(latin.fontWeight(), QFont::Bold);
                       EXPECT_FALSE(latin.fontItalic());
                   },
                   nullptr});
    all.push_back(ruby("ruby spread", QStringLiteral(R"(\\ad)")));
    all.push_back(ruby("ruby left", QStringLiteral(R"(\\al)")));
    all.push_back(ruby("ruby centred", QStringLiteral(R"(\\ac)")));

    // The last \par leaves an empty paragraph behind it. That paragraph must carry no marker, or
    // readers would see a "3." with nothing after it.
    all.push_back({"numbered list ending the document",
                   document(QStringLiteral(R"(\pard\ls1\ilvl0 one\par\pard\ls1\ilvl0 two\par)"), kListTable),
                   [](const QTextDocument& doc) {
                       EXPECT_EQ(exported(doc), QStringLiteral("1.\tone\n2.\ttwo\n"));
                   },
                   [](const QTextDocument&, const std::vector<Word>& words) {
                       EXPECT_FALSE(wordWith(words, QStringLiteral("3.")));
                   }});
    // B and C count under A as 1.1 and 1.2, and D under C as 1.2.1. E moves the top level on to 2,
    // which starts the second level over, so F is 2.1 and not 2.3.
    all.push_back({"multilevel numbers",
                   document(QStringLiteral(
                                R"(\pard\ls1\ilvl0 A\par\pard\ls1\ilvl1 B\par\pard\ls1\ilvl1 C\par)"
                                R"(\pard\ls1\ilvl2 D\par\pard\ls1\ilvl0 E\par\pard\ls1\ilvl1 F\par)"),
                            kListTable),
                   [](const QTextDocument& doc) {
                       EXPECT_EQ(exported(doc),
                                 QStringLiteral("1.\tA\n1.1\tB\n1.2\tC\n1.2.1\tD\n2.\tE\n2.1\tF\n"));
                   },
                   [](const QTextDocument&, const std::vector<Word>& words) {
                       for (const char* marker : {"1.1", "1.2", "1.2.1", "2.1"})
                           EXPECT_TRUE(wordWith(words, QString::fromLatin1(marker))) << marker;
                   }});
    // The symbol-font bullets must come out as a real bullet character, not as the private-use
    // code or the letter "l". \pard ends the list, so the last paragraph has no marker.
    all.push_back({"bullets of the list's own",
                   document(QStringLiteral(R"(\pard\ls2 dash\par\pard\ls3 symbol\par\pard\ls4 wingdings\par\pard plain)"), kListTable),
                   [](const QTextDocument& doc) {
                       EXPECT_EQ(exported(doc), QStringLiteral("–\tdash\n•\tsymbol\n•\twingdings\nplain"));
                   },
                   [](const QTextDocument&, const std::vector<Word>& words) {
                       EXPECT_TRUE(wordWith(words, QStringLiteral("–")));
                   }});

    // The box stands in the middle of a paragraph, yet must not break it: its text follows as a
    // paragraph of its own once "Before after" is complete. The shape's property names and values
    // must not show up as text.
    all.push_back({"text box",
                   document(QStringLiteral(
                       R"(Before {\shp{\*\shpinst{\sp{\sn shapeType}{\sv 202}}{\shptxt \pard Boxed words\par}}}after\par Next\par)")),
                   [](const QTextDocument& doc) {
                       EXPECT_EQ(exported(doc), QStringLiteral("Before after\nBoxed words\nNext\n"));
                   },
                   [](const QTextDocument&, const std::vector<Word>& words) {
                       EXPECT_TRUE(wordWith(words, QStringLiteral("Boxed")));
                   }});
    // The boxes sit one level deeper, inside the group's own \shpinst, and come out in their
    // order. The \shprslt text is the fallback for readers without shapes and must be dropped.
    all.push_back({"text boxes of a group",
                   document(QStringLiteral(
                       R"(Before {\shpgrp{\*\shpinst{\shp{\*\shpinst{\shptxt \pard One\par}}}{\shp{\*\shpinst{\shptxt \pard Two\par}}}})"
                       R"({\shprslt stand-in}}after\par)")),
                   [](const QTextDocument& doc) {
                       EXPECT_EQ(exported(doc), QStringLiteral("Before after\nOne\nTwo\n"));
                   },
                   nullptr});
    // A picture, once, and none of its stand-in.
    const QString png = QString::fromLatin1(tinyPng().toHex());
    auto onePicture = [](const QTextDocument& doc) {
        EXPECT_EQ(exported(doc), QStringLiteral("AB\n"));
        EXPECT_EQ(doc.toPlainText().count(QChar::ObjectReplacementCharacter), 1);
    };
    all.push_back({"picture of a shape",
                   document(QStringLiteral(R"(A{\shp{\*\shpinst{\sp{\sn pib}{\sv {\pict\pngblip\picw4\pich3\picwgoal1440\pichgoal1080 )") +
                            png + QStringLiteral(R"(}}}}{\shprslt stand-in}}B\par)")),
                   onePicture, nullptr});
    all.push_back({"picture inline with a stand-in",
                   document(QStringLiteral(R"(A{\*\shppict{\pict\pngblip\picw4\pich3 )") + png +
                            QStringLiteral(R"(}}{\nonshppict stand-in}B\par)")),
                   onePicture, nullptr});
    // An empty paragraph has no characters to carry a format, so its size lives on the paragraph
    // mark. Block 1 comes after \plain\fs20: 10 points, not bold, though "Big" before it is 24 and
    // bold. Block 3 is the last \par, at \fs40\b: 20 points and bold.
    all.push_back({"empty paragraphs keep their marks",
                   document(QStringLiteral(R"(\fs48\b Big\par\pard\plain\fs20 \par\b0\fs24 normal\par\fs40\b \par)")),
                   [](const QTextDocument& doc) {
                       const QTextBlock empty = doc.findBlockByNumber(1);
                       ASSERT_EQ(empty.length(), 1);
                       EXPECT_DOUBLE_EQ(empty.charFormat().fontPointSize(), 10);
                       EXPECT_NE(empty.charFormat().fontWeight(), QFont::Bold);
                       const QTextBlock last = doc.findBlockByNumber(3);
                       EXPECT_DOUBLE_EQ(last.charFormat().fontPointSize(), 20);
                       EXPECT_EQ(last.charFormat().fontWeight(), QFont::Bold);
                   },
                   nullptr});
    return all;
}

class ForeignRtfTest : public ::testing::Test {};

TEST_F(ForeignRtfTest, ReadAsWrittenAndWrittenBackTheSame) {
    const bool poppler = !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
    if (!poppler) std::fprintf(stderr, "pdftotext missing: the PDF checks are left out\n");
    for (const Fixture& f : fixtures()) {
        QTextDocument doc;
        ASSERT_TRUE(readRtf(rtf(f.source), &doc)) << f.name;
        // Reading the writer's output into a fresh document shows up whatever the writer loses or
        // the reader cannot take back.
        QTextDocument again;
        ASSERT_TRUE(readRtf(writeRtf(&doc), &again)) << f.name;
        for (const QTextDocument* d : {&doc, &again}) {
            SCOPED_TRACE(std::string(f.name) + (d == &doc ? " (read)" : " (written and read)"));
            // An ASSERT in a fixture's check returns from that lambda alone, so the other fixtures
            // still run; a failed read above ends the whole test.
            f.text(*d);
            if (f.pdf && poppler) f.pdf(*d, pdfWords(pdfFromDocument(d)));
        }
    }
}

// Japanese runs are written so that readers that take CJK text's font and size from the
// associated ones read what was shown.
TEST_F(ForeignRtfTest, JapaneseRunsCarryTheirAssociatedFontAndSize) {
    QTextDocument doc;
    ASSERT_TRUE(readRtf(rtf(document(QStringLiteral(R"({\dbch\af1\afs56\loch\f0\fs24 大きい} abc\par)"))), &doc));
    const QString written = QString::fromLatin1(writeRtf(&doc));
    const QRegularExpression cjk(QStringLiteral(R"(\\dbch\\af(\d+)\\afs56\\loch\\f\1\\fs56[^ ]* \\uc0\\u22823 )"));
    EXPECT_TRUE(written.contains(cjk)) << written.toStdString();
}

// A ruby is written back as the field it was read from.
TEST_F(ForeignRtfTest, RubyIsWrittenAsItsField) {
    QTextDocument doc;
    ASSERT_TRUE(readRtf(rtf(document(QStringLiteral(
                            R"({\field{\*\fldinst EQ \\* jc2 \\* hps12 \\o\\ad(\\s\\up 11(あじさい),紫陽花)}{\fldrslt }}\par)"))),
                        &doc));
    const QString written = QString::fromLatin1(writeRtf(&doc));
    // The comparison stops at the bracket before the reading, so it does not depend on how the
    // writer escapes Japanese characters.
    EXPECT_TRUE(written.contains(QString::fromLatin1(rtf(QStringLiteral(
        R"({\field{\*\fldinst EQ \\* jc2 \\* hps12 \\o\\ad(\\s\\up 11()")))))
        << written.toStdString();
}

// A document without a font table is written with the family that showed it.
TEST_F(ForeignRtfTest, DefaultFontIsWrittenAsTheFamilyShown) {
    QTextDocument doc;
    ASSERT_TRUE(readRtf(QByteArrayLiteral(R"({\rtf1\ansi Plain words\par})"), &doc));
    const QString written = QString::fromLatin1(writeRtf(&doc));
    EXPECT_FALSE(written.contains(QStringLiteral("Sans Serif"))) << written.toStdString();
    // The default font may name an alias; QFontInfo gives the family it resolves to on this
    // machine, so the expected name is worked out here and not fixed.
    EXPECT_TRUE(written.contains(QFontInfo(doc.defaultFont()).family()));
}

// The flow layout makes room above a line for the readings of its rubies.
TEST_F(ForeignRtfTest, FlowLayoutMakesRoomForReadings) {
    // The document takes ownership of the layout. It is installed and given its width before
    // reading, and finished before its size is asked for. The read is checked with EXPECT because
    // ASSERT cannot be used in a lambda that returns a value.
    auto heightOf = [](const QByteArray& data) {
        QTextDocument doc;
        auto* layout = new appkit::FlowLayout(&doc);
        doc.setDocumentLayout(layout);
        doc.setTextWidth(400);
        EXPECT_TRUE(readRtf(data, &doc));
        layout->finish();
        return doc.documentLayout()->documentSize().height();
    };
    const double plain = heightOf(rtf(document(QStringLiteral(R"(\f1 紫陽花の花\par)"))));
    const double withRuby = heightOf(rtf(document(QStringLiteral(
        R"(\f1 {\field{\*\fldinst EQ \\o\\ad(\\s\\up 11(あじさい),紫陽花)}{\fldrslt }}の花\par)"))));
    // Both documents show the same base text in the same font, so the reading is what makes the
    // difference; the 4 keeps a mere rounding difference from passing.
    EXPECT_GT(withRuby, plain + 4);
}

// In vertical writing the reading stands beside its base, on its right.
TEST_F(ForeignRtfTest, VerticalReadingStandsBesideItsBase) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "no pdftotext";
    QTextDocument doc;
    ASSERT_TRUE(readRtf(rtf(document(QStringLiteral(
                            R"(\f1\fs24 {\field{\*\fldinst EQ \\o\\ad(\\s\\up 11(あじさい),紫陽花)}{\fldrslt }}の花\par)"))),
                        &doc));
    const std::vector<Word> words =
        pdfWords(appkit::verticalPdf(&doc, QPageSize(QPageSize::A5), QMarginsF(20, 20, 20, 20)));
    // Boxes are gathered character by character, since poppler may divide a column into words in
    // its own way. 花 also ends the sentence, so base takes in that last character as well.
    QRectF base, reading;
    for (const Word& w : words) {
        for (QChar c : w.text) {
            if (QStringLiteral("紫陽花").contains(c)) base |= w.box;
            if (QStringLiteral("あじさ").contains(c)) reading |= w.box;
        }
    }
    ASSERT_FALSE(base.isEmpty());
    ASSERT_FALSE(reading.isEmpty());
    EXPECT_GE(reading.left(), base.center().x());
    EXPECT_LT(reading.width(), base.width());
    // Together these two ask that the vertical spans overlap: the reading runs alongside the base
    // and not above or below it.
    EXPECT_LT(reading.top(), base.bottom());
    EXPECT_GT(reading.bottom(), base.top());
}

} // namespace
