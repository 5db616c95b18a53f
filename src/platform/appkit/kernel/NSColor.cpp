#include "platform/appkit/kernel/NSColor.h"

#include <algorithm>

namespace appkit {

namespace {

float unit(double v) {
    return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

} // namespace

objc::Class* NSColor::classObject() {
    static objc::Class* cls = [] {
        registerColorClass();
        return objc::lookUpClass("NSColor");
    }();
    return cls;
}

NSColor* NSColor::create(const QColor& color) {
    auto* object = objc::createInstance<NSColor>(classObject());
    object->color_ = color;
    return object;
}

NSColor* NSColor::colorWithCalibratedWhite(double white, double alpha) {
    QColor c;
    c.setRgbF(unit(white), unit(white), unit(white), unit(alpha));
    return static_cast<NSColor*>(create(c)->autorelease());
}

NSColor* NSColor::colorWithCalibratedRed(double red, double green, double blue, double alpha) {
    QColor c;
    c.setRgbF(unit(red), unit(green), unit(blue), unit(alpha));
    return static_cast<NSColor*>(create(c)->autorelease());
}

QColor colorOf(objc::Id object) {
    auto* color = dynamic_cast<NSColor*>(object);
    return color ? color->color() : QColor();
}

void registerColorClass() {
    objc::ClassBuilder<NSColor>("NSColor", "NSObject")
        .classMethod("colorWithCalibratedWhite:alpha:",
                     [](double w, double a) { return NSColor::colorWithCalibratedWhite(w, a); })
        .classMethod("colorWithCalibratedRed:green:blue:alpha:",
                     [](double r, double g, double b, double a) {
                         return NSColor::colorWithCalibratedRed(r, g, b, a);
                     })
        .method("redComponent", &NSColor::redComponent)
        .method("greenComponent", &NSColor::greenComponent)
        .method("blueComponent", &NSColor::blueComponent)
        .method("alphaComponent", &NSColor::alphaComponent);
}

} // namespace appkit
