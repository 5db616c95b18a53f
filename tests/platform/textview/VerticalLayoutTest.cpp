// Vertical writing in the text view, checked on the geometry of the layout: where characters,
// columns and glyphs lie, where a click puts the caret, how the keys move it.

#include "TextViewFixture.h"

#include "platform/appkit/NSData.h"
#include "platform/appkit/Printing.h"
#include "platform/appkit/text/VerticalLayout.h"
#include "platform/appkit/text/VerticalPrinting.h"

#include <QFile>
#include <QImage>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QWheelEvent>
#include <QtPrintSupport/QPrinter>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using textview_test::waitFor;

const QString kSample = QStringLiteral("日本語、テスト。ABC");

class VerticalLayoutTest : public textview_test::TextViewTest {
protected:
    void SetUp() override {
        TextViewTest::SetUp();
        editor()->setFocus();
        waitFor([&] { return editor()->hasFocus(); }, 1000);
    }
    // The text in place, then vertical writing on.
    appkit::VerticalLayout& vertical(const QString& text) {
        editor()->setPlainText(text);
        objc::send(textView(), "setLayoutOrientation:", 1);
        QApplication::processEvents();
        return *editor()->verticalLayout();
    }
    void click(const QPointF& layoutPoint) {
        const QPointF at = editor()->viewportRect(QRectF(layoutPoint, QSizeF(0, 0))).topLeft();
        QMouseEvent down(QEvent::MouseButtonPress, at, editor()->viewport()->mapToGlobal(at),
                         Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(editor()->viewport(), &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, editor()->viewport()->mapToGlobal(at),
                       Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(editor()->viewport(), &up);
    }
    int caret() const { return editor()->textCursor().position(); }
};

TEST_F(VerticalLayoutTest, OrientationIsAnsweredAndSwitchingBackKeepsTheTextExactly) {
    editor()->setPlainText(kSample + QStringLiteral("\n二行目"));
    QTextCursor c = editor()->textCursor();
    c.setPosition(2);
    c.setPosition(5, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.mergeCharFormat(bold);
    editor()->setTextCursor(c);
    const QString before = editor()->document()->toHtml();
    EXPECT_EQ(objc::send(textView(), "layoutOrientation").asInt(), 0);
    objc::send(textView(), "setLayoutOrientation:", 1);
    EXPECT_EQ(objc::send(textView(), "layoutOrientation").asInt(), 1);
    EXPECT_EQ(editor()->textCursor().selectionStart(), 2);
    EXPECT_EQ(editor()->textCursor().selectionEnd(), 5);
    objc::send(textView(), "setLayoutOrientation:", 7); // not an orientation: ignored
    EXPECT_EQ(objc::send(textView(), "layoutOrientation").asInt(), 1);
    objc::send(textView(), "setLayoutOrientation:", 0);
    EXPECT_EQ(objc::send(textView(), "layoutOrientation").asInt(), 0);
    EXPECT_EQ(editor()->verticalLayout(), nullptr);
    EXPECT_EQ(editor()->document()->toHtml(), before);
    EXPECT_EQ(editor()->textCursor().selectionStart(), 2);
    EXPECT_EQ(editor()->textCursor().selectionEnd(), 5);
}

TEST_F(VerticalLayoutTest, CharactersRunDownTheColumnAndColumnsFollowToTheLeft) {
    appkit::VerticalLayout& layout = vertical(kSample + QStringLiteral("\n二行目"));
    for (int i = 1; i < 8; ++i) { // 日本語、テスト。
        const QRectF previous = layout.characterRect(i - 1);
        const QRectF next = layout.characterRect(i);
        SCOPED_TRACE(i);
        EXPECT_GE(next.top(), previous.bottom() - 0.5);
        EXPECT_NEAR(next.center().x(), previous.center().x(), 0.5);
    }
    const QRectF first = layout.characterRect(0);
    const QRectF second = layout.characterRect(kSample.size() + 1);
    EXPECT_LE(second.right(), first.left() + 0.5);
    EXPECT_NEAR(second.top(), first.top(), 0.5);

    // A paragraph longer than a column goes on in the next column to the left.
    appkit::VerticalLayout& wrapped = vertical(QString(200, QChar(0x6587)));
    const QRectF top = wrapped.characterRect(0);
    const QRectF last = wrapped.characterRect(199);
    EXPECT_LT(last.right(), top.left() + 0.5);
    EXPECT_LT(wrapped.characterRect(199).top(), wrapped.characterRect(198).bottom() + 0.5);
}

TEST_F(VerticalLayoutTest, GlyphsStandUprightOrLieRotatedAsInVerticalType) {
    appkit::VerticalLayout& layout = vertical(kSample + QStringLiteral("一"));
    // 、 takes its vertical form in the upper right of its cell.
    const QRectF comma = layout.glyphInkRect(3);
    const QRectF commaCell = layout.characterRect(3);
    ASSERT_FALSE(comma.isEmpty());
    EXPECT_GT(comma.center().x(), commaCell.center().x());
    EXPECT_LT(comma.center().y(), commaCell.center().y());
    // 一 stands upright: a horizontal stroke. ABC lies rotated: taller than wide.
    const QRectF one = layout.glyphInkRect(kSample.size());
    EXPECT_GT(one.width(), 2 * one.height());
    const QRectF abc =
        layout.glyphInkRect(8).united(layout.glyphInkRect(9)).united(layout.glyphInkRect(10));
    EXPECT_GT(abc.height(), abc.width());
    EXPECT_LT(layout.characterRect(8).bottom(), layout.characterRect(10).top() + 0.5);
}

TEST_F(VerticalLayoutTest, AlignmentAndLineHeightOfTheParagraphTurnWithTheText) {
    appkit::VerticalLayout& layout = vertical(QStringLiteral("上\n中\n下\n広い"));
    const double top = layout.characterRect(0).top();
    const double plainWidth = layout.characterRect(6).width();
    QTextCursor c(editor()->document());
    auto paragraph = [&](int position, const QTextBlockFormat& format) {
        c.setPosition(position);
        c.mergeBlockFormat(format);
    };
    QTextBlockFormat centred, foot, wide;
    centred.setAlignment(Qt::AlignHCenter);
    foot.setAlignment(Qt::AlignRight);
    wide.setLineHeight(200, QTextBlockFormat::ProportionalHeight);
    paragraph(2, centred);
    paragraph(4, foot);
    paragraph(6, wide);
    const QRectF middle = layout.characterRect(2);
    const QRectF bottom = layout.characterRect(4);
    const double length = layout.height() - 2 * editor()->document()->documentMargin();
    EXPECT_NEAR(middle.center().y(), top + length / 2, 1);
    EXPECT_NEAR(bottom.bottom(), top + length, 1);
    EXPECT_NEAR(layout.characterRect(0).top(), top, 0.5);
    EXPECT_NEAR(layout.characterRect(6).width(), 2 * plainWidth, 0.5);

    // Indents keep the text from the head of the column, space before the paragraph lies right.
    QTextBlockFormat indented;
    indented.setTextIndent(20);
    indented.setTopMargin(10);
    const double leftOfPrevious = layout.characterRect(4).left();
    paragraph(6, indented);
    EXPECT_NEAR(layout.characterRect(6).top(), top + 20, 0.5);
    EXPECT_NEAR(layout.characterRect(6).right(), leftOfPrevious - 10, 0.5);
}

TEST_F(VerticalLayoutTest, ListItemsShowTheirMarkersAtTheTopOfTheirColumns) {
    appkit::VerticalLayout& layout = vertical(QStringLiteral("見出し\n一つ目\n二つ目"));
    const double top = layout.characterRect(0).top();
    QTextCursor c(editor()->document());
    c.setPosition(4);
    c.setPosition(10, QTextCursor::KeepAnchor);
    c.createList(QTextListFormat::ListDecimal);
    for (int item : {4, 8}) {
        SCOPED_TRACE(item);
        const QRectF first = layout.characterRect(item);
        EXPECT_GT(first.top(), top + first.height() * 0.9); // the marker stands above
        // A click on the marker puts the caret at the start of the item's text.
        click(QPointF(first.center().x(), top + 1));
        EXPECT_EQ(caret(), item);
    }
    EXPECT_NEAR(layout.characterRect(0).top(), top, 0.5);
}

TEST_F(VerticalLayoutTest, APictureTakesACellOfItsOwnSize) {
    appkit::VerticalLayout& layout = vertical(QStringLiteral("絵と字"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    editor()->document()->addResource(QTextDocument::ImageResource, QUrl("test:picture"), picture);
    QTextImageFormat image;
    image.setName("test:picture");
    image.setWidth(40);
    image.setHeight(30);
    QTextCursor c(editor()->document());
    c.setPosition(1);
    c.insertImage(image);
    const QRectF cell = layout.characterRect(1);
    EXPECT_NEAR(cell.height(), 30, 0.5);
    EXPECT_GE(cell.width(), 40 - 0.5);
    EXPECT_GE(layout.characterRect(2).top(), cell.bottom() - 0.5);
    QApplication::processEvents();
    const QImage shot = editor()->viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(editor()->viewportRect(cell).center().toPoint()), QColor(Qt::red));
}

TEST_F(VerticalLayoutTest, AClickPutsTheCaretBeforeTheCharacterAndDragSelects) {
    appkit::VerticalLayout& layout = vertical(kSample + QStringLiteral("\n二行目"));
    for (int i : {0, 2, 5, 9, 14}) {
        const QRectF cell = layout.characterRect(i);
        click(QPointF(cell.center().x(), cell.top() + cell.height() / 4));
        EXPECT_EQ(caret(), i) << i;
    }
    // Drag from 日 to the middle of テ selects 日本語、.
    const QRectF from = layout.characterRect(0);
    const QRectF to = layout.characterRect(4);
    click(QPointF(from.center().x(), from.top() + 1));
    const QPointF at =
        editor()->viewportRect(QRectF(QPointF(to.center().x(), to.top() + 1), QSizeF())).topLeft();
    QMouseEvent down(
        QEvent::MouseButtonPress,
        editor()
            ->viewportRect(QRectF(QPointF(from.center().x(), from.top() + 1), QSizeF()))
            .topLeft(),
        QPointF(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(editor()->viewport(), &down);
    QMouseEvent move(QEvent::MouseMove, at, QPointF(), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(editor()->viewport(), &move);
    EXPECT_EQ(editor()->textCursor().selectionStart(), 0);
    EXPECT_EQ(editor()->textCursor().selectionEnd(), 4);
}

TEST_F(VerticalLayoutTest, ArrowKeysMoveAlongTheColumnAndAcrossColumns) {
    vertical(kSample + QStringLiteral("\n二行目です"));
    QTextCursor c = editor()->textCursor();
    c.setPosition(1);
    editor()->setTextCursor(c);
    press(editor(), Qt::Key_Down);
    EXPECT_EQ(caret(), 2);
    press(editor(), Qt::Key_Up);
    EXPECT_EQ(caret(), 1);
    press(editor(), Qt::Key_Down);
    press(editor(), Qt::Key_Left); // the next column, at the same height
    EXPECT_EQ(caret(), kSample.size() + 1 + 2);
    press(editor(), Qt::Key_Right);
    EXPECT_EQ(caret(), 2);
    press(editor(), Qt::Key_End);
    EXPECT_EQ(caret(), kSample.size());
    press(editor(), Qt::Key_Home);
    EXPECT_EQ(caret(), 0);

    // In a full column End stops after its last character, where typing goes on.
    appkit::VerticalLayout& layout = vertical(QString(200, QChar(0x6587)));
    c = editor()->textCursor();
    c.setPosition(0);
    editor()->setTextCursor(c);
    press(editor(), Qt::Key_End);
    const int end = caret();
    ASSERT_GT(end, 5);
    const QRectF first = layout.characterRect(0);
    EXPECT_NEAR(layout.characterRect(end - 1).center().x(), first.center().x(), 0.5);
    EXPECT_LT(layout.characterRect(end).center().x(), first.left()); // the next column
    const QRectF shown = editor()->viewportRect(layout.caretRect(end, true));
    EXPECT_NEAR(shown.center().x(), editor()->viewportRect(first).center().x(), 0.5);
    EXPECT_GT(shown.center().y(), editor()->viewportRect(layout.characterRect(end - 1)).top());
    press(editor(), Qt::Key_Home);
    EXPECT_EQ(caret(), 0);
    press(editor(), Qt::Key_End);
    type(editor(), QStringLiteral("字"));
    EXPECT_EQ(editor()->toPlainText().at(end), QChar(0x5B57));
}

TEST_F(VerticalLayoutTest, TypingAndPreeditFollowTheCaretDownTheColumn) {
    appkit::VerticalLayout& layout = vertical(QStringLiteral("縦書き"));
    QTextCursor c = editor()->textCursor();
    c.movePosition(QTextCursor::End);
    editor()->setTextCursor(c);
    type(editor(), QStringLiteral("です"));
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("縦書きです"));
    EXPECT_GE(layout.characterRect(4).top(), layout.characterRect(3).bottom() - 0.5);

    // The pre-edit text stands in the column; the candidate window goes beside the caret after it.
    const QRectF before = layout.caretRect(5);
    QInputMethodEvent preedit(QStringLiteral("にほん"), {});
    QApplication::sendEvent(editor(), &preedit);
    const QRect asked =
        static_cast<QWidget*>(editor())->inputMethodQuery(Qt::ImCursorRectangle).toRect();
    const QRectF caretAfter = editor()->viewportRect(layout.caretRect(5));
    EXPECT_NEAR(asked.center().y(), caretAfter.center().y(), 2);
    EXPECT_GT(caretAfter.top(), editor()->viewportRect(before).top() + 20);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("日本"));
    QApplication::sendEvent(editor(), &commit);
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("縦書きです日本"));
    editor()->undo();
    EXPECT_EQ(editor()->toPlainText(), QStringLiteral("縦書きです"));
}

TEST_F(VerticalLayoutTest, ALongTextOpensAtItsFirstColumnOnTheRight) {
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("吾輩は猫である。名前はまだ無い。\n");
    vertical(text);
    QScrollBar* h = editor()->horizontalScrollBar();
    ASSERT_GT(h->maximum(), 0);
    EXPECT_EQ(h->value(), h->maximum());
    const QRectF caret = editor()->viewportRect(editor()->verticalLayout()->caretRect(0));
    EXPECT_TRUE(QRectF(editor()->viewport()->rect()).contains(caret.center()));
    // The wheel turned down goes on to the left; Page Down moves the caret a view's width left.
    QWheelEvent wheel(QPointF(100, 100), editor()->viewport()->mapToGlobal(QPointF(100, 100)),
                      QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(editor()->viewport(), &wheel);
    EXPECT_LT(h->value(), h->maximum());
    appkit::VerticalLayout& layout = *editor()->verticalLayout();
    const double startX = layout.caretRect(0).center().x();
    press(editor(), Qt::Key_PageDown);
    const double pageX = layout.caretRect(this->caret()).center().x();
    EXPECT_NEAR(startX - pageX, editor()->viewport()->width(), layout.caretRect(0).width() * 1.5);
    press(editor(), Qt::Key_PageUp);
    EXPECT_NEAR(layout.caretRect(this->caret()).center().x(), startX, 1);

    // The caret at the end scrolls the view to the far left.
    QTextCursor c = editor()->textCursor();
    c.movePosition(QTextCursor::End);
    editor()->setTextCursor(c);
    QApplication::processEvents();
    EXPECT_LT(h->value(), h->maximum() / 2);

    // Switching back and forth keeps the caret in view in either orientation.
    auto caretShown = [&] {
        const QRectF r = editor()->isVertical()
                             ? editor()->viewportRect(editor()->verticalLayout()->caretRect(
                                   editor()->textCursor().position()))
                             : QRectF(editor()->cursorRect());
        return QRectF(editor()->viewport()->rect()).contains(r.center());
    };
    // The layout goes on in steps from the event loop: each check waits for it, within bounds.
    c.setPosition(text.size() / 2);
    editor()->setTextCursor(c);
    EXPECT_TRUE(waitFor(caretShown));
    objc::send(textView(), "setLayoutOrientation:", 0);
    EXPECT_TRUE(waitFor(caretShown));
    objc::send(textView(), "setLayoutOrientation:", 1);
    EXPECT_TRUE(waitFor(caretShown));

    // A new document in place of the old one is laid out vertically too, from its first column.
    auto* fresh = new QTextDocument;
    fresh->setPlainText(QStringLiteral("新しい書類"));
    editor()->replaceDocument(fresh);
    ASSERT_TRUE(editor()->isVertical());
    EXPECT_EQ(editor()->verticalLayout()->document(), fresh);
    EXPECT_GT(editor()->verticalLayout()->characterRect(1).top(),
              editor()->verticalLayout()->characterRect(0).top());
}

TEST_F(VerticalLayoutTest, FindHighlightsSpellingUnderlinesAndZoomFollowTheColumns) {
    appkit::VerticalLayout& layout = vertical(kSample);
    auto selection = [&](int from, int to, const QTextCharFormat& format) {
        QTextEdit::ExtraSelection extra;
        extra.cursor = QTextCursor(editor()->document());
        extra.cursor.setPosition(from);
        extra.cursor.setPosition(to, QTextCursor::KeepAnchor);
        extra.format = format;
        return QList<QTextEdit::ExtraSelection>{extra};
    };
    QTextCharFormat found;
    found.setBackground(QColor(255, 255, 0));
    editor()->setExtraSelectionLayer(1, selection(4, 7, found)); // テスト
    QTextCharFormat misspelt;
    misspelt.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    misspelt.setUnderlineColor(QColor(255, 0, 0));
    editor()->setExtraSelectionLayer(0, selection(8, 11, misspelt)); // ABC

    for (double factor : {1.0, 2.0}) {
        SCOPED_TRACE(factor);
        editor()->setMagnification(factor);
        QApplication::processEvents();
        const QImage shot = editor()->viewport()->grab().toImage();
        auto at = [&](const QPointF& layoutPoint) {
            return shot.pixelColor(
                editor()->viewportRect(QRectF(layoutPoint, QSizeF())).topLeft().toPoint());
        };
        // The highlight fills the cells of テスト (a corner of each cell is clear of the glyph).
        for (int i = 4; i < 7; ++i) {
            const QRectF cell = layout.characterRect(i);
            EXPECT_EQ(at(cell.topLeft() + QPointF(1.5, 1.5)), QColor(255, 255, 0)) << i;
        }
        EXPECT_NE(at(layout.characterRect(3).topLeft() + QPointF(1.5, 1.5)), QColor(255, 255, 0));
        // The wavy line runs down the right side of ABC.
        const QRectF abc = layout.characterRect(8).united(layout.characterRect(10));
        int red = 0;
        for (double y = abc.top(); y < abc.bottom(); y += 1)
            for (double x = abc.center().x(); x < abc.right(); x += 0.5) {
                const QColor c = at(QPointF(x, y));
                if (c.red() > 200 && c.green() < 120) ++red;
            }
        EXPECT_GT(red, 5);
        // A click still finds its character.
        const QRectF cell = layout.characterRect(5);
        click(QPointF(cell.center().x(), cell.top() + cell.height() / 4));
        EXPECT_EQ(caret(), 5);
    }
}

// The ink of the first page of a PDF, rendered small: its bounding box in the page's pixels.
QRect inkOfFirstPage(const QString& pdf, QSize* pageSize) {
    QProcess p;
    p.start("pdftoppm", {"-r", "40", "-png", "-f", "1", "-l", "1", "-singlefile", pdf, pdf});
    p.waitForFinished(30000);
    const QImage page(pdf + ".png");
    *pageSize = page.size();
    QRect ink;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) ink |= QRect(x, y, 1, 1);
    return ink;
}

std::string pdfText(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-enc", "UTF-8", pdf, "-"});
    p.waitForFinished(30000);
    // A column reads back a character to a line.
    return QString::fromUtf8(p.readAllStandardOutput())
        .normalized(QString::NormalizationForm_KC)
        .remove(QLatin1Char('\n'))
        .toStdString();
}

TEST_F(VerticalLayoutTest, PdfAndPrintoutOfAVerticalTextAreVerticalToo) {
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty() ||
        QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "no pdftoppm or pdftotext";
    vertical(QStringLiteral("縦書きの印刷です。"));
    const objc::NSRect bounds = objc::send(textView(), "bounds").asRect();
    objc::Id data = objc::send(textView(), "dataWithPDFInsideRect:", bounds).asId();
    ASSERT_NE(data, nullptr);
    const QByteArray pdf = dynamic_cast<appkit::NSData*>(data)->data();
    ASSERT_TRUE(pdf.startsWith("%PDF"));
    const QString exported = QString::fromStdString(root() + "/vertical.pdf");
    QFile file(exported);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(pdf);
    file.close();

    const QString printed = QString::fromStdString(root() + "/printed.pdf");
    appkit::setPrintPanelPresenter([&](QPrinter& printer, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        return true;
    });
    objc::send(textView(), "print:", objc::Id(nullptr));
    appkit::setPrintPanelPresenter({});
    appkit::sharedPrinter().setOutputFileName({});

    for (const QString& out : {exported, printed}) {
        SCOPED_TRACE(out.toStdString());
        QSize page;
        const QRect ink = inkOfFirstPage(out, &page);
        ASSERT_FALSE(ink.isEmpty());
        // One column down the right of the page.
        EXPECT_GT(ink.height(), 4 * ink.width());
        EXPECT_GT(ink.left(), page.width() / 2);
        EXPECT_LT(ink.top(), page.height() / 4);
        EXPECT_NE(pdfText(out).find("縦書きの印刷です"), std::string::npos) << pdfText(out);
    }
}

} // namespace

// A long vertical text is exported with its progress told page by page, and a stop ends the
// export without data.
TEST(VerticalPrinting, ProgressIsToldPageByPageAndAStopGivesNoData) {
    QTextDocument doc;
    QString text;
    for (int i = 0; i < 200; ++i) text += QStringLiteral("縦書きの文章が何頁にも続きます。\n");
    doc.setPlainText(text);
    std::vector<double> told;
    const QByteArray pdf = appkit::verticalPdf(&doc, QPageSize(QPageSize::A5), QMarginsF(15, 15, 15, 15),
                                               [&](double done) {
                                                   told.push_back(done);
                                                   return true;
                                               });
    EXPECT_FALSE(pdf.isEmpty());
    ASSERT_GE(told.size(), 3u) << "a start and at least two pages";
    EXPECT_EQ(told.front(), 0.0);
    EXPECT_DOUBLE_EQ(told.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));

    int calls = 0;
    const QByteArray stopped = appkit::verticalPdf(&doc, QPageSize(QPageSize::A5),
                                                   QMarginsF(15, 15, 15, 15), [&](double) {
                                                       return ++calls < 2; // stops after the first page
                                                   });
    EXPECT_TRUE(stopped.isEmpty());
    EXPECT_EQ(calls, 2);
}
