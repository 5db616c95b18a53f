// Lists show their true numbers: one that starts at 7 shows 7 and 8, a numbered list longer than
// one internal part goes on counting; the plain text of an export or the clipboard holds the
// markers as they are shown.

#include "platform/textview/TextViewFixture.h"

#include "platform/richtext/ListMarkerPainter.h"
#include "platform/richtext/ListNumbering.h"
#include "platform/richtext/PdfExport.h"
#include "platform/richtext/RtfReader.h"

#include <QAbstractTextDocumentLayout>
#include <QClipboard>
#include <QImage>
#include <QPainter>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

using namespace textview_test;

namespace {

// "1. one" ... as the RTF of a numbered list starting at `start` with `items` items.
QByteArray numberedList(int start, int items) {
    QByteArray rtf = "{\\rtf1\\ansi{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0"
                     "\\levelstartat" + QByteArray::number(start) +
                     "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid1}}"
                     "{\\*\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}}\n";
    for (int i = 0; i < items; ++i)
        rtf += "\\pard\\ls1\\ilvl0 item" + QByteArray::number(i + start) + "\\par\n";
    return rtf + "\\pard after}";
}

QStringList markersOf(const QTextDocument& doc) {
    richtext::ListNumbering numbering(&doc);
    QStringList markers;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        if (b.textList()) markers << numbering.marker(b);
    return markers;
}

} // namespace

TEST(ListNumbers, ListsShowTheirTrueNumbersAndExportThemAsShown) {
    struct Case { int start, items; int probe; QString marker; bool ownMarkers; };
    const Case cases[] = {
        {1, 3, 2, "3.", false},      // Qt's own numbers are right
        {7, 2, 0, "7.", true},       // a list that starts at 7
        {7, 2, 1, "8.", true},
        {1, 1100, 1024, "1025.", true}, // past the first internal part
        {1, 1100, 1099, "1100.", true},
    };
    for (const Case& c : cases) {
        QTextDocument doc;
        ASSERT_TRUE(richtext::readRtf(numberedList(c.start, c.items), &doc).ok);
        const QStringList markers = markersOf(doc);
        ASSERT_EQ(markers.size(), c.items) << c.start;
        EXPECT_EQ(markers[c.probe], c.marker) << c.start << " " << c.items;
        int block = 0;
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next(), ++block)
            if (block == c.probe) {
                EXPECT_EQ(richtext::drawsOwnListMarker(b), c.ownMarkers) << c.marker.toStdString();
            }
        // The plain text as shown: marker, tab, item.
        const QString text = richtext::plainTextWithListMarkers(&doc);
        EXPECT_TRUE(text.contains(c.marker + "\titem" + QString::number(c.probe + c.start)))
            << c.marker.toStdString();
        EXPECT_TRUE(text.endsWith("\nafter"));
        EXPECT_EQ(text.count('\n'), doc.toPlainText().count('\n'));
    }
}

TEST(ListNumbers, APartOfTheTextTakesOnlyTheMarkersOfTheParagraphsItBegins) {
    QTextDocument doc;
    ASSERT_TRUE(richtext::readRtf(numberedList(7, 2), &doc).ok);
    const int second = doc.findBlockByNumber(1).position();
    // From inside the first item to inside the second: the first item's marker is not taken.
    EXPECT_EQ(richtext::plainTextWithListMarkers(&doc, 2, second + 3), "em7\n8.\tite");
    // A range that ends where the second item begins takes the break only.
    EXPECT_EQ(richtext::plainTextWithListMarkers(&doc, 0, second), "7.\titem7\n");
}

class ListMarkersOnScreen : public TextViewTest {};

TEST_F(ListMarkersOnScreen, TheViewPaintsTheTrueNumberAndCopiesItAsText) {
    const std::string path = root() + "/seven.rtf";
    writeFile(path, numberedList(7, 2).toStdString());
    ASSERT_TRUE(objc::send(textView(), "readRTFDFromFile:", path).asBool());
    appkit::TextViewWidget* view = editor();
    ASSERT_TRUE(waitFor([&] { return view->document()->blockCount() >= 3; }));

    // Qt draws no marker for these items: whatever ink stands left of the first item's text is
    // the view's own "7.".
    const QImage shot = view->viewport()->grab().toImage();
    const QTextBlock first = view->document()->begin();
    const QRectF line = view->document()->documentLayout()->blockBoundingRect(first);
    const qreal textStart = line.left() + first.layout()->lineAt(0).naturalTextRect().left();
    const QRect markerArea(0, int(line.top()), int(textStart) - 1, int(line.height()));
    int ink = 0;
    for (int y = markerArea.top(); y < markerArea.bottom(); ++y)
        for (int x = markerArea.left(); x < markerArea.right() && x < shot.width(); ++x)
            if (qGray(shot.pixel(x, y)) < 128) ++ink;
    EXPECT_GT(ink, 10) << "no marker painted left of the first item";

    // Copied, the plain text holds the markers.
    view->selectAll();
    view->copy();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), "7.\titem7\n8.\titem8\nafter");
    EXPECT_EQ(area->textWithListMarkers(), "7.\titem7\n8.\titem8\nafter");
    EXPECT_EQ(area->text(), "item7\nitem8\nafter"); // what the counts measure
}

// A printed or exported list shows the numbers the view shows.
TEST(ListNumbers, APdfOfTheListShowsItsTrueNumbers) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        GTEST_SKIP() << "pdftotext is needed";
    QTextDocument doc;
    ASSERT_TRUE(richtext::readRtf(numberedList(7, 2), &doc).ok);
    const QByteArray pdf = richtext::pdfFromDocument(&doc);
    ASSERT_FALSE(pdf.isEmpty());
    QTemporaryDir dir;
    QFile file(dir.filePath("list.pdf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    file.close();
    QProcess tool;
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file.fileName(), QStringLiteral("-")});
    ASSERT_TRUE(tool.waitForFinished(20000));
    const QString text = QString::fromUtf8(tool.readAllStandardOutput());
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("7\\.\\s+item7")))) << text.toStdString();
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("8\\.\\s+item8")))) << text.toStdString();
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("1\\.\\s+item7"))));
}
