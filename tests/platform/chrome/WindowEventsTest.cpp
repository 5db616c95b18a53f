// The window's own events and pictures: presses, drags and releases of the body (only where no
// control takes them), files dropped on the window, contextual menus, the backdrop under Paint,
// the outline a mask gives, resizing, full screen, minimising and maximising, placement.
#include "platform/controls/ControlsFixture.h"

#include "platform/runtime/controls/Canvas.h"
#include "platform/runtime/files/FileType.h"
#include "platform/runtime/graphics/Graphics.h"
#include "platform/runtime/controls/Label.h"
#include "platform/runtime/kernel/MenuItem.h"
#include "platform/runtime/graphics/Picture.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

#include <string>
#include <vector>

namespace {

using namespace controls_test;

QWidget* topOf(const rt::Window& w) {
    return static_cast<QWidget*>(w.platformWidget());
}

// A mouse event sent where the pointer is: to the deepest widget under the point of the content
// area, from where the platform passes it on to the parents while nobody takes it.
void mouse(rt::Window& w, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    QWidget* content = contentOf(w);
    QWidget* target = content->childAt(at);
    if (!target) target = content;
    const QPoint local = target->mapFrom(content, at);
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, QPointF(local), QPointF(target->mapToGlobal(local)), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

class WindowEventsTest : public ControlsTest {
protected:
    std::vector<std::string> log;

    void recordBody(rt::Window& w, bool claim = true) {
        w.MouseDown = [this, claim](int x, int y) {
            log.push_back("down " + std::to_string(x) + "," + std::to_string(y));
            return claim;
        };
        w.MouseDrag = [this](int x, int y) {
            log.push_back("drag " + std::to_string(x) + "," + std::to_string(y));
        };
        w.MouseUp = [this](int x, int y) {
            log.push_back("up " + std::to_string(x) + "," + std::to_string(y));
        };
    }
};

TEST_F(WindowEventsTest, BodyMouseEventsComeOnlyFromPointsNoControlTakes) {
    rt::Window& w = makeWindow(400, 300);
    rt::Canvas claiming;
    claiming.setBounds(10, 10, 50, 50);
    claiming.MouseDown = [](int, int) { return true; };
    claiming.embedIn(w);
    rt::Canvas passive; // no handler: its presses are the body's
    passive.setBounds(100, 100, 60, 40);
    passive.embedIn(w);
    rt::Label label;
    label.setBounds(200, 10, 80, 20);
    label.setText("拡大 :");
    label.embedIn(w);
    recordBody(w);
    showWindow();

    mouse(w, QEvent::MouseButtonPress, {300, 200});
    mouse(w, QEvent::MouseMove, {340, 210});
    mouse(w, QEvent::MouseButtonRelease, {340, 210});
    EXPECT_EQ(log, (std::vector<std::string>{"down 300,200", "drag 340,210", "up 340,210"}));

    log.clear();
    mouse(w, QEvent::MouseButtonPress, {20, 20}); // the canvas claims it
    mouse(w, QEvent::MouseMove, {30, 30});
    mouse(w, QEvent::MouseButtonRelease, {30, 30});
    EXPECT_TRUE(log.empty());

    // Through a canvas without a handler and a label, in the window's coordinates.
    mouse(w, QEvent::MouseButtonPress, {110, 105});
    mouse(w, QEvent::MouseButtonRelease, {110, 105});
    mouse(w, QEvent::MouseButtonPress, {210, 15});
    mouse(w, QEvent::MouseButtonRelease, {212, 16});
    EXPECT_EQ(log,
              (std::vector<std::string>{"down 110,105", "up 110,105", "down 210,15", "up 212,16"}));
}

TEST_F(WindowEventsTest, APressTheWindowDoesNotClaimHasNoDragOrRelease) {
    rt::Window& w = makeWindow();
    recordBody(w, false);
    showWindow();
    mouse(w, QEvent::MouseButtonPress, {50, 60});
    mouse(w, QEvent::MouseMove, {70, 80});
    mouse(w, QEvent::MouseButtonRelease, {70, 80});
    EXPECT_EQ(log, std::vector<std::string>{"down 50,60"});
    // Nothing bound: presses are quietly taken.
    w.MouseDown = nullptr;
    mouse(w, QEvent::MouseButtonPress, {50, 60});
    mouse(w, QEvent::MouseButtonRelease, {50, 60});
    EXPECT_EQ(log.size(), 1u);
}

// Files dropped on the window: the registered types decide which files come, the event carries
// them and where they landed, and drops without an admitted file change nothing.
class WindowDropTest : public WindowEventsTest {
protected:
    struct Drop {
        std::vector<std::string> names;
        int x = 0, y = 0;
        rt::DragAction action = rt::DragAction::Default;
    };
    std::vector<Drop> drops;

    void bindDrops(rt::Window& w) {
        w.DropObject = [this](rt::DragItem& item, rt::DragAction action) {
            Drop d;
            for (const rt::FolderItem& f : item.folderItems())
                d.names.push_back(f.name());
            d.x = item.dropLeft();
            d.y = item.dropTop();
            d.action = action;
            drops.push_back(d);
        };
    }

    // Enters and drops the data at the point on the widget under it; answers whether the drag
    // was admitted there.
    bool dropAt(rt::Window& w, const QMimeData& data, QPoint at) {
        QWidget* content = contentOf(w);
        QWidget* target = content->childAt(at);
        if (!target) target = content;
        const QPointF local = target->mapFrom(content, at);
        QDragEnterEvent enter(local.toPoint(), Qt::CopyAction | Qt::MoveAction, &data,
                              Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(local, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                        Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }

    static void files(QMimeData& data, std::initializer_list<const char*> paths) {
        QList<QUrl> urls;
        for (const char* p : paths)
            urls.push_back(QUrl::fromLocalFile(QString::fromUtf8(p)));
        data.setUrls(urls);
    }
};

TEST_F(WindowDropTest, OnlyRegisteredFileTypesAreDroppedOnTheWindow) {
    rt::FileType rtf;
    rtf.name = "chrome/rtf";
    rtf.extensions = ".rtf";
    rtf.macType = "RTF ";
    rtf.toFilter();
    rt::Window& w = makeWindow();
    bindDrops(w);
    showWindow();

    QMimeData both;
    files(both, {"/tmp/書類.rtf", "/tmp/notes.txt"});
    EXPECT_FALSE(dropAt(w, both, {40, 50})) << "a window registered for nothing takes no file";
    EXPECT_TRUE(drops.empty());

    w.acceptFileDrop("chrome/rtf");
    ASSERT_TRUE(dropAt(w, both, {40, 50}));
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].names, std::vector<std::string>{"書類.rtf"});
    EXPECT_EQ(drops[0].x, 40);
    EXPECT_EQ(drops[0].y, 50);

    QMimeData textOnly;
    textOnly.setText("dragged words");
    QMimeData otherFile;
    files(otherFile, {"/tmp/notes.txt"});
    EXPECT_FALSE(dropAt(w, textOnly, {40, 50}));
    EXPECT_FALSE(dropAt(w, otherFile, {40, 50}));
    EXPECT_EQ(drops.size(), 1u);
}

TEST_F(WindowDropTest, AnyAdmitsEveryFileAlsoThroughControlsThatTakeNoDrops) {
    rt::Window& w = makeWindow();
    rt::Label label;
    label.setBounds(100, 100, 120, 30);
    label.embedIn(w);
    bindDrops(w);
    w.acceptFileDrop("Any");
    showWindow();
    QMimeData data;
    files(data, {"/tmp/a.rtfd", "/tmp/b.some.thing", "/tmp/.hidden"});
    ASSERT_TRUE(dropAt(w, data, {110, 110})); // on the label, which takes no drops
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].names, (std::vector<std::string>{"a.rtfd", "b.some.thing", ".hidden"}));
    EXPECT_EQ(drops[0].x, 110);
    EXPECT_EQ(drops[0].y, 110);
}

