#include "platform/runtime/graphics/Picture.h"

#include "platform/runtime/kernel/Application.h"

#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

namespace rt {

namespace {

// Vector pictures are drawn at twice their size so that they stay sharp on high-resolution
// screens; width() and height() still answer the size they are shown at.
constexpr qreal kVectorScale = 2.0;

bool isSvg(const QString& path) {
    return path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive) ||
           path.endsWith(QLatin1String(".svgz"), Qt::CaseInsensitive);
}

QImage loadImage(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) return {};
    if (isSvg(path)) {
        QSvgRenderer renderer(path);
        if (!renderer.isValid()) return {};
        const QSize size = renderer.defaultSize();
        if (size.isEmpty()) return {};
        QImage image(size * kVectorScale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        image.setDevicePixelRatio(kVectorScale);
        return image;
    }
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true); // a resource without an extension is still read
    QImage image = reader.read();
    if (image.isNull()) {
        // Some files only read when the reader is told their format by name.
        QImageReader byName(path);
        image = byName.read();
    }
    return image;
}

} // namespace

struct Picture::Impl {
    QImage image;
};

Picture::Picture() : impl_(std::make_unique<Impl>()) {}

Picture::Picture(int width, int height) : impl_(std::make_unique<Impl>()) {
    impl_->image =
        QImage(std::max(width, 0), std::max(height, 0), QImage::Format_ARGB32_Premultiplied);
    impl_->image.fill(Qt::transparent);
}

Picture::~Picture() = default;

std::shared_ptr<Picture> Picture::fromFile(const std::string& path) {
    QImage image = loadImage(QString::fromStdString(path));
    if (image.isNull()) return nullptr;
    std::shared_ptr<Picture> picture(new Picture());
    picture->impl_->image = std::move(image);
    return picture;
}

std::shared_ptr<Picture> Picture::fromResources(const std::string& resourceName) {
    if (resourceName.empty() || resourceName.find('/') != std::string::npos) return nullptr;
    const FolderItem resources = Application::resourcesFolder();
    if (!resources) return nullptr;
    if (auto picture = fromFile(resources.child(resourceName).nativePath())) return picture;
    // A name without an extension also stands for its .png or .svg file. The first character does
    // not start an extension, so " Gray.png" has one and ".hidden" has none.
    if (resourceName.find('.', 1) == std::string::npos) {
        for (const char* extension : {".png", ".svg"})
            if (auto picture = fromFile(resources.child(resourceName + extension).nativePath()))
                return picture;
    }
    return nullptr;
}

int Picture::width() const {
    return int(impl_->image.width() / impl_->image.devicePixelRatio());
}

int Picture::height() const {
    return int(impl_->image.height() / impl_->image.devicePixelRatio());
}

const void* Picture::platformImage() const {
    return &impl_->image;
}

} // namespace rt
