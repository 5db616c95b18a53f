// Renders an SVG picture to a square PNG of each size asked, laid out as an icon theme's folders:
//   rendericon SOURCE.svg OUTDIR NAME 16 32 48 ...  writes OUTDIR/<size>x<size>/apps/NAME.png
// Used by the build to make the desktop icons from the program's own icon.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: rendericon SOURCE.svg OUTDIR NAME SIZE...\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString source = QString::fromLocal8Bit(argv[1]);
    QSvgRenderer renderer(source);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "rendericon: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString name = QString::fromLocal8Bit(argv[3]);
    for (int i = 4; i < argc; ++i) {
        bool ok = false;
        const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || size <= 0 || size > 1024) {
            std::fprintf(stderr, "rendericon: bad size %s\n", argv[i]);
            return 2;
        }
        const QString folder =
            QStringLiteral("%1/%2x%2/apps").arg(QString::fromLocal8Bit(argv[2])).arg(size);
        if (!QDir().mkpath(folder)) {
            std::fprintf(stderr, "rendericon: cannot make %s\n", qPrintable(folder));
            return 1;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        const QString target = folder + QLatin1Char('/') + name + QStringLiteral(".png");
        if (!image.save(target, "PNG")) {
            std::fprintf(stderr, "rendericon: cannot write %s\n", qPrintable(target));
            return 1;
        }
    }
    return 0;
}
