// A new document window: its design values, its properties after it has opened, its controls in
// creation order with their frames and anchoring, how they follow a resize, and the control sets.

#include "WindowTestSupport.h"

#include "app/GlobalModule.h"
#include "app/Pictures.h"
#include "menus/MainMenuBar.h"
#include "platform/runtime/controls/BevelButton.h"
#include "platform/runtime/controls/Canvas.h"
#include "platform/runtime/controls/Label.h"
#include "platform/runtime/controls/ListBox.h"
#include "platform/runtime/graphics/Picture.h"
#include "platform/runtime/controls/TextArea.h"
#include "platform/runtime/controls/TextField.h"
#include "platform/runtime/kernel/Timer.h"

#include <QCoreApplication>

namespace {

struct Frame {
    std::string control; // name, "#index" for members of a set
    double left, top, width, height;
    unsigned anchors;
};

constexpr unsigned L = rt::AnchorLeft, T = rt::AnchorTop, R = rt::AnchorRight, B = rt::AnchorBottom;

// "name#index" (built step by step: GCC 12 warns falsely on literal + temporary string).
std::string member(const std::string& name, std::int64_t index) {
    std::string text = name;
    text += '#';
    text += std::to_string(index);
    return text;
}

std::string label(const rt::Control& c) {
    return c.hasIndex() ? member(c.name(), c.index()) : c.name();
}

// Every control in creation order, with the frame it is given in window coordinates.
std::vector<Frame> designFrames() {
    std::vector<Frame> frames = {
        {"MainTextArea", 139, 0, 862, 901, L | T | R | B},
        {"EdgeCanvas", 983, 883, 16, 16, R | B},
        {"FutterCanvas", 0, 912, 985, 15, L | R | B},
        {"LB0", 15, 130, 112, 756, L | T | B},
    };
    auto body = [&](int i) {
        frames.push_back({member("bookBody", i), 35, 13.0 * i, 92, 13, L | T});
        frames.push_back(
            {member("bookTF", i), (i == 0 || i == 6) ? 35.0 : 36.0, 13.0 * i + 1, 90, 11, L | T});
    };
    auto head = [&](int i) {
        frames.push_back({member("bookHead", i), 15, 13.0 * i, 21, 13, L | T});
    };
    body(0), head(0), head(1), body(1), head(2), head(3), head(4), head(5), body(2), body(4),
        body(5), body(3), body(6), head(6), head(7), body(7), head(8), head(9), body(8), body(9);
    frames.push_back({"LeftCanvas", 0, 0, 15, 915, L | T | B});
    frames.push_back({"TabLeftCanvas", 399, -126, 400, 35, L | T});
    const double iconX[9] = {14, 46, 78, 115, 148, 180, 215, 248, 280};
    const double iconY[9] = {2, 2, -2, -2, 1, 1, 1, 1, 1};
    for (int i : {1, 0, 2, 3, 4, 5, 6, 7, 8})
        frames.push_back({member("BCV", i), 399 + iconX[i], -126 + iconY[i], 26, 26, L | T | B});
    frames.push_back({"TabRightCanvas", 398, -91, 500, 35, L | T});
    frames.push_back({"windowTitle", 400, -82, 190, 18, T | R | B});
    const double labelX[6] = {212, 244, 277, 306, 357, 385};
    const double labelW[6] = {36, 20, 30, 30, 30, 60};
    for (int i : {4, 5, 0, 1, 2, 3})
        frames.push_back({member("BarText", i), 398 + labelX[i], -79, labelW[i], 16,
                          i == 1 ? (T | R) : (T | R | B)});
    frames.push_back({"RollerCanvas", 127, 0, 1500, 7, L | T});
    return frames;
}

const Frame& frameOf(const std::vector<Frame>& frames, const std::string& control) {
    for (const Frame& f : frames)
        if (f.control == control) return f;
    throw std::out_of_range(control);
}

// The two title-bar accessory canvases and what they hold.
bool inTitleBar(const rt::Control& c) {
    for (const rt::Control* p = &c; p; p = p->parentControl())
        if (p->name() == "TabLeftCanvas" || p->name() == "TabRightCanvas") return true;
    return false;
}

} // namespace

class MainWindowLayout : public WindowTest {};

