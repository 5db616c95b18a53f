#include "documents/PropatieWindow.h"

#include "platform/runtime/controls/Label.h"
#include "platform/runtime/controls/PushButton.h"
#include "platform/runtime/controls/TextField.h"
#include "platform/runtime/windows/SingleWindow.h"

#include <string>

namespace {

constexpr unsigned kLeftTop = rt::AnchorLeft | rt::AnchorTop;

struct Placed {
    std::int64_t index;
    const char* text;
    double left, top, width, height;
};

// The labels in the order they were laid out; labels 4 and 5 stand beside fields 5 and 4.
constexpr Placed kLabels[] = {
    {0, "所有者：", 39, 28, 54, 19},   {1, "所属：", 39, 55, 54, 19},
    {2, "コピーライト：", 7, 79, 86, 22}, {3, "タイトル：", 32, 103, 54, 19},
    {5, "主題：", 38, 124, 54, 19},    {4, "コメント：", 18, 145, 73, 21},
};

// The fields in focus order; the comment field is a tall one-line field.
constexpr Placed kFields[] = {
    {0, "", 97, 30, 240, 20}, {1, "", 98, 55, 240, 20},  {2, "", 98, 79, 240, 20},
    {3, "", 98, 102, 240, 20}, {4, "", 98, 125, 240, 20}, {5, "", 97, 148, 243, 97},
};

} // namespace

PropatieWindow::PropatieWindow() : textLabel_("TextLabel"), tf_("TF") {
    setBounds(left(), top(), 370, 290);
    setMinimumSize(64, 64);
    setTitle("スペルと文法チェック");

    for (const Placed& p : kLabels) {
        rt::Label& label = textLabel_.create(p.index);
        label.setText(p.text);
        label.setAlignment(rt::TextAlignment::Right);
        label.setMultiline(false);
        label.setSelectable(false);
        label.setTransparent(true);
        label.setTextColor(rt::Color::fromRGB(0x000000));
        label.setBounds(p.left, p.top, p.width, p.height);
        label.setAnchors(kLeftTop);
        label.embedIn(*this);
    }
    for (const Placed& p : kFields) {
        rt::TextField& field = tf_.create(p.index);
        field.setHasBorder(true);
        field.setBackgroundColor(rt::Color::fromRGB(0xFFFFFF));
        field.setText("");
        field.setBounds(p.left, p.top, p.width, p.height);
        field.setAnchors(kLeftTop);
        field.embedIn(*this);
        // Return in any field presses the default button; every other key is typing.
        field.KeyDown = [this](const std::string& key) {
            if (key != "\r" && key != "\x03") return false;
            pb_->push();
            return true;
        };
    }
    pb_ = std::make_unique<rt::PushButton>();
    pb_->setName("PB");
    pb_->setCaption("閉じる");
    pb_->setDefault(true);
    pb_->setBounds(270, 257, 80, 20);
    pb_->setAnchors(kLeftTop);
    pb_->embedIn(*this);
    pb_->Action = [this] { PB_Action(); };

    openControls();
}

PropatieWindow::~PropatieWindow() = default;

// A closed sheet gives way to a new one, so that its fields come back empty.
PropatieWindow& PropatieWindow::instance() {
    return rt::singleWindow<PropatieWindow>();
}

rt::Label* PropatieWindow::TextLabel(std::int64_t index) const {
    return textLabel_(index);
}

rt::TextField* PropatieWindow::TF(std::int64_t index) const {
    return tf_(index);
}

void PropatieWindow::PB_Action() {
    close();
}
