#pragma once
// View controllers, and the one that puts its view into a window's title bar: a window given the
// controller (addTitlebarAccessoryViewController:) shows the controller's view, whole and with its
// children, in its title bar at the side the layout attribute names.

#include "platform/appkit/kernel/NSResponder.h"

#include <cstdint>

class QWidget;

namespace appkit {

class NSView;

class NSViewController : public NSResponder {
public:
    static objc::Class* classObject();

    NSViewController() = default;
    ~NSViewController() override;

    // The controller holds a reference to its view.
    objc::Id view() const;
    void setView(objc::Id view);
    // The widget behind the view, or nullptr.
    QWidget* viewWidget() const;

private:
    objc::Id view_ = nullptr;
};

class NSTitlebarAccessoryViewController : public NSViewController {
public:
    // The layout attributes a title-bar accessory takes.
    static constexpr std::int64_t NSLayoutAttributeLeft = 1;
    static constexpr std::int64_t NSLayoutAttributeRight = 2;
    static constexpr std::int64_t NSLayoutAttributeBottom = 4;

    static objc::Class* classObject();

    NSTitlebarAccessoryViewController() = default;

    // Bottom until set, as a fresh accessory stands.
    std::int64_t layoutAttribute() const { return layoutAttribute_; }
    void setLayoutAttribute(std::int64_t attribute) { layoutAttribute_ = attribute; }

private:
    std::int64_t layoutAttribute_ = NSLayoutAttributeBottom;
};

void registerViewControllerClasses();

} // namespace appkit
