#pragma once
// An entry of the clipboard-history menu: its caption is the start of a recorded text, its Tag the
// whole text, which choosing the entry puts in place of the front document's selection.

#include "platform/runtime/kernel/MenuItem.h"

#include <string>

class ClipBordMenuItem : public rt::MenuItem {
public:
    // Enabled at every menu update like any item that a class action serves: without the mark
    // the menu would show the entries greyed and never choose one.
    explicit ClipBordMenuItem(std::string caption) : rt::MenuItem({}, std::move(caption)) {
        setAutoEnable(true);
    }

    bool hasOwnAction() const override { return true; }
    // Replaces the selection of the front window's text area with the Tag when the front window is
    // a document window; otherwise changes nothing. Handled either way.
    bool Event_Action() override;
};
