// The unit of every length in a text.
//
// A QTextDocument holds the lengths of its text (paragraph indents and spacing, tab stops, line
// heights, table columns, a table's left edge, cell padding and borders, paragraph borders,
// picture sizes) in Qt's layout units: pixels of the default resolution, the primary screen's
// logical dots per inch (96 on most desktops), in which Qt also turns a font's points into
// pixels. Qt's layouts and the text view's own map these units to the device they lay out for
// (the screen, a printer, a PDF writer) as they map fonts, so that an inch of the file is an
// inch on paper and 96 pixels on such a screen.
//
// Files and panels count otherwise: RTF in twips (a twentieth of a point), the text system's
// API and the panels in points. The RTF reader and writer and the panels convert with a
// LengthScale taken on the GUI thread, so that a length is drawn at its true size and written
// back as it was read. Font sizes alone stay in points, where QTextCharFormat keeps them.
#pragma once

#include <cmath>

namespace richtext {

// The default resolution of Qt's layout, as Qt counts it. GUI thread only.
double layoutDpi();

struct LengthScale {
    double unitsPerPoint = 96.0 / 72.0;

    // The scale of this session's layout units. GUI thread only (a reader thread is given it).
    static LengthScale current();

    double fromPoints(double points) const { return points * unitsPerPoint; }
    double toPoints(double units) const { return units / unitsPerPoint; }
    double fromTwips(double twips) const { return twips / 20.0 * unitsPerPoint; }
    int toTwips(double units) const {
        return static_cast<int>(std::lround(units / unitsPerPoint * 20.0));
    }
};

} // namespace richtext
