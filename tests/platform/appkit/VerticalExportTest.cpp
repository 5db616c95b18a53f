// The PDF export of a vertical text under its progress dialog: Cancel, or the window going away,
// ends it with the old file kept and nothing said; an export that runs to its end writes the pages
// that one pass over the whole layout paints, whatever the editor does meanwhile; a long text
// reports its progress while its columns are shaped, before the first page.

#include "platform/textview/TextViewFixture.h"

#include "app/GlobalModule.h"
#include "documents/RichTextFiles.h"
#include "platform/appkit/windows/Printing.h"
#include "platform/appkit/text/VerticalLayout.h"
#include "platform/appkit/text/VerticalPrinting.h"
#include "platform/richtext/DocumentSnapshot.h"
#include "platform/richtext/PdfExport.h"
#include "platform/runtime/windows/Dialogs.h"
#include "platform/runtime/windows/ProgressDialog.h"
#include "support/ProgressWatch.h"
#include "support/PdfWords.h"
#include "support/StablePdf.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrinter>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextTable>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

QString verticalText(int paragraphs) {
    QString text;
    for (int i = 0; i < paragraphs; ++i)
        text +=
            QStringLiteral("縦書きの段落%1です。「括弧」や句読点、Latin words と 2026 年の数字も"
                           "続きます。\n")
                .arg(i);
    return text;
}

// The pages of the document as one pass over its whole layout paints them, without any report:
// every column shaped first, then the pages filled from the right with whole columns.
richtext::PagesOutcome wholeLayoutPages(const QTextDocument* document, QPagedPaintDevice* device,
                                        const richtext::PageProgress&, double*) {
    std::unique_ptr<QTextDocument> copy(document->clone());
    copy->setDocumentMargin(0);
    const richtext::PageFrame frame = richtext::pageFrameOf(device, copy->defaultFont());
    const double scale =
        device->logicalDpiY() / QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    const double pageWidth = frame.text.width() / scale;
    const double pageHeight = frame.text.height() / scale;
    appkit::VerticalLayout layout(copy.get());
    layout.setPrefersMappedKana(true);
    layout.setViewSize(0, pageHeight);
    const std::vector<double> lefts = layout.columnLefts();
    QPainter painter(device);
    appkit::VerticalLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    double right = layout.width();
    std::size_t next = 0;
    int number = 0;
    do {
        std::size_t end = next;
        while (end < lefts.size() && lefts[end] >= right - pageWidth - 0.01)
            ++end;
        if (end == next && end < lefts.size()) ++end;
        const double left = end > next ? lefts[end - 1] : right;
        if (next > 0) device->newPage();
        painter.save();
        painter.translate(frame.text.topLeft());
        painter.scale(scale, scale);
        painter.translate(pageWidth - right, 0);
        context.clip = QRectF(left, 0, right - left, pageHeight);
        painter.setClipRect(context.clip);
        layout.draw(&painter, context);
        painter.restore();
        painter.save();
        richtext::paintPageNumber(painter, frame, copy->defaultFont(), ++number);
        painter.restore();
        right = left;
        next = end;
    } while (next < lefts.size());
    return richtext::PagesOutcome::Painted;
}

// The page the text view exports to: that of the shared page set-up.
std::pair<QPageSize, QMarginsF> exportPage() {
    const QPageLayout layout = appkit::sharedPrinter().pageLayout();
    return {QPageSize(layout.fullRect(QPageLayout::Millimeter).size(), QPageSize::Millimeter),
            layout.margins(QPageLayout::Millimeter)};
}

std::vector<std::string> messagesShown() {
    std::vector<std::string> texts;
    for (const auto& d : rt::DialogScript::shown())
        if (d.kind == rt::ShownDialog::Kind::Message) texts.push_back(d.message);
    return texts;
}

