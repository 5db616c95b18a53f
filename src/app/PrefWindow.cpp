#include "app/PrefWindow.h"

#include "app/GlobalModule.h"
#include "app/VoiceTable.h"
#include "platform/objc/Handles.h"
#include "platform/runtime/kernel/Text.h"

#include <array>
#include <memory>
#include <string_view>

namespace {

// The rows of the pop-ups, in menu order; each row writes the value beside it.
constexpr std::array<std::string_view, 19> kFontNames{
    "Helvetica",
    "Osaka",
    "Times",
    "クレー",
    "ヒラギノ角ゴ StdN",
    "ヒラギノ角ゴシック",
    "ヒラギノ丸ゴ ProN",
    "ヒラギノ明朝 ProN",
    "筑紫A丸ゴシック",
    "筑紫B丸ゴシック",
    "凸版文久ゴシック",
    "凸版文久見出しゴシック",
    "凸版文久見出し明朝",
    "凸版文久明朝",
    "游ゴシック体",
    "游教科書体",
    "游教科書体 横用",
    "游明朝体",
    "游明朝体+36ポかな",
};

constexpr std::array<std::int64_t, 7> kFontSizes{9, 10, 12, 14, 18, 20, 22};

struct ColorRow {
    std::string_view caption;
    std::uint32_t rgb;
};
constexpr std::array<ColorRow, 10> kFontColors{{
    {"リコリス(黒)", 0x000000},
    {"タングステン(濃灰色)", 0x333333},
    {"アイアン(灰色)", 0x4C4C4C},
    {"ミドナイト(濃青色)", 0x000080},
    {"ブルーベリー(青色)", 0x0000FF},
    {"ナス(茄子色)", 0x400080},
    {"プラム(スモモ色)", 0x800080},
    {"モカ(コーヒー色)", 0x804000},
    {"ティール(マガモ色)", 0x008080},
    {"アスパラガス(アスパラガス緑)", 0x808000},
}};

struct PaperRow {
    std::string_view caption;
    std::int64_t width;
};
constexpr std::array<PaperRow, 4> kPapers{{
    {"B5 縦", 786},
    {"A4 縦", 907},
    {"B4 縦", 1110},
    {"A3 縦", 1282},
}};

// The rows the layout selects, which are also the rows of the dialog's defaults.
constexpr std::int64_t kLayoutPaperRow = 1;
constexpr std::int64_t kLayoutFontRow = 7;
constexpr std::int64_t kLayoutSizeRow = 3;
constexpr std::int64_t kLayoutColorRow = 0;
constexpr std::int64_t kLayoutVoiceRow = 1;

// The native window's style: titled, closable, utility window and HUD window.
constexpr std::int64_t kPrefStyleMask = 0x2013;

std::unique_ptr<PrefWindow>& implicitInstance() {
    static std::unique_ptr<PrefWindow> instance;
    return instance;
}

// What a pop-up's choice writes: the table row it selects, when it selects one, goes to write.
template <class Table, class Write>
void writeSelectedRow(const rt::PopupMenu& popup, const Table& table, Write write) {
    const std::int64_t row = popup.listIndex();
    if (row >= 0 && row < std::int64_t(table.size())) write(table[std::size_t(row)]);
}

// Selects the first row that matches; false where none does.
template <class Table, class Matches>
bool selectMatching(rt::PopupMenu& popup, const Table& table, Matches matches) {
    for (std::size_t row = 0; row < table.size(); ++row)
        if (matches(table[row])) {
            popup.setListIndex(std::int64_t(row));
            return true;
        }
    return false;
}

// What a choice of a set of two radio buttons writes: member 0 writes first, member 1 second.
void writeChoice(const rt::Control& member, bool& global, bool first, bool second) {
    if (member.index() == 0) global = first;
    if (member.index() == 1) global = second;
}

// Calls copy(kept, global) for each global the dialog edits, with the member that keeps the value
// it had at the opening.
template <class Copy> void forEachKept(PrefWindow& w, Copy copy) {
    using namespace GlobalModule;
    copy(w.tOpenNewWindowFlag, OpenNewWindowFlag);
    copy(w.tFindFlag, FindFlag);
    copy(w.tSysFontName, sysFontName);
    copy(w.tSysFontSize, sysFontSize);
    copy(w.tSysFontColor, sysFontColor);
    copy(w.tSysPaperType, sysPaperType);
    copy(w.tSysWindowWidth, sysWindowWidth);
    copy(w.tSelectVoice, selectVoice);
}

// The place and caption of a radio button inside its group box.
struct ChoiceRow {
    const char* caption;
    double left, top, width;
};

} // namespace

