// Vertical writing in the text view, checked on the geometry of the layout: where characters,
// columns and glyphs lie, where a click puts the caret, how the keys move it.

#include "TextViewFixture.h"

#include "platform/appkit/kernel/NSData.h"
#include "platform/appkit/windows/Printing.h"
#include "platform/appkit/text/DeferredLayout.h"
#include "platform/appkit/text/SteppedLayout.h"
#include "platform/appkit/text/VerticalLayout.h"
#include "platform/appkit/text/VerticalPrinting.h"
#include "platform/richtext/RichTextProperties.h"
#include "platform/richtext/RtfReader.h"
#include "platform/richtext/RtfWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QGlyphRun>
#include <QImage>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextLayout>
#include <QTextList>
#include <QTextTable>
#include <QWheelEvent>
#include <QtPrintSupport/QPrinter>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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

// The markers are the numbers horizontal text shows: a list that starts at 5 counts from 5, an
// unnumbered one shows the middle dot.
TEST_F(VerticalLayoutTest, ListMarkersAreTheNumbersOfHorizontalText) {
    appkit::VerticalLayout& layout = vertical(QStringLiteral("林檎\n梨\n桃\n栗"));
    QTextCursor c(editor()->document());
    c.setPosition(0);
    c.setPosition(4, QTextCursor::KeepAnchor);
    QTextListFormat numbered;
    numbered.setStyle(QTextListFormat::ListDecimal);
    numbered.setProperty(richtext::ListStartNumber, 5);
    c.createList(numbered);
    c.setPosition(5);
    c.setPosition(7, QTextCursor::KeepAnchor);
    c.createList(QTextListFormat::ListDisc);
    const struct {
        int position;
        const char* shown;
    } cases[] = {{0, "5.　林檎"}, {3, "6.　梨"}, {5, "・　桃"}, {7, "・　栗"}};
    for (const auto& k : cases)
        EXPECT_EQ(layout.shownText(k.position).toStdString(), k.shown);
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

// A table of two rows and three columns between two paragraphs; answers the positions of its
// cells, row by row.
std::vector<int> insertTable(QTextDocument* document, int at, double border = 1) {
    QTextCursor c(document);
    c.setPosition(at);
    QTextTableFormat format;
    format.setBorder(border);
    format.setCellPadding(2);
    QTextTable* table = c.insertTable(2, 3, format);
    std::vector<int> cells;
    for (int r = 0; r < 2; ++r)
        for (int col = 0; col < 3; ++col) {
            QTextCursor in = table->cellAt(r, col).firstCursorPosition();
            in.insertText(QStringLiteral("表%1%2").arg(QChar(0x4E00 + r)).arg(col));
        }
    for (int r = 0; r < 2; ++r)
        for (int col = 0; col < 3; ++col)
            cells.push_back(table->cellAt(r, col).firstPosition());
    return cells;
}

// A row of a table runs down one band of columns, its cells one below the other, and the next row
// stands left of it; the text before and after the table keeps its place on either side.
TEST_F(VerticalLayoutTest, ATableTurnsWithTheTextRowsAsBandsCellsDownThem) {
    appkit::VerticalLayout& layout = vertical(QStringLiteral("前の段落\n後の段落"));
    const std::vector<int> cells = insertTable(editor()->document(), 5);
    const int after = editor()->document()->characterCount() - 1 - 4;
    ASSERT_EQ(editor()->document()->characterAt(after), QChar(0x5F8C)); // 後
    auto cell = [&](int r, int c) { return layout.characterRect(cells[r * 3 + c]); };
    for (int r = 0; r < 2; ++r)
        for (int c = 1; c < 3; ++c) {
            SCOPED_TRACE(QString("row %1, column %2").arg(r).arg(c).toStdString());
            EXPECT_NEAR(cell(r, c).center().x(), cell(r, 0).center().x(), 0.5) << "one band";
            EXPECT_GT(cell(r, c).top(), cell(r, c - 1).bottom() + 4) << "one below the other";
        }
    EXPECT_LT(cell(1, 0).right(), cell(0, 0).left()) << "the next row stands left";
    EXPECT_NEAR(cell(1, 1).top(), cell(0, 1).top(), 0.5);
    // The table between the paragraph before (right) and the one after (left).
    EXPECT_LT(cell(0, 0).right(), layout.characterRect(0).left());
    EXPECT_LT(layout.characterRect(after).right(), cell(1, 0).left());
    // The cell's text runs down its own column, within the cell.
    EXPECT_NEAR(layout.characterRect(cells[0] + 1).center().x(), cell(0, 0).center().x(), 0.5);
    EXPECT_GT(layout.characterRect(cells[0] + 1).top(), cell(0, 0).top());
    // A click in a cell puts the caret there.
    click(layout.characterRect(cells[4] + 1).center() - QPointF(0, 1));
    EXPECT_EQ(caret(), cells[4] + 1);

    // The borders: drawn around each cell, between the rows' bands and the cells of a band.
    editor()->viewport()->update();
    QApplication::processEvents();
    const QImage shot = editor()->viewport()->grab().toImage();
    auto dark = [&](const QPointF& layoutPoint) {
        const QPoint at = editor()->viewportRect(QRectF(layoutPoint, QSizeF())).topLeft().toPoint();
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (qGray(shot.pixel(at + QPoint(dx, dy))) < 128) return true;
        return false;
    };
    int between = 0; // along a line across the gap between the bands
    for (double x = cell(1, 0).right() + 1; x < cell(0, 0).left() - 1; x += 1)
        between += dark(QPointF(x, cell(0, 0).center().y())) ? 1 : 0;
    EXPECT_GT(between, 0) << "a line between the rows' bands";
    int across = 0; // down the gap between the first two cells of the band
    for (double y = layout.characterRect(cells[0] + 2).bottom() + 1; y < cell(0, 1).top() - 1;
         y += 1)
        across += dark(QPointF(cell(0, 0).center().x(), y)) ? 1 : 0;
    EXPECT_GT(across, 0) << "a line between the cells of a band";
}

// Tables one after the other: everything after them stays in the layout, can be scrolled to and
// reached by the keys.
TEST_F(VerticalLayoutTest, TextAfterTablesIsShownAndReachedByTheKeys) {
    QString text;
    for (int i = 0; i < 9; ++i)
        text += QStringLiteral("段落%1\n").arg(i);
    text += QStringLiteral("最後");
    appkit::VerticalLayout& layout = vertical(text);
    for (int i = 8; i >= 0; --i) {
        const QTextBlock block = editor()->document()->findBlockByNumber(i);
        insertTable(editor()->document(), block.position() + block.length() - 1);
    }
    const int end = editor()->document()->characterCount() - 1;
    ASSERT_EQ(editor()->document()->characterAt(end - 1), QChar(0x5F8C)); // 後
    // Every paragraph lies left of the one before, the tables between them.
    double previousLeft = layout.width() + 1;
    for (QTextBlock b = editor()->document()->begin(); b.isValid(); b = b.next()) {
        if (QTextCursor(b).currentTable() || b.length() <= 1) continue;
        const QRectF r = layout.characterRect(b.position());
        SCOPED_TRACE(b.text().toStdString());
        EXPECT_LT(r.right(), previousLeft);
        previousLeft = r.left();
    }
    EXPECT_GT(previousLeft, 0);
    EXPECT_LT(layout.characterRect(end - 1).right(), layout.width());

    // Ctrl+End puts the caret after the last character, in view.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QApplication::sendEvent(editor(), &down);
    EXPECT_EQ(caret(), end);
    const QRectF shown = editor()->viewportRect(layout.caretRect(end));
    EXPECT_TRUE(QRectF(editor()->viewport()->rect()).contains(shown.center()));
    EXPECT_NEAR(layout.caretRect(end).center().x(), layout.characterRect(end - 1).center().x(),
                0.5);
    // The arrows walk from the start through the tables to the end.
    QTextCursor start(editor()->document());
    editor()->setTextCursor(start);
    int presses = 0;
    while (caret() != end && presses++ < 2000)
        press(editor(), Qt::Key_Down);
    EXPECT_EQ(caret(), end);
    QTextCursor home(editor()->document());
    editor()->setTextCursor(home);
    presses = 0;
    int last = -1;
    while (caret() != last && presses++ < 500) {
        last = caret();
        press(editor(), Qt::Key_Left);
    }
    EXPECT_EQ(caret(), end) << "column by column, to the last";
}

// Edits before, inside, between and after tables, typed where the user types them or made on the
// document: every character, the cells' among them, stands where a layout made afresh of the
// edited document puts it.
TEST_F(VerticalLayoutTest, TablesStandWhereAFreshLayoutPutsThemAfterEdits) {
    auto positionOf = [&](const QString& text, int from = 0) {
        return editor()->document()->find(text, from).selectionStart();
    };
    auto caretAt = [&](int position) {
        QTextCursor c(editor()->document());
        c.setPosition(position);
        editor()->setTextCursor(c);
    };
    auto typeAt = [&](int position, const QString& text) {
        caretAt(position);
        type(editor(), text);
    };
    auto returnAt = [&](int position) {
        caretAt(position);
        press(editor(), Qt::Key_Return);
    };
    auto removeBetween = [&](int from, int to) {
        QTextCursor c(editor()->document());
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    };
    // Cells read 表一0 表一1 表一2 (first row) and 表丁0 表丁1 表丁2 (second row).
    const QString between = QStringLiteral("間の段落");
    struct Edit {
        const char* name;
        std::function<void()> apply;
    };
    const std::vector<Edit> edits = {
        {"a key before the tables", [&] { typeAt(1, QStringLiteral("字")); }},
        {"a new paragraph before the tables", [&] { returnAt(1); }},
        {"a paragraph before the tables removed",
         [&] { removeBetween(0, positionOf(QStringLiteral("前の段落"))); }},
        {"a key in a cell",
         [&] { typeAt(positionOf(QStringLiteral("表一1")) + 1, QStringLiteral("長い字")); }},
        {"a new paragraph in a cell", [&] { returnAt(positionOf(QStringLiteral("表丁1")) + 1); }},
        {"a key between the tables",
         [&] { typeAt(positionOf(between) + 1, QStringLiteral("間")); }},
        {"a new paragraph between the tables", [&] { returnAt(positionOf(between) + 2); }},
        {"a key in the second table",
         [&] {
             typeAt(positionOf(QStringLiteral("表一0"), positionOf(between)) + 1,
                    QStringLiteral("二"));
         }},
        {"a key after the tables",
         [&] { typeAt(editor()->document()->characterCount() - 1, QStringLiteral("後")); }},
        {"a row of the first table removed",
         [&] {
             QTextCursor c(editor()->document());
             c.setPosition(positionOf(QStringLiteral("表一0")));
             c.currentTable()->removeRows(0, 1);
         }},
        {"a table put in before the tables", [&] { insertTable(editor()->document(), 2); }},
        {"the first table removed with the text around it",
         [&] {
             removeBetween(positionOf(QStringLiteral("前の段落")) + 2, positionOf(between) + 1);
         }},
    };
    auto rectText = [](const QRectF& r) {
        return QStringLiteral("(%1, %2 %3×%4)")
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height())
            .toStdString();
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.name);
        appkit::VerticalLayout& layout =
            vertical(QStringLiteral("冒頭\n前の段落\n間の段落\n後の段落"));
        QTextDocument* document = editor()->document();
        insertTable(document, positionOf(QStringLiteral("前の段落")) + 4);
        insertTable(document, positionOf(between) + 4);
        ASSERT_TRUE(waitFor([&] { return layout.fullyShaped(); }));
        (void)layout.characterRect(document->characterCount() - 2); // asked before the edit
        edit.apply();
        ASSERT_TRUE(waitFor([&] { return layout.fullyShaped(); }));

        appkit::VerticalLayout fresh(document);
        fresh.setViewSize(editor()->viewport()->width(), layout.height());
        while (fresh.shapeSome(100)) {
        }
        EXPECT_DOUBLE_EQ(layout.width(), fresh.width());
        int differ = 0;
        for (int p = 0; p + 1 < document->characterCount() && differ < 3; ++p) {
            if (layout.characterRect(p) == fresh.characterRect(p)) continue;
            ++differ;
            ADD_FAILURE() << "at " << p << " (" << QString(document->characterAt(p)).toStdString()
                          << "): " << rectText(layout.characterRect(p)) << " against "
                          << rectText(fresh.characterRect(p));
        }
    }
}

