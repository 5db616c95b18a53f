// What a file's lengths, tables, borders and page breaks look like on paper: small RTF files
// exported as PDF and measured where poppler finds their words (in points), then read, written
// and read again, the second reading drawn as the first.

#include "platform/richtext/ParagraphBorders.h"
#include "platform/richtext/PdfExport.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"
#include "platform/richtext/TableGrid.h"
#include "platform/richtext/TextLengths.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace richtext;

namespace {

// A word as poppler finds it: its page (from 1) and its box in points from the page's top left.
struct Word {
    QString text;
    // Pages found by poppler count from 1, so 0 is left to the empty word that a failed lookup
    // answers.
    int page = 0;
    double left = 0, top = 0, right = 0, bottom = 0;
};

// The directory belongs to the object because page() runs pdftoppm on the exported file long after
// pdfOf() has returned; QTemporaryDir removes the file when the object goes. It can't be copied
// either, which is why pdfOf() answers a unique_ptr.
struct Pdf {
    QTemporaryDir dir;
    QString path;
    std::vector<Word> words;
    QString text; // as a text extractor reads it

    // The first word that reads `text`.
    const Word& operator[](const QString& text) const {
        // Being static, the empty word outlives the call, so the reference stays valid.
        // ADD_FAILURE doesn't stop the test: the check goes on with a word of zeros, and its later
        // distances may then fail as well.
        static const Word none;
        for (const Word& w : words)
            if (w.text == text) return w;
        ADD_FAILURE() << "no word " << text.toStdString() << " in the PDF";
        return none;
    }
    int count(const QString& text) const {
        return int(std::count_if(words.begin(), words.end(),
                                 [&](const Word& w) { return w.text == text; }));
    }
    // The first page rendered at `dpi`.
    QImage page(int dpi) const {
        QProcess p;
        // pdftoppm takes the output name without its suffix. With -singlefile it renders one page
        // and adds just .png, without a page number, which is the name loaded below.
        const QString out = dir.filePath(QStringLiteral("page"));
        p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(dpi),
                                             QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                             path, out});
        p.waitForFinished(60000);
        // Without a picture to load this is a null image of 0 by 0 pixels, in which redArea()
        // finds nothing.
        return QImage(out + QStringLiteral(".png"));
    }
};

// pdftotext gives the words and their boxes, pdftoppm the rendered page; the tests are skipped
// unless both are found.
bool havePoppler() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

// The words of the document's PDF export (A4, 20 mm margins).
std::unique_ptr<Pdf> pdfOf(const QTextDocument& doc) {
    auto pdf = std::make_unique<Pdf>();
    pdf->path = pdf->dir.filePath(QStringLiteral("out.pdf"));
    QFile file(pdf->path);
    // The result then has no words, so a check that looks one up reports the failure.
    if (!file.open(QIODevice::WriteOnly)) return pdf;
    file.write(pdfFromDocument(&doc));
    // pdftotext is another process: what is still buffered here has to reach the disk before it
    // reads the file.
    file.close();
    // The name "-" after the path makes pdftotext write to standard output, where it is read as
    // the UTF-8 asked for.
    auto pdftotext = [&](const QStringList& options) {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), options + QStringList{QStringLiteral("-enc"),
                                                                   QStringLiteral("UTF-8"),
                                                                   pdf->path, QStringLiteral("-")});
        p.waitForFinished(60000);
        return QString::fromUtf8(p.readAllStandardOutput());
    };
    // Two runs over the same file: the plain one keeps the text as an extractor gives it, the
    // -bbox one has the position of each word.
    pdf->text = pdftotext({});
    const QString html = pdftotext({QStringLiteral("-bbox")});
    // Matches either the start of a page or a word with its box, in the order of the output. The
    // word is stored as the HTML spells it, so a character that HTML escapes would have to be
    // looked up as its entity.
    static const QRegularExpression item(QStringLiteral(
        "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    int page = 0;
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0).startsWith(QLatin1String("<page"))) {
            // A page's tag comes before its words, so the counter holds the page of the words that
            // follow, the first being 1.
            ++page;
            continue;
        }
        // The order is that of Word's fields: text, page, left, top, right, bottom. The text is
        // the last capture but the first field.
        pdf->words.push_back({m.captured(5), page, m.captured(1).toDouble(),
                              m.captured(2).toDouble(), m.captured(3).toDouble(),
                              m.captured(4).toDouble()});
    }
    return pdf;
}

