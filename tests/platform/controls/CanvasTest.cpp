// Canvases: backdrop and Paint drawing, the mouse protocol, hover, and drawing into pictures.
#include "ControlsFixture.h"

#include "platform/runtime/controls/Canvas.h"
#include "platform/runtime/graphics/Graphics.h"
#include "platform/runtime/graphics/Picture.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>

namespace {

using namespace controls_test;

// The canvas drawn alone into a transparent image: what it paints itself, nothing beneath.
QImage render(const rt::Control& c) {
    QWidget* w = widgetOf(c);
    QImage image(w->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

std::shared_ptr<rt::Picture> filled(int width, int height, rt::Color color) {
    auto picture = std::make_shared<rt::Picture>(width, height);
    rt::Graphics g(*picture);
    g.setDrawingColor(color);
    g.fillRect(0, 0, width, height);
    return picture;
}

QColor pixel(const QImage& image, int x, int y) {
    return image.pixelColor(x, y);
}

void sendMouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons held) {
    QMouseEvent event(type, QPointF(at), QPointF(w->mapToGlobal(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

class CanvasTest : public ControlsTest {};

TEST_F(CanvasTest, PaintsOnlyItsBackdropAndWhatPaintDraws) {
    makeWindow();
    rt::Canvas canvas;
    canvas.setBounds(10, 10, 40, 30);
    canvas.embedIn(*window);
    showWindow();

    QImage empty = render(canvas);
    EXPECT_EQ(pixel(empty, 5, 5).alpha(), 0) << "a canvas without backdrop is transparent";

    canvas.setBackdrop(filled(16, 16, rt::Color::fromRGB(0xFF0000)));
    canvas.Paint = [](rt::Graphics& g) {
        g.setDrawingColor(rt::Color::fromRGB(0x0000FF));
        g.fillRect(30, 20, 5, 5);
    };
    const QImage drawn = render(canvas);
    EXPECT_EQ(pixel(drawn, 0, 0), QColor(Qt::red)) << "backdrop at the top-left corner";
    EXPECT_EQ(pixel(drawn, 15, 15), QColor(Qt::red));
    EXPECT_EQ(pixel(drawn, 16, 16).alpha(), 0) << "the backdrop is drawn at its own size";
    EXPECT_EQ(pixel(drawn, 32, 22), QColor(Qt::blue)) << "Paint draws over it";

    canvas.setBackdrop(nullptr);
    canvas.Paint = nullptr;
    EXPECT_EQ(pixel(render(canvas), 0, 0).alpha(), 0);

    canvas.setTransparent(false);
    EXPECT_EQ(pixel(render(canvas), 20, 20).alpha(), 255) << "an opaque canvas fills itself";
}

TEST_F(CanvasTest, MouseDownDecidesWhetherDragAndUpFollow) {
    makeWindow();
    rt::Canvas canvas;
    canvas.setBounds(10, 10, 40, 30);
    canvas.embedIn(*window);
    showWindow();
    QWidget* w = widgetOf(canvas);
    EXPECT_EQ(w->focusPolicy(), Qt::NoFocus);

    std::vector<std::string> events;
    bool claim = true;
    canvas.MouseDown = [&](int x, int y) {
        events.push_back("down " + std::to_string(x) + "," + std::to_string(y));
        return claim;
    };
    canvas.MouseDrag = [&](int x, int y) {
        events.push_back("drag " + std::to_string(x) + "," + std::to_string(y));
    };
    canvas.MouseUp = [&](int x, int y) {
        events.push_back("up " + std::to_string(x) + "," + std::to_string(y));
    };

    sendMouse(w, QEvent::MouseButtonPress, {3, 4}, Qt::LeftButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseMove, {6, 8}, Qt::NoButton, Qt::LeftButton);
    sendMouse(w, QEvent::MouseButtonRelease, {7, 9}, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(events, (std::vector<std::string>{"down 3,4", "drag 6,8", "up 7,9"}));

    // Not claimed: the press is reported, nothing after it; any button counts.
    events.clear();
    claim = false;
    sendMouse(w, QEvent::MouseButtonPress, {1, 2}, Qt::RightButton, Qt::RightButton);
    sendMouse(w, QEvent::MouseMove, {6, 8}, Qt::NoButton, Qt::RightButton);
    sendMouse(w, QEvent::MouseButtonRelease, {7, 9}, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(events, (std::vector<std::string>{"down 1,2"}));
}

TEST_F(CanvasTest, HoverEventsAndAnErrorInAHandlerStaysInside) {
    makeWindow();
    rt::Canvas canvas;
    canvas.setBounds(10, 10, 40, 30);
    canvas.embedIn(*window);
    showWindow();
    std::vector<std::string> events;
    canvas.MouseEnter = [&] { events.push_back("enter"); };
    canvas.MouseExit = [&] { events.push_back("exit"); };
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2),
                      QPointF(widgetOf(canvas)->mapToGlobal(QPoint(2, 2))));
    QApplication::sendEvent(widgetOf(canvas), &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widgetOf(canvas), &leave);
    EXPECT_EQ(events, (std::vector<std::string>{"enter", "exit"}));

    canvas.MouseDown = [](int, int) -> bool { throw std::runtime_error("handler failed"); };
    testing::internal::CaptureStderr();
    sendMouse(widgetOf(canvas), QEvent::MouseButtonPress, {3, 4}, Qt::LeftButton, Qt::LeftButton);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("handler failed"), std::string::npos)
        << "the error is reported, not thrown through the event loop";
}

TEST_F(CanvasTest, GraphicsDrawIntoAPictureWithinItsBounds) {
    // The drag picture of a list row: a blue outline 100 × 16 and the row's text.
    rt::Picture picture(100, 16);
    {
        rt::Graphics g(picture);
        EXPECT_EQ(g.width(), 100);
        EXPECT_EQ(g.height(), 16);
        g.setTextSize(12);
        g.setDrawingColor(rt::Color::fromRGB(0x0000FF));
        g.drawRect(0, 0, 100, 16);
        g.drawString("Plan", 10, 10);
    }
    const QImage& image = *static_cast<const QImage*>(picture.platformImage());
    // The outline lies inside the rectangle: its last column and row are 99 and 15.
    for (QPoint p : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 15), QPoint(99, 15), QPoint(50, 15)})
        EXPECT_EQ(image.pixelColor(p), QColor(Qt::blue)) << p.x() << "," << p.y();
    EXPECT_EQ(image.pixelColor(90, 8).alpha(), 0) << "inside the outline stays transparent";
    int ink = 0;
    for (int y = 1; y < 15; ++y)
        for (int x = 10; x < 40; ++x)
            if (image.pixelColor(x, y).alpha() > 0) ++ink;
    EXPECT_GT(ink, 10) << "the text was drawn near its baseline";

    // A clipped graphics draws only inside its rectangle, from its own origin.
    rt::Picture clipped(20, 20);
    {
        rt::Graphics g(clipped);
        g.setDrawingColor(rt::Color::fromRGB(0x00FF00));
        {
            rt::Graphics inner = g.clip(5, 5, 10, 10);
            inner.fillRect(-5, -5, 100, 100);
        }
        g.setDrawingColor(rt::Color::fromRGB(0xFF0000));
        g.fillRect(0, 0, 2, 2); // the clip is gone again
    }
    const QImage& c = *static_cast<const QImage*>(clipped.platformImage());
    EXPECT_EQ(c.pixelColor(5, 5), QColor(Qt::green));
    EXPECT_EQ(c.pixelColor(14, 14), QColor(Qt::green));
    EXPECT_EQ(c.pixelColor(15, 15).alpha(), 0);
    EXPECT_EQ(c.pixelColor(4, 10).alpha(), 0);
    EXPECT_EQ(c.pixelColor(1, 1), QColor(Qt::red));
}

TEST_F(CanvasTest, RoundedFillsAndPicturesDrawnScaled) {
    rt::Picture back(40, 30);
    {
        rt::Graphics g(back);
        g.setDrawingColor(rt::Color::fromRGB(0x646464));
        g.fillRoundRect(0, 0, 40, 30, 0, 15); // no arc width: square corners
        g.setDrawingColor(rt::Color::fromRGB(0x0000FF));
        g.fillRoundRect(0, 20, 40, 10, 10, 10);
    }
    const QImage& b = *static_cast<const QImage*>(back.platformImage());
    EXPECT_EQ(b.pixelColor(0, 0), QColor(0x64, 0x64, 0x64));
    EXPECT_NE(b.pixelColor(0, 29), QColor(Qt::blue)) << "rounded corner left out";
    EXPECT_EQ(b.pixelColor(20, 25), QColor(Qt::blue));

    auto red = filled(4, 4, rt::Color::fromRGB(0xFF0000));
    rt::Picture target(20, 20);
    {
        rt::Graphics g(target);
        g.drawPicture(*red, 2, 2, 16, 16, 0, 0, 4, 4);
    }
    const QImage& t = *static_cast<const QImage*>(target.platformImage());
    EXPECT_EQ(t.pixelColor(17, 17), QColor(Qt::red));
    EXPECT_EQ(t.pixelColor(1, 1).alpha(), 0);
}

} // namespace
