// The Help command starts the help viewer of the bundle's Resources folder, and says so when it
// cannot.

#include "app/App.h"
#include "app/Startup.h"
#include "platform/runtime/kernel/Application.h"
#include "platform/runtime/windows/Dialogs.h"

#include <gtest/gtest.h>

TEST(HelpCommand, AViewerThatCannotStartIsReported) {
    if (!TheApp()) _NewAppInstance();
    // The test program's bundle has no Resources/Manuscope.app.
    ASSERT_FALSE(rt::Application::executableFile().parent().parent().child("Resources")
                     .child("Manuscope.app").exists());
    rt::DialogScript::reset();
    rt::DialogScript::enable(true);
    EXPECT_TRUE(TheApp()->_Help_Action());
    ASSERT_EQ(rt::DialogScript::shown().size(), 1u);
    EXPECT_EQ(rt::DialogScript::shown()[0].kind, rt::ShownDialog::Kind::Message);
    EXPECT_NE(rt::DialogScript::shown()[0].message.find("ヘルプを開けませんでした。"),
              std::string::npos);
    rt::DialogScript::reset();
}
