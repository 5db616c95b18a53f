#include "commands/ClipboardHistory.h"

#include "app/GlobalModule.h"
#include "app/Pictures.h"
#include "commands/ClipBordMenuItem.h"
#include "menus/MainMenuBar.h"
#include "platform/runtime/kernel/Application.h"
#include "platform/runtime/kernel/Text.h"

#include <cstddef>
#include <memory>

namespace GlobalModule {

namespace {

// The leading characters (code points) of a UTF-8 text, and how many there were.
std::string leadingCharacters(const std::string& text, std::size_t wanted, std::size_t& taken) {
    std::size_t end = 0;
    taken = 0;
    while (end < text.size() && taken < wanted) {
        ++end;
        // Continuation bytes belong to the character begun before them.
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
        ++taken;
    }
    return text.substr(0, end);
}

std::string shortcutOf(std::size_t position) {
    return "Cmd-" + std::to_string(position);
}

} // namespace

std::string ClipBordCaption(const std::string& entry) {
    std::size_t count = 0;
    std::string caption = leadingCharacters(entry, 15, count);
    if (count > 13) caption += "...";
    return caption;
}

namespace {

// True when the menu holds one item per entry, in order, each with its entry's caption, shortcut
// and full text.
bool menuMirrors(const rt::MenuItem& menu, const std::vector<std::string>& texts) {
    if (menu.count() != texts.size()) return false;
    for (std::size_t j = 0; j < texts.size(); ++j) {
        const rt::MenuItem* item = menu.child(j);
        if (item == nullptr || item->tag() != texts[j] || item->shortcut() != shortcutOf(j) ||
            item->text() != ClipBordCaption(texts[j]))
            return false;
    }
    return true;
}

} // namespace

void ClipBordMenuMake() {
    std::vector<std::string>& texts = ClipBordTexts;
    if (texts.empty()) return;

    // The position advances only past an entry that stays, so the one moving up is compared too.
    for (std::size_t i = 1; i < texts.size();) {
        if (rt::equalsIgnoringCase(texts[i], texts[0]))
            texts.erase(texts.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    // One surplus entry per rebuild: the poll adds at most one entry per tick.
    if (texts.size() > kClipBordHistoryLength)
        texts.erase(texts.begin() + static_cast<std::ptrdiff_t>(kClipBordHistoryLength));

    // Without an application menu bar (a window made before the application object) there is no
    // menu to mirror the list in; the list itself is kept all the same.
    rt::Application* app = rt::Application::instance();
    if (app == nullptr || app->menuBar() == nullptr) return;
    rt::MenuItem* menu = ClipbordMenu();
    // Made anew only when the list changed: the poll calls this every second.
    if (menu == nullptr || menuMirrors(*menu, texts)) return;
    for (std::size_t n = menu->count(); n > 0; --n)
        menu->removeChild(std::size_t{0});
    for (std::size_t j = 0; j < texts.size(); ++j) {
        auto item = std::make_shared<ClipBordMenuItem>(ClipBordCaption(texts[j]));
        item->setShortcut(shortcutOf(j));
        item->setTag(texts[j]);
        item->setIcon(Pictures::Clip());
        menu->insertChild(j, std::move(item));
    }
}

} // namespace GlobalModule
