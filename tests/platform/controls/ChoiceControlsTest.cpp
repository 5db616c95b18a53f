// The choice controls of dialogs: radio buttons (groups by parent, Action only when turned on),
// check boxes, pop-up menus (adding selects nothing, Change only on a change), group boxes, tab
// panels (only the front tab's controls show) and push buttons (default and cancel keys).
#include "ControlsFixture.h"

#include "platform/runtime/controls/CheckBox.h"
#include "platform/runtime/controls/GroupBox.h"
#include "platform/runtime/controls/Label.h"
#include "platform/runtime/controls/PopupMenu.h"
#include "platform/runtime/controls/PushButton.h"
#include "platform/runtime/controls/RadioButton.h"
#include "platform/runtime/controls/TabPanel.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

using namespace controls_test;

// A click where the user would give it: on the caption or, for a radio button or check box
// without one, on its indicator (a click beside that hits nothing).
void click(QWidget* w) {
    QPoint at = w->rect().center();
    if (auto* button = qobject_cast<QAbstractButton*>(w); button && button->text().isEmpty()) {
        QStyleOptionButton option;
        option.initFrom(w);
        const auto element = qobject_cast<QRadioButton*>(w) ? QStyle::SE_RadioButtonIndicator
                                                            : QStyle::SE_CheckBoxIndicator;
        at = w->style()->subElementRect(element, &option, w).center();
    }
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(w->mapToGlobal(at)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(w->mapToGlobal(at)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

class ChoiceControlsTest : public ControlsTest {};

TEST_F(ChoiceControlsTest, RadioButtonsInSeparateBoxesAreIndependentGroups) {
    makeWindow(300, 300);
    rt::GroupBox boxA, boxB;
    boxA.setBounds(10, 10, 200, 100);
    boxA.embedIn(*window);
    boxB.setBounds(10, 150, 200, 100);
    boxB.embedIn(*window);
    rt::RadioButton a0(0), a1(1), b0(0), b1(1);
    const struct {
        rt::RadioButton* button;
        rt::GroupBox* box;
        double top;
    } placed[] = {{&a0, &boxA, 20}, {&a1, &boxA, 50}, {&b0, &boxB, 160}, {&b1, &boxB, 190}};
    for (const auto& p : placed) {
        p.button->setBounds(30, p.top, 150, 20);
        p.button->embedIn(*window, p.box);
    }
    EXPECT_EQ(a1.top(), 50) << "frames are in window coordinates, also inside a box";
    a0.setValue(true);
    b0.setValue(true);
    showWindow();

    int actionsA1 = 0, actionsA0 = 0;
    a1.Action = [&] { ++actionsA1; };
    a0.Action = [&] { ++actionsA0; };
    click(widgetOf(a1));
    EXPECT_TRUE(a1.value());
    EXPECT_FALSE(a0.value()) << "turning one on turns the other of its box off";
    EXPECT_TRUE(b0.value()) << "the other box is a group of its own";
    EXPECT_EQ(actionsA1, 1);
    EXPECT_EQ(actionsA0, 0) << "being turned off raises nothing";

    a1.setValue(true);
    EXPECT_EQ(actionsA1, 1) << "a button already on is not turned on again";
    a0.setValue(true);
    EXPECT_EQ(actionsA0, 1) << "turning on from code raises Action too";
    EXPECT_FALSE(a1.value());

    a0.setValue(false);
    EXPECT_FALSE(a0.value()) << "the program may leave a group with none on";
    EXPECT_FALSE(a1.value());
    a1.setValue(true);
    a0.setValue(true);
    EXPECT_FALSE(a1.value()) << "the group still excludes after being emptied";
}

TEST_F(ChoiceControlsTest, CheckBoxRaisesActionOnEveryChange) {
    makeWindow();
    rt::CheckBox box(4);
    box.setCaption("スマートコピー／ペースト");
    box.setBounds(20, 20, 168, 23);
    box.embedIn(*window);
    showWindow();
    EXPECT_EQ(box.index(), 4);
    EXPECT_FALSE(box.value());
    EXPECT_EQ(static_cast<QAbstractButton*>(widgetOf(box))->text().toStdString(),
              "スマートコピー／ペースト");
    int actions = 0;
    box.Action = [&] { ++actions; };
    click(widgetOf(box));
    EXPECT_TRUE(box.value());
    box.setValue(true);
    EXPECT_EQ(actions, 1) << "setting the value it has is no change";
    box.setValue(false);
    EXPECT_FALSE(box.value());
    EXPECT_EQ(actions, 2);
}

TEST_F(ChoiceControlsTest, PopupMenuSelectsOnlyWhenToldAndReportsRealChanges) {
    makeWindow();
    rt::PopupMenu popup;
    popup.setBounds(20, 20, 200, 20);
    popup.embedIn(*window);
    int changes = 0;
    popup.Change = [&] { ++changes; };
    for (const char* row : {"B5 縦", "A4 縦", "B4 縦"})
        popup.addRow(row);
    EXPECT_EQ(popup.rowCount(), 3);
    EXPECT_EQ(popup.listIndex(), -1) << "adding rows selects nothing";
    EXPECT_EQ(popup.text(), "");
    EXPECT_EQ(changes, 0);

    popup.setListIndex(1);
    EXPECT_EQ(popup.text(), "A4 縦");
    EXPECT_EQ(changes, 1);
    popup.setListIndex(1);
    EXPECT_EQ(changes, 1) << "the row already selected is no change";
    for (std::int64_t bad : {3, 99, -2}) {
        popup.setListIndex(bad);
        EXPECT_EQ(popup.listIndex(), 1) << "row " << bad << " is refused";
    }
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(popup.rowText(2), "B4 縦");
    EXPECT_EQ(popup.rowText(3), "");

    // The user's choice goes the same way.
    static_cast<QComboBox*>(widgetOf(popup))->setCurrentIndex(2);
    EXPECT_EQ(popup.listIndex(), 2);
    EXPECT_EQ(changes, 2);
    popup.addRow("A3 縦");
    EXPECT_EQ(popup.listIndex(), 2) << "adding keeps the selection";
    popup.removeAllRows();
    EXPECT_EQ(popup.listIndex(), -1);
    EXPECT_EQ(changes, 3);
}

TEST_F(ChoiceControlsTest, TabPanelShowsTheControlsOfTheFrontTabOnly) {
    makeWindow(384, 574);
    rt::TabPanel panel;
    panel.setBounds(13, 19, 354, 486);
    panel.appendTab("\u3000一般\u3000");
    panel.appendTab("書類/開く/保存");
    panel.embedIn(*window);
    rt::Label first, second;
    first.setText("起動時");
    first.setBounds(46, 61, 68, 22);
    first.embedIn(*window, &panel);
    panel.place(first, 0);
    rt::GroupBox box;
    box.setBounds(93, 85, 187, 95);
    box.embedIn(*window, &panel);
    panel.place(box, 1);
    rt::RadioButton inBox;
    inBox.setBounds(120, 106, 100, 20);
    inBox.embedIn(*window, &box);
    second.setBounds(30, 203, 100, 20);
    second.embedIn(*window, &panel);
    panel.place(second, 1);
    showWindow();

    EXPECT_EQ(panel.tabCount(), 2);
    EXPECT_EQ(panel.tabCaption(0), "\u3000一般\u3000");
    EXPECT_EQ(panel.value(), 0) << "the first tab is in front";
    EXPECT_EQ(first.left(), 46);
    EXPECT_EQ(inBox.top(), 106);
    EXPECT_TRUE(widgetOf(first)->isVisible());
    EXPECT_FALSE(widgetOf(box)->isVisible());
    EXPECT_FALSE(widgetOf(inBox)->isVisible()) << "controls inside a box go with it";
    EXPECT_EQ(panel.tabOf(second), 1);
    EXPECT_EQ(panel.tabOf(inBox), -1);

    int changes = 0;
    panel.Change = [&] { ++changes; };
    panel.setValue(1);
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(widgetOf(first)->isVisible());
    EXPECT_TRUE(widgetOf(second)->isVisible());
    EXPECT_TRUE(widgetOf(inBox)->isVisible());
    panel.setValue(5);
    EXPECT_EQ(panel.value(), 1) << "a tab that does not exist is refused";

    second.setVisible(false);
    panel.setValue(0);
    panel.setValue(1);
    EXPECT_FALSE(widgetOf(second)->isVisible()) << "a hidden control stays hidden on its tab";
}

TEST_F(ChoiceControlsTest, DefaultAndCancelButtonsAnswerTheirKeys) {
    makeWindow(384, 200);
    rt::PushButton defaults, cancel, closing;
    const struct {
        rt::PushButton* button;
        const char* caption;
        double left;
    } buttons[] = {{&defaults, "デフォルトに戻す", 20},
                   {&cancel, "キャンセル", 179},
                   {&closing, "閉じる", 271}};
    std::string pressed;
    for (const auto& b : buttons) {
        b.button->setCaption(b.caption);
        b.button->setTextSize(14);
        b.button->setBounds(b.left, 150, 80, 20);
        b.button->embedIn(*window);
        const std::string caption = b.caption;
        b.button->Action = [&pressed, caption] { pressed = caption; };
    }
    defaults.setCancel(true);
    cancel.setCancel(true);
    closing.setDefault(true);
    showWindow();
    QWidget* top = static_cast<QWidget*>(window->platformWidget());
    top->activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == top; }));

    auto key = [&](int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        pressed.clear();
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : top;
        QKeyEvent press(QEvent::KeyPress, code, modifiers);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, code, modifiers);
        QApplication::sendEvent(target, &release);
        return pressed;
    };
    EXPECT_EQ(key(Qt::Key_Return), "閉じる");
    EXPECT_EQ(key(Qt::Key_Enter), "閉じる");
    EXPECT_EQ(key(Qt::Key_Enter, Qt::KeypadModifier), "閉じる") << "the keypad's Enter";
    EXPECT_TRUE(defaults.isCancel()) << "both cancel buttons keep their mark";
    EXPECT_TRUE(cancel.isCancel());
    EXPECT_EQ(key(Qt::Key_Escape), "キャンセル") << "the cancel button marked last answers";
    EXPECT_EQ(key(Qt::Key_Escape), "キャンセル") << "on every press";

    cancel.setEnabled(false);
    EXPECT_EQ(key(Qt::Key_Escape), "デフォルトに戻す") << "a disabled button answers nothing";
    cancel.setEnabled(true);
    cancel.setCancel(false);
    EXPECT_EQ(key(Qt::Key_Escape), "デフォルトに戻す");
    closing.setDefault(false);
    EXPECT_EQ(key(Qt::Key_Return), "");

    pressed.clear();
    closing.setEnabled(false);
    closing.push();
    EXPECT_EQ(pressed, "") << "push does nothing while disabled";
    closing.setEnabled(true);
    closing.push();
    EXPECT_EQ(pressed, "閉じる");
}

} // namespace

