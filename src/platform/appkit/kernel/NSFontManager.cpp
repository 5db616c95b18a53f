#include "platform/appkit/kernel/NSFontManager.h"

#include "platform/appkit/panels/FontPanel.h"

namespace appkit {

objc::Class* NSFontManager::classObject() {
    static objc::Class* cls = objc::lookUpClass("NSFontManager");
    return cls;
}

NSFontManager* NSFontManager::sharedFontManager() {
    static NSFontManager* shared = [] {
        auto* manager = objc::createInstance<NSFontManager>(classObject());
        manager->makeImmortal();
        return manager;
    }();
    return shared;
}

void NSFontManager::orderFrontFontPanel(objc::Id) {
    FontPanel::shared()->orderFront();
}

void registerFontManagerClass() {
    objc::ClassBuilder<NSFontManager>("NSFontManager", "NSObject")
        .classMethod("sharedFontManager", [] { return NSFontManager::sharedFontManager(); })
        .method("orderFrontFontPanel:", &NSFontManager::orderFrontFontPanel);
}

} // namespace appkit
