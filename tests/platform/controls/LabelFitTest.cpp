// Labels never cut their text: they grow where their alignment and their neighbours let them,
// and otherwise show the whole text as a tooltip or, for numbers, in smaller type.
#include "ControlsFixture.h"

#include "platform/runtime/controls/Label.h"
#include "platform/runtime/controls/PushButton.h"
#include "platform/runtime/controls/TabPanel.h"

#include <QFontMetricsF>
#include <QLabel>

#include <cmath>

namespace {

using namespace controls_test;

double drawnWidth(const rt::Label& label) {
    auto* widget = static_cast<QLabel*>(widgetOf(label));
    return std::ceil(QFontMetricsF(widget->font()).horizontalAdvance(widget->text()));
}

class LabelFitTest : public ControlsTest {};

TEST_F(LabelFitTest, GrowsOnTheFreeSideOrShowsTheTextAsATooltip) {
    const std::string longText = "ウインドウ"; // wider than 60, narrower than 100
    struct Case {
        const char* what;
        rt::TextAlignment alignment;
        double neighbourLeft; // a button beside the label, or none (< 0)
        bool grows;
        bool keptLeft; // the left edge stays where it was given
    };
    const Case cases[] = {
        {"flush left, free", rt::TextAlignment::Default, -1, true, true},
        {"flush left, a button to the right", rt::TextAlignment::Left, 165, false, true},
        {"flush left, a button to the left only", rt::TextAlignment::Left, 10, true, true},
        {"flush right, grows leftwards", rt::TextAlignment::Right, 300, true, false},
        {"flush right, a button to the left", rt::TextAlignment::Right, 60, false, true},
        {"centred, free", rt::TextAlignment::Center, -1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeWindow(400, 100);
        rt::Label label;
        rt::PushButton neighbour;
        label.setTextSize(14);
        label.setAlignment(c.alignment);
        label.setBounds(100, 20, 60, 22);
        label.embedIn(*window);
        if (c.neighbourLeft >= 0) {
            neighbour.setBounds(c.neighbourLeft, 20, 40, 22);
            neighbour.embedIn(*window);
        }
        label.setText(longText);
        showWindow();
        const double needed = drawnWidth(label);
        ASSERT_GT(needed, 60);
        if (c.grows) {
            EXPECT_GE(label.width(), needed);
            EXPECT_EQ(label.tooltip(), "");
        } else {
            EXPECT_EQ(label.width(), 60);
            EXPECT_EQ(label.tooltip(), longText);
        }
        EXPECT_EQ(label.left() == 100, c.keptLeft) << label.left();

        label.setText("短い");
        EXPECT_EQ(label.left(), 100) << "a text that fits gives back the given frame";
        EXPECT_EQ(label.width(), 60);
        EXPECT_EQ(label.tooltip(), "");
        window.reset();
    }
}

TEST_F(LabelFitTest, ControlsOnAnotherTabOrHiddenAreNotInTheWay) {
    makeWindow(400, 300);
    rt::TabPanel panel;
    panel.setBounds(10, 10, 380, 280);
    panel.appendTab("one");
    panel.appendTab("two");
    panel.embedIn(*window);
    rt::Label label;
    label.setBounds(30, 60, 50, 20);
    label.embedIn(*window, &panel);
    panel.place(label, 0);
    rt::PushButton otherTab, hidden, sameTab;
    const struct {
        rt::PushButton* button;
        double left, top;
        std::int64_t tab;
    } buttons[] = {{&otherTab, 90, 60, 1}, {&hidden, 90, 60, 0}, {&sameTab, 90, 120, 0}};
    for (const auto& b : buttons) {
        b.button->setBounds(b.left, b.top, 60, 20);
        b.button->embedIn(*window, &panel);
        panel.place(*b.button, b.tab);
    }
    hidden.setVisible(false);
    panel.setValue(1); // the label's tab behind: its text is still fitted against its own tab
    label.setText("書類の基礎フォントの名前");
    showWindow();
    EXPECT_GE(label.width(), drawnWidth(label));
    EXPECT_EQ(label.tooltip(), "");

    sameTab.setTop(60);
    label.setText("書類の基礎フォントの名前とサイズ");
    EXPECT_EQ(label.width(), 50) << "a button of its own tab lies in the way";
    EXPECT_EQ(label.tooltip(), "書類の基礎フォントの名前とサイズ");
}

TEST_F(LabelFitTest, ANumberThatMustShowWholeIsDrawnSmaller) {
    makeWindow(200, 60);
    rt::Label count, caption;
    count.setTextSize(12);
    count.setKeepsTextWhole(true);
    count.setBounds(40, 10, 30, 16);
    count.embedIn(*window);
    caption.setText("語数:");
    caption.setBounds(72, 10, 30, 16);
    caption.embedIn(*window);
    showWindow();
    for (const char* number : {"17200", "1234567890"}) {
        count.setText(number);
        EXPECT_EQ(count.width(), 30) << number;
        EXPECT_LE(drawnWidth(count), 30) << number;
        EXPECT_EQ(count.tooltip(), "") << number;
    }
    count.setText("7");
    EXPECT_EQ(static_cast<QLabel*>(widgetOf(count))->font().pointSizeF(),
              static_cast<QLabel*>(widgetOf(caption))->font().pointSizeF())
        << "a short number is drawn in the label's own size again";
}

} // namespace
