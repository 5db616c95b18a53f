// File types: the registry behind dialog filters, resolved ignoring letter case, and the joining of
// types into filter texts.

#include "platform/runtime/files/FileType.h"

#include <gtest/gtest.h>

namespace {

rt::FileType type(const std::string& name, const std::string& extensions) {
    rt::FileType t;
    t.name = name;
    t.extensions = extensions;
    t.macType = "TEST";
    return t;
}

std::vector<std::string> namesOf(const std::vector<rt::FileType>& types) {
    std::vector<std::string> names;
    for (const auto& t : types)
        names.push_back(t.name);
    return names;
}

} // namespace

TEST(FileType, ToFilterRegistersUnderTheNameIgnoringLetterCase) {
    // A name of its own on every run: the registry lives as long as the process.
    static int run = 0;
    const std::string name = "filetypes/rtf" + std::to_string(++run);
    const std::string upper = "FILETYPES/RTF" + std::to_string(run);
    const rt::FileType rtf = type(name, ".rtf");
    EXPECT_EQ(rt::registeredFileType(upper), nullptr);
    EXPECT_EQ(rtf.toFilter(), name);
    const rt::FileType* found = rt::registeredFileType(upper);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->extensions, ".rtf");
    EXPECT_EQ(found->macType, "TEST");

    // Registered again under the same name: the new description takes the place, and pointers
    // handed out before stay valid however many types follow.
    rt::registerFileType(type("FileTypes/RTF" + std::to_string(run), ".rtf2"));
    for (int i = 0; i < 100; ++i)
        rt::registerFileType(type(name + "/filler" + std::to_string(i), ".f"));
    EXPECT_EQ(found->extensions, ".rtf2");
    EXPECT_EQ(rt::registeredFileType(name), found);
}

TEST(FileType, CombinedFiltersJoinNamesAndRegisterBothTypes) {
    const rt::FileType rtfd = type("filetypes/rtfd", ".rtfd");
    const rt::FileType text = type("filetypes/plain", ".txt");
    const rt::FileType pdf = type("filetypes/pdf", ".pdf");
    EXPECT_EQ(rt::combineFilters(rtfd, text), "filetypes/rtfd;filetypes/plain");
    EXPECT_NE(rt::registeredFileType("filetypes/plain"), nullptr);
    EXPECT_EQ(rt::combineFilters("filetypes/rtfd;filetypes/plain", pdf),
              "filetypes/rtfd;filetypes/plain;filetypes/pdf");
    EXPECT_EQ(rt::combineFilters("filetypes/rtfd;", pdf),
              "filetypes/rtfd;filetypes/pdf"); // ";;" collapsed

    EXPECT_EQ(namesOf(rt::fileTypesOfFilter(
                  "FILETYPES/PDF;unknown/type;filetypes/rtfd;;FileTypes/Plain")),
              (std::vector<std::string>{"filetypes/pdf", "filetypes/rtfd", "filetypes/plain"}));
    EXPECT_TRUE(rt::fileTypesOfFilter("").empty());
}

TEST(FileType, ExtensionListSplitsAndAddsTheDot) {
    EXPECT_EQ(type("a", ".rtf").extensionList(), std::vector<std::string>{".rtf"});
    EXPECT_EQ(type("a", "html; .htm;;xhtml").extensionList(),
              (std::vector<std::string>{".html", ".htm", ".xhtml"}));
    EXPECT_TRUE(type("a", "").extensionList().empty());
}