class VerticalExportTest : public textview_test::TextViewTest {
protected:
    // The text put in while horizontal, then vertical writing on: the view shapes its columns in
    // the background from here on.
    void verticalWithText(const QString& text) {
        objc::send(textView(), "setLayoutOrientation:", 0);
        area->setText(text.toStdString());
        objc::send(textView(), "setLayoutOrientation:", 1);
    }
    void TearDown() override {
        rt::ProgressDialog::setShowDelay(400);
        TextViewTest::TearDown();
    }
};

} // namespace

TEST_F(VerticalExportTest, ACancelledExportLeavesTheOldFileAndSaysNothing) {
    enum class Stop { CancelPressed, WindowDeleted };
    const struct {
        const char* what;
        Stop stop;
    } cases[] = {
        {"Cancel pressed in the dialog", Stop::CancelPressed},
        {"the window deleted while the dialog is up", Stop::WindowDeleted}, // last: no window after
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        rt::DialogScript::reset();
        rt::DialogScript::enable(true);
        const std::string path = root() + "/old.pdf";
        writeFile(path, "%PDF old");
        verticalWithText(verticalText(4000));
        rt::ProgressDialog::setShowDelay(0);
        bool dialogShown = false;
        const QPointer<QWidget> viewport = editor()->viewport();
        const PaintCounter counter(viewport);
        QObject scope; // an export done sooner leaves no timer behind
        QTimer::singleShot(0, &scope, [&] {
            viewport->update();
            QTimer::singleShot(50, &scope, [&] {
                QProgressDialog* dialog = visibleProgressDialog();
                dialogShown = dialog != nullptr;
                if (!dialog) return;
                if (test.stop == Stop::CancelPressed) {
                    dialog->cancel();
                } else {
                    // As a document window goes: its controls first, then the window.
                    area.reset();
                    window.reset();
                }
            });
        });
        EXPECT_EQ(GlobalModule::ExportTextAreaAsPDF(*area, rt::FolderItem(path)), "");
        EXPECT_TRUE(dialogShown);
        EXPECT_GT(counter.paints(), 0) << "the window painted while the export ran";
        EXPECT_EQ(readFile(path), "%PDF old");
        EXPECT_TRUE(messagesShown().empty());
        EXPECT_TRUE(rt::ProgressDialog::lastCancelled());
        EXPECT_EQ(visibleProgressDialog(), nullptr);
    }
}

// The export works from the document as it stood when it began, its picture included: the view's
// own shaping in the background and a new document in the editor change nothing of what it writes.
TEST_F(VerticalExportTest, AnExportRunToItsEndWritesThePagesOfTheWholeLayout) {
    const struct {
        const char* what;
        bool replace;
    } cases[] = {
        {"the view still shaping its columns", false},
        {"the document replaced and deleted meanwhile", true},
    };
    const auto [page, margins] = exportPage();
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        verticalWithText(verticalText(3000));
        // A picture, which the document keeps apart from its text.
        QImage picture(40, 30, QImage::Format_RGB32);
        picture.fill(Qt::red);
        editor()->document()->addResource(QTextDocument::ImageResource, QUrl("test:picture"),
                                          picture);
        QTextImageFormat image;
        image.setName("test:picture");
        image.setWidth(40);
        image.setHeight(30);
        QTextCursor(editor()->document()).insertImage(image);
        ASSERT_FALSE(editor()->verticalLayout()->fullyShaped());
        const QByteArray expected =
            richtext::pdfOfPages(editor()->document(), page, margins, {}, wholeLayoutPages);
        ASSERT_FALSE(expected.isEmpty());
        QPointer<QTextDocument> old = editor()->document();
        QObject scope; // an export done sooner leaves no timer behind
        if (test.replace) {
            // Once the export has its copy (the snapshot of a document deleted while it is read
            // is no document at all, which another test covers), however long the copy took.
            auto* poll = new QTimer(&scope);
            QObject::connect(poll, &QTimer::timeout, &scope, [&, poll] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* dialog = qobject_cast<QProgressDialog*>(w);
                        dialog && dialog->value() > dialog->maximum() * richtext::kCopyShare) {
                        poll->stop();
                        editor()->replaceDocument(new QTextDocument(QStringLiteral("別の文書")));
                        return;
                    }
            });
            poll->start(0);
        }
        const std::string path = root() + "/vertical.pdf";
        EXPECT_EQ(GlobalModule::ExportTextAreaAsPDF(*area, rt::FolderItem(path)), "");
        if (test.replace) {
            EXPECT_TRUE(old.isNull()) << "deleted while the export ran";
        }
        EXPECT_EQ(stablePdf(QByteArray::fromStdString(readFile(path))), stablePdf(expected));
    }
}