// What the document holds of lengths, tables, borders and breaks, item by item.
QStringList geometryOf(const QTextDocument& doc) {
    QStringList items;
    // Lengths are compared as text with two decimals, so 72.001 and 72 both read 72.00.
    auto number = [](double v) { return QString::number(v, 'f', 2); };
    items << QStringLiteral("D tab ") + number(doc.defaultTextOption().tabStopDistance());
    // The walk over blocks also enters table cells, so paragraphs inside tables get their P item
    // here too.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        QString item = QStringLiteral("P %1 %2 %3 %4 %5")
                           .arg(number(f.leftMargin()), number(f.rightMargin()),
                                number(f.textIndent()), number(f.topMargin()),
                                number(f.bottomMargin()));
        for (const QTextOption::Tab& t : f.tabPositions()) item += QStringLiteral(" tab ") + number(t.position);
        // The policy is a set of flags, so the bit is tested and not the whole value.
        if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) item += QStringLiteral(" page");
        const ParagraphBorders borders = paragraphBorders(f);
        for (const BorderLine* line : {&borders.top, &borders.left, &borders.bottom, &borders.right})
            item += QStringLiteral(" border %1/%2/%3")
                        .arg(number(line->width))
                        .arg(int(line->style))
                        .arg(line->color.name());
        // The spacing counts only where a line is drawn; without one, a difference in it is no
        // difference on paper.
        if (borders.any()) item += QStringLiteral(" spacing ") + number(borders.spacing);
        items << item;
    }
    // These are the frames directly below the root, so a table nested in a cell would not get an
    // item of its own.
    for (QTextFrame* frame : doc.rootFrame()->childFrames()) {
        auto* table = qobject_cast<QTextTable*>(frame);
        if (!table) continue;
        const QTextTableFormat tf = table->format();
        // The left edge is a property of this project kept beside Qt's own margin; a table that
        // doesn't have it reads 0.
        QString item = QStringLiteral("T left %1 %2")
                           .arg(number(tf.leftMargin()), number(tf.doubleProperty(TableLeftEdge)));
        // Type and value of each column, where Qt's type 1 is a fixed length: a column of 144 pt
        // reads 1:144.00.
        for (const QTextLength& w : tf.columnWidthConstraints())
            item += QStringLiteral(" %1:%2").arg(w.type()).arg(number(w.rawValue()));
        for (int r = 0; r < table->rows(); ++r)
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                // cellAt() answers the same cell for every grid position it covers. A cell over
                // columns 0 to 2 of row 1 is met at 1,0, 1,1 and 1,2, and listed just at 1,0,
                // where it starts.
                if (cell.row() != r || cell.column() != c) continue;
                item += QStringLiteral(" [%1,%2 %3x%4%5%6]")
                            .arg(r)
                            .arg(c)
                            .arg(cell.rowSpan())
                            .arg(cell.columnSpan())
                            .arg(cell.format().boolProperty(TableCellFiller) ? " filler" : "")
                            .arg(cell.format().boolProperty(TableCellMergedCells) ? " merged" : "");
            }
        items << item;
    }
    return items;
}

// EXPECT, not ASSERT, as the function has to return a document; a failed reading is reported and
// the caller goes on with what was read.
std::unique_ptr<QTextDocument> read(const QByteArray& rtf) {
    auto doc = std::make_unique<QTextDocument>();
    EXPECT_TRUE(readRtf(rtf, doc.get()).ok);
    return doc;
}

QByteArray rtfOf(const QByteArray& body) {
    // The colour table's first entry is empty, RTF's automatic colour, so colour 1 is the red
    // (200, 0, 0) that redArea() looks for. \fs24 counts half points: 12 pt.
    return "{\\rtf1\\ansi\\deff0{\\fonttbl\\f0 Helvetica;}{\\colortbl;\\red200\\green0\\blue0;}"
           "\\f0\\fs24\n" +
           body + "}";
}

