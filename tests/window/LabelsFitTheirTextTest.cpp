// Measured with the fonts the program uses: the labels of the title bar and of the properties
// sheet show their whole text, the counts at any length, a long title in its tooltip.

#include "WindowTestSupport.h"

#include "documents/PropatieWindow.h"
#include "platform/runtime/controls/Label.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLabel>

#include <cmath>

namespace {

double drawnWidth(const rt::Label& label) {
    const auto* widget = static_cast<const QLabel*>(label.platformWidget());
    return std::ceil(QFontMetricsF(widget->font()).horizontalAdvance(widget->text()));
}

// The whole text is drawn inside the label, or the label's tooltip holds it.
void expectWhole(const rt::Label& label, bool tooltipAllowed = false) {
    if (drawnWidth(label) <= label.width()) return;
    EXPECT_TRUE(tooltipAllowed) << label.name() << " cuts \"" << label.text() << "\"";
    EXPECT_EQ(label.tooltip(), label.text()) << label.name();
}

class LabelsFitTheirText : public WindowTest {};

TEST_F(LabelsFitTheirText, TitleBarCountsShowEveryDigit) {
    auto w = makeWindow(true);
    QCoreApplication::processEvents();
    for (const char* count : {"0", "17200", "1234567", "123456789012"}) {
        SCOPED_TRACE(count);
        for (const std::int64_t i : {3, 5}) {
            w->BarText(i)->setText(count);
            expectWhole(*w->BarText(i));
            EXPECT_EQ(w->BarText(i)->tooltip(), "");
        }
        EXPECT_LE(w->BarText(3)->left() + w->BarText(3)->width(), w->BarText(4)->left())
            << "the character count stays clear of the next caption";
    }
    for (std::int64_t i = 0; i < 6; ++i) expectWhole(*w->BarText(i));
    w->windowTitle()->setText("とても長い名前の書類の題名がここに入ります");
    expectWhole(*w->windowTitle(), true);
}

TEST_F(LabelsFitTheirText, ThePropertiesSheetShowsItsCaptionsWhole) {
    PropatieWindow& sheet = PropatieWindow::instance();
    sheet.show();
    QCoreApplication::processEvents();
    for (std::int64_t i = 0; i < std::int64_t(PropatieWindow::kFieldCount); ++i) {
        ASSERT_NE(sheet.TextLabel(i), nullptr);
        expectWhole(*sheet.TextLabel(i));
    }
    sheet.close();
}

} // namespace
