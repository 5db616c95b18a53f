// The value kept behind each row of a list box stays with its row through sorting, reordering
// drops and removals.

#include "ControlsFixture.h"

#include "platform/runtime/controls/ListBox.h"

#include <QMouseEvent>
#include <QTreeWidget>

#include <any>
#include <stdexcept>
#include <string>

using controls_test::ControlsTest;

namespace {

class ListBoxRowTag : public ControlsTest {
protected:
    rt::ListBox& makeList() {
        makeWindow(300, 300);
        list = std::make_unique<rt::ListBox>();
        list->setBounds(10, 10, 200, 250);
        list->embedIn(*window);
        return *list;
    }
    // The tag of each row in order, as "text=tag" ("text=-" for a row without one).
    std::string tags() const {
        std::string out;
        for (int r = 0; r < list->rowCount(); ++r) {
            const auto* tag = std::any_cast<std::string>(&list->rowTag(r));
            if (!out.empty()) out += ' ';
            out += list->cell(r, 0);
            out += '=';
            out += tag ? *tag : std::string("-");
        }
        return out;
    }
    std::unique_ptr<rt::ListBox> list;
};

TEST_F(ListBoxRowTag, TagsTravelWithTheirRows) {
    rt::ListBox& l = makeList();
    for (const char* text : {"plan", "Plan", "memo"})
        l.addRow(text);
    l.setRowTag(0, std::string("plan.rtfd"));
    l.setRowTag(1, std::string("Plan.RTFD"));
    EXPECT_EQ(tags(), "plan=plan.rtfd Plan=Plan.RTFD memo=-") << "a new row has no tag";

    l.setSortedColumn(0);
    l.sort();
    EXPECT_EQ(tags(), "memo=- Plan=Plan.RTFD plan=plan.rtfd");

    l.insertRow(0, "new");
    l.removeRow(2); // "Plan"
    EXPECT_EQ(tags(), "new=- memo=- plan=plan.rtfd");

    l.setCell(2, 0, "renamed");
    EXPECT_EQ(tags(), "new=- memo=- renamed=plan.rtfd") << "a new text keeps the tag";

    EXPECT_THROW(l.rowTag(3), std::out_of_range);
    EXPECT_THROW(l.setRowTag(-1, 1), std::out_of_range);
}

} // namespace