// A red picture of 2 by 1 pixels, as hex digits for \pict.
QByteArray redPictureHex() {
    // The size has to agree with \picw2\pich1 in the picture case. PNG loses nothing, so the red
    // stays exactly that of the colour table.
    QImage image(2, 1, QImage::Format_RGB32);
    image.fill(QColor(200, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png.toHex();
}

// The bounding box of the page's red pixels.
QRect redArea(const QImage& page) {
    // A null rectangle united with another gives the other, so the first red pixel sets the area;
    // with none found, its width is 0.
    QRect area;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // The limits leave some room for smoothed edges: pure (200, 0, 0) counts, while a
            // pixel half covered on white, about (227, 127, 127), doesn't.
            if (c.red() > 150 && c.green() < 100 && c.blue() < 100) area |= QRect(x, y, 1, 1);
        }
    return area;
}

// The body goes through rtfOf() before it is read. The check runs on the PDF of the first reading
// and again on that of the written file, so it must hold for both.
struct Case {
    const char* name;
    QByteArray body;
    std::function<void(const Pdf&)> check;
};

const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"indents", "\\pard A\\par \\pard\\li1440 B\\par \\pard\\li1440\\fi720 C\\par "
                    "\\pard\\qr R\\par \\pard\\qr\\ri1440 S\\par",
         [](const Pdf& pdf) {
             // RTF lengths are twips, 20 to a point: 1440 / 20 = 72. Measuring from A, which has
             // no indent, keeps the page margin out of it.
             EXPECT_NEAR(pdf["B"].left - pdf["A"].left, 72, 0.5);
             // The first line's indent adds to the left one: (1440 + 720) / 20 = 108.
             EXPECT_NEAR(pdf["C"].left - pdf["A"].left, 108, 0.5);
             EXPECT_NEAR(pdf["R"].right - pdf["S"].right, 72, 0.5);
         }},
        {"tab stop", "\\pard A\\par \\pard\\tx2880 A2\\tab T\\par",
         [](const Pdf& pdf) { EXPECT_NEAR(pdf["T"].left - pdf["A"].left, 144, 0.5); }},
        {"default tab stops", "\\deftab1440\\pard A\\par \\pard A2\\tab T\\par",
         [](const Pdf& pdf) { EXPECT_NEAR(pdf["T"].left - pdf["A"].left, 72, 0.5); }},
        {"list item indents",
         "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\levelstartat1"
         "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}\\listid1}}"
         "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}"
         "\\pard A\\par \\pard\\ls1\\ilvl0\\li1440\\fi-360{\\listtext 1.\\tab}Item one two\\par",
         [](const Pdf& pdf) {
             // The text 72 pt in, the marker 18 pt before it.
             EXPECT_NEAR(pdf["Item"].left - pdf["A"].left, 72, 0.5);
             EXPECT_NEAR(pdf["1."].left - pdf["A"].left, 54, 0.5);
         }},
        {"spacing", "\\pard L1\\par \\pard L2\\par \\pard\\sb720 L3\\par",
         [](const Pdf& pdf) {
             // Two plain paragraphs give the height of a line; taking it from the distance between
             // L2 and L3 leaves the space before, 720 / 20 = 36.
             const double line = pdf["L2"].top - pdf["L1"].top;
             EXPECT_NEAR(pdf["L3"].top - pdf["L2"].top - line, 36, 0.5);
         }},
        {"cell widths", "\\pard A\\par\\trowd\\trgaph0\\cellx2880\\cellx5760\\cellx6480 "
                        "\\pard\\intbl L\\cell M\\cell N\\cell\\row",
         [](const Pdf& pdf) {
             EXPECT_NEAR(pdf["L"].left - pdf["A"].left, 0, 0.5);
             // \cellx is a cell's right edge, not its width: M starts at 2880 / 20 = 144 and N
             // another (5760 - 2880) / 20 = 144 further on.
             EXPECT_NEAR(pdf["M"].left - pdf["L"].left, 144, 0.5);
             EXPECT_NEAR(pdf["N"].left - pdf["M"].left, 144, 0.5);
         }},
        {"cell padding and row left edge",
         "\\pard A\\par\\trowd\\trgaph108\\trleft1440\\cellx4320\\pard\\intbl P\\cell\\row",
         [](const Pdf& pdf) { EXPECT_NEAR(pdf["P"].left - pdf["A"].left, 72 + 5.4, 0.5); }},
        {"a cell over two columns",
         "\\trowd\\cellx1440\\cellx2880\\cellx4320\\pard\\intbl a\\cell b\\cell c\\cell\\row"
         "\\trowd\\cellx1440\\cellx4320\\pard\\intbl d\\cell one two three four last\\cell\\row",
         [](const Pdf& pdf) {
             EXPECT_NEAR(pdf["one"].left, pdf["b"].left, 0.5);
             // The text needs more than one column's 72 pt but fits in two: a cell that lost its
             // span would wrap it and put "last" on a lower line.
             EXPECT_NEAR(pdf["last"].top, pdf["one"].top, 0.5) << "the cell's text is one line";
         }},
        {"a row that starts further right",
         "\\trowd\\cellx1440\\cellx2880\\pard\\intbl a\\cell b\\cell\\row"
         "\\trowd\\trleft1440\\cellx2880\\pard\\intbl c\\cell\\row",
         [](const Pdf& pdf) { EXPECT_NEAR(pdf["c"].left, pdf["b"].left, 0.5); }},
        {"cells merged side by side",
         "\\trowd\\cellx1440\\cellx2880\\cellx4320\\pard\\intbl a\\cell b\\cell c\\cell\\row"
         "\\trowd\\clmgf\\cellx1440\\clmrg\\cellx2880\\clmrg\\cellx4320"
         "\\pard\\intbl one two three four five six\\cell\\cell\\cell\\row",
         [](const Pdf& pdf) {
             EXPECT_NEAR(pdf["one"].left, pdf["a"].left, 0.5);
             // Merged, the three cells are 216 pt wide; in the first one's 72 pt the text would
             // wrap and "six" would stand lower.
             EXPECT_NEAR(pdf["six"].top, pdf["one"].top, 0.5) << "the cell's text is one line";
         }},
        {"cells merged one above the other",
         "\\trowd\\clvmgf\\clvertalc\\cellx1440\\cellx2880\\pard\\intbl M\\cell x\\cell\\row"
         "\\trowd\\clvmrg\\clvertalc\\cellx1440\\cellx2880\\pard\\intbl\\cell y\\cell\\row",
         [](const Pdf& pdf) {
             EXPECT_EQ(pdf.count("M"), 1);
             // The merged cell's text stands midway between the two rows.
             EXPECT_NEAR(pdf["M"].top, (pdf["x"].top + pdf["y"].top) / 2, 1);
         }},
        {"page and section breaks", "\\pard P1\\par\\page P2\\par\\sect P3\\par",
         [](const Pdf& pdf) {
             EXPECT_EQ(pdf["P1"].page, 1);
             EXPECT_EQ(pdf["P2"].page, 2);
             // A section without a break type of its own starts on a new page, RTF's default.
             EXPECT_EQ(pdf["P3"].page, 3);
         }},
        {"small caps", "\\pard {\\scaps Small Caps} Words\\par",
         [](const Pdf& pdf) {
             // Every letter is there, the small capitals as tall as the capitals' seven tenths.
             EXPECT_TRUE(pdf.text.contains(QStringLiteral("small caps words"), Qt::CaseInsensitive))
                 << pdf.text.toStdString();
             // The change of font size splits a word for poppler: the full capital C and the
             // reduced APS are found separately, so their heights can be compared.
             const Word& capital = pdf["C"];
             const Word& small = pdf["APS"];
             EXPECT_NEAR((small.bottom - small.top) / (capital.bottom - capital.top), 0.7, 0.05);
         }},
        {"picture size",
         "\\pard{\\pict\\pngblip\\picw2\\pich1\\picwgoal1440\\pichgoal720 " + redPictureHex() +
             "}\\par",
         [](const Pdf& pdf) {
             // An inch by half an inch: 72 by 36 pixels at 72 dpi.
             const QRect red = redArea(pdf.page(72));
             EXPECT_NEAR(red.width(), 72, 1);
             EXPECT_NEAR(red.height(), 36, 1);
         }},
        {"paragraph borders", "\\pard\\box\\brdrs\\brdrw30\\brdrcf1\\brsp80 Boxed\\par\\pard After\\par",
         [](const Pdf& pdf) {
             // At 72 dpi a pixel is a point, so the word's box can be used directly as coordinates
             // in the picture.
             const QImage page = pdf.page(72);
             const Word& w = pdf["Boxed"];
             // Around the word, with the spacing (4 pt) between them.
             const QRect red = redArea(page);
             // From the word to the line's outer edge: the spacing, 80 / 20 = 4 pt, and the line's
             // width, 30 / 20 = 1.5 pt. The tolerance allows for whole pixels.
             EXPECT_NEAR(w.left - red.left(), 4 + 1.5, 1.5);
             // A red line runs above and below the word, another left and right of it.
             auto redAt = [&](double x, double y) {
                 // The line's exact row depends on the font's height around the letters, so four
                 // pixels above and below the point are searched too.
                 for (int dy = -4; dy <= 4; ++dy) {
                     const QColor c = page.pixelColor(int(x), int(y) + dy);
                     if (c.red() > 150 && c.green() < 100) return true;
                 }
                 return false;
             };
             const double middle = (w.left + w.right) / 2;
             EXPECT_TRUE(redAt(middle, w.top - 1)) << "top";
             EXPECT_TRUE(redAt(middle, w.bottom + 1)) << "bottom";
             bool left = false;
             // The line's outer edge is expected about 5.5 pixels before the word, well within the
             // 12 searched.
             for (int x = int(w.left) - 12; x < int(w.left); ++x)
                 left = left || redAt(x, (w.top + w.bottom) / 2);
             EXPECT_TRUE(left) << "left";
         }},
    };
    return all;
}

} // namespace

