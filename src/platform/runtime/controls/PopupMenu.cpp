#include "platform/runtime/controls/PopupMenu.h"

#include "platform/runtime/controls/ControlSupport.h"

#include <QComboBox>
#include <QSignalBlocker>

namespace rt {

namespace {
QComboBox* comboOf(const Control& c) {
    return static_cast<QComboBox*>(c.platformWidget());
}
} // namespace

PopupMenu::PopupMenu(std::optional<std::int64_t> index) : Control(new QComboBox, index) {
    QComboBox* w = comboOf(*this);
    w->setEditable(false);
    QObject::connect(w, &QComboBox::currentIndexChanged, w, [this](int) {
        if (Change) platform::guarded([this] { Change(); });
    });
    applyFont();
    platform::watchKeyboard();
}

PopupMenu::~PopupMenu() = default;

void PopupMenu::addRow(const std::string& text) {
    QComboBox* w = comboOf(*this);
    const int selected = w->currentIndex();
    // The platform selects the first row put into an empty menu; here adding selects nothing.
    const QSignalBlocker quiet(w);
    w->addItem(QString::fromStdString(text));
    w->setCurrentIndex(selected);
}

void PopupMenu::removeAllRows() {
    QComboBox* w = comboOf(*this);
    const bool hadSelection = w->currentIndex() >= 0;
    {
        const QSignalBlocker quiet(w);
        w->clear();
    }
    if (hadSelection && Change) platform::guarded([this] { Change(); });
}

std::int64_t PopupMenu::rowCount() const {
    return comboOf(*this)->count();
}

std::string PopupMenu::rowText(std::int64_t row) const {
    if (row < 0 || row >= rowCount()) return {};
    return comboOf(*this)->itemText(int(row)).toStdString();
}

std::int64_t PopupMenu::listIndex() const {
    return comboOf(*this)->currentIndex();
}

void PopupMenu::setListIndex(std::int64_t row) {
    if (row < -1 || row >= rowCount()) return;
    comboOf(*this)->setCurrentIndex(int(row));
}

std::string PopupMenu::text() const {
    return rowText(listIndex());
}

void PopupMenu::applyFont() {
    comboOf(*this)->setFont(platform::controlFont(fontName_, fontSize_));
}
} // namespace rt
