// The icon bar: nine icons in the left title-bar accessory. Seven run a window command on a press,
// icons 4 (background colour) and 6 (zoom) carry contextual menus; each lights up under the mouse.

#include "window/MainWindow.h"

#include "app/GlobalModule.h"
#include "app/Pictures.h"
#include "platform/runtime/controls/Canvas.h"
#include "platform/runtime/controls/Label.h"
#include "platform/runtime/kernel/MenuItem.h"
#include "platform/runtime/controls/TextArea.h"
#include "window/WindowText.h"

#include <cstddef>
#include <memory>

namespace {

constexpr std::int64_t kColorIcon = 4;
constexpr std::int64_t kZoomIcon = 6;

struct IconPictures {
    Pictures::PicturePtr (*idle)();
    Pictures::PicturePtr (*hover)();
};
constexpr IconPictures kIconPictureTable[9] = {
    {Pictures::RullerB, Pictures::Ruller},
    {Pictures::SubBarB, Pictures::SubBar},
    {Pictures::AutomB, Pictures::Autom},
    {Pictures::SmertB, Pictures::Smert},
    {Pictures::TextBackColorB, Pictures::TextBackColor},
    {Pictures::TranspearentIconB, Pictures::TranspearentIcon},
    {Pictures::ZoomB, Pictures::Zoom},
    {Pictures::TableB, Pictures::Table},
    {Pictures::LinkB, Pictures::Link},
};

const IconPictures* picturesOf(const rt::Canvas& icon) {
    const std::int64_t index = icon.index();
    if (index < 0 || index >= 9) return nullptr;
    return &kIconPictureTable[index];
}

struct BackgroundChoice {
    const char* caption;
    Pictures::PicturePtr (*icon)();
    std::uint32_t rgb;
};
constexpr BackgroundChoice kBackgroundChoices[8] = {
    {"白", Pictures::WhiteB, 0xFFFFFF},     {"淡灰色", Pictures::LightGrayB, 0xF0F0F0},
    {"灰色", Pictures::GrayB, 0xE0E0E0},    {"淡黄色", Pictures::YellowB, 0xFFDDAA},
    {"淡緑色", Pictures::GreenB, 0xCCFFCC}, {"淡青色", Pictures::BlueB, 0xCCFFFF},
    {"淡赤色", Pictures::RedB, 0xFFCCCC},   {"淡黒色", Pictures::BlackB, 0x333333},
};

struct ZoomChoice {
    const char* caption;
    Pictures::PicturePtr (*icon)();
};
// The enlarging item shows the picture named ZoomOut, the shrinking one ZoomIn.
constexpr ZoomChoice kZoomChoices[3] = {
    {"実際のサイズ", Pictures::ZoomN},
    {"文字を拡大", Pictures::ZoomOut},
    {"文字を縮小", Pictures::ZoomIn},
};

void appendItem(rt::MenuItem& base, const char* caption, Pictures::PicturePtr icon, bool checked) {
    auto item = std::make_shared<rt::MenuItem>(std::string(), caption);
    item->setIcon(std::move(icon));
    item->setChecked(checked);
    base.addChild(std::move(item));
}

} // namespace

// Every press runs the icon's command, whichever button it was; icons 4 and 6 act through their
// menus only. The press is never claimed.
bool MainWindow::BCV_MouseDown(rt::Canvas& icon, std::int64_t, std::int64_t) {
    switch (icon.index()) {
    case 0:
        ShowRoler();
        break;
    case 1:
        ShowInspectorBar();
        break;
    case 2:
        SetAuto();
        break;
    case 3:
        SetSmart();
        break;
    case 5:
        MakeWindowTransparent();
        break;
    case 7:
        MakeTable();
        break;
    case 8:
        LinkPanelOpen();
        break;
    default:
        break;
    }
    return false;
}

void MainWindow::BCV_Open(rt::Canvas&) {}

void MainWindow::BCV_MouseEnter(rt::Canvas& icon) {
    if (const IconPictures* pictures = picturesOf(icon)) icon.setBackdrop(pictures->hover());
    icon.invalidate();
}

void MainWindow::BCV_MouseExit(rt::Canvas& icon) {
    if (const IconPictures* pictures = picturesOf(icon)) icon.setBackdrop(pictures->idle());
    icon.invalidate();
}

void MainWindow::BCV_MouseUp(rt::Canvas&, std::int64_t, std::int64_t) {}

// Made afresh for every request, so the mark stands on the last choice alone.
bool MainWindow::BCV_ConstructContextualMenu(rt::Canvas& icon, rt::MenuItem& base, std::int64_t,
                                             std::int64_t) {
    if (icon.index() == kColorIcon) {
        for (std::int64_t i = 0; i < 8; ++i)
            appendItem(base, kBackgroundChoices[i].caption, kBackgroundChoices[i].icon(),
                       i == ColorMenuIndex);
    } else if (icon.index() == kZoomIcon) {
        for (std::int64_t i = 0; i < 3; ++i)
            appendItem(base, kZoomChoices[i].caption, kZoomChoices[i].icon(), i == zoomMenuIndex);
    }
    return false;
}

// The chosen item is known by its caption. A colour makes the text area opaque in it but leaves
// the see-through state of the window alone; a zoom step past a bound changes nothing but the
// label.
bool MainWindow::BCV_ContextualMenuAction(rt::Canvas& icon, rt::MenuItem& hitItem) {
    const std::string& caption = hitItem.text();
    if (icon.index() == kColorIcon) {
        for (std::int64_t i = 0; i < 8; ++i) {
            if (caption != kBackgroundChoices[i].caption) continue;
            MainTextArea()->setBackgroundColor(rt::Color::fromRGB(kBackgroundChoices[i].rgb));
            ColorMenuIndex = i;
            objc::send(scrollView(), "setDrawsBackground:", true);
            objc::send(textView(), "setDrawsBackground:", true);
            break;
        }
    } else if (icon.index() == kZoomIcon) {
        double& value = GlobalModule::zoomValue;
        if (caption == kZoomChoices[0].caption) {
            value = 1.0;
            zoom(1.01);
            zoomMenuIndex = 0;
        } else if (caption == kZoomChoices[1].caption) {
            if (value < 2) {
                value += 0.1;
                zoom(value + 0.01);
                zoomMenuIndex = 1;
            }
        } else if (caption == kZoomChoices[2].caption) {
            if (value > 0.4) {
                value -= 0.1;
                zoom(value + 0.01);
                zoomMenuIndex = 2;
            }
        } else {
            return false;
        }
        BarText(1)->setText(windowtext::numberText(value));
    }
    return false;
}
