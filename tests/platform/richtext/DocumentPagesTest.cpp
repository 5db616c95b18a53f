// Pages painted one by one give the same PDF as the document's own printing (a long document
// with a table over several pages), and a progress function that says stop ends the export with
// no data.
#include "platform/richtext/PdfExport.h"
#include "platform/richtext/PdfTextMap.h"
#include "support/StablePdf.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

using namespace richtext;

namespace {

std::unique_ptr<QTextDocument> longDocument() {
    auto doc = std::make_unique<QTextDocument>();
    QTextCursor c(doc.get());
    for (int i = 0; i < 400; ++i) {
        c.insertText(QStringLiteral("段落 %1 の本文。Some latin text to wrap across the line. ")
                         .arg(i)
                         .repeated(3));
        c.insertBlock();
        if (i == 150) {
            QTextTable* table = c.insertTable(30, 3);
            for (int cell = 0; cell < 90; ++cell)
                table->cellAt(cell / 3, cell % 3)
                    .firstCursorPosition()
                    .insertText(QString::number(cell));
            c.movePosition(QTextCursor::End);
        }
    }
    return doc;
}

// The document's pages as Qt prints them, or (with `pages`) as they are painted one by one, on a
// PDF writer of the resolution.
QByteArray pdfAt(const QTextDocument* doc, int resolution = 1200,
                 const std::function<void(QPdfWriter&)>& pages = {}) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setCreator(QStringLiteral("Velmarin"));
    writer.setResolution(resolution);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter));
    if (pages)
        pages(writer);
    else
        doc->print(&writer);
    buffer.close();
    return out;
}

QByteArray printedByQt(const QTextDocument* doc) {
    return pdfAt(doc);
}

} // namespace

TEST(DocumentPages, PagesPaintedOneByOneAreThePagesTheDocumentPrints) {
    const auto doc = longDocument();
    std::vector<double> heard;
    const QByteArray ours = pdfFromDocument(doc.get(), QPageSize(QPageSize::A4),
                                            QMarginsF(20, 20, 20, 20), [&](double fraction) {
                                                heard.push_back(fraction);
                                                return true;
                                            });
    ASSERT_FALSE(ours.isEmpty());
    ASSERT_GT(heard.size(), 10u) << "steps of the layout and every page";
    EXPECT_EQ(heard.front(), 0);
    EXPECT_EQ(heard.back(), 1);
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
    const QByteArray printed =
        pdfWithIdeographTextMaps(printedByQt(doc.get()), radicalPreferencesFor(doc.get()));
    EXPECT_EQ(stablePdf(ours), stablePdf(printed));
}

TEST(DocumentPages, StoppingTheProgressEndsTheExportWithoutData) {
    const auto doc = longDocument();
    for (int stopAt : {0, 1, 8}) { // before the layout, during it, while painting
        int calls = 0;
        const QByteArray pdf =
            pdfFromDocument(doc.get(), QPageSize(QPageSize::A4), QMarginsF(20, 20, 20, 20),
                            [&](double) { return ++calls <= stopAt; });
        EXPECT_TRUE(pdf.isEmpty()) << "stopped at call " << stopAt + 1;
        EXPECT_EQ(calls, stopAt + 1);
    }
}

// At a coarse resolution a page is a small part of the stretch over which Qt's layout goes back to
// go on: the paragraphs drawn pages before must still be there for it.
TEST(DocumentPages, PagesPaintedOneByOneAtACoarseResolutionAreThePrintedPages) {
    const auto doc = longDocument();
    const QByteArray ours = pdfAt(doc.get(), 54, [&](QPdfWriter& writer) {
        EXPECT_TRUE(paintDocumentPages(doc.get(), &writer));
    });
    ASSERT_FALSE(ours.isEmpty());
    EXPECT_EQ(stablePdf(ours), stablePdf(pdfAt(doc.get(), 54)));
}
