#pragma once
// A menu item whose command goes to the first responder as a standard text-view action chosen by
// the item's name, and which enables itself by asking whether a responder would take it.

#include "platform/objc/Runtime.h"
#include "platform/runtime/kernel/MenuItem.h"

class SubMenuItem : public rt::MenuItem {
public:
    SubMenuItem() = default;

    bool hasOwnAction() const override { return true; }
    bool Event_Action() override;
    bool hasOwnEnabling() const override { return true; }
    void Event_EnableMenu() override;

    // "EditFind" -> performFindPanelAction:, "FilePrint" -> print:, "FilePageSetup" -> runPageLayout:,
    // any other name -> nil.
    objc::Sel ActionSelector() const;
};
