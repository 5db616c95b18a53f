// The five routines that carry a document between the text view and a file, with their failure
// texts, and the rule that a file is only ever replaced by complete new data.

#include "platform/textview/TextViewFixture.h"

#include "app/GlobalModule.h"
#include "documents/RichTextFiles.h"
#include "platform/appkit/kernel/NSData.h"
#include "platform/objc/Class.h"
#include "platform/runtime/windows/Dialogs.h"
#include "platform/runtime/files/Streams.h"
#include "platform/runtime/windows/ProgressDialog.h"
#include "support/ProgressWatch.h"

#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>

#include <sys/stat.h>

#include <memory>

using textview_test::TextViewTest;

namespace {

// Replaces one method of the text view for the life of the object: a text view that misbehaves.
class MethodOverride {
public:
    MethodOverride(const char* selector, objc::Imp imp)
        : cls_(objc::lookUpClass("NSTextView")), sel_(objc::NSSelectorFromString(selector)),
          saved_(cls_->instanceMethod(sel_)) {
        cls_->addMethod(sel_, std::move(imp));
    }
    ~MethodOverride() { cls_->addMethod(sel_, *saved_); }

private:
    objc::Class* cls_;
    objc::Sel sel_;
    std::shared_ptr<const objc::Imp> saved_;
};

std::vector<std::string> messagesShown() {
    std::vector<std::string> texts;
    for (const auto& d : rt::DialogScript::shown())
        if (d.kind == rt::ShownDialog::Kind::Message) texts.push_back(d.message);
    return texts;
}

using Messages = std::vector<std::string>;

} // namespace

class RichTextFilesTest : public TextViewTest {};

TEST_F(RichTextFilesTest, RtfFileHoldsTheWholeTextAndReplacesALongerFile) {
    area->setText("行一😀\nlast😀");
    const std::string path = root() + "/doc.rtf";
    writeFile(path, std::string(100000, 'x'));
    GlobalModule::SaveRTF(*area, rt::FolderItem(path));
    const std::string written = readFile(path);
    EXPECT_EQ(written, GlobalModule::RTFValue(*area));
    EXPECT_EQ(written.rfind("\\rtf1", 10), 1u);
    EXPECT_EQ(written.back(), '}');
    EXPECT_EQ(written.find('x' + std::string(50, 'x')), std::string::npos);
    EXPECT_TRUE(GlobalModule::tos != nullptr);
    EXPECT_TRUE(messagesShown().empty());

    auto other = makeArea(*window);
    ASSERT_TRUE(GlobalModule::ReadRTFDFromFile(*other, path));
    EXPECT_EQ(other->text(), "行一😀\nlast😀"); // up to the last character
}

// A table of many rows is read as parts, which the text view joins with paragraphs of its own
// that are no text; the saved file holds the whole text all the same, up to its last character.
TEST_F(RichTextFilesTest, RtfSaveOfALongTableKeepsTheTextToItsEnd) {
    const auto table = [](int rows, const std::string& lastCell) {
        std::string rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl\\f0 Helvetica;}\\f0 Before\\par\n";
        for (int r = 1; r <= rows; ++r) {
            const std::string n = std::to_string(r);
            rtf += "\\trowd\\cellx3000\\cellx6000\\pard\\intbl r" + n + "c1\\cell \\pard\\intbl " +
                   (r == rows ? lastCell : "r" + n + "c2") + "\\cell \\row\n";
        }
        return rtf;
    };
    const std::string lastWords = "\\u8230?the last words END";
    const struct {
        const char* what;
        std::string rtf;
    } cases[] = {
        {"words after the table", table(1000, "r1000c2") + "\\pard " + lastWords + "\\par}"},
        {"the table last", table(1000, lastWords) + "}"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        const std::string source = root() + "/long table.rtf";
        writeFile(source, test.rtf);
        ASSERT_TRUE(GlobalModule::ReadRTFDFromFile(*area, source));
        const std::string text = area->text();
        ASSERT_NE(text.find("r999c2\nr1000c1"), std::string::npos);
        ASSERT_NE(text.find("\u2026the last words END"), std::string::npos);

        const std::string saved = root() + "/saved.rtf";
        EXPECT_TRUE(GlobalModule::SaveRTF(*area, rt::FolderItem(saved)));
        auto other = makeArea(*window);
        ASSERT_TRUE(GlobalModule::ReadRTFDFromFile(*other, saved));
        const std::string back = other->text();
        EXPECT_TRUE(back == text) << "read back ends in \"" << back.substr(back.size() - 30) << '"';
    }
    EXPECT_TRUE(messagesShown().empty());
}

