// The dialog presenter under a script: answers are taken in order by kind, what each dialog asked
// is recorded, an unscripted dialog cancels, and the save dialog's extension rule applies.

#include "platform/runtime/windows/Dialogs.h"
#include "platform/runtime/files/FileType.h"
#include "platform/runtime/kernel/PlatformTranslations.h"
#include "platform/runtime/windows/Window.h"
#include "support/EventLoop.h"
#include "support/TestFolders.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QTreeView>

#include <functional>

using rt::DialogButton;
using rt::DialogScript;
using rt::FolderItem;
using rt::ShownDialog;

namespace {

class Dialogs : public TestFolders {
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
    }

    static rt::MessageDialog question() {
        rt::MessageDialog d;
        d.title = "保存";
        d.message = "変更を保存しますか?";
        d.explanation = "保存しないと変更は失われます。";
        d.actionButtonCaption = "保存";
        d.alternateButtonCaption = "保存しない";
        d.cancelButtonCaption = "キャンセル";
        d.alternateButtonVisible = true;
        d.cancelButtonVisible = true;
        return d;
    }
};

// Types a name into the file dialog's name field, as a person would (selectFile leaves a field
// that has the focus alone).
void typeName(QFileDialog* dialog, const QString& name) {
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(field, nullptr);
    field->setText(name);
}

// Acts on the dialog that is up once the presenter shows it: each step runs on the event loop while
// the dialog waits, the next one when the previous has run. Whatever is still up after ten seconds
// is rejected, so that a failing test ends instead of waiting for a person.
class OnScreen {
public:
    explicit OnScreen(std::vector<std::function<void(QWidget*)>> steps) : steps_(std::move(steps)) {
        next();
        QTimer::singleShot(10000, &guard_, [] {
            while (QWidget* w = QApplication::activeModalWidget())
                if (auto* d = qobject_cast<QDialog*>(w))
                    d->reject();
                else
                    break;
        });
    }

private:
    void next() {
        QTimer::singleShot(50, &guard_, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal) return next(); // not up yet
            if (step_ < steps_.size()) steps_[step_++](modal);
            if (step_ < steps_.size()) next();
        });
    }
    std::vector<std::function<void(QWidget*)>> steps_;
    std::size_t step_ = 0;
    QObject guard_; // pending steps end with the object
};

} // namespace

