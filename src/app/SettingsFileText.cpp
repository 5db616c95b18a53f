#include "app/SettingsFileText.h"

#include "app/GlobalModule.h"
#include "app/SettingsListText.h"
#include "commands/ClipboardHistory.h"

#include "platform/runtime/files/Encoding.h"
#include "platform/runtime/files/JSONItem.h"
#include "platform/runtime/kernel/Text.h"

#include <cstdint>
#include <optional>

namespace {

// Members that are well-formed JSON of the right type but hold a value this program never writes:
// text that is not UTF-8, a number outside what the program can use, bad Base64 or colour text,
// or a colour that is neither opaque nor written as older files write opaque colours.
// Such a member takes its factory default, the rest of the file is still read, and the file counts
// as damaged.
class MemberReader {
public:
    explicit MemberReader(const rt::JSONItem& json) : json_(json) {}

    bool damaged() const { return damaged_; }

    std::string text(const std::string& key, const std::string& factory) {
        std::string value = json_.stringValue(key);
        return exact(key, value) ? value : fallBack(factory);
    }

    std::vector<std::string> list(const std::string& key, std::vector<std::string> factory) {
        const std::string value = json_.stringValue(key);
        return exact(key, value) ? SettingsListText::Split(value) : fallBack(std::move(factory));
    }

    template <typename Number>
    Number number(Number value, Number lowest, Number highest, Number factory) {
        return value >= lowest && value <= highest ? value : fallBack(factory);
    }

    std::string base64(const std::string& key, const std::string& factory) {
        const std::string value = json_.stringValue(key);
        if (!rt::isBase64(value)) return fallBack(factory);
        return rt::decodeBase64(value);
    }

    // Text colours are opaque. This program writes them with the alpha byte FF; older files hold
    // them as &h00RRGGBB, the byte counting transparency there. A colour in between would let the
    // page show through the text, and was never written.
    rt::Color color(const std::string& key, rt::Color factory) {
        const std::string value = json_.stringValue(key);
        std::optional<rt::Color> color =
            exact(key, value) ? rt::Color::fromText(value) : std::nullopt;
        if (color && color->alpha == 0) color->alpha = 255;
        return color && color->alpha == 255 ? *color : fallBack(factory);
    }

private:
    // The text is UTF-8 and is what the file said (no lone half of a surrogate pair in it).
    bool exact(const std::string& key, const std::string& value) const {
        return rt::isValidUtf8(value) && !json_.stringWasRepaired(key);
    }

    template <typename Value>
    Value fallBack(Value factory) {
        damaged_ = true;
        return factory;
    }

    const rt::JSONItem& json_;
    bool damaged_ = false;
};

// The zoom factors the zoom commands can reach (they step by 0.1 between 0.4 and 2.5, both limits
// exclusive), with room for the rounding of those steps.
constexpr double kLowestZoom = 0.3 - 1e-6;
constexpr double kHighestZoom = 2.6 + 1e-6;
// A window width must be positive and no wider than a window system can place (X11 coordinates
// are 16-bit signed).
constexpr std::int64_t kWidestWindow = 32767;

} // namespace

namespace SettingsFileText {

bool Read(const std::string& text) {
    using namespace GlobalModule;
    const rt::JSONItem json(text);
    if (json.isArray()) throw rt::JSONException("the settings are not a JSON object");

    // A member missing or of the wrong type ends the reading here; a bad value only falls back.
    MemberReader read(json);
    OpenNewWindowFlag = json.boolValue("OpenNewWindowFlag");
    FindFlag = json.boolValue("FindFlag");
    sysFontName = read.text("sysFontName", "ヒラギノ明朝 ProN");
    sysFontSize = 14; // the base size always starts at 14; the saved one is not used
    selectVoice = read.text("selectVoice", "kyoko");
    zoomValue = read.number(json.doubleValue("zoomValue"), kLowestZoom, kHighestZoom, 1.0);
    sysPaperType = read.text("sysPaperType", "A4 縦");
    sysWindowWidth = read.number(json.integerValue("sysWindowWidth"), std::int64_t{1},
                                 kWidestWindow, std::int64_t{909});
    sysFontColor = read.color("sysFontColor", rt::Color::fromRGB(0x000000));
    printerSetupStr = read.base64("printerSetupStr", "");
    RecentOpenFile = read.list("RecentOpenFile", {});
    RecentOpenTitle = read.list("RecentOpenTitle", {});
    ClipBordTexts = read.list("ClipBordTexts", {});
    // The history never shows more than its newest entries; a longer stored list would only be
    // trimmed away entry by entry, with a menu item for each until then.
    if (ClipBordTexts.size() > kClipBordHistoryLength) ClipBordTexts.resize(kClipBordHistoryLength);
    bookTitles = read.list("bookTitles", std::vector<std::string>(10));
    // The book buttons read ten titles; a short list gives empty ones.
    if (bookTitles.size() < 10) bookTitles.resize(10);
    return read.damaged();
}

std::string Write() {
    using namespace GlobalModule;
    rt::JSONItem json;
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

    return json.toString();
}

} // namespace SettingsFileText
