#pragma once
// The document window: the rich text area, the book shelf (ten books with their title fields and
// the document list of the current book), the two title-bar accessories (icon bar; title and status
// labels), three timers, the sixty menu bindings and the window's own events. Any number of windows
// may be open, each with its own state; TheMainWindow() is the default one.
//
// The class is split by topic: MainWindowLayout.cpp (design values, controls, accessors),
// MainWindowLifeCycle.cpp (open, paint, close, activation, drops), MainWindowMenus.cpp (bindings
// and enabling), MainWindowChrome.cpp (body drag, see-through, resize, title bar),
// MainWindowCounts.cpp (text area events, counts, changed flag), MainWindowDocuments.cpp (document
// list, book shelf, file commands, saving), MainWindowEditing.cpp (text view switches and editing
// commands), MainWindowFormatting.cpp (size, font, style and colours of the selection, the
// background, the font panel) and MainWindowFormattingRuler.cpp (ruler and style copying, the
// writing direction).

#include "platform/objc/Runtime.h"
#include "platform/runtime/controls/ControlSet.h"
#include "platform/runtime/files/FolderItem.h"
#include "platform/runtime/graphics/Color.h"
#include "platform/runtime/windows/Window.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace rt {
class BevelButton;
class Canvas;
class Control;
class DragItem;
enum class DragAction;
class Graphics;
class Label;
class ListBox;
class MenuItem;
class Picture;
class TextArea;
class TextField;
class Timer;
} // namespace rt

class MainWindow : public rt::Window {
public:
    using PicturePtr = std::shared_ptr<rt::Picture>;
    // Books on the shelf, each with its head button, body button and title field.
    static constexpr std::size_t kBookCount = 10;

    // Builds the window (properties, layout, controls, menu bindings), then raises the controls'
    // Open events and the window's own Open: the window is fully open when the constructor returns.
    // It is not shown; the caller shows it.
    MainWindow();
    ~MainWindow() override;

    // ---- Building
    void Layout();
    void CreateControls();

    // ---- Controls. The set accessors answer nullptr for an index that has no member.
    rt::Timer* OpenTimer() const { return openTimer_.get(); }
    // Reads a file through the text view in place of the document (a drop, the Open command):
    // a changed document is asked about first; a file that cannot be read is reported and changes
    // nothing. Answers
    // whether the document was replaced.
    bool OpenDocumentFile(const rt::FolderItem& file);

    rt::TextArea* MainTextArea() const { return mainTextArea_.get(); }
    rt::Canvas* EdgeCanvas() const { return edgeCanvas_.get(); }
    rt::Canvas* FutterCanvas() const { return futterCanvas_.get(); }
    rt::Timer* ClipBordTimer() const { return clipBordTimer_.get(); }
    rt::Timer* TextCountTimer() const { return textCountTimer_.get(); }
    rt::ListBox* LB0() const { return lb0_.get(); }
    rt::BevelButton* bookBody(std::int64_t index) const;
    rt::TextField* bookTF(std::int64_t index) const;
    rt::BevelButton* bookHead(std::int64_t index) const;
    rt::Canvas* LeftCanvas() const { return leftCanvas_.get(); }
    rt::Canvas* TabLeftCanvas() const { return tabLeftCanvas_.get(); }
    rt::Canvas* BCV(std::int64_t index) const;
    rt::Canvas* TabRightCanvas() const { return tabRightCanvas_.get(); }
    rt::Label* windowTitle() const { return windowTitle_.get(); }
    rt::Label* BarText(std::int64_t index) const;
    rt::Canvas* RollerCanvas() const { return rollerCanvas_.get(); }

