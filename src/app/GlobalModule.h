#pragma once
// The program's shared state and helpers: the settings globals with their factory defaults, the
// run-time globals, and the bridges to the native classes (class and selector look-up, the shared
// application, the menu look-up behind the menu tree, the keyboard input source).

#include "platform/objc/Runtime.h"
#include "platform/runtime/graphics/Color.h"
#include "platform/runtime/files/FolderItem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rt {
class MenuItem;
class TextOutputStream;
} // namespace rt

namespace GlobalModule {

// Saved settings (read at start-up, written at quit).
extern bool OpenNewWindowFlag;
extern bool FindFlag;
extern std::string sysFontName;
extern std::int64_t sysFontSize;
extern std::string selectVoice;
extern std::string sysPaperType;
extern std::int64_t sysWindowWidth;
extern double zoomValue;
extern rt::Color sysFontColor;
extern std::string printerSetupStr;
extern std::vector<std::string> RecentOpenFile;
extern std::vector<std::string> RecentOpenTitle;
extern std::vector<std::string> ClipBordTexts;
extern std::vector<std::string> bookTitles;

// Run-time state, never saved.
extern std::string ClipBordText;
extern rt::FolderItem initialFolderItem;
extern std::string filepath;
extern std::unique_ptr<rt::TextOutputStream> tos;

// Puts every global back to the value it has when the process starts.
void ResetToFactoryDefaults();

// Native bridges.
using NSRect = objc::NSRect;
objc::Sel NSSelectorFromString(const std::string& name);
objc::Id NSClassFromString(const std::string& name);
objc::Id NSApp();
objc::Id MainMenu();
objc::Id NSNew(objc::Id cls);
objc::Id Alloc(objc::Id cls);
objc::Id Init(objc::Id object);
void SetMovableWindow(objc::Id window);

// Menu look-up: the parent of an item in the application's menu tree, and the native menu and
// native menu item that show it (nil when not found).
rt::MenuItem* GetParentOf(rt::MenuItem* item);
objc::Id GetNSMenu(rt::MenuItem* item);
objc::Id GetNSMenuItem(rt::MenuItem* item);

// Selects the Japanese input source (flag not 0) or the current ASCII-capable one (0).
void KeyScript(std::int64_t flag);

} // namespace GlobalModule
