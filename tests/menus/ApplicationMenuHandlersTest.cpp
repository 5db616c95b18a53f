// The application's sixteen menu handlers, bound by name in their order at start-up.

#include "MenuTestSupport.h"

#include "app/App.h"
#include "menus/MainMenuBar.h"

#include <gtest/gtest.h>

#include <algorithm>

TEST(ApplicationMenuHandlers, BindTheSixteenNamesInOrderOnTheApplicationObject) {
    menutest::ensureApplication();
    ASSERT_NE(TheApp(), nullptr);
    const std::vector<std::string> names = {
        "About",         "Help",     "FileOpen",      "Prefarance",       "Calculator",
        "ColorMeter",    "iBooks",   "MacDictionary", "Preview",          "Voice",
        "FilePageSetup", "FontBook", "Caluculator",   "VoiceOverUtility", "Acssebility",
        "TemplateDelete"};
    EXPECT_EQ(TheApp()->menuHandlers().names(), names);
}

TEST(ApplicationMenuHandlers, EveryBoundNameButTwoIsCarriedByItemsOfTheBar) {
    menutest::ensureApplication();
    const auto items = menutest::descendants(TheMainMenuBar());
    for (const std::string& name : TheApp()->menuHandlers().names()) {
        const auto carriers = std::count_if(
            items.begin(), items.end(), [&](const rt::MenuItem* i) { return i->name() == name; });
        const long expected = name == "Voice"                                      ? 18
                              : (name == "Calculator" || name == "TemplateDelete") ? 0
                                                                                   : 1;
        EXPECT_EQ(carriers, expected) << name;
    }
    // "計算機" carries the name that has a handler of its own.
    const rt::MenuItem* calculator = TheMainMenuBar().find("Caluculator");
    ASSERT_NE(calculator, nullptr);
    EXPECT_EQ(calculator->text(), "計算機");
    EXPECT_TRUE(TheApp()->menuHandlers().has(calculator->name()));
}
