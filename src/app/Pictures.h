#pragma once
// The resource pictures, each loaded by its resource name on first use and kept for the whole run.

#include "platform/runtime/graphics/Picture.h"

#include <memory>

namespace Pictures {

using PicturePtr = std::shared_ptr<rt::Picture>;

PicturePtr RoolerSize();
PicturePtr RoolerSize2();
PicturePtr Futter();
PicturePtr Edge();
PicturePtr RullerB();
PicturePtr Ruller();
PicturePtr SubBarB();
PicturePtr SubBar();
PicturePtr AutomB();
PicturePtr Autom();
PicturePtr SmertB();
PicturePtr Smert();
PicturePtr TextBackColorB();
PicturePtr TextBackColor();
PicturePtr TranspearentIconB();
PicturePtr TranspearentIcon();
PicturePtr ZoomB();
PicturePtr Zoom();
PicturePtr TableB();
PicturePtr Table();
PicturePtr LinkB();
PicturePtr Link();
PicturePtr ZoomN();
PicturePtr ZoomOut();
PicturePtr ZoomIn();
PicturePtr WhiteB();
PicturePtr LightGrayB();
PicturePtr GrayB();
PicturePtr YellowB();
PicturePtr GreenB();
PicturePtr BlueB();
PicturePtr RedB();
PicturePtr BlackB();
PicturePtr Gray();
PicturePtr Clip();

} // namespace Pictures
