// Building a document window: its design values, its controls in their creation order with their
// design values and handlers, the accessors of the control sets, and the default window.

#include "window/MainWindow.h"

#include "app/Pictures.h"
#include "menus/MainMenuBar.h"
#include "platform/objc/ViewHandles.h"
#include "platform/runtime/controls/BevelButton.h"
#include "platform/runtime/controls/Canvas.h"
#include "platform/runtime/kernel/DragItem.h"
#include "platform/runtime/controls/Label.h"
#include "platform/runtime/controls/ListBox.h"
#include "platform/runtime/controls/TextArea.h"
#include "platform/runtime/controls/TextField.h"
#include "platform/runtime/kernel/Timer.h"
#include "window/WindowText.h"

namespace {

constexpr unsigned kLeftTop = rt::AnchorLeft | rt::AnchorTop;
constexpr unsigned kLeftTopBottom = rt::AnchorLeft | rt::AnchorTop | rt::AnchorBottom;

void placeIn(rt::Control& control, MainWindow& window, double left, double top, double width,
             double height, unsigned anchors, rt::Control* parent = nullptr) {
    control.setBounds(left, top, width, height);
    control.setAnchors(anchors);
    control.embedIn(window, parent);
}

// Design values of a canvas of the layout: transparent, no focus, no tooltip.
void placeCanvas(rt::Canvas& canvas, MainWindow& window, const char* name, double left, double top,
                 double width, double height, unsigned anchors, rt::Control* parent = nullptr) {
    canvas.setName(name);
    canvas.setTransparent(true);
    placeIn(canvas, window, left, top, width, height, anchors, parent);
}

// The nine icon canvases of the icon bar: position in the left accessory, idle picture, tooltip.
struct IconDesign {
    double x, y;
    Pictures::PicturePtr (*idle)();
    const char* tooltip;
};
constexpr IconDesign kIconDesigns[9] = {
    {14, 2, Pictures::RullerB, "ルーラー表示"},
    {46, 2, Pictures::SubBarB, "サブバー表示"},
    {78, -2, Pictures::AutomB, "オート機能追加"},
    {115, -2, Pictures::SmertB, "スマート機能追加"},
    {148, 1, Pictures::TextBackColorB, "背景色"},
    {180, 1, Pictures::TranspearentIconB, "背景を透明にする"},
    {215, 1, Pictures::ZoomB, "文字を拡大縮小"},
    {248, 1, Pictures::TableB, "テーブル作成消去"},
    {280, 1, Pictures::LinkB, "リンク作成消去"},
};

// The status labels of the right accessory: position, width, design text.
struct LabelDesign {
    double x, width;
    const char* text;
};
constexpr LabelDesign kBarTextDesigns[6] = {
    {212, 36, "拡大 :"}, {244, 20, "1.0"},   {277, 30, "行数:"},
    {306, 30, "0"},      {357, 30, "語数:"}, {385, 60, "0"},
};

} // namespace

namespace {

MainWindow*& defaultWindow() {
    static MainWindow* window = nullptr;
    return window;
}

} // namespace

MainWindow::MainWindow()
    : bookBody_("bookBody"), bookTF_("bookTF"), bookHead_("bookHead"), bcv_("BCV"),
      barText_("BarText") {
    Layout();
    CreateControls();
    AddMenuHandlers();
    BindWindowEvents();
    openControls();
}

MainWindow::~MainWindow() {
    if (defaultWindow() == this) defaultWindow() = nullptr;
}

void MainWindow::Layout() {
    setMenuBar(&TheMainMenuBar());
    setBounds(left(), top(), 1000, 900);
    setPlacement(Placement::ParentWindow);
    setMinimumSize(700, 500);
    setTitle("Velmarin");
}