TEST_F(MainWindowLayout, DesignValuesOfTheWindow) {
    auto w = makeWindow(true);
    EXPECT_EQ(w->title(), "Velmarin");
    EXPECT_EQ(w->width(), 1000);
    EXPECT_EQ(w->height(), 900);
    EXPECT_EQ(w->menuBar(), &TheMainMenuBar());
    // Never smaller than 700 × 500.
    w->setBounds(w->left(), w->top(), 300, 200);
    QCoreApplication::processEvents();
    EXPECT_GE(w->width(), 700);
    EXPECT_GE(w->height(), 500);
}

TEST_F(MainWindowLayout, ControlsInCreationOrderWithTheirFramesAndAnchors) {
    auto w = makeWindow();
    const std::vector<Frame> expected = designFrames();
    const auto& controls = w->controls();
    ASSERT_EQ(controls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const rt::Control& c = *controls[i];
        const Frame& f = expected[i];
        SCOPED_TRACE(f.control);
        EXPECT_EQ(label(c), f.control);
        if (inTitleBar(c)) {
            // The Open step has moved the accessory canvases into the title bar: their children
            // keep their places inside them.
            if (const rt::Control* canvas = c.parentControl()) {
                const Frame& p = frameOf(expected, label(*canvas));
                EXPECT_EQ(c.left() - canvas->left(), f.left - p.left);
                EXPECT_EQ(c.top() - canvas->top(), f.top - p.top);
            }
        } else {
            EXPECT_EQ(c.left(), f.left);
            EXPECT_EQ(c.top(), f.top);
        }
        EXPECT_EQ(c.width(), f.width);
        EXPECT_EQ(c.height(), f.height);
        EXPECT_EQ(c.anchors(), f.anchors);
        EXPECT_EQ(c.visible(), c.name() != "bookTF");
    }
    // Children lie in their parents.
    EXPECT_EQ(w->EdgeCanvas()->parentControl(), w->MainTextArea());
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(w->bookTF(i)->parentControl(), w->bookBody(i)) << i;
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(w->BCV(i)->parentControl(), w->TabLeftCanvas()) << i;
    EXPECT_EQ(w->windowTitle()->parentControl(), w->TabRightCanvas());
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(w->BarText(i)->parentControl(), w->TabRightCanvas()) << i;
}

TEST_F(MainWindowLayout, ControlsFollowAResize) {
    auto w = makeWindow(true);
    w->setBounds(w->left(), w->top(), 1200, 1000); // 200 wider, 100 higher
    QCoreApplication::processEvents();
    ASSERT_EQ(w->width(), 1200);
    ASSERT_EQ(w->height(), 1000);
    const std::vector<Frame> after = {
        {"MainTextArea", 139, 0, 1062, 1001, 0},  {"EdgeCanvas", 1183, 983, 16, 16, 0},
        {"FutterCanvas", 0, 1012, 1185, 15, 0},   {"LB0", 15, 130, 112, 856, 0},
        {"LeftCanvas", 0, 0, 15, 1015, 0},        {"RollerCanvas", 127, 0, 1500, 7, 0},
        {"bookBody#9", 35, 117, 92, 13, 0},       {"bookHead#4", 15, 52, 21, 13, 0},
    };
    for (const Frame& f : after) {
        SCOPED_TRACE(f.control);
        const rt::Control* c = nullptr;
        for (const rt::Control* each : w->controls())
            if (label(*each) == f.control) c = each;
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->left(), f.left);
        EXPECT_EQ(c->top(), f.top);
        EXPECT_EQ(c->width(), f.width);
        EXPECT_EQ(c->height(), f.height);
    }
    // The accessory canvases stand in the title bar and keep the widths they take there.
    EXPECT_EQ(w->TabLeftCanvas()->width(), 400);
    EXPECT_EQ(w->TabRightCanvas()->width(), 500);
}