    // ---- Control handlers
    void OpenTimer_Action(rt::Timer& timer);
    void MainTextArea_Open(rt::TextArea& area);
    void MainTextArea_DropObject(rt::TextArea& area);
    void MainTextArea_EnableMenuItems(rt::TextArea& area);
    bool MainTextArea_ConstructContextualMenu(rt::TextArea& area, rt::MenuItem& base,
                                              std::int64_t x, std::int64_t y);
    bool MainTextArea_ContextualMenuAction(rt::TextArea& area, rt::MenuItem& hitItem);
    void MainTextArea_TextChange(rt::TextArea& area);
    bool MainTextArea_KeyDown(rt::TextArea& area, const std::string& key);
    // Any change of the text or its formatting, however made, marks the document changed.
    void MainTextArea_Edited(rt::TextArea& area);
    void MainTextArea_SelChange(rt::TextArea& area);
    bool MainTextArea_MouseDown(rt::TextArea& area, std::int64_t x, std::int64_t y);
    void MainTextArea_MouseMove(rt::TextArea& area, std::int64_t x, std::int64_t y);
    void MainTextArea_MouseUp(rt::TextArea& area, std::int64_t x, std::int64_t y);
    void ClipBordTimer_Action(rt::Timer& timer);
    void TextCountTimer_Action(rt::Timer& timer);
    void LB0_DoubleClick(rt::ListBox& list);
    bool LB0_DragRow(rt::ListBox& list, rt::DragItem& drag, std::int64_t row);
    void LB0_Open(rt::ListBox& list);
    bool LB0_CellBackgroundPaint(rt::ListBox& list, rt::Graphics& g, std::int64_t row,
                                 std::int64_t column);
    bool LB0_MouseDown(rt::ListBox& list, std::int64_t x, std::int64_t y);
    void LB0_MouseDrag(rt::ListBox& list, std::int64_t x, std::int64_t y);
    void LB0_MouseUp(rt::ListBox& list, std::int64_t x, std::int64_t y);
    void LB0_DropObject(rt::ListBox& list, rt::DragItem& item, rt::DragAction action);
    bool LB0_KeyDown(rt::ListBox& list, const std::string& key);
    void LB0_Change(rt::ListBox& list);
    void bookBody_Action(rt::BevelButton& button);
    void bookBody_Open(rt::BevelButton& button);
    void bookTF_TextChange(rt::TextField& field);
    bool bookTF_KeyDown(rt::TextField& field, const std::string& key);
    void bookHead_Action(rt::BevelButton& button);
    void bookHead_LostFocus(rt::BevelButton& button);
    void bookHead_Open(rt::BevelButton& button);
    // The icon bar; its commands come with the icon bar's own work.
    bool BCV_MouseDown(rt::Canvas& icon, std::int64_t x, std::int64_t y);
    void BCV_Open(rt::Canvas& icon);
    void BCV_MouseEnter(rt::Canvas& icon);
    void BCV_MouseExit(rt::Canvas& icon);
    void BCV_MouseUp(rt::Canvas& icon, std::int64_t x, std::int64_t y);
    bool BCV_ConstructContextualMenu(rt::Canvas& icon, rt::MenuItem& base, std::int64_t x,
                                     std::int64_t y);
    bool BCV_ContextualMenuAction(rt::Canvas& icon, rt::MenuItem& hitItem);

    // ---- Menu items of the window's menu bar, by name (nullptr when there is none).
    rt::MenuItem* MenuItemNamed(const std::string& name) const;
    rt::MenuItem* MenuItemNamed(const std::string& name, std::int64_t index) const;
    rt::MenuItem* EditUndo() const { return MenuItemNamed("EditUndo"); }
    rt::MenuItem* EditRedo() const { return MenuItemNamed("EditRedo"); }
    rt::MenuItem* FileSave() const { return MenuItemNamed("FileSave"); }
    rt::MenuItem* FileSaveAs() const { return MenuItemNamed("FileSaveAs"); }
    rt::MenuItem* FileText() const { return MenuItemNamed("FileText"); }
    rt::MenuItem* FilePdf() const { return MenuItemNamed("FilePdf"); }
    rt::MenuItem* SpeachOn() const { return MenuItemNamed("SpeachOn"); }
    rt::MenuItem* SpeachOff() const { return MenuItemNamed("SpeachOff"); }
    rt::MenuItem* Speachfile() const { return MenuItemNamed("Speachfile"); }
    rt::MenuItem* SpeachCripfile() const { return MenuItemNamed("SpeachCripfile"); }
    rt::MenuItem* FontMenu() const { return MenuItemNamed("FontMenu"); }

    // ---- The sixty menu bindings
    void AddMenuHandlers();

