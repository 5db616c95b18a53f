// The document window, designed taller than a laptop screen, is shown inside the screen's available
// area, with its document list and text made shorter so that their ends can be reached. ctest runs
// this again on 1366x768 and 1280x720 screens.

#include "WindowTestSupport.h"

#include "platform/runtime/controls/ListBox.h"
#include "platform/runtime/controls/TextArea.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

class FitsTheScreen : public WindowTest {};

TEST_F(FitsTheScreen, TheDocumentWindowIsShownInsideTheScreenWithItsListAndTextWhole) {
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    auto w = makeWindow(true);
    ASSERT_TRUE(runEventLoopUntil([&] { return w->visible(); }));
    const QRect frame = static_cast<QWidget*>(w->platformWidget())->frameGeometry();
    EXPECT_TRUE(area.contains(frame)) << frame.width() << "x" << frame.height() << " at "
                                      << frame.x() << "," << frame.y() << " on " << area.width()
                                      << "x" << area.height();
    if (area.height() < 1000) {
        EXPECT_LT(w->height(), 900); // designed 900 high: it had to shrink
    }

    // The list keeps its margin below, the text fills the height as designed (one pixel over).
    const rt::ListBox& list = *w->LB0();
    EXPECT_EQ(list.top() + list.height(), w->height() - 14);
    const rt::TextArea& text = *w->MainTextArea();
    EXPECT_EQ(text.top() + text.height(), w->height() + 1);
    EXPECT_GT(list.height(), 100);
}

} // namespace
