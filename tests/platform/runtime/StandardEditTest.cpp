#include "RuntimeFixture.h"

#include "platform/runtime/kernel/StandardEdit.h"

#include <QClipboard>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <array>

namespace {

using runtime_test::waitFor;

class StandardEdit : public runtime_test::RuntimeTest {
protected:
    // Puts the control into the shown window and gives it the focus.
    template <class Editor> Editor* focused(Editor* e) {
        rt::Window& w = shownWindow();
        e->setParent(static_cast<QWidget*>(w.contentWidget()));
        e->show();
        e->setFocus();
        EXPECT_TRUE(waitFor([&] { return QApplication::focusWidget() == e; }));
        return e;
    }

    static constexpr std::array<const char*, 5> names = {"EditCut", "EditCopy", "EditPaste",
                                                         "EditClear", "EditSelectAll"};
    // The items the focused control serves now, as a row of 0 and 1 in the order of names.
    static std::string served() {
        std::string row;
        for (const char* name : names)
            row += rt::platform::standardEditServes(name) ? '1' : '0';
        return row;
    }
};

TEST_F(StandardEdit, EachItemIsServedByWhatTheControlCanDoNow) {
    struct Case {
        const char* what;
        std::function<QWidget*()> make;
        bool clipboardText;
        const char* expected; // cut, copy, paste, clear, select all
    };
    const auto line = [](const char* text, bool readOnly, QLineEdit::EchoMode echo) {
        auto* e = new QLineEdit(QString::fromUtf8(text));
        e->setReadOnly(readOnly);
        e->setEchoMode(echo);
        e->selectAll();
        return e;
    };
    const auto area = [](auto* e, const char* text, bool readOnly) {
        e->setPlainText(QString::fromUtf8(text));
        e->setReadOnly(readOnly);
        e->selectAll();
        return e;
    };
    const Case cases[] = {
        {"editable line, selected", [&] { return line("本文", false, QLineEdit::Normal); }, true,
         "11111"},
        {"read-only line", [&] { return line("本文", true, QLineEdit::Normal); }, true, "01001"},
        {"password line", [&] { return line("secret", false, QLineEdit::Password); }, true,
         "00101"},
        {"empty line", [&] { return line("", false, QLineEdit::Normal); }, false, "00100"},
        {"plain text, selected", [&] { return area(new QPlainTextEdit, "本文", false); }, true,
         "11111"},
        {"plain text, empty clipboard", [&] { return area(new QPlainTextEdit, "本文", false); },
         false, "11011"},
        {"read-only rich text", [&] { return area(new QTextEdit, "本文", true); }, true, "01001"},
        {"empty rich text", [&] { return area(new QTextEdit, "", false); }, false, "00000"},
    };
    for (const Case& c : cases) {
        if (c.clipboardText)
            QGuiApplication::clipboard()->setText(QStringLiteral("貼り付け"));
        else
            QGuiApplication::clipboard()->clear();
        focused(c.make());
        EXPECT_EQ(served(), c.expected) << c.what;
        windows.clear();
    }
}

TEST_F(StandardEdit, NamesAreMatchedWithoutCaseAndOthersAreNotServed) {
    auto* e = focused(new QLineEdit(QStringLiteral("abc")));
    e->selectAll();
    EXPECT_TRUE(rt::platform::standardEditServes("editcopy"));
    EXPECT_FALSE(rt::platform::standardEditServes("EditUndo"));
    EXPECT_FALSE(rt::platform::performStandardEdit("EditUndo"));
    EXPECT_EQ(e->text(), QStringLiteral("abc"));
}

TEST_F(StandardEdit, ItemsActOnTheControlAndClearIsOneUndoStep) {
    auto* line = focused(new QLineEdit(QStringLiteral("切り取り")));
    line->selectAll();
    EXPECT_TRUE(rt::platform::performStandardEdit("EditCut"));
    EXPECT_TRUE(line->text().isEmpty());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("切り取り"));
    EXPECT_FALSE(rt::platform::performStandardEdit("EditCut")); // nothing selected now
    EXPECT_TRUE(rt::platform::performStandardEdit("EditPaste"));
    EXPECT_EQ(line->text(), QStringLiteral("切り取り"));
    windows.clear();

    auto* text = focused(new QPlainTextEdit(QStringLiteral("一行目")));
    EXPECT_TRUE(rt::platform::performStandardEdit("EditSelectAll"));
    EXPECT_TRUE(rt::platform::performStandardEdit("EditClear"));
    EXPECT_TRUE(text->toPlainText().isEmpty());
    text->undo();
    EXPECT_EQ(text->toPlainText(), QStringLiteral("一行目"));
}

} // namespace