    // ---- The window's events
    void Event_Open();
    void Event_MouseUp(std::int64_t x, std::int64_t y);
    bool Event_MouseDown(std::int64_t x, std::int64_t y);
    void Event_Resizing();
    void Event_Close();
    bool Event_ConstructContextualMenu(rt::MenuItem& base, std::int64_t x, std::int64_t y);
    bool Event_ContextualMenuAction(rt::MenuItem& hitItem);
    void Event_Resized();
    bool Event_CancelClose(bool appQuitting);
    void Event_EnableMenuItems();
    void Event_Activate();
    // Raised with the graphics and the areas to redraw, neither of which it reads.
    void Event_Paint();
    void Event_ScaleFactorChanged();
    void Event_MouseDrag(std::int64_t x, std::int64_t y);
    void Event_DropObject(rt::DragItem& item, rt::DragAction action);
    void Event_Deactivate();

    // ---- Menu handlers
    bool _EditFind_Action();
    bool _FileSave_Action();
    bool _FileSaveAs_Action();
    bool _HelpAbout_Action();
    bool _FilePdf_Action();
    bool _EditRedo_Action();
    bool _EditUndo_Action();
    bool _TextLink_Action();
    bool _TextTable_Action();
    bool _TextList_Action();
    bool _TextSpace_Action();
    bool _Orientation_Action();
    bool _TextSize_Action(std::int64_t index);
    bool _FontName_Action(std::int64_t index);
    bool _TextStyle_Action(std::int64_t index);
    bool _TextColor_Action(std::int64_t index);
    bool _FileText_Action();
    bool _FileHTML_Action();
    bool _EditYank_Action();
    bool _TextDictRegist_Action();
    bool _GoogleTranslate_Action();
    bool _FileClose_Action();
    bool _FileDaving_Action();
    bool _SpeachOff_Action();
    bool _FilePropatie_Action();
    bool _SpeachCrip_Action();
    bool _FilePrint_Action();
    bool _Speachfile_Action();
    bool _SpeachOn_Action();
    bool _SpeachCripfile_Action();
    bool _FontPanelOpen_Action();
    bool _OpenColorPanel_Action();
    bool _DisplayZoom_Action(std::int64_t index);
    bool _Ruler_Action(std::int64_t index);
    bool _Style_Action(std::int64_t index);
    bool _EditPastePlain_Action();
    bool _WindowFullScreen_Action();
    bool _WindowTabBar_Action();
    bool _DisplayRooler_Action();
    bool _BackColor_Action(std::int64_t index);
    bool _EditAuto_Action();
    bool _EditSmert_Action();
    bool _EditWord_Action();
    bool _KeyBordViewer_Action();
    bool _FileNew_Action();
    bool _WindowLS_Action(std::int64_t index);
    bool _WindowToDock_Action(std::int64_t index);
    bool _EJTranslate_Action(std::int64_t index);
    bool _proverbDictionary_Action();
    bool _JEDictionary_Action(std::int64_t index);
    bool _EEDictionary_Action(std::int64_t index);
    bool _JJDictionary_Action(std::int64_t index);
    bool _DJDictionary_Action(std::int64_t index);
    bool _EJDictionary_Action(std::int64_t index);
    bool _KJDictionary_Action(std::int64_t index);
    bool _MJDictionary_Action(std::int64_t index);
    bool _WJDictionary_Action(std::int64_t index);
    bool _KKDictionary_Action(std::int64_t index);
    bool _MacDictionary_Action();
    bool _MMDictionary_Action(std::int64_t index);

    // ---- Chrome
    void MakeWindowTransparent();
    void setTitleWithFilename();
    void ModifyTitleBar();
    void SendNotification();
    void TextAreaTransparent(bool drawsBackground);
    void SetNewWindowTitle();
    void WindowToDock();

    // ---- Documents
    bool SaveFile();
    void LBList();
    void SaveText();
    void SavePDF();
    void OpenHtmlAsText();
    // Operations that no command reaches.
    void OpenFile();
    void SaveFileAs();
    void Print();
    void PageSetup();
    void OpenPDF(const std::string& text);
    void FindPanel();
    void TextViewSetBase();
    void TextViewSetAuto();
    void TextViewSetSmert();
    // Words of Latin letters and digits; a word that ends the text counts too.
    std::int64_t WordCount() const;
    void SpeakTextArea();
    void SpeakStop();
    void Help();

    // ---- Editing and the text view
    void ShowRoler();
    void ShowInspectorBar();
    void SetAuto();
    void SetSmart();
    void ShowFind();
    void SetFont();
    void zoom(double magnification);
    void MakeTable();
    void LinkPanelOpen();

