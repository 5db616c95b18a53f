// The scroll view's magnification: it scales what is painted (text and pictures) and the scroll
// range, keeps the line breaks of factor 1.0, and maps clicks back into the text.

#include "platform/textview/TextViewFixture.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QInputMethodQueryEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextLayout>

#include <cmath>
#include <limits>

using textview_test::TextViewTest;
using textview_test::waitFor;

namespace {

int lineCount(const QTextDocument* doc) {
    int lines = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        lines += b.layout()->lineCount();
    return lines;
}

// Pixels of the picture that are clearly red.
int redPixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() > 200 && c.green() < 60 && c.blue() < 60) ++n;
        }
    return n;
}

QString longText() {
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("Paragraph %1 runs long enough to wrap over several lines in the "
                               "view, with words of every length to break between.\n")
                    .arg(i);
    return text;
}

} // namespace

class MagnificationTest : public TextViewTest {
protected:
    objc::Id scroll() const { return area->handle(); }
    void zoom(double factor) {
        objc::Id animator = objc::send(scroll(), "animator").asId();
        ASSERT_NE(animator, nullptr);
        objc::send(animator, "setMagnification:", factor);
        runEventLoop(0);
    }
    void layOut() {
        QTextDocument* doc = editor()->document();
        doc->documentLayout()->documentSize(); // finishes the layout
        ASSERT_TRUE(waitFor([&] { return doc->lastBlock().layout()->lineCount() > 0; }));
    }
    QImage grabViewport() { return editor()->viewport()->grab().toImage(); }
};

TEST_F(MagnificationTest, TheFactorIsAnsweredAndNonsenseIsIgnored) {
    EXPECT_DOUBLE_EQ(objc::send(scroll(), "magnification").asDouble(), 1.0);
    zoom(1.7);
    EXPECT_DOUBLE_EQ(objc::send(scroll(), "magnification").asDouble(), 1.7);
    // Factors from the settings file outside the menu's steps are applied unchanged.
    zoom(3.0);
    EXPECT_DOUBLE_EQ(objc::send(scroll(), "magnification").asDouble(), 3.0);
    for (double bad : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()}) {
        zoom(bad);
        EXPECT_DOUBLE_EQ(objc::send(scroll(), "magnification").asDouble(), 3.0) << bad;
    }
}

// Counts the resizes a widget gets.
class ResizeCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) ++count;
        return false;
    }
};

TEST_F(MagnificationTest, ScrollBarsSettleWhenTheWindowIsResizedWhileZoomed) {
    area->setText("short");
    zoom(3.0);
    window->setBounds(40, 40, 650, 470);
    for (int i = 0; i < 20; ++i)
        runEventLoop(0);
    ResizeCounter counter;
    editor()->viewport()->installEventFilter(&counter);
    for (int i = 0; i < 20; ++i)
        runEventLoop(0);
    // Scroll bars shown and hidden in turn would resize the viewport again and again.
    EXPECT_EQ(counter.count, 0);
    EXPECT_GT(editor()->horizontalScrollBar()->maximum(), 0);
}

TEST_F(MagnificationTest, LineBreaksStayAsAtOneWhileTheScrollRangeScales) {
    area->setText(longText().toStdString());
    layOut();
    QTextDocument* doc = editor()->document();
    const int linesAtOne = lineCount(doc);
    const double width = doc->textWidth();
    ASSERT_GT(linesAtOne, 40); // the paragraphs wrap
    const double height = doc->documentLayout()->documentSize().height();

    for (double factor : {2.0, 0.5, 2.5, 1.0}) {
        zoom(factor);
        layOut();
        EXPECT_EQ(lineCount(doc), linesAtOne) << factor;
        EXPECT_DOUBLE_EQ(doc->textWidth(), width) << factor;
        const int port = editor()->viewport()->height();
        const int expected = std::max(0, static_cast<int>(std::ceil(height * factor)) - port);
        EXPECT_NEAR(editor()->verticalScrollBar()->maximum(), expected, 2) << factor;
    }
}

