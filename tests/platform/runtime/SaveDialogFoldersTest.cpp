// The save dialog with folders and letter case: a typed folder name enters the folder before any
// extension is added, and a new name that differs from an existing item only in letter case is
// asked about. Scripted answers and the dialog on screen take the same path.

#include "platform/runtime/files/FileType.h"
#include "platform/runtime/windows/Dialogs.h"
#include "support/TestFolders.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

using rt::DialogButton;
using rt::DialogScript;
using rt::FolderItem;

namespace {

class SaveDialogFolders : public TestFolders {
protected:
    void SetUp() override {
        TestFolders::SetUp();
        for (const auto& [name, extension] :
             {std::pair{"test/rtfd", ".rtfd"}, std::pair{"test/rtf", ".rtf"}}) {
            rt::FileType t;
            t.name = name;
            t.extensions = extension;
            t.toFilter();
        }
        QDir().mkpath(QString::fromStdString(desktop() + "/sub"));
        writeFile(desktop() + "/Plan.RTFD/TXT.rtf", "{\\rtf1 p}");
    }

    FolderItem save() {
        rt::SaveDialog dialog;
        dialog.filter = "test/rtfd;test/rtf";
        dialog.initialFolder = FolderItem(desktop());
        return dialog.showModal();
    }
};

// Runs each step on the dialog that is up, one after the other, while the presenter waits; after
// ten seconds whatever is still up is rejected so that a failing test ends.
class OnScreen {
public:
    explicit OnScreen(std::vector<std::function<void(QWidget*)>> steps) : steps_(std::move(steps)) {
        next();
        QTimer::singleShot(10000, &guard_, [] {
            while (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                d->reject();
        });
    }

private:
    void next() {
        QTimer::singleShot(50, &guard_, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || modal == last_) return next(); // the next one is not up yet
            if (step_ < steps_.size()) steps_[step_++](modal);
            last_ = modal;
            if (step_ < steps_.size()) next();
        });
    }
    std::vector<std::function<void(QWidget*)>> steps_;
    std::size_t step_ = 0;
    QWidget* last_ = nullptr;
    QObject guard_;
};

// Types the name into the dialog and presses Save, later, on the event loop.
std::function<void(QWidget*)> typeAndSave(const QString& name) {
    return [name](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(field, nullptr);
        field->setText(name);
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    };
}

TEST_F(SaveDialogFolders, ScriptedAnswersEnterFoldersAndAskAboutLetterCase) {
    struct Case {
        const char* what;
        std::vector<std::string> typed; // the answers, in order
        std::vector<DialogButton> buttons;
        std::string chosen; // "" for cancelled
        bool asked;
    } cases[] = {
        {"a folder, then a name in it", {"sub", "sub/memo"}, {}, "sub/memo.rtfd", false},
        {"a folder only: still open, then cancelled", {"sub"}, {}, "", false},
        {"a name like a package beside it", {"plan"}, {DialogButton::Action}, "plan.rtfd", true},
        {"declined, then another name",
         {"plan", "plan2"},
         {DialogButton::Cancel},
         "plan2.rtfd",
         true},
        {"the very name: replaced", {"Plan.RTFD"}, {}, "Plan.RTFD", false},
        {"the typed ending decides", {"PLAN.rtfd"}, {DialogButton::Action}, "PLAN.rtfd", true},
        {"no near name", {"other"}, {}, "other.rtfd", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DialogScript::reset();
        DialogScript::enable(true);
        for (const std::string& t : c.typed)
            DialogScript::answerNextSave(FolderItem(desktop() + "/" + t));
        for (DialogButton b : c.buttons)
            DialogScript::pressNextMessageButton(b);
        const FolderItem chosen = save();
        EXPECT_EQ(chosen.nativePath(), c.chosen.empty() ? "" : desktop() + "/" + c.chosen);
        bool asked = false;
        for (const rt::ShownDialog& d : DialogScript::shown())
            if (d.kind == rt::ShownDialog::Kind::Message) {
                asked = true;
                EXPECT_NE(d.message.find("Plan.RTFD"), std::string::npos) << d.message;
            }
        EXPECT_EQ(asked, c.asked);
    }
}

TEST_F(SaveDialogFolders, OnScreenAFolderNameEntersTheFolder) {
    DialogScript::enable(false);
    QString entered;
    OnScreen screen({[&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(field, nullptr);
        field->setText(QStringLiteral("sub"));
        static_cast<QDialog*>(dialog)->accept(); // Save pressed on a folder's name
        EXPECT_TRUE(dialog->isVisible()) << "the folder is entered, nothing chosen";
        entered = dialog->directory().absolutePath();
        typeAndSave(QStringLiteral("memo"))(w);
    }});
    EXPECT_EQ(save().nativePath(), desktop() + "/sub/memo.rtfd");
    EXPECT_EQ(entered.toStdString(), desktop() + "/sub");
}

TEST_F(SaveDialogFolders, OnScreenANameDifferingOnlyInLetterCaseIsAsked) {
    DialogScript::enable(false);
    QString asked;
    OnScreen screen({typeAndSave(QStringLiteral("plan")), [&](QWidget* w) {
                         auto* box = qobject_cast<QMessageBox*>(w);
                         ASSERT_NE(box, nullptr);
                         asked = box->text();
                         for (QAbstractButton* b : box->buttons())
                             if (b->text() == QStringLiteral("別に保存")) b->click();
                     }});
    EXPECT_EQ(save().nativePath(), desktop() + "/plan.rtfd");
    EXPECT_TRUE(asked.contains(QStringLiteral("Plan.RTFD"))) << asked.toStdString();
}

} // namespace
