// libFuzzer target: any bytes as the text of the settings file. Reading must neither crash nor
// hang; whatever it takes into the settings must lie within what the program can use, and must
// be written and read back exactly, without counting as damage.
#include "app/GlobalModule.h"
#include "app/SettingsFileText.h"
#include "platform/runtime/kernel/Text.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <tuple>

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "settings reader: %s\n", what);
    std::abort();
}

auto settings() {
    using namespace GlobalModule;
    return std::make_tuple(OpenNewWindowFlag, FindFlag, sysFontName, sysFontSize, selectVoice,
                           sysPaperType, sysWindowWidth, zoomValue, sysFontColor, printerSetupStr,
                           RecentOpenFile, RecentOpenTitle, ClipBordTexts, bookTitles);
}

void checkWithinUse() {
    using namespace GlobalModule;
    if (!(zoomValue >= 0.29 && zoomValue <= 2.61)) fail("zoom out of range");
    if (sysWindowWidth < 1 || sysWindowWidth > 32767) fail("window width out of range");
    if (sysFontSize != 14) fail("font size not 14");
    for (const std::string* text : {&sysFontName, &selectVoice, &sysPaperType})
        if (!rt::isValidUtf8(*text)) fail("a text that is not UTF-8");
    for (const auto* list : {&RecentOpenFile, &RecentOpenTitle, &ClipBordTexts, &bookTitles})
        for (const std::string& element : *list)
            if (!rt::isValidUtf8(element)) fail("a list element that is not UTF-8");
    if (ClipBordTexts.size() > 10) fail("more than ten history entries");
    if (bookTitles.size() < 10) fail("fewer than ten book titles");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    GlobalModule::ResetToFactoryDefaults();
    try {
        SettingsFileText::Read(text);
    } catch (const std::exception&) {
        // Damage that ends the reading; what was read before it must still be usable.
    }
    checkWithinUse();

    const auto read = settings();
    const std::string written = SettingsFileText::Write();
    GlobalModule::ResetToFactoryDefaults();
    try {
        if (SettingsFileText::Read(written)) fail("what was written reads back as damaged");
    } catch (const std::exception&) {
        fail("what was written cannot be read back");
    }
    if (settings() != read) fail("what was written reads back differently");
    if (SettingsFileText::Write() != written) fail("a second write differs from the first");
    return 0;
}
