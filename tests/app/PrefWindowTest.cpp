// The settings dialog: its layout state, the rows it selects for the globals it finds, the globals
// each choice writes at once, and what キャンセル, デフォルトに戻す, 閉じる and the title-bar close
// leave behind; the Prefarance command shows it application-modal and drops it once closed.

#include "app/PrefWindow.h"
#include "support/EventLoop.h"
#include "app/App.h"
#include "app/GlobalModule.h"
#include "platform/objc/Handles.h"
#include "platform/runtime/windows/Dialogs.h"
#include "support/TestFolders.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QLabel>
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QWindow>
#include <QTimer>
#include <QWidget>

#include <cmath>
#include <functional>
#include <memory>

using namespace GlobalModule;

namespace {

bool waitUntil(const std::function<bool()>& condition) {
    return runEventLoopUntil(condition, 2000);
}

class PrefWindowTest : public TestFolders {
protected:
    void SetUp() override {
        TestFolders::SetUp();
        rt::DialogScript::reset();
        rt::DialogScript::enable(true);
        ResetToFactoryDefaults();
    }
    void TearDown() override {
        dialog.reset();
        PrefWindow::Release();
        QApplication::processEvents();
        ResetToFactoryDefaults();
        rt::DialogScript::reset();
        TestFolders::TearDown();
    }
    PrefWindow& open() {
        dialog = std::make_unique<PrefWindow>();
        return *dialog;
    }
    std::unique_ptr<PrefWindow> dialog;
};

struct Globals {
    bool openNew, find;
    std::string fontName;
    std::int64_t fontSize;
    std::uint32_t color;
    std::string paper;
    std::int64_t width;
    std::string voice;
    bool operator==(const Globals&) const = default;
};

Globals globals() {
    return {OpenNewWindowFlag,
            FindFlag,
            sysFontName,
            sysFontSize,
            (std::uint32_t(sysFontColor.red) << 16) | (std::uint32_t(sysFontColor.green) << 8) |
                sysFontColor.blue,
            sysPaperType,
            sysWindowWidth,
            selectVoice};
}

void PrintTo(const Globals& g, std::ostream* os) {
    *os << g.openNew << "," << g.find << "," << g.fontName << "," << g.fontSize << "," << g.color
        << "," << g.paper << "," << g.width << "," << g.voice;
}

const Globals Factory{true, false, "ヒラギノ明朝 ProN", 14, 0, "A4 縦", 909, "kyoko"};
const Globals DialogDefaults{true, false, "ヒラギノ明朝 ProN", 14, 0, "A4 縦", 907, "Kyoko"};

TEST_F(PrefWindowTest, FirstStartShowsTheFactoryChoicesOnTheFirstTab) {
    PrefWindow& w = open();
    EXPECT_EQ(w.title(), "環境設定");
    EXPECT_EQ(w.width(), 384);
    EXPECT_EQ(w.height(), 574);
    EXPECT_EQ(w.TabPanel1().value(), 0);
    EXPECT_EQ(w.TabPanel1().tabCaption(0), "\u3000一般\u3000");
    EXPECT_EQ(w.TabPanel1().tabCaption(1), "書類/開く/保存");
    EXPECT_TRUE(w.FileOpenBB(0)->value());
    EXPECT_FALSE(w.FileOpenBB(1)->value());
    EXPECT_TRUE(w.FindButton(0)->value());
    EXPECT_FALSE(w.FindButton(1)->value());
    EXPECT_EQ(w.PopupName().text(), "ヒラギノ明朝 ProN");
    EXPECT_EQ(w.PopupSize().text(), "14");
    EXPECT_EQ(w.PopupColor().text(), "リコリス(黒)");
    EXPECT_EQ(w.PopUpWindow().text(), "A4 縦");
    EXPECT_EQ(w.PopupVoice().text(), "日本語女(Kyoko)") << "the factory voice kyoko selects Kyoko";
    EXPECT_EQ(globals(), Factory) << "opening writes nothing for the rows already selected";
    EXPECT_EQ(w.tSelectVoice, "kyoko");
    EXPECT_EQ(w.tSysWindowWidth, 909);

    const objc::Id native = objc::windowHandle(&w);
    EXPECT_EQ(objc::send(native, "styleMask").asInt(), 0x2013);
    EXPECT_TRUE(w.movableByBackground());
}

TEST_F(PrefWindowTest, ControlsHaveTheirCaptionsRowsAndPlaces) {
    PrefWindow& w = open();
    struct Row {
        rt::PopupMenu* popup;
        std::int64_t count;
        std::int64_t row;
        const char* caption;
    };
    const Row rows[] = {
        {&w.PopupName(), 19, 0, "Helvetica"},
        {&w.PopupName(), 19, 18, "游明朝体+36ポかな"},
        {&w.PopupSize(), 7, 6, "22"},
        {&w.PopupColor(), 10, 9, "アスパラガス(アスパラガス緑)"},
        {&w.PopUpWindow(), 4, 3, "A3 縦"},
        {&w.PopupVoice(), 18, 17, "アラビア語(Maged)"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.popup->rowCount(), r.count) << r.caption;
        EXPECT_EQ(r.popup->rowText(r.row), r.caption);
    }
    EXPECT_EQ(w.OCB(5)->caption(), "スマートコピー／ペースト");
    EXPECT_EQ(w.OCB(9)->caption(), "テキスト置換");
    EXPECT_EQ(w.OCB(10), nullptr);
    EXPECT_EQ(w.PrefLabel2(3)->text(), "コピーライト:");
    EXPECT_EQ(w.PrefLabel(3)->alignment(), rt::TextAlignment::Right);
    EXPECT_EQ(w.PrefLabel(0)->textSize(), 14);
    EXPECT_EQ(w.PBDefort().caption(), "デフォルトに戻す");
    EXPECT_TRUE(w.PBDefort().isCancel());
    EXPECT_TRUE(w.PBCancel().isCancel());
    EXPECT_TRUE(w.PBClose().isDefault());
    EXPECT_EQ(w.PBClose().textSize(), 14);

    const struct {
        const rt::Control* control;
        double left, top, width, height;
        std::int64_t tab;
    } places[] = {
        {&w.TabPanel1(), 13, 19, 354, 486, -1},   {&w.PBCancel(), 179, 525, 80, 20, -1},
        {w.FileOpenBB(1), 127, 139, 143, 20, -1}, {&w.PopupVoice(), 87, 451, 241, 20, 0},
        {&w.GroupBox2(), 93, 85, 187, 95, 1},     {w.PTF(2), 115, 278, 231, 21, 1},
        {w.OCB(7), 188, 396, 168, 23, 1},
    };
    for (const auto& p : places) {
        EXPECT_EQ(p.control->left(), p.left) << p.control->name();
        EXPECT_EQ(p.control->top(), p.top) << p.control->name();
        EXPECT_EQ(p.control->width(), p.width) << p.control->name();
        EXPECT_EQ(p.control->height(), p.height) << p.control->name();
        EXPECT_EQ(w.TabPanel1().tabOf(*p.control), p.tab) << p.control->name();
    }
    EXPECT_EQ(w.FileOpenBB(1)->name(), "FileOpenBB");
    EXPECT_EQ(w.FileOpenBB(1)->index(), 1);
}

// Measured with the fonts the dialog uses: every label shows its whole text, on both tabs.
TEST_F(PrefWindowTest, EveryLabelHoldsItsWholeText) {
    PrefWindow& w = open();
    static_cast<QWidget*>(w.platformWidget())->show();
    for (const std::int64_t tab : {0, 1}) {
        w.TabPanel1().setValue(tab);
        QApplication::processEvents();
        for (const rt::Control* control : w.controls()) {
            const auto* label = dynamic_cast<const rt::Label*>(control);
            if (label == nullptr || w.TabPanel1().tabOf(*label) != tab) continue;
            const auto* widget = static_cast<const QLabel*>(label->platformWidget());
            const double needed =
                std::ceil(QFontMetricsF(widget->font()).horizontalAdvance(widget->text()));
            EXPECT_LE(needed, label->width()) << label->text();
            EXPECT_EQ(label->tooltip(), "") << label->text() << ": grown, not a tooltip";
        }
    }
    EXPECT_GE(w.PrefLabel(1)->width(), 106) << "ウインドウサイズ";
}

TEST_F(PrefWindowTest, EachChoiceWritesItsGlobalAtOnce) {
    PrefWindow& w = open();
    struct Choice {
        rt::PopupMenu* popup;
        std::int64_t row;
        std::function<bool()> written;
    };
    const Choice choices[] = {
        {&w.PopupColor(), 1, [] { return sysFontColor == rt::Color::fromRGB(0x333333); }},
        {&w.PopupColor(), 2, [] { return sysFontColor == rt::Color::fromRGB(0x4C4C4C); }},
        {&w.PopupColor(), 9, [] { return sysFontColor == rt::Color::fromRGB(0x808000); }},
        {&w.PopUpWindow(), 3, [] { return sysPaperType == "A3 縦" && sysWindowWidth == 1282; }},
        {&w.PopUpWindow(), 0, [] { return sysPaperType == "B5 縦" && sysWindowWidth == 786; }},
        {&w.PopupName(), 0, [] { return sysFontName == "Helvetica"; }},
        {&w.PopupSize(), 6, [] { return sysFontSize == 22; }},
        {&w.PopupVoice(), 6, [] { return selectVoice == "Ting-Ting"; }},
        {&w.PopupVoice(), 1, [] { return selectVoice == "Kyoko"; }},
    };
    for (const Choice& c : choices) {
        c.popup->setListIndex(c.row);
        EXPECT_TRUE(c.written()) << c.popup->name() << " row " << c.row;
    }

    // A click on a radio button, as the user gives it.
    static_cast<QAbstractButton*>(w.FileOpenBB(1)->platformWidget())->click();
    EXPECT_FALSE(OpenNewWindowFlag);
    EXPECT_FALSE(w.FileOpenBB(0)->value());
    w.FindButton(1)->setValue(true);
    EXPECT_TRUE(FindFlag) << "member 1 is the find panel";
    EXPECT_TRUE(w.FileOpenBB(1)->value()) << "the two pairs are independent";
    w.FindButton(0)->setValue(true);
    EXPECT_FALSE(FindFlag);
    w.FileOpenBB(0)->setValue(true);
    EXPECT_TRUE(OpenNewWindowFlag);
}

TEST_F(PrefWindowTest, OpeningSelectsTheRowsOfTheGlobalsIgnoringCase) {
    OpenNewWindowFlag = false;
    FindFlag = true;
    sysFontName = "osaka";
    sysFontSize = 20;
    sysFontColor = rt::Color::fromRGB(0x4C4C4C);
    sysPaperType = "b4 縦";
    selectVoice = "alex";
    PrefWindow& w = open();
    EXPECT_TRUE(w.FileOpenBB(1)->value());
    EXPECT_TRUE(w.FindButton(1)->value());
    EXPECT_EQ(w.PopupName().listIndex(), 1);
    EXPECT_EQ(w.PopupSize().text(), "20");
    EXPECT_EQ(w.PopupColor().text(), "アイアン(灰色)");
    EXPECT_EQ(w.PopUpWindow().text(), "B4 縦");
    EXPECT_EQ(w.PopupVoice().text(), "英語男(Alex)");
    EXPECT_FALSE(OpenNewWindowFlag);
    EXPECT_TRUE(FindFlag);
    EXPECT_EQ(w.tSelectVoice, selectVoice) << "the copies are taken after the selection";
    EXPECT_EQ(w.tSysWindowWidth, sysWindowWidth);
}

TEST_F(PrefWindowTest, ValuesNoRowHasKeepTheLayoutRowAndTheirGlobal) {
    sysFontName = "Comic";
    sysFontSize = 13;
    sysFontColor = rt::Color::fromRGB(0x123456);
    sysPaperType = "Letter";
    sysWindowWidth = 850;
    selectVoice = "Zarvox";
    const Globals before = globals();
    PrefWindow& w = open();
    EXPECT_EQ(w.PopupName().listIndex(), 7);
    EXPECT_EQ(w.PopupSize().listIndex(), 3);
    EXPECT_EQ(w.PopupColor().listIndex(), 0);
    EXPECT_EQ(w.PopUpWindow().text(), "A4 縦");
    EXPECT_EQ(w.PopupVoice().text(), "日本語女(Kyoko)");
    EXPECT_EQ(globals(), before);

    w.PopupSize().setListIndex(0);
    w.PBCancel().push();
    EXPECT_EQ(globals(), before) << "キャンセル puts back values no row has";
    EXPECT_TRUE(w.isClosed());
}

TEST_F(PrefWindowTest, CancelRestoresTheOpeningValuesAndDefaultsStayUntilThen) {
    {
        PrefWindow& w = open();
        w.PopUpWindow().setListIndex(3);
        w.PopupColor().setListIndex(5);
        w.PBCancel().push();
        EXPECT_EQ(globals(), Factory) << "both paper text and width come back";
        EXPECT_TRUE(w.isClosed());
    }
    {
        PrefWindow& w = open();
        w.FindButton(1)->setValue(true);
        w.PopupVoice().setListIndex(8);
        w.TabPanel1().setValue(1);
        w.PBDefort().push();
        EXPECT_EQ(globals(), DialogDefaults);
        EXPECT_FALSE(w.isClosed()) << "デフォルトに戻す leaves the dialog open";
        EXPECT_EQ(w.TabPanel1().value(), 1) << "and the tab in front";
        EXPECT_TRUE(w.FindButton(0)->value());
        EXPECT_EQ(w.PopupVoice().text(), "日本語女(Kyoko)");
        w.PBCancel().push();
        EXPECT_EQ(globals(), Factory) << "キャンセル after the defaults restores the opening";
    }
    {
        PrefWindow& w = open();
        w.PopupSize().setListIndex(0);
        w.PBDefort().push();
        w.PBClose().push();
        EXPECT_TRUE(w.isClosed());
        EXPECT_EQ(globals(), DialogDefaults);
    }
}

TEST_F(PrefWindowTest, ClosingKeepsTheChoices) {
    for (const bool byTitleBar : {false, true}) {
        ResetToFactoryDefaults();
        PrefWindow& w = open();
        w.PopupColor().setListIndex(1);
        w.PopupName().setListIndex(14);
        if (byTitleBar)
            EXPECT_TRUE(w.close());
        else
            w.PBClose().push();
        EXPECT_TRUE(w.isClosed());
        EXPECT_EQ(sysFontColor, rt::Color::fromRGB(0x333333));
        EXPECT_EQ(sysFontName, "游ゴシック体");
        // Reopening shows the row that was chosen.
        PrefWindow& again = open();
        EXPECT_EQ(again.PopupColor().text(), "タングステン(濃灰色)");
        EXPECT_EQ(again.PopupName().text(), "游ゴシック体");
    }
}

TEST_F(PrefWindowTest, EachOpeningStartsAfreshThroughTheImplicitInstance) {
    PrefWindow& first = PrefWindow::Instance();
    EXPECT_EQ(&PrefWindow::Instance(), &first) << "the open dialog is the one answered";
    EXPECT_EQ(PrefWindow::Existing(), &first);
    first.TabPanel1().setValue(1);
    first.PTF(0)->setText("someone");
    first.OCB(3)->setValue(true);
    const Globals before = globals();
    first.PBClose().push();
    EXPECT_EQ(globals(), before) << "the fields and boxes change nothing";
    EXPECT_EQ(PrefWindow::Existing(), nullptr);
    PrefWindow::Release();

    PrefWindow& second = PrefWindow::Instance();
    EXPECT_EQ(second.TabPanel1().value(), 0);
    EXPECT_EQ(second.PTF(0)->text(), "");
    EXPECT_FALSE(second.OCB(3)->value());
    second.PBClose().push();
}

TEST_F(PrefWindowTest, PrefaranceShowsTheDialogModalUntilItCloses) {
    App app;
    bool sawModal = false;
    QTimer::singleShot(0, [&] {
        PrefWindow* w = PrefWindow::Existing();
        ASSERT_NE(w, nullptr);
        auto* widget = static_cast<QWidget*>(w->platformWidget());
        sawModal = widget->isVisible() && widget->windowModality() == Qt::ApplicationModal;
        w->PopUpWindow().setListIndex(2);
        w->PBClose().push();
    });
    EXPECT_TRUE(app._Prefarance_Action());
    EXPECT_TRUE(sawModal);
    EXPECT_EQ(PrefWindow::Existing(), nullptr) << "the command returns once the dialog closed";
    EXPECT_EQ(sysPaperType, "B4 縦");
    EXPECT_EQ(sysWindowWidth, 1110);
}

// Shown from the menu, the dialog is a fixed-size dialog window over the window in front, with
// its title on screen and no minimise or maximise button; however it is left (by its buttons, by
// their keys, by the title bar), nothing stays blocked behind it.
TEST_F(PrefWindowTest, ADialogWindowOverTheDocumentThatLeavesNothingBlocked) {
    rt::Window document;
    document.setTitle("名称未設定");
    document.setBounds(60, 40, 700, 500);
    document.show();
    auto* documentWidget = static_cast<QWidget*>(document.platformWidget());
    ASSERT_TRUE(waitUntil([&] { return documentWidget->isVisible(); }));

    const auto key = [](PrefWindow& w, int code, Qt::KeyboardModifiers modifiers) {
        auto* top = static_cast<QWidget*>(w.platformWidget());
        top->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == top; }));
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : top;
        QKeyEvent press(QEvent::KeyPress, code, modifiers);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, code, modifiers);
        QApplication::sendEvent(target, &release);
    };
    struct Case {
        const char* how;
        std::function<void(PrefWindow&)> leave;
        bool restored; // the choice made in the dialog is taken back
    };
    const Case cases[] = {
        {"閉じる", [](PrefWindow& w) { w.PBClose().push(); }, false},
        {"Return", [&](PrefWindow& w) { key(w, Qt::Key_Return, Qt::NoModifier); }, false},
        {"keypad Enter", [&](PrefWindow& w) { key(w, Qt::Key_Enter, Qt::KeypadModifier); }, false},
        {"Escape", [&](PrefWindow& w) { key(w, Qt::Key_Escape, Qt::NoModifier); }, true},
        {"title bar", [](PrefWindow& w) { w.close(); }, false},
    };
    App app;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        ResetToFactoryDefaults();
        bool looked = false;
        QTimer::singleShot(0, [&] {
            PrefWindow* w = PrefWindow::Existing();
            ASSERT_NE(w, nullptr);
            auto* top = static_cast<QWidget*>(w->platformWidget());
            const Qt::WindowFlags flags = top->windowFlags();
            EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
            EXPECT_TRUE(flags & Qt::WindowTitleHint);
            EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
            EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
            EXPECT_FALSE(flags & Qt::FramelessWindowHint);
            EXPECT_EQ(top->minimumSize(), top->maximumSize()) << "fixed in size";
            ASSERT_NE(top->windowHandle(), nullptr);
            EXPECT_EQ(top->windowHandle()->transientParent(), documentWidget->windowHandle());
            EXPECT_NEAR(top->geometry().center().x(), documentWidget->geometry().center().x(), 1)
                << "centred over the document window";
            EXPECT_GE(top->geometry().top(), top->screen()->availableGeometry().top())
                << "the title bar stays on screen";
            w->PopupColor().setListIndex(4);
            looked = true;
            c.leave(*w);
            // A dialog left open would hang the test.
            if (PrefWindow::Existing() != nullptr) PrefWindow::Existing()->close();
        });
        EXPECT_TRUE(app._Prefarance_Action());
        EXPECT_TRUE(looked);
        EXPECT_EQ(PrefWindow::Existing(), nullptr) << "left by " << c.how;
        EXPECT_EQ(sysFontColor == rt::Color::fromRGB(0x000000), c.restored);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(QGuiApplication::modalWindow(), nullptr) << "nothing left blocking the document";
    }
}

} // namespace
