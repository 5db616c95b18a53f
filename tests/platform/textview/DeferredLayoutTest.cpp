// Large edits of a long document leave their layout to the event loop, and the document stays
// exact: select all + bold, its undo and redo, and typing on a long document give the same RTF
// as the same steps done directly on a copy of it, and the window answers at once.

#include "TextViewFixture.h"

#include "platform/appkit/text/DeferredLayout.h"
#include "platform/richtext/RtfWriter.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

using textview_test::TextViewTest;

namespace {

// Styled paragraphs enough to make an edit of all of them large.
void fill(QTextDocument* doc, int length = appkit::kLargeEditSpan + 20000) {
    QTextCursor c(doc);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    for (int i = 0; c.position() < length; ++i) {
        c.insertText(QStringLiteral("第%1段落の本文、").arg(i));
        c.insertText(QStringLiteral("italic words "), italic);
        c.insertText(QStringLiteral("and plain words to the end of the line.\n"),
                     QTextCharFormat());
    }
}

QByteArray rtf(const QTextDocument* doc) {
    return richtext::writeRtf(doc);
}

void typeAt(QTextDocument* doc, int position, const QString& text) {
    QTextCursor c(doc);
    c.setPosition(position);
    c.insertText(text);
}

} // namespace

TEST_F(TextViewTest, LargeEditsUndoAndRedoGiveTheSameDocumentAsDirectEdits) {
    auto* doc = new QTextDocument;
    fill(doc);
    editor()->replaceDocument(doc);
    editor()->document()->setUndoRedoEnabled(true);
    std::unique_ptr<QTextDocument> direct(editor()->document()->clone());
    direct->setUndoRedoEnabled(true);
    ASSERT_EQ(rtf(editor()->document()), rtf(direct.get()));

    auto press = [&](int key, Qt::KeyboardModifiers modifiers, const QString& text = {}) {
        QKeyEvent down(QEvent::KeyPress, key, modifiers, text);
        QApplication::sendEvent(editor(), &down);
    };

    // Select all + bold through the text area, as the window's command does it.
    area->selectAll();
    area->setSelBold(true);
    ASSERT_FALSE(editor()->document()->documentLayout()->documentSize().isEmpty());
    {
        QTextCursor all(direct.get());
        all.select(QTextCursor::Document);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        all.mergeCharFormat(bold);
    }
    EXPECT_EQ(rtf(editor()->document()), rtf(direct.get())) << "bold";

    // Typing in the middle while the layout still runs in steps.
    const int middle = editor()->document()->characterCount() / 2;
    QTextCursor caret(editor()->document());
    caret.setPosition(middle);
    editor()->setTextCursor(caret);
    press(Qt::Key_A, Qt::NoModifier, QStringLiteral("x"));
    typeAt(direct.get(), middle, QStringLiteral("x"));
    EXPECT_EQ(rtf(editor()->document()), rtf(direct.get())) << "typed";

    // Undo of the key, then of the bold; redo of both (the keys of the editor).
    for (int i = 0; i < 2; ++i) {
        press(Qt::Key_Z, Qt::ControlModifier);
        direct->undo();
        EXPECT_EQ(rtf(editor()->document()), rtf(direct.get())) << "undo " << i;
    }
    for (int i = 0; i < 2; ++i) {
        press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        direct->redo();
        EXPECT_EQ(rtf(editor()->document()), rtf(direct.get())) << "redo " << i;
    }

    // The layout catches up on the event loop and covers the whole text.
    EXPECT_TRUE(textview_test::waitFor([&] {
        const QTextBlock last = editor()->document()->lastBlock();
        return editor()->document()->documentLayout()->blockBoundingRect(last).bottom() > 0 &&
               editor()->document()->documentLayout()->documentSize().height() >=
                   editor()->document()->documentLayout()->blockBoundingRect(last).bottom();
    }));
}

TEST_F(TextViewTest, ALargeEditKeepsThePlaceTheViewWasScrolledTo) {
    auto* doc = new QTextDocument;
    fill(doc, 10 * appkit::kLargeEditSpan); // long enough to be laid out in many steps
    editor()->replaceDocument(doc);
    (void)editor()->document()->documentLayout()->documentSize(); // laid out to the end
    QApplication::processEvents();
    QScrollBar* bar = editor()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 10000);
    bar->setValue(bar->maximum() / 2);
    const int place = bar->value();

    area->selectAll();
    area->setSelBold(true);
    EXPECT_TRUE(textview_test::waitFor([&] { return bar->value() == place; }, 10000))
        << "the view came back to " << place << ", it stands at " << bar->value();
}