void MainWindow::CreateControls() {
    using rt::TextAlignment;
    const rt::Color black = rt::Color::fromRGB(0x000000);

    openTimer_ = std::make_unique<rt::Timer>();
    openTimer_->setMode(rt::Timer::Mode::Off);
    openTimer_->setPeriod(2000);
    openTimer_->Action = [this] { OpenTimer_Action(*openTimer_); };

    mainTextArea_ = std::make_unique<rt::TextArea>();
    {
        rt::TextArea& area = *mainTextArea_;
        area.setName("MainTextArea");
        area.setStyled(true);
        area.setHasVerticalScrollBar(true);
        area.setHasHorizontalScrollBar(false);
        area.setHasBorder(true);
        area.setHideSelectionWhenInactive(true);
        area.setAcceptTabs(true);
        area.setReadOnly(false);
        area.setTabStop(false);
        area.setTransparent(false);
        area.setBackgroundColor(rt::Color::fromRGB(0xFFFEFE));
        area.setTextColor(black);
        area.setTextFont("System");
        area.setTextSize(20);
        area.setText("");
        placeIn(area, *this, 139, 0, 862, 901, rt::AnchorAll);
        area.Open = [this, &area] { MainTextArea_Open(area); };
        area.DropObject = [this, &area] { MainTextArea_DropObject(area); };
        area.EnableMenuItems = [this, &area] { MainTextArea_EnableMenuItems(area); };
        area.ConstructContextualMenu = [this, &area](rt::MenuItem& base, int x, int y) {
            return MainTextArea_ConstructContextualMenu(area, base, x, y);
        };
        area.ContextualMenuAction = [this, &area](rt::MenuItem& item) {
            return MainTextArea_ContextualMenuAction(area, item);
        };
        area.TextChange = [this, &area] { MainTextArea_TextChange(area); };
        area.KeyDown = [this, &area](const std::string& key) {
            return MainTextArea_KeyDown(area, key);
        };
        area.Edited = [this, &area] { MainTextArea_Edited(area); };
        area.SelChange = [this, &area] { MainTextArea_SelChange(area); };
        area.MouseDown = [this, &area](int x, int y) { return MainTextArea_MouseDown(area, x, y); };
        area.MouseMove = [this, &area](int x, int y) { MainTextArea_MouseMove(area, x, y); };
        area.MouseUp = [this, &area](int x, int y) { MainTextArea_MouseUp(area, x, y); };
    }

    edgeCanvas_ = std::make_unique<rt::Canvas>();
    edgeCanvas_->setBackdrop(Pictures::Edge());
    placeCanvas(*edgeCanvas_, *this, "EdgeCanvas", 983, 883, 16, 16,
                rt::AnchorRight | rt::AnchorBottom, mainTextArea_.get());

    futterCanvas_ = std::make_unique<rt::Canvas>();
    futterCanvas_->setBackdrop(Pictures::Futter());
    placeCanvas(*futterCanvas_, *this, "FutterCanvas", 0, 912, 985, 15,
                rt::AnchorLeft | rt::AnchorRight | rt::AnchorBottom);

    clipBordTimer_ = std::make_unique<rt::Timer>();
    clipBordTimer_->setPeriod(1000);
    clipBordTimer_->Action = [this] { ClipBordTimer_Action(*clipBordTimer_); };
    clipBordTimer_->setMode(rt::Timer::Mode::Multiple);

    textCountTimer_ = std::make_unique<rt::Timer>();
    textCountTimer_->setPeriod(1000);
    textCountTimer_->Action = [this] { TextCountTimer_Action(*textCountTimer_); };
    textCountTimer_->setMode(rt::Timer::Mode::Multiple);

    lb0_ = std::make_unique<rt::ListBox>();
    {
        rt::ListBox& list = *lb0_;
        list.setName("LB0");
        list.setColumnCount(1);
        list.setColumnWidths("100%");
        list.setHasHeading(true);
        list.setHeading(0, "ファイル名");
        list.setTooltip("データーファイル");
        list.setTextFont("Osaka");
        list.setTextSize(9);
        list.setGridLinesHorizontal(rt::ListBox::GridLine::ThinDotted);
        list.setGridLinesVertical(rt::ListBox::GridLine::Default);
        list.setHasBorder(true);
        list.setScrollBarVertical(true);
        list.setScrollBarHorizontal(false);
        list.setTransparent(true);
        list.setShowDropIndicator(true);
        placeIn(list, *this, 15, 130, 112, 756, kLeftTopBottom);
        list.DoubleClick = [this, &list] { LB0_DoubleClick(list); };
        list.DragRow = [this, &list](rt::DragItem& drag, int row) {
            return LB0_DragRow(list, drag, row);
        };
        list.Open = [this, &list] { LB0_Open(list); };
        list.CellBackgroundPaint = [this, &list](rt::Graphics& g, int row, int column) {
            return LB0_CellBackgroundPaint(list, g, row, column);
        };
        list.MouseDown = [this, &list](int x, int y) { return LB0_MouseDown(list, x, y); };
        list.MouseDrag = [this, &list](int x, int y) { LB0_MouseDrag(list, x, y); };
        list.MouseUp = [this, &list](int x, int y) { LB0_MouseUp(list, x, y); };
        list.DropObject = [this, &list](rt::DragItem& item, rt::DragAction action) {
            LB0_DropObject(list, item, action);
        };
        list.KeyDown = [this, &list](const std::string& key) { return LB0_KeyDown(list, key); };
        list.Change = [this, &list] { LB0_Change(list); };
    }

    // The book shelf. Book i's row stands at 13 × i; head and body overlap by one point and the
    // title field lies inside the body, one point in from its left and top edges (flush left for
    // books 0 and 6).
    auto makeBody = [this, black](std::int64_t i) {
        rt::BevelButton& body = bookBody_.create(i);
        body.setCaption(windowtext::bookFolderName(i));
        body.setCaptionAlignment(rt::TextAlignment::Center);
        body.setTextFont("System");
        body.setTextSize(9);
        body.setTextColor(black);
        body.setValue(i == 0);
        if (i == 0 || i == 6) body.setTooltip("データ");
        placeIn(body, *this, 35, 13.0 * double(i), 92, 13, kLeftTop);
        decltype(bookBody_)::bind(body, &rt::BevelButton::Action,
                                  [this](rt::BevelButton& b) { bookBody_Action(b); });
        decltype(bookBody_)::bind(body, &rt::Control::Open,
                                  [this](rt::BevelButton& b) { bookBody_Open(b); });

        rt::TextField& field = bookTF_.create(i);
        field.setVisible(false);
        field.setHasBorder(false);
        field.setBackgroundColor(rt::Color::fromRGB(0xEAEAEA));
        field.setTextColor(black);
        field.setTextFont("System");
        field.setTextSize(9);
        field.setAlignment(rt::TextAlignment::Center);
        field.setText("");
        field.setHasFocusRing(i == 1 || i == 7);
        if (i == 0) field.setTooltip("データフォルダ");
        const double fieldLeft = (i == 0 || i == 6) ? 35 : 36;
        placeIn(field, *this, fieldLeft, 13.0 * double(i) + 1, 90, 11, kLeftTop, &body);
        decltype(bookTF_)::bind(field, &rt::TextField::TextChange,
                                [this](rt::TextField& f) { bookTF_TextChange(f); });
        decltype(bookTF_)::bind(
            field, &rt::TextField::KeyDown,
            [this](rt::TextField& f, const std::string& key) { return bookTF_KeyDown(f, key); });
    };
    auto makeHead = [this, black](std::int64_t i) {
        rt::BevelButton& head = bookHead_.create(i);
        std::string caption = "0";
        caption += std::to_string(i);
        caption += ':';
        head.setCaption(caption);
        head.setCaptionAlignment(rt::TextAlignment::Left);
        head.setTextFont("System");
        head.setTextSize(9);
        head.setTextColor(black);
        head.setValue(false);
        placeIn(head, *this, 15, 13.0 * double(i), 21, 13, kLeftTop);
        decltype(bookHead_)::bind(head, &rt::BevelButton::Action,
                                  [this](rt::BevelButton& b) { bookHead_Action(b); });
        decltype(bookHead_)::bind(head, &rt::Control::LostFocus,
                                  [this](rt::BevelButton& b) { bookHead_LostFocus(b); });
        decltype(bookHead_)::bind(head, &rt::Control::Open,
                                  [this](rt::BevelButton& b) { bookHead_Open(b); });
    };
    // The order in which the shelf was laid out, which also decides how overlapping buttons stack.
    makeBody(0);
    makeHead(0);
    makeHead(1);
    makeBody(1);
    for (std::int64_t i : {2, 3, 4, 5})
        makeHead(i);
    for (std::int64_t i : {2, 4, 5, 3, 6})
        makeBody(i);
    makeHead(6);
    makeHead(7);
    makeBody(7);
    makeHead(8);
    makeHead(9);
    makeBody(8);
    makeBody(9);

    leftCanvas_ = std::make_unique<rt::Canvas>();
    placeCanvas(*leftCanvas_, *this, "LeftCanvas", 0, 0, 15, 915, kLeftTopBottom);

    // The title-bar accessories. Until the Open step hands them to the title bar they lie above
    // the content area, out of sight. Children are placed in window coordinates.
    tabLeftCanvas_ = std::make_unique<rt::Canvas>();
    placeCanvas(*tabLeftCanvas_, *this, "TabLeftCanvas", 399, -126, 400, 35, kLeftTop);
    for (std::int64_t i : {1, 0, 2, 3, 4, 5, 6, 7, 8}) {
        const IconDesign& design = kIconDesigns[i];
        rt::Canvas& icon = bcv_.create(i);
        icon.setBackdrop(design.idle());
        icon.setTransparent(true);
        icon.setTooltip(design.tooltip);
        placeIn(icon, *this, 399 + design.x, -126 + design.y, 26, 26, kLeftTopBottom,
                tabLeftCanvas_.get());
        decltype(bcv_)::bind(icon, &rt::Canvas::MouseDown, [this](rt::Canvas& c, int x, int y) {
            return BCV_MouseDown(c, x, y);
        });
        decltype(bcv_)::bind(icon, &rt::Control::Open, [this](rt::Canvas& c) { BCV_Open(c); });
        decltype(bcv_)::bind(icon, &rt::Canvas::MouseEnter,
                             [this](rt::Canvas& c) { BCV_MouseEnter(c); });
        decltype(bcv_)::bind(icon, &rt::Canvas::MouseExit,
                             [this](rt::Canvas& c) { BCV_MouseExit(c); });
        decltype(bcv_)::bind(icon, &rt::Canvas::MouseUp,
                             [this](rt::Canvas& c, int x, int y) { BCV_MouseUp(c, x, y); });
        decltype(bcv_)::bind(icon, &rt::Canvas::ConstructContextualMenu,
                             [this](rt::Canvas& c, rt::MenuItem& base, int x, int y) {
                                 return BCV_ConstructContextualMenu(c, base, x, y);
                             });
        decltype(bcv_)::bind(icon, &rt::Canvas::ContextualMenuAction,
                             [this](rt::Canvas& c, rt::MenuItem& item) {
                                 return BCV_ContextualMenuAction(c, item);
                             });
    }

    tabRightCanvas_ = std::make_unique<rt::Canvas>();
    placeCanvas(*tabRightCanvas_, *this, "TabRightCanvas", 398, -91, 500, 35, kLeftTop);
    const rt::Color labelColor = rt::Color::fromRGB(0x4C4C4C);
    auto styleLabel = [&labelColor](rt::Label& label, float size, const char* text) {
        label.setTextFont("System");
        label.setTextSize(size);
        label.setBold(false);
        label.setItalic(false);
        label.setUnderline(false);
        label.setAlignment(rt::TextAlignment::Default);
        label.setTextColor(labelColor);
        label.setTransparent(true);
        label.setMultiline(false);
        label.setSelectable(false);
        label.setText(text);
    };
    constexpr unsigned kTopRightBottom = rt::AnchorTop | rt::AnchorRight | rt::AnchorBottom;
    windowTitle_ = std::make_unique<rt::Label>();
    windowTitle_->setName("windowTitle");
    styleLabel(*windowTitle_, 14, "名称未設定");
    placeIn(*windowTitle_, *this, 398 + 2, -91 + 9, 190, 18, kTopRightBottom, tabRightCanvas_.get());
    for (std::int64_t i : {4, 5, 0, 1, 2, 3}) {
        const LabelDesign& design = kBarTextDesigns[i];
        rt::Label& label = barText_.create(i);
        styleLabel(label, 12, design.text);
        placeIn(label, *this, 398 + design.x, -91 + 12, design.width, 16,
                i == 1 ? (rt::AnchorTop | rt::AnchorRight) : kTopRightBottom, tabRightCanvas_.get());
    }
    // The two counts show their numbers whole, however long they grow.
    barText_(3)->setKeepsTextWhole(true);
    barText_(5)->setKeepsTextWhole(true);

    rollerCanvas_ = std::make_unique<rt::Canvas>();
    placeCanvas(*rollerCanvas_, *this, "RollerCanvas", 127, 0, 1500, 7, kLeftTop);
}

