// The font-size sheet: its design, the digit-only size field, OK giving the typed size to the front
// document window's selection, キャンセル only closing, and a fresh sheet at every showing.

#include "WindowTestSupport.h"

#include "commands/SizeWindow.h"
#include "menus/MainMenuBar.h"
#include "platform/runtime/controls/Label.h"
#include "platform/runtime/controls/PushButton.h"
#include "platform/runtime/controls/TextArea.h"
#include "platform/runtime/controls/TextField.h"
#include "platform/runtime/kernel/MenuItem.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

#include <functional>
#include <utility>
#include <vector>

class FontSizeSheet : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        w = makeWindow(true);
        w->MainTextArea()->setText("abc def ghi");
        w->MainTextArea()->setTextSize(12);
        select(*w, 4, 3);
    }
    void TearDown() override {
        w.reset();
        WindowTest::TearDown();
    }

    static void select(MainWindow& window, std::int64_t start, std::int64_t length) {
        window.MainTextArea()->setSelStart(start);
        window.MainTextArea()->setSelLength(length);
    }
    static float sizeAt(MainWindow& window, std::int64_t position) {
        rt::TextArea& a = *window.MainTextArea();
        const std::int64_t start = a.selStart(), length = a.selLength();
        select(window, position, 1);
        const float size = a.selTextSize();
        select(window, start, length);
        return size;
    }
    static QLineEdit* field(SizeWindow& sheet) {
        return static_cast<QLineEdit*>(sheet.TextSize()->platformWidget());
    }
    // A key typed into the size field as the keyboard delivers it.
    static void key(SizeWindow& sheet, int code, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QApplication::sendEvent(field(sheet), &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
        QApplication::sendEvent(field(sheet), &release);
    }

    // Runs the "その他..." size command; while its sheet is up, does what the test asks there.
    // Answers the sheet that was shown.
    SizeWindow* chooseOtherSize(MainWindow& window, const std::function<void(SizeWindow&)>& work) {
        SizeWindow* shown = nullptr;
        QTimer::singleShot(0, [&] {
            SizeWindow& sheet = SizeWindow::instance();
            shown = &sheet;
            EXPECT_TRUE(sheet.visible());
            work(sheet);
            // A sheet left open would hang the test.
            if (!sheet.isClosed()) {
                ADD_FAILURE() << "the sheet is still open";
                sheet.close();
            }
        });
        EXPECT_TRUE(window._TextSize_Action(14));
        return shown;
    }

    std::unique_ptr<MainWindow> w;
};

TEST_F(FontSizeSheet, OpensWithItsDesignAndFourteenSelected) {
    SizeWindow* shown = chooseOtherSize(*w, [](SizeWindow& sheet) {
        EXPECT_EQ(sheet.title(), "フォントサイズ");
        EXPECT_EQ(sheet.width(), 292);
        EXPECT_EQ(sheet.height(), 138);
        EXPECT_EQ(sheet.Label1()->text(), "サイズ");
        EXPECT_EQ(sheet.Label2()->text(), "ポイント");
        EXPECT_EQ(sheet.TextSize()->text(), "14");
        EXPECT_EQ(field(sheet)->selectedText(), QStringLiteral("14"));
        EXPECT_EQ(sheet.PB(0)->caption(), "キャンセル");
        EXPECT_TRUE(sheet.PB(0)->isCancel());
        EXPECT_EQ(sheet.PB(1)->caption(), "OK");
        EXPECT_TRUE(sheet.PB(1)->isDefault());
        EXPECT_EQ(sheet.TextSize()->left(), 107);
        EXPECT_EQ(sheet.PB(1)->left(), 173);
        sheet.PB(0)->push();
    });
    ASSERT_NE(shown, nullptr);
}