PrefWindow::PrefWindow()
    : fileOpenBB_("FileOpenBB"), findButton_("FindButton"), prefLabel_("PrefLabel"),
      prefLabel2_("PrefLabel2"), ptf_("PTF"), ocb_("OCB") {
    setTitle("環境設定");
    setWidth(384);
    setHeight(574);
    setMinimumSize(384, 574);
    // First shown centred over the document window, so that it opens where the user looks.
    setPlacement(Placement::ParentWindow);
    CreateControls();
    Open = [this] { Event_Open(); };
    openControls();
}

PrefWindow::~PrefWindow() = default;

PrefWindow& PrefWindow::Instance() {
    std::unique_ptr<PrefWindow>& instance = implicitInstance();
    if (instance && !instance->isClosed()) return *instance;
    instance = std::make_unique<PrefWindow>();
    return *instance;
}

PrefWindow* PrefWindow::Existing() {
    std::unique_ptr<PrefWindow>& instance = implicitInstance();
    return instance && !instance->isClosed() ? instance.get() : nullptr;
}

void PrefWindow::Release() {
    std::unique_ptr<PrefWindow>& instance = implicitInstance();
    if (instance && instance->isClosed()) instance.reset();
}

void PrefWindow::CreateControls() {
    tabPanel1_.setName("TabPanel1");
    tabPanel1_.setBounds(13, 19, 354, 486);
    tabPanel1_.appendTab("\u3000一般\u3000");
    tabPanel1_.appendTab("書類/開く/保存");
    tabPanel1_.setValue(0);
    tabPanel1_.embedIn(*this);

    // A control on a tab of the panel, or (tab -1) inside a group box.
    auto onTab = [this](rt::Control& c, std::int64_t tab, double l, double t, double w, double h) {
        c.setBounds(l, t, w, h);
        c.embedIn(*this, &tabPanel1_);
        tabPanel1_.place(c, tab);
    };
    auto inBox = [this](rt::Control& c, rt::GroupBox& box, double l, double t, double w, double h) {
        c.setBounds(l, t, w, h);
        c.embedIn(*this, &box);
    };
    auto label = [&](rt::Label& c, std::int64_t tab, double l, double t, double w, double h,
                     const char* text, float size, bool right) {
        c.setText(text);
        c.setTextSize(size);
        if (right) c.setAlignment(rt::TextAlignment::Right);
        onTab(c, tab, l, t, w, h);
    };
    // A box on a tab with two radio buttons of a set, the first one on.
    auto choices = [&](rt::GroupBox& box, const char* name, std::int64_t tab, double l, double t,
                       double w, double h, auto& set, const ChoiceRow& first,
                       const ChoiceRow& second) {
        box.setName(name);
        onTab(box, tab, l, t, w, h);
        for (std::int64_t i = 0; i < 2; ++i) {
            const ChoiceRow& row = i == 0 ? first : second;
            auto& member = set.create(i);
            member.setCaption(row.caption);
            inBox(member, box, row.left, row.top, row.width, 20);
        }
        set(0)->setValue(true);
    };
    auto popup = [&](rt::PopupMenu& c, const char* name, double l, double t, double w,
                     std::int64_t layoutRow, auto rows) {
        c.setName(name);
        rows(c);
        c.setListIndex(layoutRow);
        onTab(c, 0, l, t, w, 20);
    };

    // Tab 1.
    label(prefLabel_.create(0), 0, 46, 61, 68, 22, "起動時", 14, false);
    choices(groupBox1_, "GroupBox1", 0, 109, 86, 175, 100, fileOpenBB_,
            {"新規書類を開く", 129, 106, 120}, {"新規書類を開かない", 127, 139, 143});

    label(prefLabel_.create(1), 0, 46, 203, 106, 21, "ウインドウサイズ", 14, false);
    popup(popUpWindow_, "PopUpWindow", 128, 238, 200, kLayoutPaperRow, [](rt::PopupMenu& p) {
        for (const PaperRow& row : kPapers)
            p.addRow(std::string(row.caption));
    });
    label(prefLabel_.create(2), 0, 46, 284, 120, 21, "書類の基礎フォント", 14, false);
    label(prefLabel_.create(3), 0, 55, 308, 70, 27, "フォント名", 14, true);
    popup(popupName_, "PopupName", 128, 317, 200, kLayoutFontRow, [](rt::PopupMenu& p) {
        for (std::string_view name : kFontNames)
            p.addRow(std::string(name));
    });
    label(prefLabel_.create(4), 0, 62, 337, 60, 25, "サイズ", 14, true);
    popup(popupSize_, "PopupSize", 128, 344, 200, kLayoutSizeRow, [](rt::PopupMenu& p) {
        for (std::int64_t size : kFontSizes)
            p.addRow(std::to_string(size));
    });
    label(prefLabel_.create(5), 0, 60, 365, 60, 25, "色", 14, true);
    popup(popupColor_, "PopupColor", 128, 372, 200, kLayoutColorRow, [](rt::PopupMenu& p) {
        for (const ColorRow& row : kFontColors)
            p.addRow(std::string(row.caption));
    });
    label(prefLabel2_.create(5), 0, 43, 419, 100, 20, "デフォルトの音声", 0, false);
    popup(popupVoice_, "PopupVoice", 87, 451, 241, kLayoutVoiceRow, [](rt::PopupMenu& p) {
        for (const VoiceTable::Voice& voice : VoiceTable::kVoices)
            p.addRow(std::string(voice.caption));
    });

    // Tab 2.
    label(prefLabel2_.create(6), 1, 39, 72, 73, 21, "検索", 0, false);
    choices(groupBox2_, "GroupBox2", 1, 93, 85, 187, 95, findButton_, {"検索シート", 120, 106, 100},
            {"検索パネル", 120, 140, 100});

    label(prefLabel2_.create(0), 1, 30, 203, 100, 20, "プロパティ", 0, false);
    struct FieldRow {
        std::int64_t label;
        const char* caption;
        double labelLeft, labelTop, fieldTop;
    };
    constexpr std::array<FieldRow, 3> fields{{
        {1, "製作者 :", 27, 227, 231},
        {2, "所属 :", 25, 253, 255},
        {3, "コピーライト:", 27, 275, 278},
    }};
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldRow& row = fields[i];
        label(prefLabel2_.create(row.label), 1, row.labelLeft, row.labelTop, 79, 23, row.caption, 0,
              true);
        PTFClass& field = ptf_.create(std::int64_t(i));
        field.setHasBorder(true);
        field.setHasFocusRing(true);
        onTab(field, 1, 115, row.fieldTop, 231, 21);
    }

    label(prefLabel2_.create(4), 1, 24, 325, 100, 20, "オプション", 0, false);
    constexpr std::array<const char*, 10> options{
        "入力中にスペルチェック", "スペルと文法チェック", "スペルを自動的に修正",
        "ルラーを表示",           "データー検出",         "スマートコピー／ペースト",
        "スマート引用符",         "スマートダッシュ",     "スマートリンク",
        "テキスト置換",
    };
    constexpr std::array<double, 5> optionTops{355, 376, 396, 416, 437};
    for (std::size_t i = 0; i < options.size(); ++i) {
        OCBClass& box = ocb_.create(std::int64_t(i));
        box.setCaption(options[i]);
        onTab(box, 1, i < 5 ? 25 : 188, optionTops[i % 5], 168, 23);
    }

    // Outside the panel.
    auto button = [this](rt::PushButton& b, const char* name, const char* caption, double l,
                         double w) {
        b.setName(name);
        b.setCaption(caption);
        b.setTextSize(14);
        b.setBounds(l, 525, w, 20);
        b.embedIn(*this);
    };
    button(pbDefort_, "PBDefort", "デフォルトに戻す", 20, 122);
    button(pbCancel_, "PBCancel", "キャンセル", 179, 80);
    button(pbClose_, "PBClose", "閉じる", 271, 80);
    // Both are marked as cancel buttons; the one marked last, キャンセル, answers Escape.
    // Both keep the cancel mark; Escape presses the one marked last, キャンセル.
    pbDefort_.setCancel(true);
    pbCancel_.setCancel(true);
    pbClose_.setDefault(true);

    // The handlers, bound once the layout's state is in place, so that the layout itself writes
    // no global.
    fileOpenBB_.bindAll(&rt::RadioButton::Action,
                        [this](FileOpenBBClass& m) { FileOpenBB_Action(m); });
    findButton_.bindAll(&rt::RadioButton::Action,
                        [this](FindButtonClass& m) { FindButton_Action(m); });
    using Handler = void (PrefWindow::*)();
    const struct {
        rt::PopupMenu& popup;
        Handler change, open;
    } popups[] = {
        {popupName_, &PrefWindow::PopupName_Change, &PrefWindow::PopupName_Open},
        {popupSize_, &PrefWindow::PopupSize_Change, &PrefWindow::PopupSize_Open},
        {popupColor_, &PrefWindow::PopupColor_Change, &PrefWindow::PopupColor_Open},
        {popUpWindow_, &PrefWindow::PopUpWindow_Change, &PrefWindow::PopUpWindow_Open},
        {popupVoice_, &PrefWindow::PopupVoice_Change, &PrefWindow::PopupVoice_Open},
    };
    for (const auto& p : popups) {
        p.popup.Change = [this, change = p.change] { (this->*change)(); };
        p.popup.Open = [this, open = p.open] { (this->*open)(); };
    }
    pbCancel_.Action = [this] { PBCancel_Action(); };
    pbDefort_.Action = [this] { PBDefort_Action(); };
    pbClose_.Action = [this] { PBClose_Action(); };
}

