// The File menu: document commands, the speech voice and speech submenus, page set-up, printing and
// quit.

#include "menus/MainMenuBar.h"
#include "menus/MenuTable.h"

using namespace menus;

namespace {

const MenuRow fileTitle[] = {
    {"FileMenu", none, "ファイル", "", yes},
};

const MenuRow fileMenu[] = {
    {"FileNew", none, "新規", "Cmd+N", yes},
    {"FileOpen", none, "開く...", "Cmd+O", yes},
    {"Separator0", 0, "-", "", yes},
    {"FileClose", none, "閉じる", "Cmd+W", yes},
    {"FileSave", none, "保存...", "Cmd+S", no},
    {"FileSaveAs", none, "別名で保存...", "Cmd+Shift+S", no},
    {"Separator1", none, "-", "", yes},
    {"FileText", none, "簡易テキストで書き出す...", "", no},
    {"FilePdf", none, "PDFとして書き出す...", "", yes},
    {"FileHTML", none, "HTMLをテキストで開く...", "", yes},
    {"Separator1", none, "-", "", yes},
    {"FileVoice", none, "音声変更", "", yes},
    {"FileSpeach", none, "スピーチ", "", yes},
    {"VoiceOverUtility", none, "VoiceOverユーテイリティ", "", yes},
    {"VoiceøverOnOff", none, "VoiceoverOn/Off", "Cmd+F5", yes},
    {"Separator2", none, "-", "", yes},
    {"FilePropatie", none, "プロパティを表示", "Cmd+Option+P", yes},
    {"FilePageSetup", none, "ページ設定...", "Cmd+Shift+P", yes},
    {"FilePrint", none, "プリント...", "Cmd+P", yes},
    {"Separator3", none, "-", "", yes},
    {"FileQuit", none, "終了", "Cmd+Q", yes, ItemClass::QuitItem},
};

// The speech voices, in five groups; the application's voice command keeps its own table of voice
// names in this same order.
const MenuRow voiceMenu[] = {
    {"Voice", 0, "日本語男(Otoya)", "", yes},      {"Voice", 1, "日本語女(Kyoko)", "", yes},
    {"UntitledItem0", none, "-", "", no},          {"Voice", 2, "英語男(Alex)", "", yes},
    {"Voice", 3, "英語男(Tom)", "", yes},          {"Voice", 4, "英語女(Samansa)", "", yes},
    {"Voice", 5, "英語女(Susan)", "", yes},        {"UntitledItem1", none, "-", "", yes},
    {"Voice", 6, "中国語(Ting-Ting)", "", yes},    {"Voice", 7, "韓国(Yuna)", "", yes},
    {"UntitledItem", none, "-", "", yes},          {"Voice", 8, "フランス男(Tomas)", "", yes},
    {"Voice", 9, "フランス女(Audrey)", "", yes},   {"Voice", 10, "ドイツ男(Markus)", "", yes},
    {"Voice", 11, "イタリア男(Luca)", "", yes},    {"Voice", 12, "イタリア女(Alice)", "", yes},
    {"UntitledItem41", none, "-", "", yes},        {"Voice", 13, "スペイン男(Jorge)", "", yes},
    {"Voice", 14, "ポルトガル女(Joana)", "", yes}, {"Voice", 15, "ロシヤ男(Yuri)", "", yes},
    {"Voice", 16, "ロシヤ女(Milena)", "", yes},    {"Voice", 17, "アラビア語(Maged)", "", yes},
};

const MenuRow speachMenu[] = {
    {"SpeachOn", none, "読み上げ開始", "Cmd+Shift+O", no},
    {"SpeachOff", none, "読み上げ停止", "Cmd+Shift+S", no},
    {"SpeachCrip", none, "クリップボードを読む", "Cmd+Shift+C", yes},
    {"UntitledItem2", none, "-", "", yes},
    {"Speachfile", none, "音声ファイル作成(.aiff)", "", no},
    {"SpeachCripfile", none, "クリップボード音声作成(.aiff)", "", no},
};

} // namespace

void MainMenuBar::Untitled0() {
    buildItems(*this, {}, fileTitle);
    buildItems(*this, {"FileMenu"}, fileMenu);
    buildItems(*this, {"FileMenu", "FileVoice"}, voiceMenu);
    buildItems(*this, {"FileMenu", "FileSpeach"}, speachMenu);
}
