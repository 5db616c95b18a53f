#pragma once
// The program's menu bar: the whole tree of menus, built once in code when the single instance is
// first asked for. The application and every document window show this same instance.

#include "platform/runtime/kernel/MenuBar.h"

#include <cstdint>
#include <stdexcept>
#include <string>

// Raised when an item cannot be built or reached: a parent menu, the application object or its
// menu bar that is not there.
class MenuError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class MainMenuBar : public rt::MenuBar {
  public:
    // Builds the eight top-level menus, Untitled0 to Untitled7 in this order. A failure stops the
    // building at the item that failed and propagates.
    MainMenuBar();

    // The single instance, made on first use. When making it fails, nothing is kept, the failure
    // propagates, and the next call tries again.
    static MainMenuBar& instance();

    void Untitled0(); // FileMenu "ファイル"
    void Untitled1(); // EditMenu "編集"
    void Untitled2(); // StyleMenu "フォーマット"
    void Untitled3(); // DisplayMenu "表示"
    void Untitled4(); // ClipbordMenu "コピー履歴"
    void Untitled5(); // toolMenu " 翻訳/辞書"
    void Untitled6(); // WindowMenu "ウインドウ"
    void Untitled7(); // HelpMenu "ヘルプ"
};

// The single instance (MainMenuBar::instance()).
MainMenuBar& TheMainMenuBar();

// The items that the program reaches by name from the application's menu bar. Each throws MenuError
// when there is no application object or it has no menu bar.
// Member index of the font list, or nullptr when no member has that index (named apart from the
// item class FontName).
rt::MenuItem* FontNameItem(std::int64_t index);
// Member index of the voice list, or nullptr when no member has that index.
rt::MenuItem* VoiceItem(std::int64_t index);
// The clipboard-history menu, or nullptr when the bar has none.
rt::MenuItem* ClipbordMenu();