// The window's own events, bound to its handlers.
void MainWindow::BindWindowEvents() {
    Open = [this] { Event_Open(); };
    CancelClose = [this](bool quitting) { return Event_CancelClose(quitting); };
    Close = [this] { Event_Close(); };
    Activate = [this] { Event_Activate(); };
    Deactivate = [this] { Event_Deactivate(); };
    EnableMenuItems = [this] { Event_EnableMenuItems(); };
    Resized = [this] { Event_Resized(); };
    Resizing = [this] { Event_Resizing(); };
    ScaleFactorChanged = [this] { Event_ScaleFactorChanged(); };
    Paint = [this](rt::Graphics&) { Event_Paint(); };
    MouseDown = [this](int x, int y) { return Event_MouseDown(x, y); };
    MouseDrag = [this](int x, int y) { Event_MouseDrag(x, y); };
    MouseUp = [this](int x, int y) { Event_MouseUp(x, y); };
    DropObject = [this](rt::DragItem& item, rt::DragAction action) {
        Event_DropObject(item, action);
    };
    ConstructContextualMenu = [this](rt::MenuItem& base, int x, int y) {
        return Event_ConstructContextualMenu(base, x, y);
    };
    ContextualMenuAction = [this](rt::MenuItem& item) { return Event_ContextualMenuAction(item); };
}

