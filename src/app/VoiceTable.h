#pragma once
// The eighteen speech voices of the voice menu and the settings dialog, in menu order.

#include <array>
#include <string_view>

namespace VoiceTable {

struct Voice {
    std::string_view caption; // the menu item's caption
    std::string_view name;    // what selectVoice holds and the speech scripts receive
};

inline constexpr std::array<Voice, 18> kVoices{{
    {"日本語男(Otoya)", "Otoya"},
    {"日本語女(Kyoko)", "Kyoko"},
    {"英語男(Alex)", "Alex"},
    {"英語男(Tom)", "Tom"},
    {"英語女(Samansa)", "Samansa"},
    {"英語女(Susan)", "Susan"},
    {"中国語(Ting-Ting)", "Ting-Ting"},
    {"韓国(Yuna)", "Yuna"},
    {"フランス男(Tomas)", "Tomas"},
    {"フランス女(Audrey)", "Audrey"},
    {"ドイツ男(Markus)", "Markus"},
    {"イタリア男(Luca)", "Luca"},
    {"イタリア女(Alice)", "Alice"},
    {"スペイン男(Jorge)", "Jorge"},
    {"ポルトガル女(Joana)", "Joana"},
    {"ロシヤ男(Yuri)", "Yuri"},
    {"ロシヤ女(Milena)", "Milena"},
    {"アラビア語(Maged)", "Maged"},
}};

} // namespace VoiceTable
