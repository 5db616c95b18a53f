#pragma once
// Colours as the native layer takes them: components from 0 to 1, calibrated white or RGB.

#include "platform/objc/Class.h"

#include <QColor>

namespace appkit {

class NSColor : public objc::Object {
public:
    static objc::Class* classObject();
    // A new colour (count 1).
    static NSColor* create(const QColor& color);

    NSColor() = default;
    const QColor& color() const { return color_; }

    // The class methods answer an autoreleased colour; components outside 0..1 are held to it.
    static NSColor* colorWithCalibratedWhite(double white, double alpha);
    static NSColor* colorWithCalibratedRed(double red, double green, double blue, double alpha);

    double redComponent() const { return color_.redF(); }
    double greenComponent() const { return color_.greenF(); }
    double blueComponent() const { return color_.blueF(); }
    double alphaComponent() const { return color_.alphaF(); }

private:
    QColor color_;
};

// The colour of an NSColor argument; an invalid QColor for nil or any other object.
QColor colorOf(objc::Id object);

void registerColorClass();

} // namespace appkit
