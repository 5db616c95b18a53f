#include "commands/SizeWindow.h"

#include "platform/runtime/controls/Label.h"
#include "platform/runtime/controls/PushButton.h"
#include "platform/runtime/controls/TextArea.h"
#include "platform/runtime/controls/TextField.h"
#include "platform/runtime/windows/SingleWindow.h"
#include "window/MainWindow.h"

#include <charconv>
#include <cmath>

namespace {

constexpr unsigned kLeftTop = rt::AnchorLeft | rt::AnchorTop;

// The text with full-width digits (as a Japanese input method commits them) as ASCII digits.
std::string withAsciiDigits(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // U+FF10 to U+FF19 are EF BC 90 to EF BC 99 in UTF-8.
        if (i + 2 < text.size() && static_cast<unsigned char>(text[i]) == 0xEF &&
            static_cast<unsigned char>(text[i + 1]) == 0xBC &&
            static_cast<unsigned char>(text[i + 2]) >= 0x90 &&
            static_cast<unsigned char>(text[i + 2]) <= 0x99) {
            out += static_cast<char>('0' + (static_cast<unsigned char>(text[i + 2]) - 0x90));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The decimal number at the start of the text ("12pt" gives 12, "1.5" 1.5, "２４" 24); 0 when
// the text does not start with one.
double leadingNumber(const std::string& typed) {
    const std::string text = withAsciiDigits(typed);
    const char* first = text.data();
    const char* last = first + text.size();
    while (first != last && (*first == ' ' || *first == '\t'))
        ++first;
    if (first != last && *first == '+') ++first;
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error != std::errc() || end == first || !std::isfinite(value)) return 0;
    return value;
}

// The keys that edit the field or answer the sheet: Backspace, forward Delete, the arrows, Home
// and End, and Return, Enter and Escape, which press OK and キャンセル.
bool isEditingKey(const std::string& key) {
    if (key.size() != 1) return false;
    switch (key[0]) {
    case 1:
    case 3:
    case 4:
    case 8:
    case '\r':
    case 27:
    case 28:
    case 29:
    case 30:
    case 31:
    case 127:
        return true;
    default:
        return false;
    }
}

// The front document window that is shown, or nullptr.
MainWindow* frontDocumentWindow() {
    for (rt::Window* window : rt::Window::windows())
        if (auto* document = dynamic_cast<MainWindow*>(window); document && document->visible())
            return document;
    return nullptr;
}

} // namespace

SizeWindow::SizeWindow() : pb_("PB") {
    Layout();
    CreateControls();
    openControls();
}

SizeWindow::~SizeWindow() = default;

SizeWindow& SizeWindow::instance() {
    return rt::singleWindow<SizeWindow>();
}

void SizeWindow::Layout() {
    setTitle("フォントサイズ");
    setBounds(left(), top(), 292, 138);
    setMinimumSize(64, 64);
}

void SizeWindow::CreateControls() {
    _CreateControls0();
}

void SizeWindow::_CreateControls0() {
    auto label = [this](const char* text, double left, double width) {
        auto made = std::make_unique<rt::Label>();
        made->setText(text);
        made->setTextFont("System");
        made->setTextSize(14);
        made->setTransparent(true);
        made->setMultiline(false);
        made->setBounds(left, 30, width, 33);
        made->setAnchors(kLeftTop);
        made->embedIn(*this);
        return made;
    };
    label1_ = label("サイズ", 37, 45);
    // Wider than the other: four characters of the desktop's font at 14 points need it.
    label2_ = label("ポイント", 199, 64);

    textSize_ = std::make_unique<rt::TextField>();
    textSize_->setName("TextSize");
    textSize_->setText("14");
    textSize_->setAlignment(rt::TextAlignment::Center);
    textSize_->setHasBorder(true);
    textSize_->setBackgroundColor(rt::Color::fromRGB(0xFFFFFF));
    textSize_->setHasFocusRing(true);
    textSize_->setBounds(107, 36, 67, 26);
    textSize_->setAnchors(kLeftTop);
    textSize_->embedIn(*this);
    textSize_->KeyDown = [this](const std::string& key) {
        return TextSize_KeyDown(*textSize_, key);
    };

    struct Button {
        std::int64_t index;
        const char* caption;
        double left;
    };
    for (const Button& b : {Button{0, "キャンセル", 43}, Button{1, "OK", 173}}) {
        rt::PushButton& button = pb_.create(b.index);
        button.setCaption(b.caption);
        button.setBounds(b.left, 98, 80, 20);
        button.setAnchors(kLeftTop);
        if (b.index == 0)
            button.setCancel(true);
        else
            button.setDefault(true);
        button.embedIn(*this);
        button.Action = [this, &button] { PB_Action(button); };
        button.Open = [this, &button] { PB_Open(button); };
    }
}

rt::PushButton* SizeWindow::PB(std::int64_t index) const {
    return pb_(index);
}

// Only digits reach the field, ASCII or full-width (what an input method commits), besides the
// keys that edit it or answer the sheet.
bool SizeWindow::TextSize_KeyDown(rt::TextField&, const std::string& key) {
    if (isEditingKey(key)) return false;
    const std::string digit = withAsciiDigits(key);
    return digit.size() != 1 || digit < "0" || digit > "9";
}

void SizeWindow::PB_Action(rt::PushButton& button) {
    if (button.index() == 1) {
        if (MainWindow* document = frontDocumentWindow())
            document->MainTextArea()->setSelTextSize(
                static_cast<float>(leadingNumber(TextSize()->text())));
    }
    close();
}

void SizeWindow::PB_Open(rt::PushButton&) {
    TextSize()->selectAll();
}
