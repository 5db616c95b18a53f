// A document longer than Qt's layout can count at the PDF engine's resolution (its fixed point
// ends at 2^25 device units, some 2,400 A4 pages at 1,200 dpi) is still exported whole, at a
// resolution that fits; the layout would otherwise answer no pages, and the PDF be empty.
#include "platform/richtext/PdfExport.h"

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

} // namespace