TEST(VerticalExport, ALongTextReportsItsProgressWhileItsColumnsAreShaped) {
    QTextDocument doc;
    doc.setPlainText(verticalText(12000));
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    struct PageCounter : QPdfWriter {
        using QPdfWriter::QPdfWriter;
        int pages = 1;
        bool newPage() override {
            ++pages;
            return QPdfWriter::newPage();
        }
    } writer(&buffer);
    // Stopped once the second page is begun: the reports before it are what is looked at.
    std::vector<double> beforeSecondPage;
    EXPECT_FALSE(appkit::printVertically(&doc, &writer, [&](double done) {
        if (writer.pages > 1) return false;
        beforeSecondPage.push_back(done);
        return true;
    }));
    // Besides the start, the copy of the document, the end of the shaping and the first page, the
    // shaping of a text this long reports in between.
    EXPECT_GE(beforeSecondPage.size(), 5u);
    EXPECT_TRUE(std::is_sorted(beforeSecondPage.begin(), beforeSecondPage.end()));
}

namespace {

// The page's number: the word that is the number and stands lowest.
QRectF numberOf(const std::vector<PdfWord>& page, int number) {
    QRectF found;
    for (const PdfWord& w : page)
        if (w.text == QString::number(number) && (found.isNull() || w.box.top() > found.top()))
            found = w.box;
    return found;
}

// What the page holds besides its number.
QRectF inkOf(const std::vector<PdfWord>& page, int number) {
    QRectF ink;
    for (const PdfWord& w : page)
        if (w.text != QString::number(number)) ink = ink.isNull() ? w.box : ink.united(w.box);
    return ink;
}


// A table of two rows of three cells, each cell holding one kanji of its own.
void insertMarkedTable(QTextCursor& at, const QString& marks) {
    QTextTableFormat format;
    format.setBorder(1);
    format.setCellPadding(2);
    QTextTable* table = at.insertTable(2, 3, format);
    for (int i = 0; i < 6; ++i)
        table->cellAt(i / 3, i % 3).firstCursorPosition().insertText(marks.mid(i, 1));
    at.movePosition(QTextCursor::End);
}

class VerticalPages : public TestFolders {};

} // namespace