// While a pop-up menu's list is open, Return and Esc belong to the list: Return picks the row,
// Esc closes the list, and neither presses the window's default or cancel button.
TEST_F(ChoiceControlsTest, AnOpenPopUpListKeepsReturnAndEscapeFromTheButtons) {
    makeWindow(384, 200);
    rt::PopupMenu sizes;
    for (const char* row : {"小", "中", "大"}) sizes.addRow(row);
    sizes.setBounds(20, 20, 120, 24);
    sizes.embedIn(*window);
    rt::PushButton ok, cancel;
    std::string pressed;
    ok.setCaption("OK");
    ok.setBounds(271, 150, 80, 20);
    ok.embedIn(*window);
    ok.Action = [&] { pressed = "OK"; };
    cancel.setCaption("キャンセル");
    cancel.setBounds(179, 150, 80, 20);
    cancel.embedIn(*window);
    cancel.Action = [&] { pressed = "キャンセル"; };
    ok.setDefault(true);
    cancel.setCancel(true);
    showWindow();
    QWidget* top = static_cast<QWidget*>(window->platformWidget());
    top->activateWindow();
    ASSERT_TRUE(waitFor([&] { return QApplication::activeWindow() == top; }));
    auto* combo = static_cast<QComboBox*>(sizes.platformWidget());
    for (int code : {Qt::Key_Return, Qt::Key_Escape}) {
        SCOPED_TRACE(code);
        pressed.clear();
        combo->setFocus();
        combo->showPopup();
        ASSERT_TRUE(waitFor([&] { return combo->view()->isVisible(); }));
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : combo->view();
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(target, &down);
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
        waitFor([&] { return !combo->view()->isVisible(); });
        EXPECT_FALSE(combo->view()->isVisible());
        EXPECT_EQ(pressed, "") << "a button answered the list's key";
    }
}
