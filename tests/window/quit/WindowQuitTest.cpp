// Closing a document window asks the application to quit, in a process of its own: the quit closes
// every window and writes the settings, book titles included.

#include "app/App.h"
#include "app/GlobalModule.h"
#include "app/Startup.h"
#include "platform/runtime/controls/BevelButton.h"
#include "platform/runtime/windows/Dialogs.h"
#include "platform/runtime/controls/TextArea.h"
#include "support/TestFolders.h"
#include "support/UserInput.h"
#include "window/MainWindow.h"

class WindowQuit : public TestFolders {};

TEST_F(WindowQuit, ClosingAnyWindowQuitsAfterTheOthersAnswerTheirQuestion) {
    GlobalModule::ResetToFactoryDefaults();
    _EarlyStartup();
    MainWindow& first = TheMainWindow();
    first.show();
    auto second = std::make_unique<MainWindow>();
    second->show();
    editText(*second, "二つ目の窓の変更");
    first.bookBody(4)->setCaption("四冊目");

    // The second window's question is answered "保存しない"; the quit then goes through.
    rt::DialogScript::pressNextMessageButton(rt::DialogButton::Alternate);
    ASSERT_TRUE(first._FileClose_Action());
    EXPECT_TRUE(first.isClosed());
    EXPECT_TRUE(second->isClosed());
    EXPECT_TRUE(TheApp()->quitting());
    // The settings file holds the titles of the window whose Close ran last, shown captions for
    // books without a title of their own.
    const std::string settings = readFile(applicationData() + "/Velmarin/Velmarin.json");
    EXPECT_NE(settings.find("Books00"), std::string::npos) << settings;
    EXPECT_NE(settings.find("Books09"), std::string::npos) << settings;
    ASSERT_EQ(GlobalModule::bookTitles.size(), 10u);
    EXPECT_EQ(GlobalModule::bookTitles[0], "Books00");
    EXPECT_EQ(GlobalModule::bookTitles[4], "Books04") << "the second window closed last";
}
