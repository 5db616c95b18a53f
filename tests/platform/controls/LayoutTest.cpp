// Frames of anchored controls before and after the window changes size.
#include "ControlsFixture.h"

#include "platform/runtime/controls/Canvas.h"
#include "platform/runtime/controls/Label.h"
#include "platform/runtime/controls/TextField.h"

namespace {

using namespace controls_test;

struct Frame {
    int left, top, width, height;
    friend bool operator==(const Frame&, const Frame&) = default;
};

std::ostream& operator<<(std::ostream& out, const Frame& f) {
    return out << "(" << f.left << ", " << f.top << ", " << f.width << ", " << f.height << ")";
}

Frame frameOf(const rt::Control& c) {
    return {int(c.left()), int(c.top()), int(c.width()), int(c.height())};
}

struct AnchorCase {
    const char* what;
    unsigned anchors;
    Frame before, after; // the content grows from 400 × 300 to 500 × 360
};

const AnchorCase anchorCases[] = {
    {"left top stays", rt::AnchorLeft | rt::AnchorTop, {10, 20, 50, 30}, {10, 20, 50, 30}},
    {"no anchor stays", rt::AnchorNone, {10, 20, 50, 30}, {10, 20, 50, 30}},
    {"right top moves right", rt::AnchorRight | rt::AnchorTop, {10, 20, 50, 30}, {110, 20, 50, 30}},
    {"left bottom moves down",
     rt::AnchorLeft | rt::AnchorBottom,
     {10, 20, 50, 30},
     {10, 80, 50, 30}},
    {"right bottom moves both",
     rt::AnchorRight | rt::AnchorBottom,
     {10, 20, 50, 30},
     {110, 80, 50, 30}},
    {"left right stretches",
     rt::AnchorLeft | rt::AnchorRight | rt::AnchorTop,
     {10, 20, 50, 30},
     {10, 20, 150, 30}},
    {"top bottom stretches",
     rt::AnchorLeft | rt::AnchorTop | rt::AnchorBottom,
     {10, 20, 50, 30},
     {10, 20, 50, 90}},
    {"all four stretch both ways", rt::AnchorAll, {139, 0, 262, 301}, {139, 0, 362, 361}},
    // Below the content's bottom edge, as a footer strip lies: it keeps that distance.
    {"below the bottom edge keeps its distance",
     rt::AnchorLeft | rt::AnchorRight | rt::AnchorBottom,
     {0, 312, 385, 15},
     {0, 372, 485, 15}},
    {"above the top edge stays",
     rt::AnchorLeft | rt::AnchorTop,
     {399, -126, 400, 35},
     {399, -126, 400, 35}},
};

class LayoutTest : public ControlsTest {};

TEST_F(LayoutTest, AnchoredControlsFollowTheWindow) {
    makeWindow(400, 300);
    std::vector<std::unique_ptr<rt::Canvas>> canvases;
    for (const AnchorCase& c : anchorCases) {
        auto canvas = std::make_unique<rt::Canvas>();
        canvas->setBounds(c.before.left, c.before.top, c.before.width, c.before.height);
        canvas->setAnchors(c.anchors);
        canvas->embedIn(*window);
        canvases.push_back(std::move(canvas));
    }
    // Placed before the window is shown, as a window builds its controls.
    showWindow();
    for (std::size_t i = 0; i < canvases.size(); ++i)
        EXPECT_EQ(frameOf(*canvases[i]), anchorCases[i].before) << anchorCases[i].what;
    resizeContent(500, 360);
    for (std::size_t i = 0; i < canvases.size(); ++i)
        EXPECT_EQ(frameOf(*canvases[i]), anchorCases[i].after) << anchorCases[i].what;
    resizeContent(400, 300);
    for (std::size_t i = 0; i < canvases.size(); ++i)
        EXPECT_EQ(frameOf(*canvases[i]), anchorCases[i].before) << "back: " << anchorCases[i].what;
}

TEST_F(LayoutTest, ChildrenAreGivenInWindowCoordinatesAndFollowTheirParent) {
    makeWindow(400, 300);
    rt::Canvas area;
    area.setBounds(139, 0, 262, 301);
    area.setAnchors(rt::AnchorAll);
    area.embedIn(*window);
    // In the stretching parent's bottom-right corner, 2 points from its edges.
    rt::Canvas corner;
    corner.setBounds(383, 283, 16, 16);
    corner.setAnchors(rt::AnchorRight | rt::AnchorBottom);
    corner.embedIn(*window, &area);

    rt::Canvas bar;
    bar.setBounds(20, 20, 200, 35);
    bar.embedIn(*window);
    rt::Label label;
    label.setBounds(60, 29, 190, 18); // sticks out of the bar on the right
    label.setAnchors(rt::AnchorTop | rt::AnchorRight | rt::AnchorBottom);
    label.embedIn(*window, &bar);
    rt::TextField field;
    field.setBounds(36, 21, 90, 11);
    field.setVisible(false);
    field.embedIn(*window, &bar);

    showWindow();
    EXPECT_EQ(frameOf(corner), (Frame{383, 283, 16, 16}));
    EXPECT_EQ(widgetOf(corner)->geometry(), QRect(244, 283, 16, 16)); // inside the parent
    EXPECT_EQ(frameOf(label), (Frame{60, 29, 190, 18}));
    EXPECT_EQ(frameOf(field), (Frame{36, 21, 90, 11}));
    EXPECT_FALSE(widgetOf(field)->isVisible());

    resizeContent(500, 360);
    EXPECT_EQ(frameOf(area), (Frame{139, 0, 362, 361}));
    EXPECT_EQ(frameOf(corner), (Frame{483, 343, 16, 16}));
    // The bar keeps its size, so its children stay.
    EXPECT_EQ(frameOf(label), (Frame{60, 29, 190, 18}));

    // Growing the bar by code moves its right-anchored child with its right edge.
    bar.setWidth(260);
    EXPECT_EQ(frameOf(label), (Frame{120, 29, 190, 18}));
    // Moving the parent carries the children along in window coordinates.
    bar.setLeft(30);
    EXPECT_EQ(frameOf(field), (Frame{46, 21, 90, 11}));
    field.setTop(25);
    EXPECT_EQ(frameOf(field), (Frame{46, 25, 90, 11}));
}

TEST_F(LayoutTest, ControlsOpenInPlacementOrderBeforeTheWindow) {
    makeWindow();
    std::vector<std::string> opened;
    rt::Canvas a, b;
    rt::Label c;
    a.Open = [&] { opened.push_back("a"); };
    b.Open = [&] { opened.push_back("b"); };
    c.Open = [&] { opened.push_back("c"); };
    window->Open = [&] { opened.push_back("window"); };
    b.embedIn(*window);
    a.embedIn(*window);
    c.embedIn(*window, &a);
    window->openControls();
    EXPECT_EQ(opened, (std::vector<std::string>{"b", "a", "c", "window"}));
}

} // namespace
