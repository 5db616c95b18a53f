#pragma once
// The settings dialog "環境設定". It edits eight settings globals (new window at start, find bar or
// panel, the document base font's name, size and colour, the paper size with its window width, and
// the speech voice) and writes each choice into its global at once. It keeps the values it found
// when it opened, so that キャンセル can put them back; デフォルトに戻す writes the dialog's
// defaults and stays open; 閉じる keeps what was chosen. It never touches the settings file.
//
// The dialog is used through its implicit instance and exists only while it is open: once closed,
// the next request makes a new one, so nothing carries over but the globals.

#include "platform/runtime/controls/CheckBox.h"
#include "platform/runtime/graphics/Color.h"
#include "platform/runtime/controls/ControlSet.h"
#include "platform/runtime/controls/GroupBox.h"
#include "platform/runtime/controls/Label.h"
#include "platform/runtime/controls/PopupMenu.h"
#include "platform/runtime/controls/PushButton.h"
#include "platform/runtime/controls/RadioButton.h"
#include "platform/runtime/controls/TabPanel.h"
#include "platform/runtime/controls/TextField.h"
#include "platform/runtime/windows/Window.h"

#include <cstdint>
#include <string>

class PrefWindow : public rt::Window {
public:
    // The classes of the control sets.
    class FileOpenBBClass : public rt::RadioButton {
    public:
        using rt::RadioButton::RadioButton;
    };
    class FindButtonClass : public rt::RadioButton {
    public:
        using rt::RadioButton::RadioButton;
    };
    class PrefLabelClass : public rt::Label {
    public:
        using rt::Label::Label;
    };
    class PrefLabel2Class : public rt::Label {
    public:
        using rt::Label::Label;
    };
    class PTFClass : public rt::TextField {
    public:
        using rt::TextField::TextField;
    };
    class OCBClass : public rt::CheckBox {
    public:
        using rt::CheckBox::CheckBox;
    };

    // Builds the dialog and its controls, then runs the Open step (Event_Open): the dialog is
    // fully open when the constructor returns. It is not shown; the caller shows it.
    PrefWindow();
    ~PrefWindow() override;

    // ---- The implicit instance.
    // The dialog that exists and is still open, or else a new one.
    static PrefWindow& Instance();
    // The dialog that exists and is still open, or nullptr.
    static PrefWindow* Existing();
    // Destroys the implicit instance when it has closed (called once its modal showing returns:
    // a window is never destroyed from inside its own close).
    static void Release();

    // ---- Controls. The set accessors answer nullptr for an index that has no member.
    rt::TabPanel& TabPanel1() { return tabPanel1_; }
    rt::GroupBox& GroupBox1() { return groupBox1_; }
    rt::GroupBox& GroupBox2() { return groupBox2_; }
    FileOpenBBClass* FileOpenBB(std::int64_t index) const { return fileOpenBB_(index); }
    FindButtonClass* FindButton(std::int64_t index) const { return findButton_(index); }
    PrefLabelClass* PrefLabel(std::int64_t index) const { return prefLabel_(index); }
    PrefLabel2Class* PrefLabel2(std::int64_t index) const { return prefLabel2_(index); }
    PTFClass* PTF(std::int64_t index) const { return ptf_(index); }
    OCBClass* OCB(std::int64_t index) const { return ocb_(index); }
    rt::PopupMenu& PopUpWindow() { return popUpWindow_; }
    rt::PopupMenu& PopupName() { return popupName_; }
    rt::PopupMenu& PopupSize() { return popupSize_; }
    rt::PopupMenu& PopupColor() { return popupColor_; }
    rt::PopupMenu& PopupVoice() { return popupVoice_; }
    rt::PushButton& PBDefort() { return pbDefort_; }
    rt::PushButton& PBCancel() { return pbCancel_; }
    rt::PushButton& PBClose() { return pbClose_; }

    // ---- Handlers.
    void Event_Open();
    void FileOpenBB_Action(FileOpenBBClass& member);
    void FindButton_Action(FindButtonClass& member);
    void PopupName_Change();
    void PopupSize_Change();
    void PopupColor_Change();
    void PopUpWindow_Change();
    void PopupVoice_Change();
    void PopupName_Open() {}
    void PopupSize_Open() {}
    void PopupColor_Open() {}
    void PopUpWindow_Open() {}
    void PopupVoice_Open() {}
    void PBCancel_Action();
    void PBDefort_Action();
    void PBClose_Action();

    // ---- The values found at the opening, for キャンセル.
    bool tOpenNewWindowFlag = false;
    bool tFindFlag = false;
    std::string tSysFontName = "ヒラギノ明朝 ProN";
    std::int64_t tSysFontSize = 14;
    rt::Color tSysFontColor = rt::Color::fromRGB(0x000000);
    std::string tSysPaperType;
    std::int64_t tSysWindowWidth = 0;
    std::string tSelectVoice = "Kyoko";

private:
    void CreateControls();

    // The panel goes last, after everything placed on it; the boxes after their buttons.
    rt::TabPanel tabPanel1_;
    rt::GroupBox groupBox1_;
    rt::GroupBox groupBox2_;
    rt::ControlSet<FileOpenBBClass> fileOpenBB_;
    rt::ControlSet<FindButtonClass> findButton_;
    rt::ControlSet<PrefLabelClass> prefLabel_;
    rt::ControlSet<PrefLabel2Class> prefLabel2_;
    rt::ControlSet<PTFClass> ptf_;
    rt::ControlSet<OCBClass> ocb_;
    rt::PopupMenu popUpWindow_;
    rt::PopupMenu popupName_;
    rt::PopupMenu popupSize_;
    rt::PopupMenu popupColor_;
    rt::PopupMenu popupVoice_;
    rt::PushButton pbDefort_;
    rt::PushButton pbCancel_;
    rt::PushButton pbClose_;
};