// The field as the user edits it: keys, an input method's commits, the editing keys, Return for
// OK and Escape for キャンセル.
TEST_F(FontSizeSheet, TheFieldTakesDigitsAndItsEditingKeys) {
    using Keys = std::function<void(QWidget*)>;
    auto keys = [](std::vector<std::pair<int, QString>> presses) -> Keys {
        return [presses](QWidget* f) {
            for (const auto& [code, text] : presses)
                pressKeyIn(f, code, text);
        };
    };
    auto commit = [](const QString& text) -> Keys {
        return [text](QWidget* f) { commitInputIn(f, text); };
    };
    struct Case {
        const char* what;
        Keys typing;
        const char* field; // nullptr: the sheet is closed by then
        float size;        // the selection's size once the sheet closed (OK, Return or Escape)
    } cases[] = {
        {"two digits replace the selection", keys({{Qt::Key_2, "2"}, {Qt::Key_4, "4"}}), "24", 24},
        {"ten, its 0 a digit like the others", keys({{Qt::Key_1, "1"}, {Qt::Key_0, "0"}}), "10",
         10},
        {"twenty", keys({{Qt::Key_2, "2"}, {Qt::Key_0, "0"}}), "20", 20},
        {"letters", keys({{Qt::Key_A, "a"}}), "14", 14},
        {"a decimal point, a minus sign, a space",
         keys({{Qt::Key_Period, "."}, {Qt::Key_Minus, "-"}, {Qt::Key_Space, " "}}), "14", 14},
        {"a full-width digit typed", keys({{Qt::Key_unknown, "２"}}), "２", 2},
        {"full-width digits committed", commit("２４"), "２４", 24},
        {"a committed mix keeps its digits", commit("３ab６"), "３６", 36},
        {"committed letters are refused", commit("abc"), "", 12},
        {"backspace corrects a mistyped digit",
         keys({{Qt::Key_1, "1"}, {Qt::Key_7, "7"}, {Qt::Key_Backspace, ""}, {Qt::Key_6, "6"}}),
         "16", 16},
        {"the arrows and delete edit within the field",
         keys({{Qt::Key_3, "3"},
               {Qt::Key_0, "0"},
               {Qt::Key_Left, ""},
               {Qt::Key_Left, ""},
               {Qt::Key_Delete, ""},
               {Qt::Key_2, "2"}}),
         "20", 20},
        {"home and end",
         keys({{Qt::Key_5, "5"},
               {Qt::Key_Home, ""},
               {Qt::Key_1, "1"},
               {Qt::Key_End, ""},
               {Qt::Key_0, "0"}}),
         "150", 150},
        {"Return presses OK", keys({{Qt::Key_3, "3"}, {Qt::Key_6, "6"}, {Qt::Key_Return, "\r"}}),
         nullptr, 36},
        {"Escape cancels", keys({{Qt::Key_3, "3"}, {Qt::Key_6, "6"}, {Qt::Key_Escape, ""}}),
         nullptr, 12},
    };
    for (const Case& c : cases) {
        w->MainTextArea()->setTextSize(12);
        select(*w, 4, 3);
        chooseOtherSize(*w, [&](SizeWindow& sheet) {
            QWidget* f = field(sheet);
            f->window()->activateWindow();
            ASSERT_TRUE(runEventLoopUntil(
                [&] { return QApplication::activeWindow() == f->window(); }, 2000));
            f->setFocus();
            c.typing(f);
            if (c.field) {
                ASSERT_FALSE(sheet.isClosed()) << c.what;
                EXPECT_EQ(sheet.TextSize()->text(), c.field) << c.what;
                sheet.PB(1)->push();
            } else {
                EXPECT_TRUE(sheet.isClosed()) << c.what;
            }
        });
        EXPECT_EQ(sizeAt(*w, 4), c.size) << c.what;
    }
}

TEST_F(FontSizeSheet, OkGivesTheFieldsNumberToTheSelection) {
    struct Case {
        const char* field; // nullptr: as the sheet opened
        float size;        // the selection's size afterwards
    } cases[] = {
        {nullptr, 14},
        {"36", 36},
        {"10", 10},
        {"20", 20},
        {"12abc", 12},
        {"1.5", 1.5f},
        // No number gives 0, which the text view leaves as it was.
        {"abc", 12},
        {"", 12},
    };
    for (const Case& c : cases) {
        w->MainTextArea()->setTextSize(12);
        select(*w, 4, 3);
        chooseOtherSize(*w, [&](SizeWindow& sheet) {
            EXPECT_EQ(sheet.TextSize()->text(), "14") << "every showing starts afresh";
            if (c.field) sheet.TextSize()->setText(c.field); // as the Edit menu's paste puts it
            sheet.PB(1)->push();
            EXPECT_TRUE(sheet.isClosed());
        });
        EXPECT_EQ(sizeAt(*w, 4), c.size) << (c.field ? c.field : "(untouched)");
        EXPECT_EQ(sizeAt(*w, 6), c.size);
        EXPECT_EQ(sizeAt(*w, 3), 12) << "outside the selection";
    }
    // No size member is checked after the sheet.
    for (std::int64_t i = 0; i <= 11; ++i)
        EXPECT_FALSE(TheMainMenuBar().find("TextSize", i)->checked()) << i;
}

TEST_F(FontSizeSheet, CancelOnlyCloses) {
    chooseOtherSize(*w, [](SizeWindow& sheet) {
        key(sheet, Qt::Key_4, "4");
        key(sheet, Qt::Key_0, "0");
        sheet.PB(0)->push();
        EXPECT_TRUE(sheet.isClosed());
    });
    EXPECT_EQ(sizeAt(*w, 4), 12);
    EXPECT_EQ(w->MainTextArea()->text(), "abc def ghi");
}

TEST_F(FontSizeSheet, TheSizeGoesToTheFrontDocumentWindow) {
    auto back = makeWindow(true);
    back->MainTextArea()->setText("abc def ghi");
    back->MainTextArea()->setTextSize(12);
    select(*back, 0, 3);
    // The sheet goes on the window in front, whose selection takes the size.
    QApplication::processEvents();
    w->show();
    QApplication::processEvents();
    ASSERT_EQ(rt::Window::frontWindow(), w.get());
    chooseOtherSize(*w, [](SizeWindow& sheet) {
        sheet.TextSize()->setText("30");
        sheet.PB(1)->push();
    });
    EXPECT_EQ(sizeAt(*w, 4), 30);
    EXPECT_EQ(sizeAt(*back, 0), 12);
}