// A style given to many paragraphs at once, as the view's bold does it (a large edit): those in
// view are drawn with it straight away, the rest follow in the background, and the layout ends as
// one made afresh; back in horizontal writing, the text lies as in a view that never turned.
TEST_F(VerticalLayoutTest, AChangeOverManyParagraphsIsShapedAsItIsShownAndThenInTheBackground) {
    QString text;
    for (int i = 0; i < 800; ++i)
        text += QStringLiteral("段落%1の Latin と日本語の文。\n").arg(i);
    appkit::VerticalLayout& layout = vertical(text);
    ASSERT_TRUE(waitFor([&] { return layout.fullyShaped(); }));
    QTextDocument* document = editor()->document();
    ASSERT_GE(document->characterCount(), appkit::kLargeEditSpan);
    appkit::editDeferringLayout(editor(), 0, document->characterCount(), [&] {
        QTextCursor all(document);
        all.select(QTextCursor::Document);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        bold.setFontPointSize(20);
        all.mergeCharFormat(bold);
    });
    EXPECT_FALSE(layout.fullyShaped()) << "not all at once";
    ASSERT_TRUE(waitFor([&] { return layout.fullyShaped(); }));
    appkit::VerticalLayout fresh(document);
    fresh.setViewSize(layout.width() > 0 ? editor()->viewport()->width() : 0, layout.height());
    while (fresh.shapeSome(100)) {
    }
    EXPECT_DOUBLE_EQ(fresh.width(), layout.width());
    const int end = document->characterCount() - 2;
    EXPECT_EQ(fresh.characterRect(end), layout.characterRect(end));
    EXPECT_EQ(layout.glyphsAt(end).rawFont().styleName(),
              fresh.glyphsAt(end).rawFont().styleName());
    EXPECT_EQ(layout.glyphsAt(end).rawFont().pixelSize(),
              fresh.glyphsAt(end).rawFont().pixelSize());

    objc::send(textView(), "setLayoutOrientation:", 0);
    extraAreas.push_back(makeArea(*window));
    appkit::TextViewWidget* unturned = editor(*extraAreas.back());
    unturned->replaceDocument(document->clone());
    const auto laidOut = [](QTextDocument* d) { return !appkit::SteppedLayout::isLayingOut(d); };
    ASSERT_TRUE(waitFor([&] { return laidOut(document) && laidOut(unturned->document()); }));
    QAbstractTextDocumentLayout* back = document->documentLayout();
    QAbstractTextDocumentLayout* model = unturned->document()->documentLayout();
    EXPECT_EQ(back->documentSize(), model->documentSize());
    for (QTextBlock b = document->begin(), m = unturned->document()->begin();
         b.isValid() && m.isValid(); b = b.next(), m = m.next())
        ASSERT_EQ(back->blockBoundingRect(b), model->blockBoundingRect(m))
            << "paragraph " << b.blockNumber();
}

