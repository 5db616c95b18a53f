// Windows the user can neither resize nor close: the code still sets their size, also while they
// are shown as a sheet, and still closes them.
#include "platform/controls/ControlsFixture.h"

#include "platform/runtime/controls/PushButton.h"

#include <QTimer>

namespace {

using namespace controls_test;

QWidget* topOf(const rt::Window& w) {
    return static_cast<QWidget*>(w.platformWidget());
}

class LockedWindowTest : public ControlsTest {};

TEST_F(LockedWindowTest, TheCodeSetsTheSizeTheUserCannotChange) {
    rt::Window& w = makeWindow(800, 500);
    w.setResizable(false);
    w.setHasCloseBox(false);
    showWindow();
    for (double width : {950.0, 650.0}) {
        w.setWidth(width);
        EXPECT_EQ(w.width(), width);
        EXPECT_EQ(w.height(), 500);
        EXPECT_EQ(topOf(w)->minimumSize(), topOf(w)->maximumSize()) << "locked at " << width;
        EXPECT_EQ(topOf(w)->minimumWidth(), int(width));
    }
    EXPECT_FALSE(topOf(w)->windowFlags() & Qt::WindowCloseButtonHint);
    w.setResizable(true);
    EXPECT_NE(topOf(w)->minimumSize(), topOf(w)->maximumSize());
    EXPECT_TRUE(w.close()) << "the code still closes it";
}

TEST_F(LockedWindowTest, AsASheetItKeepsItsLockAndItsWidth) {
    rt::Window& parent = makeWindow(1000, 600);
    showWindow();
    rt::Window sheet;
    sheet.setBounds(0, 0, 800, 500);
    sheet.setResizable(false);
    sheet.setHasCloseBox(false);
    rt::PushButton button;
    button.setBounds(676, 472, 80, 22);
    button.setAnchors(rt::AnchorRight | rt::AnchorBottom);
    button.embedIn(sheet);
    button.Action = [&] { sheet.hide(); };
    sheet.setWidth(950);
    double seenWidth = 0, buttonLeft = 0;
    bool closeButton = true;
    QTimer::singleShot(0, [&] {
        QApplication::processEvents();
        seenWidth = sheet.width();
        buttonLeft = button.left();
        closeButton = bool(topOf(sheet)->windowFlags() & Qt::WindowCloseButtonHint);
        button.push();
    });
    sheet.showModalWithin(&parent);
    EXPECT_EQ(seenWidth, 950);
    EXPECT_EQ(buttonLeft, 950 - 44 - 80);
    EXPECT_FALSE(closeButton);
    EXPECT_FALSE(sheet.visible());
    EXPECT_EQ(sheet.width(), 950);
}

} // namespace
