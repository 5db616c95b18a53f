// Start-up as one sequence, in its own process: the font list is built once per run.

#include "app/App.h"
#include "app/GlobalModule.h"
#include "app/Startup.h"
#include "documents/FileTypes1.h"
#include "menus/MainMenuBar.h"
#include "platform/runtime/kernel/Application.h"
#include "platform/runtime/files/FileType.h"
#include "support/TestFolders.h"
#include "window/MainWindow.h"

#include <QDir>

using namespace GlobalModule;

class Startup : public TestFolders {};

TEST_F(Startup, EarlyStartupThenOpenInTheirFixedOrder) {
    // A settings file that the Open event must read, and only the Open event.
    writeFile(applicationData() + "/Velmarin/Velmarin.json",
              R"({"OpenNewWindowFlag":false,"FindFlag":true,"sysFontName":"Osaka",)"
              R"("sysFontSize":30,"selectVoice":"Alex","sysPaperType":"B5 縦",)"
              R"("sysWindowWidth":700,"zoomValue":1.3,"sysFontColor":"&h00000000",)"
              R"("printerSetupStr":"","RecentOpenFile":"","RecentOpenTitle":"",)"
              R"("ClipBordTexts":"","bookTitles":"a,b,c,d,e,f,g,h,i,j"})");
    ResetToFactoryDefaults();

    _EarlyStartup();
    // The file types exist before the application object, every filter name resolves.
    EXPECT_EQ(rt::fileTypesOfFilter(FileTypes1::All()).size(), 8u);
    ASSERT_NE(TheApp(), nullptr);
    EXPECT_EQ(rt::Application::instance(), TheApp());
    EXPECT_EQ(TheApp()->versionText(), "6.0.0");
    EXPECT_EQ(TheApp()->menuBar(), &TheMainMenuBar());
    EXPECT_EQ(TheApp()->menuHandlers().names().size(), 16u);
    // Nothing of the Open event has happened yet.
    EXPECT_EQ(sysFontName, "ヒラギノ明朝 ProN");
    EXPECT_TRUE(initialFolderItem.isNull());
    EXPECT_EQ(FontNameItem(1), nullptr);
    EXPECT_FALSE(TheMainWindow().visible());

    TheApp()->Open();
    EXPECT_EQ(sysFontName, "Osaka");
    EXPECT_EQ(sysFontSize, 14);
    EXPECT_FALSE(OpenNewWindowFlag);
    EXPECT_TRUE(TheMainWindow().visible()) << "shown whatever OpenNewWindowFlag says";

    // One FontName member per installed font, in the runtime's order.
    const int fonts = rt::Application::fontCount();
    ASSERT_GT(fonts, 0);
    for (int i = 0; i < fonts; ++i) {
        rt::MenuItem* item = FontNameItem(i);
        ASSERT_NE(item, nullptr) << i;
        EXPECT_EQ(item->text(), rt::Application::font(i));
    }
    EXPECT_EQ(FontNameItem(fonts), nullptr);

    // The first book of the DataBase beside the application, formed by name, nothing created.
    const std::string books00 = applicationFolder() + "/DataBase/Books00";
    EXPECT_EQ(QDir::cleanPath(QString::fromStdString(initialFolderItem.nativePath())).toStdString(),
              books00);
    EXPECT_EQ(QDir::cleanPath(QString::fromStdString(filepath)).toStdString(), books00);
    EXPECT_FALSE(exists(applicationFolder() + "/DataBase"));

    // Quitting writes the settings back.
    TheApp()->Close();
    EXPECT_NE(readFile(applicationData() + "/Velmarin/Velmarin.json").find("\"selectVoice\":\"Alex\""),
              std::string::npos);
}

TEST_F(Startup, TheApplicationNeverRefusesToQuitAndIgnoresHandedFiles) {
    App app;
    EXPECT_FALSE(app.Event_CancelClose());
    EXPECT_FALSE(app.Event_HandleAppleEvent("aevt", "odoc"));
    app.Event_OpenDocument(rt::FolderItem(root() + "/some.rtf")); // nothing happens
}
