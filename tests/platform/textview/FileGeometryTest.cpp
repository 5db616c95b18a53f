// A file's lengths, tables and paragraph borders on the screen: where the text view's layout puts
// the text of a small RTF file, against the lengths the file gives at the screen's resolution.

#include "platform/textview/TextViewFixture.h"

#include "platform/richtext/TextLengths.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using textview_test::TextViewTest;
using textview_test::waitFor;

namespace {

// The left end of the first line of the first paragraph that starts with `text`.
double lineLeft(const QTextDocument* doc, const QString& text) {
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (!b.text().startsWith(text)) continue;
        // Cells of a table are laid out in a copy of their own: their rectangle tells.
        const QRectF r = doc->documentLayout()->blockBoundingRect(b);
        const QTextLayout* layout = b.layout();
        return r.left() + (layout->lineCount() > 0 ? layout->lineAt(0).x() : 0);
    }
    ADD_FAILURE() << "no paragraph " << text.toStdString();
    return 0;
}

} // namespace

TEST_F(TextViewTest, AFilesLengthsTablesAndBordersAreShownAtTheirTrueSize) {
    writeFile(root() + "/geometry.rtf",
              "{\\rtf1\\ansi\\deff0{\\fonttbl\\f0 Helvetica;}{\\colortbl;\\red200\\green0\\blue0;}"
              "\\f0\\fs24 \\pard plain\\par \\pard\\li1440 indented\\par "
              "\\pard\\tx2880 tab\\tab stop\\par "
              "\\trowd\\trgaph0\\cellx2880\\cellx5760\\pard\\intbl first\\cell second\\cell\\row "
              "\\trowd\\trgaph0\\trleft1440\\cellx4320\\pard\\intbl moved\\cell\\row "
              "\\pard\\box\\brdrs\\brdrw40\\brdrcf1\\brsp80 boxed\\par \\pard end\\par}");
    ASSERT_TRUE(objc::send(textView(), "readRTFDFromFile:", root() + "/geometry.rtf").asBool());
    QTextDocument* doc = editor()->document();
    doc->documentLayout()->documentSize();
    const richtext::LengthScale scale = richtext::LengthScale::current();
    const double inch = scale.fromPoints(72);
    EXPECT_NEAR(lineLeft(doc, "indented") - lineLeft(doc, "plain"), inch, 0.5);
    EXPECT_NEAR(lineLeft(doc, "second") - lineLeft(doc, "first"), 2 * inch, 0.5);
    EXPECT_NEAR(lineLeft(doc, "moved") - lineLeft(doc, "first"), inch, 0.5) << "the row's left edge";
    QTextBlock tab = doc->findBlock(doc->toPlainText().indexOf("tab"));
    const QTextLine line = tab.layout()->lineAt(0);
    EXPECT_NEAR(line.cursorToX(4) - line.cursorToX(0), 2 * inch, 0.5) << "the tab stop";

    // The box around the paragraph, in its colour, on both sides of the text.
    QApplication::processEvents();
    const QImage shot = editor()->viewport()->grab().toImage();
    QTextBlock boxed = doc->findBlock(doc->toPlainText().indexOf("boxed"));
    const QRectF r = doc->documentLayout()->blockBoundingRect(boxed);
    const int y = int(r.center().y()) - editor()->verticalScrollBar()->value();
    int redColumns = 0;
    for (int x = 0; x < shot.width(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        redColumns += c.red() > 150 && c.green() < 90 && c.blue() < 90;
    }
    EXPECT_GE(redColumns, 4) << "the left and right sides, two or more pixels each";
}
