// The PDF export of a vertical text under its progress dialog: Cancel, or the window going away,
// ends it with the old file kept and nothing said; an export that runs to its end writes the pages
// that one pass over the whole layout paints, whatever the editor does meanwhile; a long text
// reports its progress while its columns are shaped, before the first page.

#include "platform/textview/TextViewFixture.h"

#include "app/GlobalModule.h"
#include "documents/RichTextFiles.h"
#include "platform/appkit/Printing.h"
#include "platform/appkit/text/VerticalLayout.h"
#include "platform/appkit/text/VerticalPrinting.h"
#include "platform/richtext/PdfExport.h"
#include "platform/runtime/windows/Dialogs.h"
#include "platform/runtime/windows/ProgressDialog.h"
#include "support/ProgressWatch.h"
#include "support/StablePdf.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPrinter>
#include <QProgressDialog>
#include <QScreen>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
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
    const QRect page = device->pageLayout().paintRectPixels(device->logicalDpiY());
    const double scale =
        device->logicalDpiY() / QGuiApplication::primaryScreen()->logicalDotsPerInchY();
    const double pageWidth = page.width() / scale;
    const double pageHeight = page.height() / scale;
    appkit::VerticalLayout layout(copy.get());
    layout.setPrefersMappedKana(true);
    layout.setViewSize(0, pageHeight);
    const std::vector<double> lefts = layout.columnLefts();
    QPainter painter(device);
    appkit::VerticalLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    double right = layout.width();
    std::size_t next = 0;
    do {
        std::size_t end = next;
        while (end < lefts.size() && lefts[end] >= right - pageWidth - 0.01)
            ++end;
        if (end == next && end < lefts.size()) ++end;
        const double left = end > next ? lefts[end - 1] : right;
        if (next > 0) device->newPage();
        painter.save();
        painter.scale(scale, scale);
        painter.translate(pageWidth - right, 0);
        context.clip = QRectF(left, 0, right - left, pageHeight);
        painter.setClipRect(context.clip);
        layout.draw(&painter, context);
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
        if (test.replace)
            QTimer::singleShot(0, &scope, [&] {
                editor()->replaceDocument(new QTextDocument(QStringLiteral("別の文書")));
            });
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