// Every way a size comes in is bounded to what the fonts and layouts draw, and vertical writing
// lives through what is stored: the size commands, a file, a format set by other means.
TEST_F(VerticalLayoutTest, SizesPastTheRangeAreBoundedAndVerticalWritingLives) {
    const struct {
        const char* what;
        std::function<void()> apply;
        double stored; // the size the selection holds afterwards
    } cases[] = {
        {"the size sheet's 50000", [&] { area->setSelTextSize(50000); }, 1638},
        {"4294967296", [&] { area->setSelTextSize(4294967296.0f); }, 1638},
        {"999999999999", [&] { area->setSelTextSize(999999999999.0f); }, 1638},
        {"a file's \\fs100000",
         [&] {
             ASSERT_TRUE(richtext::readRtf(
                 "{\\rtf1\\ansi{\\fonttbl\\f0 Noto Sans CJK JP;}\\f0\\fs24 \\u26085?\\fs100000 "
                 "\\u26412?\\u35486?\\fs24 \\u12290?}",
                 editor()->document()));
         },
         1638},
        {"a format set around the commands (pasted HTML)",
         [&] {
             QTextCursor c(editor()->document());
             c.setPosition(1);
             c.setPosition(3, QTextCursor::KeepAnchor);
             QTextCharFormat huge;
             huge.setFontPointSize(50000);
             c.mergeCharFormat(huge);
         },
         50000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        objc::send(textView(), "setLayoutOrientation:", 0);
        editor()->setPlainText(QStringLiteral("日本語。"));
        QTextCursor select(editor()->document());
        select.setPosition(1);
        select.setPosition(3, QTextCursor::KeepAnchor);
        editor()->setTextCursor(select);
        c.apply();
        QTextCursor at(editor()->document());
        at.setPosition(2);
        EXPECT_DOUBLE_EQ(at.charFormat().fontPointSize(), c.stored);
        objc::send(textView(), "setLayoutOrientation:", 1);
        appkit::VerticalLayout& layout = *editor()->verticalLayout();
        // Drawn at most at the largest size: a column no wider than its glyphs at 1638 points.
        const QRectF big = layout.characterRect(2);
        EXPECT_GT(big.width(), 1000);
        EXPECT_LT(big.width(), 1638 * 96 / 72 * 2);
        EXPECT_GT(layout.glyphsAt(2).glyphIndexes().value(0), 0u);
        editor()->viewport()->grab();
        // Written within the range: RTF half points of at most 3276.
        const QByteArray rtf = richtext::writeRtf(editor()->document());
        const QRegularExpression sizes(QStringLiteral("\\\\fs(\\d+)"));
        int largest = 0;
        for (const QRegularExpressionMatch& m : sizes.globalMatch(QString::fromLatin1(rtf)))
            largest = std::max(largest, m.captured(1).toInt());
        EXPECT_EQ(largest, 3276) << rtf.toStdString();
    }
}

// Letters of other scripts, marks and symbols that the text's own fonts lack are drawn with the
// faces horizontal text falls back to, never as boxes.
TEST_F(VerticalLayoutTest, CharactersTheFontsLackTakeTheFallbackOfHorizontalText) {
    QFont cjk(QStringLiteral("Noto Sans CJK JP"));
    cjk.setPointSize(14);
    editor()->document()->setDefaultFont(cjk);
    const QString text = QStringLiteral("日שלום سلام e\u0301");
    appkit::VerticalLayout& layout = vertical(text);
    QTextLayout horizontal(text, cjk);
    horizontal.beginLayout();
    horizontal.createLine();
    horizontal.endLayout();
    for (int position : {1, 2, 6, 7, 11}) {
        SCOPED_TRACE(position);
        const QGlyphRun glyphs = layout.glyphsAt(position);
        ASSERT_FALSE(glyphs.glyphIndexes().isEmpty());
        EXPECT_NE(glyphs.glyphIndexes().front(), 0u) << "a box in place of the character";
        // The face is one horizontal text draws the character with.
        bool sameFace = false;
        for (const QGlyphRun& run : horizontal.glyphRuns(position, 1))
            sameFace = sameFace || run.rawFont().familyName() == glyphs.rawFont().familyName();
        EXPECT_TRUE(sameFace) << glyphs.rawFont().familyName().toStdString();
    }
    // The mark goes with its letter: one cluster, one cell.
    EXPECT_EQ(layout.characterRect(11), layout.characterRect(12));
}

// Vertical writing where no usable font is found: a font configuration whose one folder is empty,
// or whose one font file is cut short. Each runs in a child process of its own, as fonts are read
// once per process.
TEST(VerticalWritingWithoutFonts, LaysOutAndDrawsWithBlankCells) {
    if (qEnvironmentVariableIsSet("VELMARIN_FONTLESS_CHILD")) {
        QTextDocument document;
        document.setPlainText(QStringLiteral("日本語の文、Latin と 123。\n二行目"));
        appkit::VerticalLayout layout(&document);
        layout.setViewSize(400, 300);
        while (layout.shapeSome(50)) {
        }
        QImage image(400, 300, QImage::Format_ARGB32);
        QPainter painter(&image);
        appkit::VerticalLayout::PaintContext context;
        context.clip = QRectF(0, 0, layout.width(), 300);
        layout.draw(&painter, context);
        // Every character keeps a place the caret can stand at.
        for (int i = 1; i < 6; ++i)
            EXPECT_GT(layout.characterRect(i).top(), layout.characterRect(i - 1).top()) << i;
        return;
    }
    const QString dejaVu = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    for (const bool truncated : {false, true}) {
        SCOPED_TRACE(truncated ? "a truncated font file" : "an empty font folder");
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        const QString fonts = folder.filePath("fonts");
        ASSERT_TRUE(QDir().mkpath(fonts));
        if (truncated) {
            QFile source(dejaVu);
            if (!source.open(QIODevice::ReadOnly)) GTEST_SKIP() << "no DejaVu Sans to cut short";
            QFile cut(fonts + "/DejaVuSans.ttf");
            ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
            cut.write(source.read(2000));
        }
        QFile config(folder.filePath("fonts.conf"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write(QStringLiteral("<?xml version=\"1.0\"?><fontconfig><dir>%1</dir>"
                                    "<cachedir>%2</cachedir></fontconfig>")
                         .arg(fonts, folder.filePath("cache"))
                         .toUtf8());
        config.close();
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("FONTCONFIG_FILE", config.fileName());
        environment.insert("VELMARIN_FONTLESS_CHILD", "1");
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=VerticalWritingWithoutFonts.*"});
        ASSERT_TRUE(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    }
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
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("縦書きの文章が何頁にも続きます。\n");
    doc.setPlainText(text);
    std::vector<double> told;
    const QByteArray pdf = appkit::verticalPdf(&doc, QPageSize(QPageSize::A5),
                                               QMarginsF(15, 15, 15, 15), [&](double done) {
                                                   told.push_back(done);
                                                   return true;
                                               });
    EXPECT_FALSE(pdf.isEmpty());
    ASSERT_GE(told.size(), 3u) << "a start and at least two pages";
    EXPECT_EQ(told.front(), 0.0);
    EXPECT_DOUBLE_EQ(told.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));

    int calls = 0;
    const QByteArray stopped =
        appkit::verticalPdf(&doc, QPageSize(QPageSize::A5), QMarginsF(15, 15, 15, 15), [&](double) {
            return ++calls < 2; // stops after the first page
        });
    EXPECT_TRUE(stopped.isEmpty());
    EXPECT_EQ(calls, 2);
}
