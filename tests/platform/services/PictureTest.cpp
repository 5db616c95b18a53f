// Pictures from files and from the bundle's Resources folder: the resource name is used exactly,
// a bare name also finds its .png or .svg file, and anything unreadable gives nothing.

#include "platform/runtime/graphics/Picture.h"
#include "platform/runtime/kernel/Application.h"
#include "support/TestFolders.h"

#include <QDir>
#include <QImage>

namespace {

class Pictures : public TestFolders {
protected:
    void SetUp() override {
        TestFolders::SetUp();
        resources_ = rt::Application::resourcesFolder().nativePath();
        ASSERT_EQ(resources_, applicationFolder() + "/Velmarin/Resources");
        QDir().mkpath(QString::fromStdString(resources_));
    }
    void png(const std::string& name, int width, int height) const {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(Qt::red);
        ASSERT_TRUE(image.save(QString::fromStdString(resources_ + "/" + name), "PNG"));
    }
    void svg(const std::string& name, int width, int height) const {
        writeFile(resources_ + "/" + name,
                  "<svg xmlns='http://www.w3.org/2000/svg' width='" + std::to_string(width) +
                      "' height='" + std::to_string(height) +
                      "'><rect width='100%' height='100%' fill='blue'/></svg>");
    }
    std::string resources_;
};

} // namespace

TEST_F(Pictures, ResourceNamesAreExactAndBareNamesFindPngOrSvg) {
    png(" Gray.png", 16, 12);
    png("Edge.png", 7, 5);
    svg("Ruller.svg", 30, 20);
    png("Futter.png", 3, 3);
    png("NoExt", 9, 4); // a picture file without an extension is read by its content

    const auto gray = rt::Picture::fromResources(" Gray.png");
    ASSERT_TRUE(gray);
    EXPECT_EQ(gray->width(), 16);
    EXPECT_EQ(gray->height(), 12);
    EXPECT_FALSE(rt::Picture::fromResources("Gray.png")); // the blank belongs to the name

    const auto edge = rt::Picture::fromResources("Edge");
    ASSERT_TRUE(edge);
    EXPECT_EQ(edge->width(), 7);

    const auto ruller = rt::Picture::fromResources("Ruller");
    ASSERT_TRUE(ruller);
    EXPECT_EQ(ruller->width(), 30); // drawn sharper, shown at its own size
    EXPECT_EQ(ruller->height(), 20);
    const auto* image = static_cast<const QImage*>(ruller->platformImage());
    EXPECT_EQ(image->width(), 60);

    ASSERT_TRUE(rt::Picture::fromResources("NoExt"));
    EXPECT_EQ(rt::Picture::fromResources("NoExt")->height(), 4);

    // A name with an extension is not tried with another; missing and unreadable give nothing.
    EXPECT_FALSE(rt::Picture::fromResources("Futter.png.png"));
    EXPECT_FALSE(rt::Picture::fromResources("Missing"));
    writeFile(resources_ + "/Broken.png", "not a picture");
    EXPECT_FALSE(rt::Picture::fromResources("Broken.png"));
    EXPECT_FALSE(rt::Picture::fromResources("Broken"));
    EXPECT_FALSE(rt::Picture::fromResources("../Resources/Edge.png"));
    EXPECT_FALSE(rt::Picture::fromResources(""));
}

TEST(Picture, AnEmptyPictureIsTransparent) {
    rt::Picture picture(20, 10);
    EXPECT_EQ(picture.width(), 20);
    EXPECT_EQ(picture.height(), 10);
    const auto* image = static_cast<const QImage*>(picture.platformImage());
    EXPECT_EQ(image->pixelColor(5, 5).alpha(), 0);
    EXPECT_FALSE(rt::Picture::fromFile("/no/such/picture.png"));
}