TEST_F(RichTextFilesTest, WritersWithoutAFileItemSayFNilAndWriteNothing) {
    area->setText("text");
    GlobalModule::tos.reset();
    GlobalModule::SaveRTF(*area, rt::FolderItem());
    GlobalModule::SaveRTFD(*area, rt::FolderItem());
    EXPECT_EQ(messagesShown(), (Messages{"f nil", "f nil"}));
    EXPECT_EQ(GlobalModule::tos, nullptr);
}

TEST_F(RichTextFilesTest, NoRtfDataIsReportedAndTheOldFileStaysIntact) {
    const std::string path = root() + "/kept.rtf";
    writeFile(path, "{\\rtf1 old manuscript}");
    area->setText("new text");
    MethodOverride noData(
        "RTFFromRange:",
        [](objc::Id, objc::Sel, const std::vector<objc::Value>&) { return objc::Value(); });
    EXPECT_EQ(GlobalModule::RTFValue(*area), "");
    GlobalModule::SaveRTF(*area, rt::FolderItem(path));
    EXPECT_EQ(messagesShown(), (Messages{"Sorry, but an error occured."}));
    EXPECT_EQ(readFile(path), "{\\rtf1 old manuscript}");
}

TEST_F(RichTextFilesTest, RtfdPackageIsWrittenOrTheRefusalShownOnce) {
    area->setText("package");
    const std::string package = root() + "/Doc.RTFD";
    GlobalModule::SaveRTFD(*area, rt::FolderItem(package));
    EXPECT_TRUE(QFileInfo(QString::fromStdString(package + "/TXT.rtf")).isFile());
    EXPECT_TRUE(messagesShown().empty());

    GlobalModule::SaveRTFD(*area, rt::FolderItem(root() + "/missing/Doc.RTFD"));
    EXPECT_EQ(messagesShown(), (Messages{"Sorry, but an error occured."}));

    auto other = makeArea(*window);
    EXPECT_TRUE(GlobalModule::ReadRTFDFromFile(*other, package));
    EXPECT_EQ(other->text(), "package");
}

