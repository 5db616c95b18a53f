// Folder items: path forms, the queries, creating, removing, moving without replacing, the
// freedesktop.org trash, renaming, launching and the special folders with their overrides.

#include "platform/runtime/files/FolderItem.h"
#include "support/TestFolders.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <filesystem>
#include <unistd.h>

using rt::FolderItem;
using rt::SpecialFolderKind;

namespace {

class FolderItems : public TestFolders {
protected:
    FolderItem at(const std::string& relative) const { return FolderItem(root() + "/" + relative); }
    std::string trashFiles() const { return trash() + "/files"; }
    std::string trashInfo() const { return trash() + "/info"; }
};

} // namespace

TEST(FolderItemPath, FormsNameParentAndChildWithoutTouchingTheDisk) {
    struct Case {
        const char* path;
        const char* normalised;
        const char* name;
        const char* parent; // nullptr: no parent item
    } cases[] = {
        {"/a/b/c.RTFD", "/a/b/c.RTFD", "c.RTFD", "/a/b"},
        {"/a/b/", "/a/b", "b", "/a"},
        {"//a///b/./c", "/a/b/c", "c", "/a/b"},
        {"/a", "/a", "a", "/"},
        {"/", "/", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const FolderItem item(c.path);
        EXPECT_EQ(item.nativePath(), c.normalised);
        EXPECT_EQ(item.name(), c.name);
        if (c.parent)
            EXPECT_EQ(item.parent().nativePath(), c.parent);
        else
            EXPECT_TRUE(item.parent().isNull());
    }
    // A child keeps its name exactly, leading blank included.
    EXPECT_EQ(FolderItem("/r").child(" Gray.png").nativePath(), "/r/ Gray.png");
    EXPECT_EQ(FolderItem("/").child("tmp").nativePath(), "/tmp");
    EXPECT_TRUE(FolderItem().child("x").isNull());
    EXPECT_FALSE(FolderItem("/no/such/thing/anywhere").exists());
}

TEST_F(FolderItems, QueriesSeeFilesFoldersAndSortedChildren) {
    writeFile(root() + "/box/b.txt", "12345");
    writeFile(root() + "/box/a.RTFD/TXT.rtf", "{}");
    writeFile(root() + "/box/C", "");
    const FolderItem box = at("box");
    EXPECT_TRUE(box.exists());
    EXPECT_TRUE(box.isFolder());
    EXPECT_EQ(box.child("b.txt").length(), 5);
    EXPECT_FALSE(box.child("b.txt").isFolder());
    EXPECT_TRUE(box.child("a.RTFD").isFolder());
    EXPECT_EQ(box.child("a.RTFD").length(), 0);
    EXPECT_EQ(box.child("missing").length(), 0);

    std::vector<std::string> names;
    for (const FolderItem& child : box.children())
        names.push_back(child.name());
    EXPECT_EQ(names, (std::vector<std::string>{"C", "a.RTFD", "b.txt"}));
    EXPECT_TRUE(box.child("b.txt").children().empty());
}

TEST_F(FolderItems, CreateAsFolderMakesMissingParentsAndRefusesAFile) {
    const FolderItem deep = at("x/y/z");
    EXPECT_EQ(deep.createAsFolder(), "");
    EXPECT_TRUE(deep.isFolder());
    EXPECT_EQ(deep.createAsFolder(), ""); // already there
    writeFile(root() + "/plain", "data");
    EXPECT_NE(at("plain").createAsFolder(), "");
    EXPECT_EQ(readFile(root() + "/plain"), "data");
}

TEST_F(FolderItems, RemoveTakesFoldersWholeButOnlyTheLinkOfALinkedFolder) {
    writeFile(root() + "/doc.RTFD/TXT.rtf", "text");
    writeFile(root() + "/doc.RTFD/pict.png", "png");
    EXPECT_EQ(at("doc.RTFD").remove(), "");
    EXPECT_FALSE(exists(root() + "/doc.RTFD"));

    writeFile(root() + "/kept/inside.txt", "keep me");
    ASSERT_EQ(::symlink((root() + "/kept").c_str(), (root() + "/link").c_str()), 0);
    EXPECT_EQ(at("link").remove(), "");
    EXPECT_EQ(readFile(root() + "/kept/inside.txt"), "keep me");

    EXPECT_NE(at("never-there").remove(), "");
}

TEST_F(FolderItems, MoveToKeepsTheNameAndNeverReplaces) {
    writeFile(root() + "/book/a.RTFD/TXT.rtf", "mine");
    writeFile(desktop() + "/a.RTFD/TXT.rtf", "already on the desktop");
    writeFile(root() + "/book/b.RTFD/TXT.rtf", "b");

    // An item of the same name at the destination stays, and so does the one that was to move.
    EXPECT_NE(at("book/a.RTFD").moveTo(FolderItem(desktop())), "");
    EXPECT_EQ(readFile(desktop() + "/a.RTFD/TXT.rtf"), "already on the desktop");
    EXPECT_EQ(readFile(root() + "/book/a.RTFD/TXT.rtf"), "mine");

    EXPECT_EQ(at("book/b.RTFD").moveTo(FolderItem(desktop())), "");
    EXPECT_EQ(readFile(desktop() + "/b.RTFD/TXT.rtf"), "b");
    EXPECT_FALSE(exists(root() + "/book/b.RTFD"));

    // Nowhere to go: a missing source, a destination that is no folder, a folder into itself.
    EXPECT_NE(at("book/gone").moveTo(FolderItem(desktop())), "");
    EXPECT_NE(at("book/a.RTFD").moveTo(at("book/a.RTFD/TXT.rtf")), "");
    EXPECT_NE(at("book").moveTo(at("book/a.RTFD")), "");
    EXPECT_TRUE(exists(root() + "/book/a.RTFD/TXT.rtf"));
}

TEST_F(FolderItems, MoveToTrashWritesTheInfoRecordAndPicksAFreeName) {
    writeFile(root() + "/本 棚/メモ 1.RTFD/TXT.rtf", "first");
    const FolderItem first = at("本 棚/メモ 1.RTFD");
    EXPECT_EQ(first.moveToTrash(), "");
    EXPECT_FALSE(first.exists());
    EXPECT_EQ(readFile(trashFiles() + "/メモ 1.RTFD/TXT.rtf"), "first");

    const QString info = QString::fromStdString(readFile(trashInfo() + "/メモ 1.RTFD.trashinfo"));
    const QStringList lines = info.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << info.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("[Trash Info]"));
    // The path is percent-encoded byte by byte, "/" kept.
    const std::string expectedPath =
        "Path=" + root() + "/%E6%9C%AC%20%E6%A3%9A/%E3%83%A1%E3%83%A2%201.RTFD";
    EXPECT_EQ(lines[1].toStdString(), expectedPath);
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("^DeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"))
                    .match(lines[2])
                    .hasMatch())
        << lines[2].toStdString();

    // The same name again, and once more through moveTo into the Trash folder.
    writeFile(root() + "/本 棚/メモ 1.RTFD/TXT.rtf", "second");
    EXPECT_EQ(first.moveToTrash(), "");
    writeFile(root() + "/本 棚/メモ 1.RTFD/TXT.rtf", "third");
    EXPECT_EQ(first.moveTo(rt::specialFolder(SpecialFolderKind::Trash)), "");
    EXPECT_EQ(readFile(trashFiles() + "/メモ 1.RTFD/TXT.rtf"), "first");
    EXPECT_EQ(readFile(trashFiles() + "/メモ 1.RTFD.2/TXT.rtf"), "second");
    EXPECT_EQ(readFile(trashFiles() + "/メモ 1.RTFD.3/TXT.rtf"), "third");
    for (const char* name : {"メモ 1.RTFD.2", "メモ 1.RTFD.3"})
        EXPECT_TRUE(exists(trashInfo() + "/" + name + ".trashinfo")) << name;

    // A failed trashing leaves no info record behind.
    EXPECT_NE(at("本 棚/missing").moveToTrash(), "");
    EXPECT_FALSE(exists(trashInfo() + "/missing.trashinfo"));
}

