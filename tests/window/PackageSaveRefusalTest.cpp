// Saving a package over what must not be replaced is refused with the error message and leaves
// the document changed; a package that an interrupted save left hidden is listed again, and
// nothing else is touched.

#include "WindowTestSupport.h"
#include "support/UserInput.h"

#include "platform/richtext/PackageFiles.h"
#include "platform/runtime/controls/ListBox.h"
#include "platform/runtime/controls/TextArea.h"
#include "platform/runtime/windows/Dialogs.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

using rt::DialogScript;

class PackageSaveRefusal : public WindowTest {};

TEST_F(PackageSaveRefusal, FolderThatIsNotAWritablePackageStaysAndTheDocumentStaysChanged) {
    const struct {
        const char* name;
        std::vector<std::string> files;
        mode_t mode;
    } cases[] = {
        {"Photos.rtfd", {"notes.txt", "sub/photo.jpg"}, 0755},
        {"Locked.rtfd", {"TXT.rtf"}, 0555},
    };
    auto w = makeWindow(true);
    w->MainTextArea()->setText("守るべき本文");
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string folder = desktop() + "/" + test.name;
        for (const std::string& file : test.files)
            writeFile(folder + "/" + file, "{\\rtf1 " + file + "}");
        ::chmod(folder.c_str(), test.mode);
        DialogScript::reset();
        DialogScript::enable(true);
        typeKeys(*w, "x"); // an edit: the document counts as changed
        DialogScript::answerNextSave(rt::FolderItem(folder));
        EXPECT_FALSE(w->SaveFile());
        EXPECT_TRUE(w->textChangFlag);
        ASSERT_FALSE(DialogScript::shown().empty());
        EXPECT_EQ(DialogScript::shown().back().kind, rt::ShownDialog::Kind::Message);
        EXPECT_EQ(DialogScript::shown().back().message, "Sorry, but an error occured.");
        for (const std::string& file : test.files)
            EXPECT_EQ(readFile(folder + "/" + file), "{\\rtf1 " + file + "}");
        ::chmod(folder.c_str(), 0755);
    }
}

TEST_F(PackageSaveRefusal, APackageLeftHiddenByAnInterruptedSaveIsListedAgain) {
    // Two renames were under way: the old package had stepped aside, the new one not yet in.
    const std::string work = bookFolder(0) + "/.rtfd-save-Qx81bz";
    writeFile(work + "/made-by", richtext::packagefiles::workMark(".rtfd-save-Qx81bz"));
    writeFile(work + "/name", "Plan.RTFD");
    writeFile(work + "/old/TXT.rtf", "{\\rtf1 plan}");
    // A folder of the user's that only looks like a save's stays as it is.
    writeFile(bookFolder(0) + "/.memo.rtfd.new-3kq0/TXT.rtf", "{\\rtf1 draft}");
    auto w = makeWindow();
    w->LBList();
    ASSERT_EQ(w->LB0()->rowCount(), 1);
    EXPECT_EQ(w->LB0()->cell(0, 0), "Plan");
    QStringList entries = QDir(QString::fromStdString(bookFolder(0)))
                              .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    entries.sort();
    EXPECT_EQ(entries, (QStringList{".memo.rtfd.new-3kq0", "Plan.RTFD"}));
    EXPECT_EQ(readFile(bookFolder(0) + "/.memo.rtfd.new-3kq0/TXT.rtf"), "{\\rtf1 draft}");
}
