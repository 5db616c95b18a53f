// The text view's key bindings, through real key events in both layouts: each bound key does
// what its action's message does to the same text and selection.

#include "TextViewFixture.h"

#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace {

using textview_test::waitFor;

struct State {
    QString text;
    int anchor = 0;
    int position = 0;
    QString killBuffer;
    friend bool operator==(const State&, const State&) = default;
};

std::ostream& operator<<(std::ostream& out, const State& s) {
    return out << '"' << s.text.left(30).toStdString() << "...\" " << s.anchor << '-' << s.position
               << " kill \"" << s.killBuffer.toStdString() << '"';
}

// What the text had seen before the key: nothing, one typed character, or that character
// typed and undone.
enum class History { None, Typed, Undone };

struct Case {
    const char* selector;
    int key;
    Qt::KeyboardModifiers modifiers;
    int anchor, position;
    bool smartDelete = false;
    History history = History::None;
};

class KeyBindingsTest : public textview_test::TextViewTest {
protected:
    void SetUp() override {
        TextViewTest::SetUp();
        editor()->setFocus();
        waitFor([&] { return editor()->hasFocus(); }, 1000);
        for (int i = 0; i < 40; ++i)
            text += QStringLiteral("one two three 日本語のテスト%1\n").arg(i);
    }

    State state() const {
        const QTextCursor c = editor()->textCursor();
        return {editor()->toPlainText(), c.anchor(), c.position(),
                appkit::TextViewWidget::killBuffer().toPlainText()};
    }

    // The case's text and selection, then its key or its message; the state before and after.
    std::pair<State, State> run(const Case& c, bool byKey) {
        objc::send(textView(), "setSmartInsertDeleteEnabled:", c.smartDelete);
        area->setText(text.toStdString());
        appkit::TextViewWidget::setKillBuffer(QTextDocumentFragment::fromPlainText("kept"));
        QApplication::processEvents();
        select(c.anchor, c.anchor);
        if (c.history != History::None) press(editor(), Qt::Key_A, QStringLiteral("x"));
        if (c.history == History::Undone) objc::send(textView(), "undo:", nullptr);
        select(c.anchor, c.position);
        const State before = state();
        if (byKey) {
            QKeyEvent down(QEvent::KeyPress, c.key, c.modifiers);
            QApplication::sendEvent(editor(), &down);
            QKeyEvent up(QEvent::KeyRelease, c.key, c.modifiers);
            QApplication::sendEvent(editor(), &up);
        } else {
            objc::send(textView(), c.selector, nullptr);
        }
        return {before, state()};
    }

    void select(int anchor, int position) {
        QTextCursor c = editor()->textCursor();
        c.setPosition(anchor);
        c.setPosition(position, QTextCursor::KeepAnchor);
        editor()->setTextCursor(c);
    }

    QString text;
};

TEST_F(KeyBindingsTest, EachBoundKeyDoesWhatItsActionDoesInBothLayouts) {
    const Qt::KeyboardModifiers none = Qt::NoModifier, shift = Qt::ShiftModifier,
                                control = Qt::ControlModifier;
    const Case cases[] = {
        {"deleteToEndOfParagraph:", Qt::Key_K, control, 4, 4},
        {"deleteToEndOfParagraph:", Qt::Key_K, Qt::MetaModifier, 4, 4},
        {"yank:", Qt::Key_Y, control, 4, 4},
        {"yank:", Qt::Key_Y, Qt::MetaModifier, 4, 4},
        {"undo:", Qt::Key_Z, control, 4, 4, false, History::Typed},
        {"redo:", Qt::Key_Z, control | shift, 4, 4, false, History::Undone},
        {"deleteBackward:", Qt::Key_Backspace, none, 4, 7, true}, // smart: the blank goes too
        {"deleteForward:", Qt::Key_Delete, none, 4, 7, true},
        {"cut:", Qt::Key_X, control, 4, 7, true},
        {"moveUp:", Qt::Key_Up, none, 40, 40},
        {"moveUpAndModifySelection:", Qt::Key_Up, shift, 40, 40},
        {"moveDown:", Qt::Key_Down, none, 40, 40},
        {"moveDownAndModifySelection:", Qt::Key_Down, shift, 40, 40},
        {"moveLeft:", Qt::Key_Left, none, 40, 40},
        {"moveLeftAndModifySelection:", Qt::Key_Left, shift, 40, 40},
        {"moveRight:", Qt::Key_Right, none, 40, 40},
        {"moveRightAndModifySelection:", Qt::Key_Right, shift, 40, 40},
        {"moveToBeginningOfLine:", Qt::Key_Home, none, 40, 40},
        {"moveToBeginningOfLineAndModifySelection:", Qt::Key_Home, shift, 40, 40},
        {"moveToEndOfLine:", Qt::Key_End, none, 40, 40},
        {"moveToEndOfLineAndModifySelection:", Qt::Key_End, shift, 40, 40},
        {"pageDown:", Qt::Key_PageDown, none, 40, 40},
        {"pageDownAndModifySelection:", Qt::Key_PageDown, shift, 40, 40},
        {"pageUp:", Qt::Key_PageUp, none, 700, 700},
        {"pageUpAndModifySelection:", Qt::Key_PageUp, shift, 700, 700},
    };
    for (const int orientation : {0, 1}) {
        objc::send(textView(), "setLayoutOrientation:", orientation);
        for (const Case& c : cases) {
            const auto [before, byKey] = run(c, true);
            const auto [again, byMessage] = run(c, false);
            const std::string where = std::string(c.selector) + (orientation ? " vertical" : "");
            ASSERT_EQ(before, again) << where;
            EXPECT_NE(byKey, before) << where;
            EXPECT_EQ(byKey, byMessage) << where;
        }
    }
}

} // namespace