TEST_F(Dialogs, MessageAnswersAreTakenInOrderAndUnscriptedOnesCancel) {
    DialogScript::pressNextMessageButton(DialogButton::Alternate);
    DialogScript::pressNextMessageButton(DialogButton::Action);
    rt::MessageDialog d = question();
    EXPECT_EQ(d.showModal(), DialogButton::Alternate);
    EXPECT_EQ(d.showModal(), DialogButton::Action);
    EXPECT_EQ(d.showModal(), DialogButton::Cancel);

    ASSERT_EQ(DialogScript::shown().size(), 3u);
    const ShownDialog& first = DialogScript::shown().front();
    EXPECT_EQ(first.kind, ShownDialog::Kind::Message);
    EXPECT_EQ(first.title, "保存");
    EXPECT_EQ(first.message, "変更を保存しますか?");
    EXPECT_EQ(first.explanation, "保存しないと変更は失われます。");
    EXPECT_EQ(first.buttons, (std::vector<std::string>{"保存", "キャンセル", "保存しない"}));
    EXPECT_FALSE(first.asSheet);

    // Hidden buttons are not listed; messageBox is a message dialog with its one OK button.
    rt::MessageDialog plain;
    plain.message = "x";
    plain.showModal();
    rt::messageBox("設定ファイルを読み込めませんでした。");
    EXPECT_EQ(DialogScript::shown()[3].buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(DialogScript::shown()[4].message, "設定ファイルを読み込めませんでした。");
    EXPECT_EQ(DialogScript::shown()[4].buttons, std::vector<std::string>{"OK"});
}

TEST_F(Dialogs, EachKindTakesOnlyItsOwnAnswers) {
    const FolderItem chosen(root() + "/chosen.rtf");
    DialogScript::answerNextSave(FolderItem(desktop() + "/voice.aiff"));
    DialogScript::answerNextOpen(chosen);
    DialogScript::answerNextColor(rt::Color::fromRGB(0x333333));
    DialogScript::pressNextMessageButton(DialogButton::Action);

    rt::OpenDialog open;
    open.filter = "test/rtfd;test/rtf";
    open.initialFolder = FolderItem(root() + "/DataBase/Books00");
    EXPECT_EQ(open.showModal(), chosen);
    EXPECT_TRUE(open.showModal().isNull()); // no second open answer: cancelled

    EXPECT_EQ(rt::selectColor("色", rt::Color::fromRGB(0)), rt::Color::fromRGB(0x333333));
    EXPECT_FALSE(rt::selectColor("色", rt::Color::fromRGB(0)).has_value());

    rt::SaveDialog save;
    save.promptText = "選択文で音声ファイル作成(.aiff)";
    save.suggestedFileName = "名称未設定";
    save.initialFolder = FolderItem(desktop());
    EXPECT_EQ(save.showModal().nativePath(), desktop() + "/voice.aiff");
    EXPECT_EQ(question().showModal(), DialogButton::Action);

    const auto& shown = DialogScript::shown();
    ASSERT_EQ(shown.size(), 6u);
    EXPECT_EQ(shown[0].kind, ShownDialog::Kind::Open);
    EXPECT_EQ(shown[0].filter, "test/rtfd;test/rtf");
    EXPECT_EQ(shown[0].initialFolder.nativePath(), root() + "/DataBase/Books00");
    EXPECT_EQ(shown[2].kind, ShownDialog::Kind::Color);
    EXPECT_EQ(shown[2].message, "色");
    EXPECT_EQ(shown[4].kind, ShownDialog::Kind::Save);
    EXPECT_EQ(shown[4].message, "選択文で音声ファイル作成(.aiff)");
    EXPECT_EQ(shown[4].suggestedFileName, "名称未設定");
    EXPECT_EQ(shown[4].initialFolder.nativePath(), desktop());
    EXPECT_EQ(shown[5].kind, ShownDialog::Kind::Message);
}

TEST_F(Dialogs, SaveAppendsTheTypeExtensionOnlyToANameWithoutOneOfTheFilter) {
    struct Case {
        const char* typed;
        const char* filter;
        const char* answered;
    } cases[] = {
        {"doc", "test/rtfd;test/rtf", "doc.rtfd"},        // the first type is the chosen one
        {"doc.rtf", "test/rtfd;test/rtf", "doc.rtf"},     // already one of the filter's types
        {"doc.RTFD", "test/rtfd;test/rtf", "doc.RTFD"},   // letter case ignored
        {"報告書.2024", "test/rtfd", "報告書.2024.rtfd"}, // a dot is not yet a known extension
        {"名称未設定", "", "名称未設定"},                 // no filter: as typed
        {".rtf", "test/rtf", ".rtf.rtf"},                 // a bare extension is no name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        DialogScript::answerNextSave(FolderItem(desktop() + "/" + c.typed));
        rt::SaveDialog save;
        save.filter = c.filter;
        EXPECT_EQ(save.showModal().nativePath(), desktop() + "/" + c.answered);
    }
    DialogScript::answerNextSave(FolderItem());
    rt::SaveDialog save;
    save.filter = "test/rtfd";
    EXPECT_TRUE(save.showModal().isNull()); // a null answer cancels
}

TEST_F(Dialogs, SheetsAreRecordedAsSheetsAndResetForgetsEverything) {
    rt::Window window;
    DialogScript::answerNextOpen(FolderItem(root() + "/a.rtf"));
    rt::OpenDialog open;
    EXPECT_EQ(open.showModalWithin(&window).name(), "a.rtf");
    EXPECT_EQ(question().showModalWithin(&window), DialogButton::Cancel);
    ASSERT_EQ(DialogScript::shown().size(), 2u);
    EXPECT_TRUE(DialogScript::shown()[0].asSheet);
    EXPECT_TRUE(DialogScript::shown()[1].asSheet);

    DialogScript::answerNextOpen(FolderItem(root() + "/left-over.rtf"));
    DialogScript::reset();
    EXPECT_FALSE(DialogScript::enabled());
    EXPECT_TRUE(DialogScript::shown().empty());

    // A queued answer alone keeps real dialogs away even with scripting off.
    DialogScript::pressNextMessageButton(DialogButton::Alternate);
    EXPECT_EQ(question().showModal(), DialogButton::Alternate);
    DialogScript::enable(true);
}

TEST_F(Dialogs, OnScreenSaveAddsTheExtensionAndConfirmsReplacingTheFinalName) {
    DialogScript::enable(false);
    writeFile(desktop() + "/kept.rtfd/TXT.rtf", "old");
    rt::SaveDialog save;
    save.filter = "test/rtfd;test/rtf";
    save.initialFolder = FolderItem(desktop());
    save.suggestedFileName = "名称未設定";
    {
        OnScreen screen({[&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->nameFilters().size(), 2);
            typeName(dialog, QStringLiteral("報告書"));
            static_cast<QDialog*>(dialog)->accept();
        }});
        EXPECT_EQ(save.showModal().nativePath(), desktop() + "/報告書.rtfd");
    }
    {
        // "kept" becomes "kept.rtfd", which exists: the replacement is asked for that name.
        QString asked;
        OnScreen screen({[&](QWidget* w) {
                             auto* dialog = qobject_cast<QFileDialog*>(w);
                             ASSERT_NE(dialog, nullptr);
                             typeName(dialog, QStringLiteral("kept"));
                             QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
                         },
                         [&](QWidget* w) {
                             auto* box = qobject_cast<QMessageBox*>(w);
                             ASSERT_NE(box, nullptr);
                             asked = box->text();
                             box->button(QMessageBox::Yes)->click();
                         }});
        EXPECT_EQ(save.showModal().nativePath(), desktop() + "/kept.rtfd");
        EXPECT_TRUE(asked.contains(QStringLiteral("kept.rtfd"))) << asked.toStdString();
    }
    EXPECT_EQ(DialogScript::shown().size(), 2u); // real dialogs are recorded as well
}

