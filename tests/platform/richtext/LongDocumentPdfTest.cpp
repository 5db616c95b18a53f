// A document longer than Qt's layout can count at the PDF engine's resolution (its fixed point
// ends at 2^25 device units, some 2,400 A4 pages at 1,200 dpi) is still exported whole, at a
// resolution that fits; the layout would otherwise answer no pages, and the PDF be empty.
#include "platform/richtext/PdfExport.h"

#include "platform/richtext/DocumentSnapshot.h"
#include "support/PdfWords.h"
#include "support/TestFolders.h"

#include <QPagedPaintDevice>

#include <QPageSize>
#include <QRegularExpression>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

int pagesIn(const QByteArray& pdf) {
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    return int(QString::fromLatin1(pdf).count(page));
}

TEST(LongDocumentPdf, ADocumentTooLongForTheResolutionIsExportedWhole) {
    // 18,000 lines ten lines high on A0 pages: some 38 million device units at 1,200 dpi.
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextBlockFormat tall;
    tall.setLineHeight(1000, QTextBlockFormat::ProportionalHeight);
    c.setBlockFormat(tall);
    QString text;
    for (int i = 1; i <= 18000; ++i) text += QStringLiteral("line %1\n").arg(i);
    text.chop(1);
    c.insertText(text);
    const QByteArray pdf =
        richtext::pdfFromDocument(&doc, QPageSize(QPageSize::A0), QMarginsF(20, 20, 20, 20));
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_GE(pagesIn(pdf), 550);
}

// A page of its own for every line, on pages two metres tall: 1,500 lines take some 140 million
// device units at 1,200 dpi, four times what Qt's layout counts (2^25), which the first lines
// already tell.
class LongDocumentResolution : public TestFolders {};

TEST_F(LongDocumentResolution, IsTheFinestThatFitsWithTheWholeTextInThePdf) {
    constexpr int kLines = 1500;
    QTextDocument doc;
    QTextCursor c(&doc);
    QTextBlockFormat ownPage;
    ownPage.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    c.setBlockFormat(ownPage);
    QStringList lines;
    for (int i = 1; i <= kLines; ++i) lines << QStringLiteral("line %1").arg(i);
    c.insertText(lines.join(QChar::ParagraphSeparator));

    // Painted as the export paints it, the devices it was painted on noted.
    const std::unique_ptr<richtext::DocumentSnapshot> snapshot =
        richtext::snapshotForPages(&doc, {});
    ASSERT_TRUE(snapshot);
    richtext::SnapshotPages pages(*snapshot);
    int resolution = 0;
    double pageInches = 0; // the height the layout has for a page
    const QByteArray pdf = richtext::pdfOfPages(
        &doc, QPageSize(QSizeF(210, 2000), QPageSize::Millimeter), QMarginsF(20, 20, 20, 20), {},
        [&](const QTextDocument*, QPagedPaintDevice* device, const richtext::PageProgress& report,
            double* fits) {
            resolution = device->logicalDpiY();
            pageInches = double(device->height()) / resolution;
            return pages.paint(device, report, fits);
        });
    ASSERT_FALSE(pdf.isEmpty());
    ASSERT_LT(resolution, 1200);

    // The finest resolution that fits lays the pages out to Qt's limit.
    const int pageCount = pagesIn(pdf);
    EXPECT_GE(pageCount, kLines);
    const double finest = (1 << 25) / (pageCount * pageInches);
    EXPECT_LE(resolution, finest);
    EXPECT_GE(resolution, finest / 2);

    if (!hasPdfTools()) GTEST_SKIP() << "pdftotext is not installed";
    QStringList words; // but the pages' numbers
    int number = 0;
    for (const auto& page : pdfWords(pdf, root())) {
        bool numbered = false;
        for (const PdfWord& word : page) {
            if (!numbered && word.text == QString::number(number + 1))
                numbered = true;
            else
                words << word.text;
        }
        EXPECT_TRUE(numbered) << "page " << number + 1;
        ++number;
    }
    EXPECT_EQ(words.join(' ').toStdString(), lines.join(' ').toStdString());
}

} // namespace
