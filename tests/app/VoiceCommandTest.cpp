// The voice menu: the command stores the voice name and the menu update keeps the check mark on it.

#include "app/App.h"
#include "app/GlobalModule.h"
#include "app/Startup.h"
#include "menus/MainMenuBar.h"
#include "platform/runtime/windows/Dialogs.h"

#include <gtest/gtest.h>

namespace {

class VoiceCommand : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TheApp()) _NewAppInstance();
        GlobalModule::ResetToFactoryDefaults();
    }
    void TearDown() override { GlobalModule::ResetToFactoryDefaults(); }

    static std::vector<int> checkedVoices() {
        std::vector<int> checked;
        for (int i = 0; i < 18; ++i)
            if (VoiceItem(i)->checked()) checked.push_back(i);
        return checked;
    }
};

} // namespace

TEST_F(VoiceCommand, ChoosingAVoiceStoresItsNameAndMovesTheMark) {
    EXPECT_TRUE(TheApp()->_Voice_Action(8));
    EXPECT_EQ(GlobalModule::selectVoice, "Tomas");
    EXPECT_EQ(checkedVoices(), std::vector<int>{8});
    TheApp()->Event_EnableMenuItems();
    EXPECT_EQ(checkedVoices(), std::vector<int>{8});
}

TEST_F(VoiceCommand, MenuUpdateMarksTheStoredVoiceIgnoringCase) {
    struct Case {
        std::string voice;
        std::vector<int> checked;
    };
    const Case cases[] = {
        {"kyoko", {1}},  // the factory default, in lower case
        {"MAGED", {17}}, // any letter case
        {"Ting-Ting", {6}},
        {"Nobody", {}}, // a name of no item leaves every voice unchecked
    };
    for (const auto& c : cases) {
        GlobalModule::selectVoice = c.voice;
        TheApp()->Event_EnableMenuItems();
        EXPECT_EQ(checkedVoices(), c.checked) << c.voice;
    }
}

TEST_F(VoiceCommand, HandlersAnswerAsTheRunLoopExpects) {
    // A utility missing here is told in a message, which the script answers.
    rt::DialogScript::reset();
    rt::DialogScript::enable(true);
    EXPECT_TRUE(TheApp()->_TemplateDelete_Action());
    EXPECT_FALSE(TheApp()->_VoiceOverUtility_Action());
    rt::DialogScript::reset();
}
