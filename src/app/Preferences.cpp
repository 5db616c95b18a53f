// Reading and writing the settings file "Velmarin/Velmarin.json" in the user's application data.

#include "app/App.h"
#include "app/GlobalModule.h"
#include "app/SettingsListText.h"

#include "platform/runtime/windows/Dialogs.h"
#include "platform/runtime/files/Encoding.h"
#include "platform/runtime/files/JSONItem.h"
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

// A file that cannot be read is reported once and put aside, so the values read so far stay in use
// and the save at quit does not destroy what the user may still want to recover.
void reportUnreadableSettings(const rt::FolderItem& file) {
    const std::string brokenName = file.name() + ".broken";
    const std::string renameError = file.renameTo(brokenName);
    std::string text = "設定ファイル「" + file.name() + "」を読み込めませんでした。\n"
                       "読み込めた設定だけを使い、残りは初期設定のままにします。";
    if (renameError.empty())
        text += "\n元のファイルは「" + brokenName + "」として残しました。";
    rt::messageBox(text);
}

} // namespace

void App::LoadPreferences() {
    using namespace GlobalModule;
    const rt::FolderItem folder = settingsFolder();
    if (!folder || !folder.exists()) return;
    const rt::FolderItem file = folder.child("Velmarin.json");
    if (!file.exists()) return;

    try {
        auto in = rt::TextInputStream::open(file);
        std::string text = in->readAll();
        in->close();
        if (isBlank(text)) text = "{}";
        const rt::JSONItem json(text);
        if (json.isArray()) throw rt::JSONException("the settings are not a JSON object");

        // Member by member, in this order: a failure keeps what was read before it.
        OpenNewWindowFlag = json.boolValue("OpenNewWindowFlag");
        FindFlag = json.boolValue("FindFlag");
        sysFontName = json.stringValue("sysFontName");
        sysFontSize = 14; // the base size always starts at 14; the saved one is not used
        selectVoice = json.stringValue("selectVoice");
        zoomValue = json.doubleValue("zoomValue");
        sysPaperType = json.stringValue("sysPaperType");
        sysWindowWidth = json.integerValue("sysWindowWidth");
        const auto color = rt::Color::fromText(json.stringValue("sysFontColor"));
        if (!color) throw rt::JSONException("sysFontColor is not a colour");
        sysFontColor = *color;
        printerSetupStr = rt::decodeBase64(json.stringValue("printerSetupStr"));
        RecentOpenFile = SettingsListText::Split(json.stringValue("RecentOpenFile"));
        RecentOpenTitle = SettingsListText::Split(json.stringValue("RecentOpenTitle"));
        ClipBordTexts = SettingsListText::Split(json.stringValue("ClipBordTexts"));
        bookTitles = SettingsListText::Split(json.stringValue("bookTitles"));
        // The book buttons read ten titles; a short list gives empty ones.
        if (bookTitles.size() < 10) bookTitles.resize(10);
    } catch (const std::exception&) {
        reportUnreadableSettings(file);
    }
}

void App::SavePreferences() {
    using namespace GlobalModule;
    rt::JSONItem json;
    const rt::FolderItem folder = settingsFolder();
    if (!folder) return;
    if (!folder.exists()) {
        const std::string error = folder.createAsFolder();
        if (!error.empty()) throw rt::IOException(error);
    }

    json.setValue("OpenNewWindowFlag", OpenNewWindowFlag);
    json.setValue("FindFlag", FindFlag);
    json.setValue("sysFontName", sysFontName);
    json.setValue("sysFontSize", sysFontSize);
    json.setValue("selectVoice", selectVoice);
    json.setValue("sysPaperType", sysPaperType);
    json.setValue("sysWindowWidth", sysWindowWidth);
    json.setValue("zoomValue", zoomValue);
    json.setValue("sysFontColor", sysFontColor.toText());
    json.setValue("printerSetupStr", rt::encodeBase64(printerSetupStr, 76));
    json.setValue("RecentOpenFile", SettingsListText::Join(RecentOpenFile));
    json.setValue("RecentOpenTitle", SettingsListText::Join(RecentOpenTitle));
    json.setValue("ClipBordTexts", SettingsListText::Join(ClipBordTexts));
    json.setValue("bookTitles", SettingsListText::Join(bookTitles));

    // Written beside the old file and swapped in only when complete.
    auto out = rt::TextOutputStream::create(folder.child("Velmarin.json"), true);
    out->write(json.toString());
    out->close();
}
