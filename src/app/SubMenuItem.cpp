#include "app/SubMenuItem.h"

#include "app/GlobalModule.h"
#include "platform/runtime/kernel/Text.h"

objc::Sel SubMenuItem::ActionSelector() const {
    if (rt::equalsIgnoringCase(name(), "EditFind"))
        return GlobalModule::NSSelectorFromString("performFindPanelAction:");
    if (rt::equalsIgnoringCase(name(), "FilePrint"))
        return GlobalModule::NSSelectorFromString("print:");
    if (rt::equalsIgnoringCase(name(), "FilePageSetup"))
        return GlobalModule::NSSelectorFromString("runPageLayout:");
    return objc::Sel();
}

bool SubMenuItem::Event_Action() {
    const objc::Id nativeItem = GlobalModule::GetNSMenuItem(this);
    // The find action reads the sender's tag: 1 asks for the find interface.
    objc::send(nativeItem, "setTag:", std::int64_t{1});
    return objc::send(GlobalModule::NSApp(), "sendAction:to:from:", ActionSelector(), objc::Id{},
                      nativeItem)
        .asBool();
}

void SubMenuItem::Event_EnableMenu() {
    const objc::Sel action = ActionSelector();
    const objc::Id nativeItem = GlobalModule::GetNSMenuItem(this);
    if (nativeItem) {
        objc::send(nativeItem, "setTarget:", objc::Id{});
        objc::send(nativeItem, "setAction:", action);
        objc::send(nativeItem, "setTag:", std::int64_t{1});
    }
    const objc::Id target =
        objc::send(GlobalModule::NSApp(), "targetForAction:to:from:", action, objc::Id{}, nativeItem)
            .asId();
    if (!target) {
        setEnabled(false);
        return;
    }
    const objc::Sel validateMenuItem = GlobalModule::NSSelectorFromString("validateMenuItem:");
    const objc::Sel validateItem = GlobalModule::NSSelectorFromString("validateUserInterfaceItem:");
    const bool answersMenuItem = objc::respondsToSelector(target, validateMenuItem);
    const bool answersItem = objc::respondsToSelector(target, validateItem);
    if (!answersMenuItem && !answersItem) {
        setEnabled(true);
        return;
    }
    bool enabled = false;
    if (answersMenuItem) enabled = objc::send(target, validateMenuItem, nativeItem).asBool() || enabled;
    if (answersItem) enabled = objc::send(target, validateItem, nativeItem).asBool() || enabled;
    setEnabled(enabled);
}