TEST_F(WindowDropTest, AFileDroppedOnTheWindowIsCopiedNeverMovedAwayFromItsPlace) {
    rt::Window& w = makeWindow();
    bindDrops(w);
    w.acceptFileDrop("Any");
    showWindow();
    QMimeData data;
    files(data, {"/tmp/書類.rtf"});
    // Shift proposes a move, as a file manager's drag may on its own.
    QDragEnterEvent enter(QPoint(40, 50), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::ShiftModifier);
    QApplication::sendEvent(contentOf(w), &enter);
    ASSERT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);
    QDropEvent drop(QPointF(40, 50), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                    Qt::ShiftModifier);
    ASSERT_EQ(drop.proposedAction(), Qt::MoveAction);
    QApplication::sendEvent(contentOf(w), &drop);
    ASSERT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction) << "the source keeps its file";
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0].action, rt::DragAction::Copy);

    QMimeData moveOnly; // a drag that offers nothing but a move is still taken
    files(moveOnly, {"/tmp/書類.rtf"});
    QDragEnterEvent enterMoving(QPoint(40, 50), Qt::MoveAction, &moveOnly, Qt::LeftButton,
                                Qt::ShiftModifier);
    QApplication::sendEvent(contentOf(w), &enterMoving);
    EXPECT_TRUE(enterMoving.isAccepted());
    QDropEvent moved(QPointF(40, 50), Qt::MoveAction, &moveOnly, Qt::LeftButton,
                     Qt::ShiftModifier);
    QApplication::sendEvent(contentOf(w), &moved);
    EXPECT_TRUE(moved.isAccepted());
    EXPECT_EQ(drops.size(), 2u);
}

