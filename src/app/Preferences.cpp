// Reading and writing the settings file "Velmarin/Velmarin.json" in the user's application data.

#include "app/App.h"
#include "app/GlobalModule.h"
#include "app/SettingsFileText.h"

#include "platform/runtime/windows/Dialogs.h"
#include "platform/runtime/files/Streams.h"

#include <algorithm>

namespace {

rt::FolderItem settingsFolder() {
    const rt::FolderItem data = rt::specialFolder(rt::SpecialFolderKind::ApplicationData);
    return data ? data.child("Velmarin") : rt::FolderItem();
}

bool isBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

// The first free name of "Velmarin.json.broken", "Velmarin.json.broken.2", ... so that every damaged
// file is kept, not only the last one.
std::string freeBrokenName(const rt::FolderItem& file) {
    const std::string base = file.name() + ".broken";
    const rt::FolderItem folder = file.parent();
    if (!folder.child(base).exists()) return base;
    for (int n = 2;; ++n) {
        std::string name = base + "." + std::to_string(n);
        if (!folder.child(name).exists()) return name;
    }
}

// A damaged file is reported once and put aside, so the values read so far stay in use and the
// save at quit does not destroy what the user may still want to recover.
void reportUnreadableSettings(const rt::FolderItem& file) {
    const std::string brokenName = freeBrokenName(file);
    const std::string renameError = file.renameTo(brokenName);
    std::string text = "設定ファイル「" + file.name() + "」を読み込めませんでした。\n"
                       "読み込めた設定だけを使い、残りは初期設定のままにします。";
    if (renameError.empty())
        text += "\n元のファイルは「" + brokenName + "」として残しました。";
    rt::messageBox(text);
}

} // namespace

void App::LoadPreferences() {
    const rt::FolderItem folder = settingsFolder();
    if (!folder || !folder.exists()) return;
    const rt::FolderItem file = folder.child("Velmarin.json");
    if (!file.exists()) return;

    try {
        auto in = rt::TextInputStream::open(file);
        std::string text = in->readAll();
        in->close();
        if (isBlank(text)) text = "{}";
        if (SettingsFileText::Read(text)) reportUnreadableSettings(file);
    } catch (const std::exception&) {
        reportUnreadableSettings(file);
    }
}

void App::SavePreferences() {
    const rt::FolderItem folder = settingsFolder();
    if (!folder) return;
    if (!folder.exists()) {
        const std::string error = folder.createAsFolder();
        if (!error.empty()) throw rt::IOException(error);
    }

    // Written beside the old file and swapped in only when complete.
    auto out = rt::TextOutputStream::create(folder.child("Velmarin.json"), true);
    out->write(SettingsFileText::Write());
    out->close();
}
