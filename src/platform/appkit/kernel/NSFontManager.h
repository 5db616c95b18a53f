#pragma once
// The shared font manager: it brings the application's font panel (FontPanel.h) to the front.

#include "platform/objc/Class.h"

namespace appkit {

class NSFontManager : public objc::Object {
public:
    static objc::Class* classObject();
    // The one font manager; it lives as long as the process.
    static NSFontManager* sharedFontManager();

    NSFontManager() = default;

    // Shows the font panel over the front window, working on that window's text view.
    void orderFrontFontPanel(objc::Id sender);
};

void registerFontManagerClass();

} // namespace appkit