TEST_F(WindowEventsTest, ContextualMenuOfTheBody) {
    rt::Window& w = makeWindow();
    std::vector<std::string> seen;
    w.ConstructContextualMenu = [&](rt::MenuItem& base, int x, int y) {
        seen.push_back("construct " + std::to_string(x) + "," + std::to_string(y));
        base.addChild(std::make_shared<rt::MenuItem>("ItemA", "項目"));
        return true;
    };
    w.ContextualMenuAction = [&](rt::MenuItem& chosen) {
        seen.push_back("chose " + chosen.text());
        return true;
    };
    showWindow();
    rt::ContextualMenuScript::chooseNext("項目");
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(30, 40),
                            contentOf(w)->mapToGlobal(QPoint(30, 40)));
    QApplication::sendEvent(contentOf(w), &event);
    EXPECT_EQ(seen, (std::vector<std::string>{"construct 30,40", "chose 項目"}));
    ASSERT_EQ(rt::ContextualMenuScript::shown().size(), 1u);
}

// What the content area shows: rendered alone, without the window's own background.
QImage renderContent(const rt::Window& w) {
    QWidget* c = contentOf(w);
    QImage image(c->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    c->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

std::shared_ptr<rt::Picture> filled(int width, int height, rt::Color color, double arc = 0) {
    auto picture = std::make_shared<rt::Picture>(width, height);
    rt::Graphics g(*picture);
    g.setDrawingColor(color);
    g.fillRoundRect(0, 0, width, height, arc, arc);
    return picture;
}

TEST_F(WindowEventsTest, TheBackdropLiesUnderPaintAndUnderTheControls) {
    rt::Window& w = makeWindow(200, 150);
    rt::Canvas opaque;
    opaque.setBounds(150, 100, 20, 20);
    opaque.setBackdrop(filled(20, 20, rt::Color::fromRGB(0x00FF00)));
    opaque.embedIn(w);
    w.setBackdrop(filled(100, 80, rt::Color::fromRGB(0xFF0000)));
    w.Paint = [](rt::Graphics& g) {
        g.setDrawingColor(rt::Color::fromRGB(0x0000FF));
        g.fillRect(10, 10, 5, 5);
    };
    showWindow();
    const QImage image = renderContent(w);
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(12, 12), QColor(Qt::blue));    // Paint draws over the backdrop
    EXPECT_EQ(image.pixelColor(160, 110), QColor(Qt::green)); // the control over both
    EXPECT_EQ(image.pixelColor(120, 90).alpha(), 0);          // beyond the backdrop: nothing
    w.setBackdrop(nullptr);
    EXPECT_EQ(renderContent(w).pixelColor(50, 50).alpha(), 0);
}

TEST_F(WindowEventsTest, ABackdropSetByPaintIsDrawnByThatPaintAndAsksForNoOther) {
    rt::Window& w = makeWindow(120, 90);
    int paints = 0;
    // As a window does that builds its backdrop at its current size in every paint.
    w.Paint = [&](rt::Graphics&) {
        ++paints;
        w.setBackdrop(filled(int(w.width()), int(w.height()), rt::Color::fromRGB(0x336699)));
    };
    showWindow();
    const QImage image = renderContent(w);
    EXPECT_EQ(image.pixelColor(119, 89), QColor(0x33, 0x66, 0x99));
    QApplication::processEvents();
    const int settled = paints;
    for (int i = 0; i < 20; ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(paints, settled) << "setting the backdrop from Paint must not paint again";
    resizeContent(160, 100);
    EXPECT_EQ(renderContent(w).pixelColor(159, 99), QColor(0x33, 0x66, 0x99));
}

TEST_F(WindowEventsTest, TheMaskGivesTheWindowItsOutline) {
    rt::Window& w = makeWindow(200, 160);
    showWindow();
    QWidget* top = topOf(w);
    const QPoint origin = contentOf(w)->mapTo(top, QPoint(0, 0));

    w.setMask(filled(200, 160, rt::Color::fromRGB(0x000000), 40));
    const QRegion outline = top->mask();
    ASSERT_FALSE(outline.isEmpty());
    EXPECT_FALSE(outline.contains(origin + QPoint(0, 159))) << "a rounded corner is outside";
    EXPECT_FALSE(outline.contains(origin + QPoint(199, 159)));
    EXPECT_TRUE(outline.contains(origin + QPoint(100, 80)));
    EXPECT_TRUE(outline.contains(origin + QPoint(100, 0)));
    if (origin.y() > 0) {
        EXPECT_TRUE(outline.contains(QPoint(0, 0))) << "the menu bar stays";
    }

    // A larger window keeps what lies beyond the mask picture.
    resizeContent(260, 200);
    EXPECT_TRUE(top->mask().contains(contentOf(w)->mapTo(top, QPoint(250, 190))));
    EXPECT_FALSE(top->mask().contains(contentOf(w)->mapTo(top, QPoint(0, 159))));

    // Nothing drawn (a fill in a colour without alpha, square corners): the window stays whole
    // instead of vanishing.
    w.setMask(filled(260, 200, rt::Color::fromRGBA(100, 100, 100, 0), 0));
    EXPECT_TRUE(top->mask().isEmpty());
    w.setMask(filled(260, 200, rt::Color::fromRGB(0x000000), 40));
    EXPECT_FALSE(top->mask().isEmpty());
    w.setMask(nullptr);
    EXPECT_TRUE(top->mask().isEmpty());
}

TEST_F(WindowEventsTest, ResizingComesBeforeEachResized) {
    rt::Window& w = makeWindow();
    w.Resizing = [&] { log.push_back("resizing"); };
    w.Resized = [&] { log.push_back("resized"); };
    showWindow();
    log.clear();
    resizeContent(500, 350);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "resizing");
    EXPECT_EQ(log.back(), "resized");
    EXPECT_EQ(std::count(log.begin(), log.end(), "resizing"),
              std::count(log.begin(), log.end(), "resized"));
}

TEST_F(WindowEventsTest, FullScreenMaximiseAndMinimise) {
    rt::Window& w = makeWindow(300, 200);
    int resized = 0;
    w.Resized = [&] { ++resized; };
    showWindow();
    EXPECT_FALSE(w.fullScreen());
    w.setFullScreen(true);
    EXPECT_TRUE(w.fullScreen());
    EXPECT_TRUE(waitFor([&] { return resized > 0; })) << "entering full screen resizes";
    w.setFullScreen(false);
    EXPECT_FALSE(w.fullScreen());
    EXPECT_FALSE(w.isMaximized());

    w.maximize();
    EXPECT_TRUE(w.isMaximized());
    // Full screen from a maximised window returns to it.
    w.setFullScreen(true);
    w.setFullScreen(false);
    EXPECT_TRUE(w.isMaximized());
    w.restore();
    EXPECT_FALSE(w.isMaximized());

    w.minimize();
    EXPECT_TRUE(w.isMinimized());
    w.restore();
    EXPECT_FALSE(w.isMinimized());
}

TEST_F(WindowEventsTest, ParentWindowPlacementCentresOverTheFrontWindow) {
    rt::Window& front = makeWindow(600, 400);
    showWindow();
    rt::Window other;
    other.setBounds(0, 0, 200, 100);
    other.setPlacement(rt::Window::Placement::ParentWindow);
    other.show();
    ASSERT_TRUE(waitFor([&] { return other.visible(); }));
    const QRect f = topOf(front)->geometry(), o = topOf(other)->geometry();
    EXPECT_LE(std::abs(f.center().x() - o.center().x()), 1);
    EXPECT_LE(std::abs(f.center().y() - o.center().y()), 1);
    // Only the first showing places the window.
    other.setBounds(5, 200, 200, 100);
    other.hide();
    other.show();
    EXPECT_EQ(other.left(), 5);
}

} // namespace