rt::BevelButton* MainWindow::bookBody(std::int64_t index) const {
    return bookBody_(index);
}
rt::TextField* MainWindow::bookTF(std::int64_t index) const {
    return bookTF_(index);
}
rt::BevelButton* MainWindow::bookHead(std::int64_t index) const {
    return bookHead_(index);
}
rt::Canvas* MainWindow::BCV(std::int64_t index) const {
    return bcv_(index);
}
rt::Label* MainWindow::BarText(std::int64_t index) const {
    return barText_(index);
}

// The icon bar's handlers are in MainWindowIconBar.cpp.

// The native view of a control, for the title-bar accessories.
objc::Id MainWindow::nativeViewOf(const rt::Control* control) {
    return objc::viewHandle(control);
}

// The default window: while it is open, that one; once it has closed, the front-most other open
// document window, else a new one (made, opened and kept). A closed window is kept too: its widgets
// must not be torn down from inside its own close.
MainWindow& TheMainWindow() {
    MainWindow*& window = defaultWindow();
    if (window && !window->isClosed()) return *window;
    window = nullptr;
    for (rt::Window* open : rt::Window::windows()) {
        if (auto* other = dynamic_cast<MainWindow*>(open); other && !other->isClosed()) {
            window = other;
            break;
        }
    }
    if (!window) window = new MainWindow;
    return *window;
}