// Vertical and horizontal pages of one document have the same margins and page numbers.
TEST_F(VerticalPages, HaveTheMarginsAndNumbersOfHorizontalPages) {
    if (!hasPdfTools()) GTEST_SKIP() << "no pdftotext or pdftoppm";
    QTextDocument doc;
    QString text;
    for (int i = 0; i < 120; ++i)
        text += QStringLiteral("縦書きと横書きで同じ余白の頁になる文章です。\n");
    doc.setPlainText(text);
    const QPageSize page(QPageSize::A4);
    const QMarginsF margins(10, 10, 10, 10);
    const auto horizontal = pdfWords(richtext::pdfFromDocument(&doc, page, margins), root());
    const auto vertical = pdfWords(appkit::verticalPdf(&doc, page, margins), root());
    ASSERT_GE(horizontal.size(), 2u);
    ASSERT_GE(vertical.size(), 2u);
    const double pageWidth = page.size(QPageSize::Point).width();
    const QRectF across = inkOf(horizontal[0], 1);
    const QRectF down = inkOf(vertical[0], 1);
    // The text starts as far from the top, and ends as far from the right edge as horizontal
    // text starts from the left one (its first column within one column's width of it).
    EXPECT_NEAR(down.top(), across.top(), 6);
    EXPECT_LE(down.right(), pageWidth - across.left() + 1);
    EXPECT_GE(down.right(), pageWidth - across.left() - 30);
    EXPECT_LE(down.bottom(), across.bottom() + 30);
    EXPECT_GE(down.left(), across.left() - 1);
    for (std::size_t p = 0; p < 2; ++p) {
        SCOPED_TRACE(p + 1);
        const QRectF h = numberOf(horizontal[p], int(p + 1));
        const QRectF v = numberOf(vertical[p], int(p + 1));
        ASSERT_FALSE(h.isNull());
        ASSERT_FALSE(v.isNull());
        EXPECT_NEAR(v.right(), h.right(), 1);
        EXPECT_NEAR(v.bottom(), h.bottom(), 1);
    }
}

// In the vertical PDF a table's rows are bands, their cells one below the other; the text after
// the tables fills the pages, and no page is left blank at the end.
TEST_F(VerticalPages, ShowTablesAsBandsOfRowsAndAreFilled) {
    if (!hasPdfTools()) GTEST_SKIP() << "no pdftotext or pdftoppm";
    const QPageSize page(QPageSize::A5);
    const QMarginsF margins(10, 10, 10, 10);
    {
        QTextDocument doc;
        QTextCursor c(&doc);
        c.insertText(QStringLiteral("始まりの段落"));
        insertMarkedTable(c, QStringLiteral("甲乙丙丁戊己"));
        c.insertText(QStringLiteral("終わりの段落"));
        const auto pages = pdfWords(appkit::verticalPdf(&doc, page, margins), root());
        ASSERT_EQ(pages.size(), 1u);
        const auto& words = pages[0];
        const QString marks = QStringLiteral("甲乙丙丁戊己");
        std::vector<QRectF> cells;
        for (const QChar mark : marks) {
            cells.push_back(boxOf(words, mark));
            ASSERT_FALSE(cells.back().isNull()) << QString(mark).toStdString();
        }
        for (int r = 0; r < 2; ++r)
            for (int col = 1; col < 3; ++col) {
                EXPECT_NEAR(cells[r * 3 + col].center().x(), cells[r * 3].center().x(), 1);
                EXPECT_GT(cells[r * 3 + col].top(), cells[r * 3 + col - 1].bottom());
            }
        EXPECT_LT(cells[3].right(), cells[0].left());
        EXPECT_GT(boxOf(words, QStringLiteral("始")).left(), cells[0].right());
        EXPECT_LT(boxOf(words, QStringLiteral("終")).right(), cells[3].left());
    }
    {
        // A long text ending in tables.
        QTextDocument doc;
        QTextCursor c(&doc);
        for (int i = 0; i < 60; ++i)
            c.insertText(QStringLiteral("表の前に続く長い文章の段落です。\n"));
        for (int t = 0; t < 6; ++t)
            insertMarkedTable(c, QStringLiteral("甲乙丙丁戊己"));
        const auto pages = pdfWords(appkit::verticalPdf(&doc, page, margins), root());
        ASSERT_GE(pages.size(), 2u);
        const QRectF first = inkOf(pages[0], 1);
        for (std::size_t p = 0; p < pages.size(); ++p) {
            SCOPED_TRACE(p + 1);
            const QRectF ink = inkOf(pages[p], int(p + 1));
            ASSERT_FALSE(ink.isNull()) << "a blank page";
            EXPECT_FALSE(numberOf(pages[p], int(p + 1)).isNull());
            // Every page but the last is filled to its left margin.
            if (p + 1 < pages.size()) {
                EXPECT_LT(ink.left(), first.left() + 40);
            }
        }
    }
}
