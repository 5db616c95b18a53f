#include "FuzzSupport.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

namespace fuzz {

void startApplication() {
    if (QGuiApplication::instance()) return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's own warnings about odd input (bad images, fonts) would flood the fuzzer's output.
    qputenv("QT_LOGGING_RULES", "*=false");
    static int argc = 1;
    static char name[] = "fuzzer";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}

QByteArray tinyPng() {
    static const QByteArray png = [] {
        QImage image(3, 2, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }();
    return png;
}

} // namespace fuzz