TEST_F(MainWindowLayout, PropertiesOfAnOpenedWindow) {
    auto w = makeWindow();
    // The Open step's switches: ruler shown, smart and automatic features off.
    EXPECT_TRUE(w->ShowRolerFlag);
    EXPECT_TRUE(w->InspectorBarFlag);
    EXPECT_FALSE(w->SmartFlag);
    EXPECT_FALSE(w->AutoFlag);
    EXPECT_EQ(w->WindowMaskColor, rt::Color::fromRGBA(255, 255, 255, 0));
    EXPECT_EQ(w->selectDB, "Books00");
    EXPECT_EQ(w->selectHBB, 0);
    // Everything else as the window object was made.
    EXPECT_FALSE(w->textChangFlag);
    EXPECT_EQ(w->textCount, 0);
    EXPECT_EQ(w->KeyDownCount, 0);
    EXPECT_EQ(w->XX, 0);
    EXPECT_EQ(w->YY, 0);
    EXPECT_EQ(w->windowclick, 0);
    EXPECT_FALSE(w->OrientationFlag);
    EXPECT_EQ(w->selectFontNo, 0);
    EXPECT_FALSE(w->TranspearentFlag);
    EXPECT_FALSE(w->bookTitleEditing);
    EXPECT_EQ(w->ColorMenuIndex, 0);
    EXPECT_EQ(w->zoomMenuIndex, 0);
    EXPECT_FALSE(w->TextViewSetAFlag);
    EXPECT_FALSE(w->TextViewSetSFlag);
    EXPECT_FALSE(w->TitleBarFlag);
    ASSERT_TRUE(w->WindowBack);
    EXPECT_EQ(w->WindowBack->width(), int(w->width()));
    EXPECT_EQ(w->WindowBack->height(), int(w->height()));
    ASSERT_TRUE(w->WindowMask);
}

TEST_F(MainWindowLayout, LooksOfTheControls) {
    GlobalModule::bookTitles = {"小説", "", "日記", "", "", "", "", "", "", "最後"};
    auto w = makeWindow();
    for (int i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // Book 0's two buttons are pressed, no others.
        EXPECT_EQ(w->bookBody(i)->value(), i == 0);
        EXPECT_EQ(w->bookHead(i)->value(), i == 0);
        EXPECT_EQ(w->bookHead(i)->caption(), "0" + std::to_string(i).append(":"));
        EXPECT_EQ(w->bookHead(i)->captionAlignment(), rt::TextAlignment::Left);
        EXPECT_EQ(w->bookBody(i)->captionAlignment(), rt::TextAlignment::Center);
        EXPECT_EQ(w->bookBody(i)->textSize(), 9);
        EXPECT_EQ(w->bookBody(i)->tooltip(), (i == 0 || i == 6) ? "データ" : "");
        EXPECT_EQ(w->bookTF(i)->tooltip(), i == 0 ? "データフォルダ" : "");
        EXPECT_EQ(w->bookTF(i)->hasFocusRing(), i == 1 || i == 7);
        EXPECT_FALSE(w->bookTF(i)->hasBorder());
        EXPECT_EQ(w->bookTF(i)->backgroundColor(), rt::Color::fromRGB(0xEAEAEA));
        EXPECT_EQ(w->bookTF(i)->text(), "");
    }
    // Captions from the stored titles, the folder name where a title is empty.
    EXPECT_EQ(w->bookBody(0)->caption(), "小説");
    EXPECT_EQ(w->bookBody(1)->caption(), "Books01");
    EXPECT_EQ(w->bookBody(2)->caption(), "日記");
    EXPECT_EQ(w->bookBody(9)->caption(), "最後");

    rt::ListBox& list = *w->LB0();
    EXPECT_EQ(list.columnCount(), 1);
    EXPECT_EQ(list.heading(0), "ファイル名");
    EXPECT_EQ(list.tooltip(), "データーファイル");
    EXPECT_EQ(list.textFont(), "Osaka");
    EXPECT_EQ(list.textSize(), 9);
    EXPECT_EQ(list.columnAlignment(0), rt::TextAlignment::Center);
    EXPECT_TRUE(list.enableDrag());
    EXPECT_TRUE(list.enableDragReorder());

    rt::TextArea& area = *w->MainTextArea();
    EXPECT_EQ(area.backgroundColor(), rt::Color::fromRGB(0xFFFEFE));
    EXPECT_EQ(area.text(), "");

    // Backdrops: the corner and footer pictures, the idle icons, the ruler strip from Open.
    EXPECT_EQ(w->EdgeCanvas()->backdrop(), Pictures::Edge());
    EXPECT_EQ(w->FutterCanvas()->backdrop(), Pictures::Futter());
    EXPECT_FALSE(w->LeftCanvas()->backdrop());
    EXPECT_EQ(w->RollerCanvas()->backdrop(), Pictures::RoolerSize());
    const std::vector<Pictures::PicturePtr> idle = {
        Pictures::RullerB(), Pictures::SubBarB(),        Pictures::AutomB(),
        Pictures::SmertB(),  Pictures::TextBackColorB(), Pictures::TranspearentIconB(),
        Pictures::ZoomB(),   Pictures::TableB(),         Pictures::LinkB()};
    const std::vector<std::string> tips = {
        "ルーラー表示",     "サブバー表示",   "オート機能追加",   "スマート機能追加", "背景色",
        "背景を透明にする", "文字を拡大縮小", "テーブル作成消去", "リンク作成消去"};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(idle[std::size_t(i)]);
        EXPECT_EQ(w->BCV(i)->backdrop(), idle[std::size_t(i)]);
        EXPECT_EQ(w->BCV(i)->tooltip(), tips[std::size_t(i)]);
    }

    // The status labels with their design texts; the zoom factor written by Open.
    EXPECT_EQ(w->windowTitle()->text(), "名称未設定");
    EXPECT_EQ(w->windowTitle()->textSize(), 14.0f);
    const std::vector<std::string> texts = {"拡大 :", "1", "行数:", "0", "語数:", "0"};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(w->BarText(i)->text(), texts[std::size_t(i)]);
        EXPECT_EQ(w->BarText(i)->textSize(), 12.0f);
        EXPECT_EQ(w->BarText(i)->textColor(), rt::Color::fromRGB(0x4C4C4C));
        EXPECT_TRUE(w->BarText(i)->transparent());
    }
}