TEST_F(MagnificationTest, PicturesAndTextArePaintedScaled) {
    QImage square(20, 20, QImage::Format_RGB32);
    square.fill(Qt::red);
    QTextDocument* doc = editor()->document();
    doc->addResource(QTextDocument::ImageResource, QUrl("test:square"), square);
    QTextCursor c(doc);
    QTextImageFormat image;
    image.setName("test:square");
    image.setWidth(20);
    image.setHeight(20);
    c.insertImage(image);
    c.insertText(QStringLiteral(" WWWW"));
    layOut();
    const QImage one = grabViewport();
    const int redAtOne = redPixels(one);
    ASSERT_NEAR(redAtOne, 400, 40);
    auto inkWidth = [](const QImage& im) {
        int right = 0;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x)
                if (qGray(im.pixel(x, y)) < 100) right = std::max(right, x);
        return right;
    };
    const int textAtOne = inkWidth(one);

    zoom(2.0);
    const QImage two = grabViewport();
    EXPECT_NEAR(redPixels(two), 4 * redAtOne, 4 * redAtOne / 10);
    EXPECT_NEAR(inkWidth(two), 2 * textAtOne, textAtOne / 5);

    zoom(1.0);
    EXPECT_EQ(redPixels(grabViewport()), redAtOne);
}

TEST_F(MagnificationTest, ClicksLandOnTheCharacterUnderThePointer) {
    area->setText("abcdefghij klmnopqrst\nsecond line of text");
    layOut();
    QTextDocument* doc = editor()->document();
    const QTextBlock second = doc->findBlock(25);
    for (double factor : {2.0, 0.6}) {
        zoom(factor);
        for (int position : {3, 15, 30}) {
            const QTextBlock block = doc->findBlock(position);
            const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
            const QPointF blockTop = doc->documentLayout()->blockBoundingRect(block).topLeft();
            // The middle of the gap before the character, in the unscaled layout.
            const double x = blockTop.x() + line.cursorToX(position - block.position()) + 0.3;
            const QPointF inDoc(x, blockTop.y() + line.y() + line.height() / 2);
            const QPointF at = editor()->viewportRect(QRectF(inDoc, QSizeF(0, 0))).topLeft();
            QMouseEvent press(QEvent::MouseButtonPress, at, editor()->viewport()->mapToGlobal(at),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(editor()->viewport(), &press);
            QMouseEvent release(QEvent::MouseButtonRelease, at,
                                editor()->viewport()->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                                Qt::NoModifier);
            QApplication::sendEvent(editor()->viewport(), &release);
            EXPECT_EQ(editor()->textCursor().position(), position) << factor;
        }
    }
    Q_UNUSED(second);
}

TEST_F(MagnificationTest, TheVisibleTextStaysInViewAcrossAZoom) {
    area->setText(longText().toStdString());
    layOut();
    editor()->verticalScrollBar()->setValue(editor()->verticalScrollBar()->maximum() / 2);
    const int before = editor()->visiblePositionRange().first;
    zoom(2.0);
    const auto [first, last] = editor()->visiblePositionRange();
    EXPECT_LE(first, before + 5);
    EXPECT_GE(last, before);
    // Typing at the caret scrolls it into view at the scaled size.
    QTextCursor end(editor()->document());
    end.movePosition(QTextCursor::End);
    editor()->setTextCursor(end);
    type(editor(), "x");
    runEventLoop(0);
    runEventLoop(0);
    const QRectF caret =
        editor()->viewportRect(QRectF(editor()->QTextEdit::cursorRect())
                                   .translated(editor()->horizontalScrollBar()->value(),
                                               editor()->verticalScrollBar()->value()));
    EXPECT_GE(caret.top(), 0);
    EXPECT_LE(caret.bottom(), editor()->viewport()->height());
    EXPECT_GT(editor()->verticalScrollBar()->value(), 0);
}

TEST_F(MagnificationTest, TheInputMethodIsToldWhereTheScaledCaretIs) {
    area->setText("caret here");
    QTextCursor c(editor()->document());
    c.setPosition(5);
    editor()->setTextCursor(c);
    layOut();
    // As the platform's input method asks.
    auto caretRect = [&] {
        QInputMethodQueryEvent query(Qt::ImCursorRectangle);
        QApplication::sendEvent(editor(), &query);
        return query.value(Qt::ImCursorRectangle).toRect();
    };
    const QRect one = caretRect();
    zoom(2.0);
    const QRect two = caretRect();
    EXPECT_NEAR(two.height(), 2 * one.height(), 2);
    EXPECT_NEAR(two.left() + editor()->horizontalScrollBar()->value(), 2 * one.left(), 2);
    EXPECT_NEAR(two.top() + editor()->verticalScrollBar()->value(), 2 * one.top(), 2);
}
