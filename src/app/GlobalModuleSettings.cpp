#include "app/GlobalModule.h"

#include "platform/runtime/files/Streams.h"

namespace GlobalModule {

// Every global takes its factory default from ResetToFactoryDefaults, run once below at process
// start, so the defaults are written in one place.
bool OpenNewWindowFlag;
bool FindFlag;
std::string sysFontName;
std::int64_t sysFontSize;
std::string selectVoice;
std::string sysPaperType;
std::int64_t sysWindowWidth;
double zoomValue;
rt::Color sysFontColor;
std::string printerSetupStr;
std::vector<std::string> RecentOpenFile;
std::vector<std::string> RecentOpenTitle;
std::vector<std::string> ClipBordTexts;
std::vector<std::string> bookTitles;

std::string ClipBordText;
rt::FolderItem initialFolderItem;
std::string filepath;
std::unique_ptr<rt::TextOutputStream> tos;

void ResetToFactoryDefaults() {
    OpenNewWindowFlag = true;
    FindFlag = false;
    sysFontName = "ヒラギノ明朝 ProN";
    sysFontSize = 14;
    selectVoice = "kyoko";
    sysPaperType = "A4 縦";
    sysWindowWidth = 909;
    zoomValue = 1.0;
    sysFontColor = rt::Color::fromRGB(0x000000);
    printerSetupStr.clear();
    RecentOpenFile.clear();
    RecentOpenTitle.clear();
    ClipBordTexts.clear();
    bookTitles.assign(10, std::string());
    ClipBordText.clear();
    initialFolderItem = rt::FolderItem();
    filepath.clear();
    tos.reset();
}

namespace {
[[maybe_unused]] const bool factoryDefaultsSet = (ResetToFactoryDefaults(), true);
} // namespace

} // namespace GlobalModule
