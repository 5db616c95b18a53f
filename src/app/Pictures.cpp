#include "app/Pictures.h"

#include <string>

namespace Pictures {

namespace {

// One slot per picture: filled on first successful load and kept; a failed load is tried again
// next time.
PicturePtr cached(PicturePtr& slot, const char* resourceName) {
    if (!slot) slot = rt::Picture::fromResources(resourceName);
    return slot;
}

} // namespace

#define VELMARIN_PICTURE(accessor, resourceName)                                                   \
    PicturePtr accessor() {                                                                        \
        static PicturePtr slot;                                                                    \
        return cached(slot, resourceName);                                                         \
    }

VELMARIN_PICTURE(RoolerSize, "RoolerSize")
VELMARIN_PICTURE(RoolerSize2, "RoolerSize2.png")
VELMARIN_PICTURE(Futter, "Futter.png")
VELMARIN_PICTURE(Edge, "Edge")
VELMARIN_PICTURE(RullerB, "RullerB")
VELMARIN_PICTURE(Ruller, "Ruller")
VELMARIN_PICTURE(SubBarB, "SubBarB")
VELMARIN_PICTURE(SubBar, "SubBar")
VELMARIN_PICTURE(AutomB, "AutomB")
VELMARIN_PICTURE(Autom, "Autom")
VELMARIN_PICTURE(SmertB, "SmertB")
VELMARIN_PICTURE(Smert, "Smert")
VELMARIN_PICTURE(TextBackColorB, "TextBackColorB")
VELMARIN_PICTURE(TextBackColor, "TextBackColor")
VELMARIN_PICTURE(TranspearentIconB, "TranspearentIconB.png")
VELMARIN_PICTURE(TranspearentIcon, "TranspearentIcon.png")
VELMARIN_PICTURE(ZoomB, "ZoomB")
VELMARIN_PICTURE(Zoom, "Zoom")
VELMARIN_PICTURE(TableB, "TableB")
VELMARIN_PICTURE(Table, "Table")
VELMARIN_PICTURE(LinkB, "LinkB")
VELMARIN_PICTURE(Link, "Link")
VELMARIN_PICTURE(ZoomN, "ZoomN.png")
VELMARIN_PICTURE(ZoomOut, "ZoomOut.png")
VELMARIN_PICTURE(ZoomIn, "ZoomIn.png")
VELMARIN_PICTURE(WhiteB, "WhiteB.png")
VELMARIN_PICTURE(LightGrayB, "LightGrayB.png")
VELMARIN_PICTURE(GrayB, "GrayB.png")
VELMARIN_PICTURE(YellowB, "YellowB.png")
VELMARIN_PICTURE(GreenB, "GreenB.png")
VELMARIN_PICTURE(BlueB, "BlueB.png")
VELMARIN_PICTURE(RedB, "RedB.png")
VELMARIN_PICTURE(BlackB, "BlackB.png")
VELMARIN_PICTURE(Gray, " Gray.png")
VELMARIN_PICTURE(Clip, "Clip.png")

#undef VELMARIN_PICTURE

} // namespace Pictures
