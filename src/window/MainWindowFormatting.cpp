// Character formatting of the selection: size, font, style and colour; the editor's background;
// the font panel and the colour picker; the font list of the font submenu.

#include "window/MainWindow.h"

#include "commands/SizeWindow.h"
#include "menus/MainMenuBar.h"
#include "platform/runtime/controls/TextArea.h"
#include "platform/runtime/kernel/Application.h"
#include "platform/runtime/kernel/MenuItem.h"
#include "platform/runtime/windows/Dialogs.h"

#include <array>
#include <cstdint>
#include <optional>

namespace {

// The fixed sizes of TextSize(0) to TextSize(11), in points.
constexpr std::array<float, 12> kFixedSizes = {9, 10, 12, 14, 18, 24, 36, 48, 72, 96, 144, 192};

// TextColor(0) to TextColor(12).
constexpr std::array<std::uint32_t, 13> kTextColors = {
    0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x00FFFF, 0xFF00FF, 0xFFFF00,
    0x0080FF, 0x8000FF, 0x996633, 0xFF7F00, 0x333333, 0x666666};

// BackColor(0) to BackColor(7).
constexpr std::array<std::uint32_t, 8> kBackColors = {0xFFFFFF, 0xF0F0F0, 0xE0E0E0, 0xFFDDAA,
                                                     0xCCFFCC, 0xCCFFFF, 0xFFCCCC, 0x333333};

// The picker offers no opacity: what it answers is taken fully opaque.
std::optional<rt::Color> pickColor(const std::string& prompt, std::uint32_t start) {
    const std::optional<rt::Color> picked = rt::selectColor(prompt, rt::Color::fromRGB(start));
    if (!picked) return std::nullopt;
    return rt::Color::fromRGBA(picked->red, picked->green, picked->blue, 255);
}

} // namespace

// One more complete set of plain items, one per installed font, in the font submenu. The items
// carry no name, so that no look-up by name ever lands on one.
void MainWindow::SetFont() {
    rt::MenuItem* menu = FontMenu();
    if (!menu) return;
    const int fonts = rt::Application::fontCount();
    for (int i = 0; i < fonts; ++i)
        menu->addChild(std::make_shared<rt::MenuItem>(std::string(), rt::Application::font(i)));
}

void MainWindow::moveCheckMark(const std::string& array, std::int64_t first, std::int64_t last,
                               std::int64_t chosen) const {
    for (std::int64_t i = first; i <= last; ++i)
        if (rt::MenuItem* item = MenuItemNamed(array, i)) item->setChecked(false);
    if (chosen < first || chosen > last) return;
    if (rt::MenuItem* item = MenuItemNamed(array, chosen)) item->setChecked(true);
}

bool MainWindow::_TextSize_Action(std::int64_t index) {
    rt::TextArea& area = *MainTextArea();
    if (index >= 0 && index < std::int64_t(kFixedSizes.size())) {
        area.setSelTextSize(kFixedSizes[std::size_t(index)]);
    } else if (index == 12 || index == 13) {
        // Unbounded on purpose: the text view decides what a size of 0 or less means.
        const double step = index == 12 ? 2.0 : -2.0;
        area.setSelTextSize(static_cast<float>(double(area.selTextSize()) + step));
    } else if (index == 14) {
        SizeWindow::instance().showModalWithin(this);
    }
    moveCheckMark("TextSize", 0, 11, index);
    return true;
}

// The chosen member ends checked, also when it was already the last choice.
bool MainWindow::_FontName_Action(std::int64_t index) {
    if (rt::MenuItem* before = MenuItemNamed("FontName", selectFontNo)) before->setChecked(false);
    rt::MenuItem* chosen = MenuItemNamed("FontName", index);
    if (chosen) chosen->setChecked(true);
    selectFontNo = index;
    if (!chosen) return true;
    rt::TextArea& area = *MainTextArea();
    if (area.selLength() > 0)
        area.setSelTextFont(chosen->text());
    else
        area.setTextFont(chosen->text());
    return true;
}

// Members 4 to 7 change nothing in the text; they only take the check mark.
bool MainWindow::_TextStyle_Action(std::int64_t index) {
    rt::TextArea& area = *MainTextArea();
    switch (index) {
    case 0:
        area.setSelPlain();
        break;
    case 1:
        area.toggleSelBold();
        break;
    case 2:
        area.toggleSelItalic();
        break;
    case 3:
        area.toggleSelUnderline();
        break;
    default:
        break;
    }
    moveCheckMark("TextStyle", 0, 7, index);
    return true;
}

// A cancelled picker changes nothing, but the marks of the text colours go all the same.
bool MainWindow::_TextColor_Action(std::int64_t index) {
    rt::TextArea& area = *MainTextArea();
    if (index >= 0 && index < std::int64_t(kTextColors.size())) {
        area.setSelTextColor(rt::Color::fromRGB(kTextColors[std::size_t(index)]));
    } else if (index == 13) {
        if (const auto color = pickColor("テキストカラー選択", 0x000000))
            area.setSelTextColor(*color);
    } else if (index == 14) {
        // The see-through mode and the views' background drawing stay as they are.
        if (const auto color = pickColor("バックカラー選択", 0xFFFFFF))
            area.setBackgroundColor(*color);
    }
    moveCheckMark("TextColor", 0, 12, index);
    return true;
}

// Members 0 to 7 leave the native window's own background and opacity alone; only the views draw
// their background again.
bool MainWindow::_BackColor_Action(std::int64_t index) {
    if (index >= 0 && index < std::int64_t(kBackColors.size())) {
        MainTextArea()->setBackgroundColor(rt::Color::fromRGB(kBackColors[std::size_t(index)]));
        TranspearentFlag = false;
        objc::send(scrollView(), "setDrawsBackground:", true);
        objc::send(textView(), "setDrawsBackground:", true);
        moveCheckMark("BackColor", 0, 8, index);
    } else if (index == 8) {
        MakeWindowTransparent();
    }
    return true;
}

bool MainWindow::_FontPanelOpen_Action() {
    OpenFontPanel();
    return true;
}

void MainWindow::OpenFontPanel() {
    const objc::Id manager =
        objc::send(objc::NSClassFromString("NSFontManager"), "sharedFontManager").asId();
    objc::send(manager, "orderFrontFontPanel:", objc::Id{});
}

bool MainWindow::_OpenColorPanel_Action() {
    OpenColorPanel();
    return true;
}

void MainWindow::OpenColorPanel() {
    if (const auto color = pickColor("Select a color", 0x000000))
        MainTextArea()->setSelTextColor(*color);
}

void MainWindow::SetFontSize(std::int64_t size) {
    MainTextArea()->setTextSize(static_cast<float>(size));
}