TEST_F(Dialogs, OnScreenOpenChoosesADocumentPackageInsteadOfBrowsingIntoIt) {
    DialogScript::enable(false);
    writeFile(root() + "/book/メモ.RTFD/TXT.rtf", "{\\rtf1}");
    writeFile(root() + "/book/sub/other.txt", "x");
    rt::OpenDialog open;
    open.filter = "test/rtfd;test/rtf";
    open.initialFolder = FolderItem(root() + "/book/not-there"); // falls back to its parent
    OnScreen screen(
        {[&](QWidget* w) {
             auto* dialog = qobject_cast<QFileDialog*>(w);
             ASSERT_NE(dialog, nullptr);
             EXPECT_EQ(dialog->directory().absolutePath().toStdString(), root() + "/book");
             EXPECT_EQ(dialog->nameFilters().size(), 1);
             typeName(dialog, QString::fromStdString(root() + "/book/sub"));
             static_cast<QDialog*>(dialog)->accept(); // a plain folder: browsed into, not chosen
             EXPECT_TRUE(dialog->isVisible());
         },
         [&](QWidget* w) {
             auto* dialog = qobject_cast<QFileDialog*>(w);
             ASSERT_NE(dialog, nullptr);
             typeName(dialog, QString::fromStdString(root() + "/book/メモ.RTFD"));
             static_cast<QDialog*>(dialog)->accept();
         }});
    EXPECT_EQ(open.showModal().nativePath(), root() + "/book/メモ.RTFD");
}