    // ---- Formatting (MainWindowFormatting.cpp) and the ruler, style and orientation commands
    // (MainWindowFormattingRuler.cpp)
    void OpenColorPanel();
    void OpenFontPanel();
    // The size of the whole text.
    void SetFontSize(std::int64_t size);
    void toggleRuler();
    void copyRuler();
    void pasteRuler();
    void orderFrontSpacingPanel();
    void CopyStyle();
    void PasteStyle();
    void ShowTabBar();
    // Sets the Orientation item's caption to the direction this window would switch to.
    void ShowOrientationCaption();

    // ---- Native objects, asked for afresh each time: the NSWindow, the text area's scroll view
    // and the scroll view's document view (the rich text view).
    objc::Id nativeWindow() const;
    objc::Id scrollView() const;
    objc::Id textView() const;
    // The item at the index of the native window's toolbar; nil where the window has none.
    objc::Id toolbarItem(std::int64_t index) const;
    // The native window's undo manager, in which the text view records its edits.
    objc::Id undoManager() const;
    // The native view of a control, for the title-bar accessories.
    static objc::Id nativeViewOf(const rt::Control* control);

    // ---- Properties
    PicturePtr WindowBack;
    PicturePtr WindowMask;
    rt::Color WindowMaskColor = rt::Color::fromRGB(0xFFFFFF);
    bool ShowRolerFlag = false;
    bool textChangFlag = false;
    std::int64_t XX = 0;
    std::int64_t YY = 0;
    std::int64_t windowclick = 0;
    bool OrientationFlag = false;
    std::int64_t selectFontNo = 0;
    std::int64_t KeyDownCount = 0;
    bool InspectorBarFlag = true;
    bool SmartFlag = true;
    bool TranspearentFlag = false;
    bool AutoFlag = true;
    std::int64_t textCount = 0;
    std::string selectDB;
    std::int64_t selectHBB = 0;
    bool bookTitleEditing = false;
    std::int64_t ColorMenuIndex = 0;
    std::int64_t zoomMenuIndex = 0;
    bool TextViewSetAFlag = false;
    bool TextViewSetSFlag = false;
    bool TitleBarFlag = false;

private:
    // The save question of the document commands and the close question.
    enum class SaveAnswer { Save, DontSave, Cancel, Other };
    SaveAnswer AskSaveQuestion();
    // What a save came to. Only a written file clears the changed flag.
    enum class SaveOutcome { NothingToSave, Cancelled, Written, Failed };
    SaveOutcome SaveFileOutcome();
    // Saves through the save dialog; true when the document may be dropped now: its text is empty
    // or it was written.
    bool SaveDocument();
    // Runs a file command; a run-time error it raises is shown and answers false.
    template <class F> bool RunFileCommand(F&& command);

    // Clears the check marks of members first..last of an item array and checks the chosen one
    // (none when it lies outside first..last).
    void moveCheckMark(const std::string& array, std::int64_t first, std::int64_t last,
                       std::int64_t chosen) const;

    void BindWindowEvents();
    void BuildBackdrop(bool openForm);
    void ShowCounts();
    void EndOfLife();

    bool followsEdits_ = false; // the text area's edits count from the end of its Open on

    // The sets are named in the constructor, where their members' classes are complete.
    std::unique_ptr<rt::Timer> openTimer_;
    std::unique_ptr<rt::TextArea> mainTextArea_;
    std::unique_ptr<rt::Canvas> edgeCanvas_;
    std::unique_ptr<rt::Canvas> futterCanvas_;
    std::unique_ptr<rt::Timer> clipBordTimer_;
    std::unique_ptr<rt::Timer> textCountTimer_;
    std::unique_ptr<rt::ListBox> lb0_;
    rt::ControlSet<rt::BevelButton> bookBody_;
    rt::ControlSet<rt::TextField> bookTF_;
    rt::ControlSet<rt::BevelButton> bookHead_;
    std::unique_ptr<rt::Canvas> leftCanvas_;
    std::unique_ptr<rt::Canvas> tabLeftCanvas_;
    rt::ControlSet<rt::Canvas> bcv_;
    std::unique_ptr<rt::Canvas> tabRightCanvas_;
    std::unique_ptr<rt::Label> windowTitle_;
    rt::ControlSet<rt::Label> barText_;
    std::unique_ptr<rt::Canvas> rollerCanvas_;
};

// The default document window: made, opened and kept on first use; once it has closed, the next use
// makes a new one.
MainWindow& TheMainWindow();