TEST_F(FolderItems, TrashFolderFollowsItsOverrideOrTheApplicationData) {
    EXPECT_EQ(rt::specialFolder(SpecialFolderKind::Trash).nativePath(), trash() + "/files");
    rt::overrideSpecialFolder(SpecialFolderKind::Trash, "");
    EXPECT_EQ(rt::specialFolder(SpecialFolderKind::Trash).nativePath(),
              applicationData() + "/Trash/files");
}

TEST_F(FolderItems, RenameToReplacesWithinTheFolderAndRefusesPaths) {
    writeFile(root() + "/Velmarin.json", "new");
    writeFile(root() + "/Velmarin.json.broken", "old");
    EXPECT_EQ(at("Velmarin.json").renameTo("Velmarin.json.broken"), "");
    EXPECT_EQ(readFile(root() + "/Velmarin.json.broken"), "new");
    EXPECT_FALSE(exists(root() + "/Velmarin.json"));
    for (const char* bad : {"", ".", "..", "../escape", "sub/name"})
        EXPECT_NE(at("Velmarin.json.broken").renameTo(bad), "") << bad;
    EXPECT_TRUE(exists(root() + "/Velmarin.json.broken"));
}

TEST_F(FolderItems, SpecialFoldersTakeTheirOverridesAndClearingRestoresTheDefaults) {
    EXPECT_EQ(rt::specialFolder(SpecialFolderKind::ApplicationData).nativePath(),
              applicationData());
    EXPECT_EQ(rt::specialFolder(SpecialFolderKind::Desktop).nativePath(), desktop());
    EXPECT_EQ(rt::specialFolder(SpecialFolderKind::Documents).nativePath(), root() + "/documents");
    EXPECT_EQ(rt::specialFolder(SpecialFolderKind::Temporary).nativePath(), root() + "/tmp");
    EXPECT_EQ(rt::overriddenApplicationFolder(), applicationFolder());

    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    const bool hadValue = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    rt::clearSpecialFolderOverrides();
    EXPECT_EQ(rt::overriddenApplicationFolder(), "");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(root() + "/xdg"));
    EXPECT_EQ(rt::specialFolder(SpecialFolderKind::ApplicationData).nativePath(), root() + "/xdg");
    EXPECT_EQ(rt::specialFolder(SpecialFolderKind::Trash).nativePath(),
              root() + "/xdg/Trash/files");
    // A relative value is not a base folder and is ignored.
    qputenv("XDG_DATA_HOME", "relative/share");
    EXPECT_EQ(
        rt::specialFolder(SpecialFolderKind::ApplicationData).nativePath(),
        FolderItem(qEnvironmentVariable("HOME").toStdString() + "/.local/share").nativePath());
    if (hadValue)
        qputenv("XDG_DATA_HOME", saved);
    else
        qunsetenv("XDG_DATA_HOME");
    EXPECT_FALSE(rt::specialFolder(SpecialFolderKind::Desktop).isNull());
}

TEST_F(FolderItems, LaunchStartsAnExecutableAndReportsAMissingItem) {
    const std::string marker = root() + "/launched";
    writeFile(root() + "/tool.sh", "#!/bin/sh\necho started > '" + marker + "'\n");
    ASSERT_TRUE(QFile::setPermissions(QString::fromStdString(root() + "/tool.sh"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    EXPECT_EQ(at("tool.sh").launch(), "");
    QDeadlineTimer deadline(10000);
    while (!exists(marker) && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_TRUE(exists(marker));
    EXPECT_NE(at("Manuscope.app").launch(), "");
}
