#include "platform/richtext/TextLengths.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

namespace richtext {

double layoutDpi() {
    // The resolution Qt's text layout scales from: 96 when the application asks for it, else
    // the primary screen's logical resolution, else 100 (no screen yet).
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi)) return 96;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            return std::round(screen->logicalDotsPerInchY());
    return 100;
}

LengthScale LengthScale::current() {
    return LengthScale{layoutDpi() / 72.0};
}

} // namespace richtext