TEST_F(RichTextFilesTest, RtfdSaveOverWhatIsNotAWritablePackageIsRefusedAndLeavesIt) {
    area->setText("新しい本文");
    const struct {
        const char* what;
        std::vector<std::string> files; // under the folder named like a package
        mode_t mode;
    } cases[] = {
        {"a folder of photos", {"notes.txt", "sub/photo.jpg"}, 0755},
        {"a read-only package", {"TXT.rtf"}, 0555},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        rt::DialogScript::reset();
        rt::DialogScript::enable(true);
        const std::string folder = root() + "/" + test.what + ".rtfd";
        for (const std::string& file : test.files) {
            QDir().mkpath(QFileInfo(QString::fromStdString(folder + "/" + file)).absolutePath());
            writeFile(folder + "/" + file, "{\\rtf1 " + file + "}");
        }
        ::chmod(folder.c_str(), test.mode);
        EXPECT_FALSE(GlobalModule::SaveRTFD(*area, rt::FolderItem(folder)));
        EXPECT_EQ(messagesShown(), (Messages{"Sorry, but an error occured."}));
        for (const std::string& file : test.files)
            EXPECT_EQ(readFile(folder + "/" + file), "{\\rtf1 " + file + "}");
        ::chmod(folder.c_str(), 0755);
        EXPECT_EQ(QDir(QString::fromStdString(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(),
                  test.mode == 0555 ? 1 : 2);
    }
}

TEST_F(RichTextFilesTest, PdfExportWritesThePdfOverALongerFile) {
    area->setText("PDF にする文章");
    const std::string path = root() + "/out.pdf";
    writeFile(path, std::string(2 << 20, 'x'));
    EXPECT_EQ(GlobalModule::ExportTextAreaAsPDF(*area, rt::FolderItem(path)), "");
    const std::string pdf = readFile(path);
    EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
    EXPECT_EQ(pdf.find(std::string(64, 'x')), std::string::npos);
    EXPECT_TRUE(messagesShown().empty());
}

// A long export shows its progress and keeps the event loop going (the text view repaints);
// Cancel in its dialog ends it with nothing written and nothing said.
TEST_F(RichTextFilesTest, ACancelledPdfExportLeavesTheOldFileAndSaysNothing) {
    const std::string path = root() + "/old.pdf";
    writeFile(path, "%PDF old");
    std::string text;
    for (int i = 0; i < 4000; ++i)
        text += "長い文書の段落です。Paragraph " + std::to_string(i) + " of a long document.\n";
    area->setText(text);
    rt::ProgressDialog::setShowDelay(0);
    bool dialogShown = false;
    int paints = 0;
    {
        const PaintCounter counter(editor()->viewport());
        QObject scope; // an export done sooner leaves no timer behind
        QTimer::singleShot(0, &scope, [&] {
            editor()->viewport()->update();
            QTimer::singleShot(50, &scope, [&] {
                if (QProgressDialog* dialog = visibleProgressDialog()) {
                    dialogShown = true;
                    dialog->cancel();
                }
            });
        });
        EXPECT_EQ(GlobalModule::ExportTextAreaAsPDF(*area, rt::FolderItem(path)), "");
        paints = counter.paints();
    }
    rt::ProgressDialog::setShowDelay(400);
    EXPECT_TRUE(dialogShown);
    EXPECT_GT(paints, 0) << "the window painted while the export ran";
    EXPECT_EQ(readFile(path), "%PDF old");
    EXPECT_TRUE(messagesShown().empty());
    EXPECT_TRUE(rt::ProgressDialog::lastCancelled());

    // The next export that fails for another reason is a failure again.
    MethodOverride nil("dataWithPDFInsideRect:",
                       [](objc::Id, objc::Sel, const std::vector<objc::Value>&) {
                           rt::ProgressDialog unused("");
                           return objc::Value();
                       });
    EXPECT_EQ(GlobalModule::ExportTextAreaAsPDF(*area, rt::FolderItem(path)),
              "Failed to get the PDFData");
}

TEST_F(RichTextFilesTest, PdfExportFailuresAnswerTheirTextsAndLeaveTheFileAlone) {
    const std::string path = root() + "/old.pdf";
    writeFile(path, "%PDF old");
    area->setText("text");
    {
        MethodOverride nil(
            "dataWithPDFInsideRect:",
            [](objc::Id, objc::Sel, const std::vector<objc::Value>&) { return objc::Value(); });
        EXPECT_EQ(GlobalModule::ExportTextAreaAsPDF(*area, rt::FolderItem(path)),
                  "Failed to get the PDFData");
    }
    {
        MethodOverride empty("dataWithPDFInsideRect:",
                             [](objc::Id, objc::Sel, const std::vector<objc::Value>&) {
                                 return objc::Value(appkit::NSData::create({})->autorelease());
                             });
        EXPECT_EQ(GlobalModule::ExportTextAreaAsPDF(*area, rt::FolderItem(path)),
                  "Failed to allocate enough memory to prepare writing to disk");
    }
    EXPECT_EQ(readFile(path), "%PDF old");

    // A file that cannot be created answers the stream's message; nothing is thrown.
    std::string message;
    EXPECT_NO_THROW(message = GlobalModule::ExportTextAreaAsPDF(
                        *area, rt::FolderItem(root() + "/missing/out.pdf")));
    EXPECT_FALSE(message.empty());
    EXPECT_TRUE(messagesShown().empty());
}

TEST_F(RichTextFilesTest, ReadingAnUnreadableFileAnswersFalseQuietly) {
    area->setText("unchanged");
    EXPECT_FALSE(GlobalModule::ReadRTFDFromFile(*area, root() + "/none.rtf"));
    writeFile(root() + "/bad.rtf", "plain words");
    EXPECT_FALSE(GlobalModule::ReadRTFDFromFile(*area, root() + "/bad.rtf"));
    EXPECT_EQ(area->text(), "unchanged");
    EXPECT_TRUE(rt::DialogScript::shown().empty());
}
