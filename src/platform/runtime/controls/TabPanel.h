#pragma once
// A tab panel: a row of tabs over a framed area, one tab in front. Controls are embedded with the
// panel as their parent and then placed on a tab; only the controls of the tab in front show.
// Tabs are numbered from 0; Change is raised when another tab comes to the front.

#include "platform/runtime/controls/Control.h"
#include "platform/runtime/controls/TextFontSettings.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace rt {

class TabPanel : public Control, public TextFontSettings {
public:
    explicit TabPanel(std::optional<std::int64_t> index = std::nullopt);
    ~TabPanel() override;

    void appendTab(const std::string& caption);
    std::int64_t tabCount() const;
    std::string tabCaption(std::int64_t tab) const; // empty for a tab that does not exist

    // The tab in front (-1 while there is none); a tab that does not exist is refused.
    std::int64_t value() const;
    void setValue(std::int64_t tab);

    // Puts a control embedded in the panel on a tab: it shows while that tab is in front (and it
    // is visible itself). Controls inside it go with it.
    void place(Control& control, std::int64_t tab);
    // The tab a control was placed on, -1 when it was not.
    std::int64_t tabOf(const Control& control) const;

    std::function<void()> Change;

private:
    struct Pages;
    void showFrontControls();
    void applyFont() override;
    std::unique_ptr<Pages> pages_;
};

} // namespace rt
