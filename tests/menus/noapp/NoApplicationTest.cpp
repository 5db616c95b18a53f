// Before start-up has made the application object, binding the handlers, adding a font-list member
// and the item accessors fail instead of reaching for an object that is not there.

#include "app/App.h"
#include "menus/ApplicationMenuHandlers.h"
#include "menus/FontName.h"
#include "menus/MainMenuBar.h"
#include "platform/runtime/kernel/Application.h"

#include <gtest/gtest.h>

TEST(WithoutApplication, TheMenuStepsThatNeedItFail) {
    ASSERT_EQ(TheApp(), nullptr);
    ASSERT_EQ(rt::Application::instance(), nullptr);
    EXPECT_THROW(_ApplicationAddMenuHandlers(), MenuError);
    EXPECT_THROW(FontName::Create(), MenuError);
    EXPECT_THROW(FontNameItem(0), MenuError);
    EXPECT_THROW(VoiceItem(0), MenuError);
    EXPECT_THROW(ClipbordMenu(), MenuError);
    // The bar itself needs no application object.
    EXPECT_EQ(TheMainMenuBar().totalCount(), 233u);
}
