#pragma once
// A member of the font list (the item array FontName in the Format menu's "全てのフォント"), one
// per installed font from index 1 on. Member 0 is the plain item the menu bar builds.

#include "menus/MainMenuBar.h"
#include "platform/runtime/kernel/MenuItem.h"

class FontName : public rt::MenuItem {
  public:
    // Makes a new item named "FontName" (auto-enable mark set, caption "フォント", visible, no
    // shortcut) and installs it in the application's menu bar right after the last member of the
    // array, with the next index. The bar owns the item; the answer is for the caller to set its
    // caption. Throws MenuError when there is no application object, no menu bar, or no member of
    // the array to follow; nothing is installed then.
    static FontName* Create();

  private:
    FontName();
};
