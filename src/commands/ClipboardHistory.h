#pragma once
// The clipboard-history menu "コピー履歴", made anew from GlobalModule::ClipBordTexts.

#include <cstddef>
#include <string>

namespace GlobalModule {

// How many entries the history keeps.
inline constexpr std::size_t kClipBordHistoryLength = 10;

// Drops the copies of the newest entry and, when more than ten entries remain, the eleventh
// (one per call), then fills the menu with one ClipBordMenuItem per entry, the newest first, with
// the shortcuts "Cmd-0", "Cmd-1", ... An empty history leaves the menu as it is; without an
// application menu bar holding the menu only the list is trimmed. A menu that already shows the
// list, entry by entry, is left as it is.
void ClipBordMenuMake();

// The caption of a history entry: its first 15 characters, with "..." behind when that is more
// than 13 characters.
std::string ClipBordCaption(const std::string& entry);

} // namespace GlobalModule