// Selecting from code runs the handlers as a choice does; a row that is already selected is no
// change. A value that no row has leaves the layout's row and the global as they are.
void PrefWindow::Event_Open() {
    using namespace GlobalModule;
    const objc::Id native = objc::windowHandle(this);
    objc::send(native, "setStyleMask:", kPrefStyleMask);
    SetMovableWindow(native);

    fileOpenBB_(OpenNewWindowFlag ? 0 : 1)->setValue(true);
    findButton_(FindFlag ? 1 : 0)->setValue(true);

    selectMatching(popupName_, kFontNames,
                   [](std::string_view name) { return rt::equalsIgnoringCase(name, sysFontName); });
    selectMatching(popupSize_, kFontSizes, [](std::int64_t size) { return size == sysFontSize; });
    selectMatching(popupColor_, kFontColors,
                   [](const ColorRow& row) { return rt::Color::fromRGB(row.rgb) == sysFontColor; });
    // A paper text that no row has shows "A4 縦".
    if (!selectMatching(popUpWindow_, kPapers, [](const PaperRow& row) {
            return rt::equalsIgnoringCase(row.caption, sysPaperType);
        }))
        popUpWindow_.setListIndex(kLayoutPaperRow);
    selectMatching(popupVoice_, VoiceTable::kVoices, [](const VoiceTable::Voice& voice) {
        return rt::equalsIgnoringCase(voice.name, selectVoice);
    });

    forEachKept(*this, [](auto& kept, const auto& global) { kept = global; });
}