TEST_F(MainWindowLayout, SetAccessorsAnswerNothingForAMissingIndex) {
    auto w = makeWindow();
    for (std::int64_t i = 0; i < 10; ++i) {
        ASSERT_NE(w->bookBody(i), nullptr);
        EXPECT_EQ(w->bookBody(i)->index(), i);
        EXPECT_EQ(w->bookHead(i)->index(), i);
        EXPECT_EQ(w->bookTF(i)->index(), i);
    }
    EXPECT_EQ(w->bookBody(10), nullptr);
    EXPECT_EQ(w->bookHead(-1), nullptr);
    EXPECT_EQ(w->bookTF(10), nullptr);
    EXPECT_NE(w->BCV(8), nullptr);
    EXPECT_EQ(w->BCV(9), nullptr);
    EXPECT_NE(w->BarText(5), nullptr);
    EXPECT_EQ(w->BarText(6), nullptr);
}

TEST_F(MainWindowLayout, Timers) {
    auto w = makeWindow();
    EXPECT_EQ(w->OpenTimer()->mode(), rt::Timer::Mode::Off);
    EXPECT_EQ(w->OpenTimer()->period(), 2000);
    EXPECT_FALSE(w->OpenTimer()->fire()) << "nothing starts it";
    for (rt::Timer* t : {w->ClipBordTimer(), w->TextCountTimer()}) {
        EXPECT_EQ(t->mode(), rt::Timer::Mode::Multiple) << "running from the build";
        EXPECT_EQ(t->period(), 1000);
    }
}

TEST_F(MainWindowLayout, TwoWindowsKeepSeparateState) {
    auto a = makeWindow();
    auto b = makeWindow();
    editText(*a, "一つ目の窓");
    a->MainTextArea()->KeyDown("x");
    a->bookBody_Action(*a->bookBody(3));
    EXPECT_EQ(b->MainTextArea()->text(), "");
    EXPECT_FALSE(b->textChangFlag);
    EXPECT_EQ(b->KeyDownCount, 0);
    EXPECT_EQ(b->selectDB, "Books00");
    EXPECT_TRUE(b->bookBody(0)->value());
    EXPECT_NE(a->MainTextArea(), b->MainTextArea());
    EXPECT_NE(a->ClipBordTimer(), b->ClipBordTimer());
    a->Event_Deactivate();
    EXPECT_EQ(b->ClipBordTimer()->mode(), rt::Timer::Mode::Multiple);
    // Each window runs its own menu handlers.
    rt::MenuItem* fileNew = TheMainMenuBar().find("FileNew");
    ASSERT_NE(fileNew, nullptr);
    a->textChangFlag = false;
    EXPECT_TRUE(a->menuHandlers().invoke(*fileNew));
    EXPECT_EQ(a->MainTextArea()->text(), "");
    b->MainTextArea()->setText("残る");
    EXPECT_EQ(b->MainTextArea()->text(), "残る");
}

TEST_F(MainWindowLayout, TheDefaultWindowIsMadeOnceAndAnewAfterItClosed) {
    MainWindow& first = TheMainWindow();
    EXPECT_EQ(&TheMainWindow(), &first);
    EXPECT_FALSE(first.visible()) << "the caller shows it";
    ASSERT_TRUE(first.close());
    MainWindow& second = TheMainWindow();
    EXPECT_NE(&second, &first);
    EXPECT_FALSE(second.isClosed());
    second.close();
}