// The type "Any" adds an "all files" choice to an opening dialog, after the filter's own types,
// and a file of any name can be chosen with it.
TEST_F(Dialogs, OnScreenOpenOffersAllFilesForTheAnyType) {
    DialogScript::enable(false);
    rt::FileType any;
    any.name = "Any";
    any.extensions = ".any";
    any.toFilter();
    writeFile(root() + "/book/notes.md", "# x");
    rt::OpenDialog open;
    open.filter = "test/rtf;Any";
    open.initialFolder = FolderItem(root() + "/book");
    OnScreen screen({[&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->nameFilters().size(), 2);
        EXPECT_EQ(dialog->nameFilters()[0], "RTF (*.rtf *.RTF)");
        EXPECT_EQ(dialog->nameFilters()[1], "すべてのファイル (*)");
        dialog->selectNameFilter(dialog->nameFilters()[1]);
        typeName(dialog, QString::fromStdString(root() + "/book/notes.md"));
        static_cast<QDialog*>(dialog)->accept();
    }});
    EXPECT_EQ(open.showModal().nativePath(), root() + "/book/notes.md");
}

namespace {

// The runtime's own cancel caption is Japanese, as recorded and as shown on screen.
TEST_F(Dialogs, TheCancelButtonIsCaptionedInJapanese) {
    rt::MessageDialog d;
    d.message = "続けますか?";
    d.cancelButtonVisible = true;
    EXPECT_EQ(d.cancelButtonCaption, "キャンセル");
    DialogScript::enable(false);
    QStringList captions;
    {
        OnScreen screen({[&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            for (QAbstractButton* b : box->buttons()) captions << b->text();
            box->escapeButton()->click();
        }});
        EXPECT_EQ(d.showModal(), DialogButton::Cancel);
    }
    EXPECT_TRUE(captions.contains(QStringLiteral("キャンセル"))) << captions.join(',').toStdString();
    EXPECT_FALSE(captions.contains(QStringLiteral("Cancel")));
}

} // namespace

// The file dialog speaks Japanese down to the kind of a folder, and shows its sizes, kinds, dates
// (the widest of the year) and the chosen file type whole.
TEST_F(Dialogs, OnScreenOpenNamesKindsInJapaneseAndShowsItsTextsWhole) {
    DialogScript::enable(false);
    const rt::PlatformTranslations japanese;
    writeFile(root() + "/book/第一章/a.txt", "x");
    const std::string document = root() + "/book/報告書.rtf";
    writeFile(document, "{\\rtf1}");
    {
        QFile file(QString::fromStdString(document));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2027, 12, 28), QTime(23, 58, 58)),
                                     QFileDevice::FileModificationTime));
    }
    rt::OpenDialog open;
    open.filter = "test/rtfd;test/rtf";
    open.initialFolder = FolderItem(root() + "/book");
    OnScreen screen({[&](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        ASSERT_NE(dialog, nullptr);
        dialog->setViewMode(QFileDialog::Detail);
        auto* list = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        ASSERT_NE(list, nullptr);
        const QAbstractItemModel* model = list->model();
        const auto cell = [&](const QString& name, int column) {
            for (int row = 0; row < model->rowCount(list->rootIndex()); ++row)
                if (model->index(row, 0, list->rootIndex()).data().toString() == name)
                    return model->index(row, column, list->rootIndex()).data().toString();
            return QString();
        };
        ASSERT_TRUE(runEventLoopUntil([&] {
            return !cell(QStringLiteral("第一章"), 2).isEmpty() &&
                   !cell(QStringLiteral("報告書.rtf"), 3).isEmpty();
        }));
        runEventLoop(50);
        EXPECT_EQ(cell(QStringLiteral("第一章"), 2).toStdString(), "フォルダ");
        const QHeaderView* header = list->header();
        for (int column = 1; column < header->count(); ++column) {
            SCOPED_TRACE(model->headerData(column, Qt::Horizontal).toString().toStdString());
            // What the column's texts need whole (the view's own measure, public on its base).
            const int needed =
                static_cast<const QAbstractItemView*>(list)->sizeHintForColumn(column);
            EXPECT_GE(header->sectionSize(column), needed)
                << cell(QStringLiteral("報告書.rtf"), column).toStdString();
            EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column));
        }

        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        QStyleOptionComboBox option;
        option.initFrom(types);
        option.rect = types->rect();
        const QRect field = types->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                           QStyle::SC_ComboBoxEditField, types);
        EXPECT_LE(types->fontMetrics().horizontalAdvance(types->currentText()), field.width())
            << types->currentText().toStdString();
        dialog->reject();
    }});
    EXPECT_TRUE(open.showModal().isNull());
}