void PrefWindow::FileOpenBB_Action(FileOpenBBClass& member) {
    writeChoice(member, GlobalModule::OpenNewWindowFlag, true, false);
}

// Member 0 is the find bar, member 1 the find panel.
void PrefWindow::FindButton_Action(FindButtonClass& member) {
    writeChoice(member, GlobalModule::FindFlag, false, true);
}

void PrefWindow::PopupName_Change() {
    writeSelectedRow(popupName_, kFontNames,
                     [](std::string_view name) { GlobalModule::sysFontName = std::string(name); });
}

void PrefWindow::PopupSize_Change() {
    writeSelectedRow(popupSize_, kFontSizes,
                     [](std::int64_t size) { GlobalModule::sysFontSize = size; });
}

void PrefWindow::PopupColor_Change() {
    writeSelectedRow(popupColor_, kFontColors, [](const ColorRow& row) {
        GlobalModule::sysFontColor = rt::Color::fromRGB(row.rgb);
    });
}

void PrefWindow::PopUpWindow_Change() {
    writeSelectedRow(popUpWindow_, kPapers, [](const PaperRow& row) {
        GlobalModule::sysPaperType = std::string(row.caption);
        GlobalModule::sysWindowWidth = row.width;
    });
}

void PrefWindow::PopupVoice_Change() {
    writeSelectedRow(popupVoice_, VoiceTable::kVoices, [](const VoiceTable::Voice& voice) {
        GlobalModule::selectVoice = std::string(voice.name);
    });
}

void PrefWindow::PBCancel_Action() {
    forEachKept(*this, [](const auto& kept, auto& global) { global = kept; });
    close();
}

// The dialog's own defaults: the voice is written "Kyoko" and the width 907.
void PrefWindow::PBDefort_Action() {
    using namespace GlobalModule;
    fileOpenBB_(0)->setValue(true);
    findButton_(0)->setValue(true);
    popUpWindow_.setListIndex(kLayoutPaperRow);
    popupColor_.setListIndex(kLayoutColorRow);
    popupName_.setListIndex(kLayoutFontRow);
    popupSize_.setListIndex(kLayoutSizeRow);
    popupVoice_.setListIndex(kLayoutVoiceRow);

    OpenNewWindowFlag = true;
    FindFlag = false;
    selectVoice = "Kyoko";
    sysFontColor = rt::Color::fromRGB(0x000000);
    sysFontName = "ヒラギノ明朝 ProN";
    sysFontSize = 14;
    sysPaperType = "A4 縦";
    sysWindowWidth = 907;
}

void PrefWindow::PBClose_Action() {
    close();
}