TEST(FileGeometry, LengthsTablesBordersAndBreaksAreOnPaperAsTheFileSays) {
    if (!havePoppler()) GTEST_SKIP() << "poppler's pdftotext and pdftoppm are needed";
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const auto doc = read(rtfOf(c.body));
        // The temporary Pdf lives to the end of this statement, so its directory is still there
        // when the check renders the page.
        c.check(*pdfOf(*doc));
    }
}

TEST(FileGeometry, WrittenAndReadAgainTheFilesAreDrawnTheSame) {
    if (!havePoppler()) GTEST_SKIP() << "poppler's pdftotext and pdftoppm are needed";
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.name);
        const auto first = read(rtfOf(c.body));
        const QByteArray written = writeRtf(first.get());
        const auto again = read(written);
        // Compared before anything is drawn, this names the property that was lost; the written
        // RTF is printed with it. The case goes on to the PDFs even if it fails.
        EXPECT_EQ(geometryOf(*again), geometryOf(*first)) << written.toStdString();
        const auto before = pdfOf(*first);
        const auto after = pdfOf(*again);
        // The loop below indexes both lists by the first one's size, so a difference has to stop
        // here. It ends the whole test, and the cases after this one don't run.
        ASSERT_EQ(after->words.size(), before->words.size()) << written.toStdString();
        for (size_t i = 0; i < before->words.size(); ++i) {
            const Word& a = before->words[i];
            const Word& b = after->words[i];
            EXPECT_EQ(b.text, a.text);
            EXPECT_EQ(b.page, a.page) << a.text.toStdString();
            // Tighter than the half point of the checks, as both PDFs come from the same export
            // and should differ by rounding at most.
            EXPECT_NEAR(b.left, a.left, 0.1) << a.text.toStdString();
            EXPECT_NEAR(b.top, a.top, 0.1) << a.text.toStdString();
        }
        // The words' positions say nothing of lines and pictures; the case's own check also
        // measures those, in the page rendered from the second PDF.
        c.check(*after);
    }
}
