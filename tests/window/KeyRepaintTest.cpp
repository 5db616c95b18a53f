// What a typed key repaints in the document window with its ruler and inspector bar shown: the
// text about the lines the key changed, and the scroll bars, the ruler and the inspector bar only
// when what they show changed. Paint events are counted as the window system delivers them.

#include "WindowTestSupport.h"

#include "platform/appkit/panels/InspectorBar.h"
#include "platform/appkit/panels/RulerView.h"
#include "platform/appkit/textview/TextViewWidget.h"
#include "platform/appkit/text/VerticalLayout.h"
#include "platform/runtime/controls/TextArea.h"

#include <QApplication>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <map>

namespace {

// Every paint event of the application's widgets while it stands: each widget's painted region.
class PaintLog : public QObject {
public:
    PaintLog() { QApplication::instance()->installEventFilter(this); }
    ~PaintLog() override { QApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            painted_[static_cast<QWidget*>(watched)] += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
    // The region painted of the widget or any widget inside it.
    QRegion of(const QWidget* widget) const {
        QRegion all;
        for (const auto& [w, region] : painted_)
            if (w == widget || widget->isAncestorOf(w)) all += region;
        return all;
    }
    bool paintedOnly(const QWidget* widget) const { return painted_.count(widget) != 0; }
    void clear() { painted_.clear(); }

private:
    std::map<const QWidget*, QRegion> painted_;
};

class KeyRepaint : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        w = makeWindow(true);
        // A new window shows the inspector bar and the ruler.
        ASSERT_TRUE(w->InspectorBarFlag && w->ShowRolerFlag);
        // Paragraphs of five lines or so, enough of them for both scroll bars' ranges to matter;
        // the last one indented, for the ruler.
        std::string text;
        for (int i = 0; i < 120; ++i)
            text += std::string(i % 2 ? "段落の文章がここに続きます。" : "短い段落。") +
                    "吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。"
                    "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。"
                    "吾輩はここで始めて人間というものを見た。\n";
        w->MainTextArea()->setText(text + "最後");
        runEventLoopUntil([&] { return editor()->isVisible(); });
        runEventLoop(50);
    }
    void TearDown() override {
        w.reset();
        WindowTest::TearDown();
    }
    appkit::TextViewWidget* editor() const {
        return static_cast<appkit::TextViewWidget*>(documentEditor(*w));
    }
    QTextDocument* document() const { return editor()->document(); }
    // The caret at a position, brought into view, and everything that asked for settled.
    void placeCaret(int position) {
        QTextCursor c(document());
        c.setPosition(position);
        editor()->setTextCursor(c);
        editor()->ensureCursorVisible();
        runEventLoop(30);
    }
    // A key typed and what it asked to repaint, painted as the event loop paints it.
    void type(const QString& text, int key = Qt::Key_Space) {
        log.clear();
        pressKey(*w, key, Qt::NoModifier, text);
        runEventLoop(20);
    }
    // The y range in the viewport of the line of the block holding the position.
    QRect lineInViewport(int position) const {
        const QTextBlock block = document()->findBlock(position);
        const QTextLine line = block.layout()->lineForTextPosition(position - block.position());
        const QRectF inLayout = line.rect().translated(block.layout()->position());
        return inLayout.translated(0, -editor()->verticalScrollBar()->value()).toAlignedRect();
    }

    std::unique_ptr<MainWindow> w;
    PaintLog log;
};

} // namespace

TEST_F(KeyRepaint, AKeyRepaintsTheLinesItChangedAndNothingElse) {
    // The last line of a paragraph of several lines in the middle of the text: the key changes
    // that line only.
    const QTextBlock block = document()->findBlockByNumber(61);
    ASSERT_GE(block.layout()->lineCount(), 3);
    const int position = block.position() + block.length() - 3;
    placeCaret(position);
    const QRect line = lineInViewport(position);
    type(QStringLiteral("あ"));

    EXPECT_TRUE(log.of(editor()->verticalScrollBar()).isEmpty());
    EXPECT_TRUE(log.of(editor()->horizontalScrollBar()).isEmpty());
    EXPECT_TRUE(log.of(appkit::RulerView::find(editor())).isEmpty());
    EXPECT_TRUE(log.of(appkit::InspectorBar::find(editor())).isEmpty());
    EXPECT_FALSE(log.paintedOnly(editor())) << "the scroll view's frame around the text";
    EXPECT_FALSE(log.paintedOnly(editor()->parentWidget()));
    const QRect text = log.of(editor()->viewport()).boundingRect();
    ASSERT_FALSE(text.isEmpty());
    EXPECT_GE(text.top(), line.top() - 2);
    EXPECT_LE(text.bottom(), line.bottom() + 2);
}

TEST_F(KeyRepaint, WhatShowsTheChangeRepaints) {
    // A new paragraph makes the text longer (the vertical scroll bar), a caret moved into an
    // indented paragraph moves the ruler's markers, one in bold text changes the inspector bar.
    const int last = document()->characterCount() - 1;
    QTextCursor c(document());
    c.setPosition(last - 2);
    c.setPosition(last, QTextCursor::KeepAnchor);
    QTextBlockFormat indent;
    indent.setLeftMargin(40);
    c.mergeBlockFormat(indent);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.mergeCharFormat(bold);
    placeCaret(document()->findBlockByNumber(61).position() + 5);

    type(QStringLiteral("\r"), Qt::Key_Return);
    EXPECT_FALSE(log.of(editor()->verticalScrollBar()).isEmpty());

    log.clear();
    placeCaret(last);
    EXPECT_FALSE(log.of(appkit::RulerView::find(editor())).isEmpty());
    EXPECT_FALSE(log.of(appkit::InspectorBar::find(editor())).isEmpty());
}

TEST_F(KeyRepaint, AKeyInVerticalWritingRepaintsItsColumns) {
    editor()->setVertical(true);
    const QTextBlock block = document()->findBlockByNumber(1);
    const int position = block.position() + block.length() - 3;
    placeCaret(position + 1);
    // Every paragraph shaped: the background slices repaint what they shape, also on a slow
    // build (a sanitized one) where they are still at work after 50 ms.
    runEventLoopUntil([&] { return !editor()->verticalLayout()->hasBackgroundWork(); });
    runEventLoop(50);
    placeCaret(position);
    const QRectF caret = editor()->viewportRect(editor()->verticalLayout()->caretRect(position));
    type(QStringLiteral("あ"));

    EXPECT_TRUE(log.of(editor()->verticalScrollBar()).isEmpty());
    EXPECT_TRUE(log.of(editor()->horizontalScrollBar()).isEmpty());
    EXPECT_TRUE(log.of(appkit::RulerView::find(editor())).isEmpty());
    EXPECT_TRUE(log.of(appkit::InspectorBar::find(editor())).isEmpty());
    const QRect text = log.of(editor()->viewport()).boundingRect();
    ASSERT_FALSE(text.isEmpty());
    // The caret's column, and the one the last character moves into at most.
    EXPECT_LE(text.width(), 2 * caret.width() + 8);
}
