// Bevel buttons (value set by code, clicks raise Action only) and text fields (KeyDown, TextChange,
// focus events), and labels' look.
#include "ControlsFixture.h"

#include "platform/runtime/controls/BevelButton.h"
#include "platform/runtime/controls/Label.h"
#include "platform/runtime/controls/TextField.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

namespace {

using namespace controls_test;

void click(QWidget* w) {
    const QPoint at = w->rect().center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(w->mapToGlobal(at)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(w->mapToGlobal(at)),
                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

void type(QWidget* w, int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

QImage grabbed(const rt::Control& c) {
    return widgetOf(c)->grab().toImage();
}

class ButtonsAndFieldsTest : public ControlsTest {};

TEST_F(ButtonsAndFieldsTest, BevelButtonValueIsSetByCodeAndClicksOnlyRaiseAction) {
    makeWindow();
    rt::BevelButton button(3);
    EXPECT_EQ(button.index(), 3);
    button.setBounds(35, 39, 92, 13);
    button.setCaption("Books03");
    button.setTextSize(9);
    button.embedIn(*window);
    showWindow();
    EXPECT_EQ(widgetOf(button)->focusPolicy(), Qt::NoFocus);

    int actions = 0;
    button.Action = [&] { ++actions; };
    EXPECT_FALSE(button.value());
    const QImage released = grabbed(button);
    click(widgetOf(button));
    EXPECT_EQ(actions, 1);
    EXPECT_FALSE(button.value()) << "a click does not press the button by itself";

    button.setValue(true);
    EXPECT_TRUE(button.value());
    EXPECT_NE(grabbed(button), released) << "the pressed value shows";
    click(widgetOf(button));
    EXPECT_EQ(actions, 2);
    EXPECT_TRUE(button.value()) << "nor does it release it";
    button.setValue(false);
    EXPECT_EQ(grabbed(button), released);

    // The program's Action may set the value; that is what stays.
    button.Action = [&] { button.setValue(true); };
    click(widgetOf(button));
    EXPECT_TRUE(button.value());
}

TEST_F(ButtonsAndFieldsTest, BevelButtonCaptionAlignment) {
    makeWindow();
    rt::BevelButton left, centred;
    for (rt::BevelButton* b : {&left, &centred}) {
        b->setBounds(10, 10, 92, 13);
        b->setCaption("00:");
        b->setTextSize(9);
        b->embedIn(*window);
    }
    left.setCaptionAlignment(rt::TextAlignment::Left);
    centred.setCaptionAlignment(rt::TextAlignment::Center);
    showWindow();
    // The first column holding caption ink: near the left edge for flush left, far in when centred.
    auto firstInk = [](const QImage& image) {
        const QColor background = image.pixelColor(image.width() / 2, 1);
        for (int x = 2; x < image.width() - 2; ++x)
            for (int y = 3; y < image.height() - 3; ++y) {
                const QColor c = image.pixelColor(x, y);
                if (qGray(c.rgb()) + 60 < qGray(background.rgb())) return x;
            }
        return -1;
    };
    const int l = firstInk(grabbed(left)), c = firstInk(grabbed(centred));
    ASSERT_GE(l, 0);
    ASSERT_GE(c, 0);
    EXPECT_LT(l, 10);
    EXPECT_GT(c, 30);
}

TEST_F(ButtonsAndFieldsTest, TextFieldKeyDownSeesReturnAndMaySwallowKeys) {
    makeWindow();
    rt::TextField field(9);
    field.setBounds(36, 118, 90, 11);
    field.embedIn(*window);
    showWindow();
    std::vector<std::string> keys;
    int changes = 0;
    bool swallow = false;
    field.KeyDown = [&](const std::string& key) {
        keys.push_back(key);
        return swallow;
    };
    field.TextChange = [&] { ++changes; };
    QWidget* w = widgetOf(field);

    type(w, Qt::Key_A, "a");
    type(w, Qt::Key_B, "b");
    EXPECT_EQ(field.text(), "ab");
    EXPECT_EQ(changes, 2);
    type(w, Qt::Key_Return, "\r");
    type(w, Qt::Key_Backspace, "\b");
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[2], "\r");
    EXPECT_EQ(keys[2][0], 13);
    EXPECT_EQ(keys[3], std::string(1, char(8)));
    EXPECT_EQ(field.text(), "a") << "keys not swallowed reach the field";

    swallow = true;
    type(w, Qt::Key_C, "c");
    type(w, Qt::Key_Backspace, "\b");
    EXPECT_EQ(field.text(), "a") << "swallowed keys change nothing";
    EXPECT_EQ(changes, 3);

    field.setText("Books09");
    EXPECT_EQ(changes, 4) << "a text set by code changes the text too";
    field.setText("Books09");
    EXPECT_EQ(changes, 4);
}

TEST_F(ButtonsAndFieldsTest, TextFieldFocusEventsAndVisibility) {
    makeWindow();
    rt::TextField first, second;
    first.setBounds(10, 10, 90, 20);
    second.setBounds(10, 40, 90, 20);
    second.setVisible(false);
    first.embedIn(*window);
    second.embedIn(*window);
    showWindow();
    EXPECT_FALSE(widgetOf(second)->isVisible());

    std::vector<std::string> events;
    first.GotFocus = [&] { events.push_back("first got"); };
    first.LostFocus = [&] { events.push_back("first lost"); };
    second.GotFocus = [&] { events.push_back("second got"); };
    QApplication::setActiveWindow(static_cast<QWidget*>(window->platformWidget()));
    first.setFocus();
    ASSERT_TRUE(waitFor([&] { return first.hasFocus(); }));
    second.setVisible(true);
    second.setFocus();
    ASSERT_TRUE(waitFor([&] { return second.hasFocus(); }));
    EXPECT_EQ(events, (std::vector<std::string>{"first got", "first lost", "second got"}));
    EXPECT_TRUE(widgetOf(second)->isVisible());
}

TEST_F(ButtonsAndFieldsTest, TextFieldAndLabelLook) {
    makeWindow();
    rt::TextField field;
    field.setBounds(36, 1, 90, 11);
    field.setHasBorder(false);
    field.setBackgroundColor(rt::Color::fromRGB(0xEAEAEA));
    field.setAlignment(rt::TextAlignment::Center);
    field.setTextSize(9);
    field.embedIn(*window);
    rt::Label label;
    label.setBounds(2, 40, 190, 18);
    label.setText("名称未設定");
    label.setTextSize(14);
    label.setTextColor(rt::Color::fromRGB(0x4C4C4C));
    label.embedIn(*window);
    showWindow();

    auto* edit = static_cast<QLineEdit*>(widgetOf(field));
    EXPECT_FALSE(edit->hasFrame());
    EXPECT_TRUE(edit->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(grabbed(field).pixelColor(3, 5), QColor(0xEA, 0xEA, 0xEA));
    EXPECT_EQ(field.maximumCharacters(), 0) << "no limit on the number of characters";
    field.setText(std::string(40000, 'x'));
    EXPECT_EQ(field.text().size(), 40000u);

    auto* qlabel = static_cast<QLabel*>(widgetOf(label));
    EXPECT_EQ(qlabel->text(), QString::fromUtf8("名称未設定"));
    EXPECT_EQ(qlabel->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(qlabel->palette().color(QPalette::WindowText), QColor(0x4C, 0x4C, 0x4C));
    EXPECT_EQ(qlabel->textFormat(), Qt::PlainText) << "a document name is never read as markup";
    EXPECT_FALSE(qlabel->autoFillBackground());
    // 14 points of the layout: the text's height follows the frame's units, not the screen's.
    EXPECT_NEAR(QFontMetricsF(qlabel->font()).height(), 14 * 1.2, 14 * 0.5);
    EXPECT_EQ(label.textSize(), 14.0f);
}

} // namespace
