#include "platform/runtime/windows/Dialogs.h"

#include "platform/runtime/files/FileType.h"
#include "platform/runtime/kernel/Text.h"
#include "platform/runtime/windows/Window.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>

#include <deque>

namespace rt {

namespace {

struct Script {
    bool enabled = false;
    std::deque<DialogButton> buttons;
    std::deque<FolderItem> opens;
    std::deque<FolderItem> saves;
    std::deque<std::optional<Color>> colors;
    std::vector<ShownDialog> shown;

    bool active() const {
        return enabled || !buttons.empty() || !opens.empty() || !saves.empty() || !colors.empty();
    }
};

Script& script() {
    static Script s;
    return s;
}

template <typename T> std::optional<T> takeNext(std::deque<T>& queue) {
    if (queue.empty()) return std::nullopt;
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}

// Real dialogs need the widget application; without one (a tool, a test that forgot to script) a
// dialog answers Cancel rather than crash.
bool canShowWidgets() {
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

QWidget* widgetOf(Window* window) {
    return window ? static_cast<QWidget*>(window->platformWidget()) : nullptr;
}

// A sheet is modal to its window only; without a window it is modal to the application.
void setModality(QDialog& dialog, QWidget* parent) {
    dialog.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
}

// Runs the dialog to its answer. A sheet then makes its window the active one again, so that the
// keys and the caret are back in the window's focused control: when a dialog closes, nothing else
// reliably reactivates the window (without a window manager, or on an offscreen screen, it stays
// inactive and its text shows no caret until a key arrives).
int runModal(QDialog& dialog, QWidget* owner) {
    const int result = dialog.exec();
    if (owner && owner->isVisible()) owner->activateWindow();
    return result;
}

QString qt(const std::string& text) {
    return QString::fromStdString(text);
}

// Extensions of a filter's types, in order, each once.
std::vector<std::string> extensionsOf(const std::vector<FileType>& types) {
    std::vector<std::string> all;
    for (const FileType& type : types)
        for (const std::string& ext : type.extensionList()) {
            bool known = false;
            for (const std::string& k : all)
                known = known || equalsIgnoringCase(k, ext);
            if (!known) all.push_back(ext);
        }
    return all;
}

// "RTF (*.rtf *.RTF)": the label is the extensions without their dots; both letter cases are
// matched, as documents are often named in capitals (".RTFD").
QString nameFilter(const std::vector<std::string>& extensions) {
    QStringList labels, patterns;
    for (const std::string& ext : extensions) {
        const QString e = qt(ext);
        labels << e.mid(1).toUpper();
        for (const QString& variant : {e.toLower(), e.toUpper()})
            if (!patterns.contains(QLatin1Char('*') + variant))
                patterns << QLatin1Char('*') + variant;
    }
    return labels.join(QStringLiteral(", ")) + QStringLiteral(" (") +
           patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

bool endsWithOneOf(const std::string& name, const std::vector<std::string>& extensions) {
    for (const std::string& ext : extensions)
        if (name.size() > ext.size() && endsWithIgnoringCase(name, ext)) return true;
    return false;
}

// The name a save dialog answers: when the typed name does not end in an extension of the filter's
// types, the extension of the chosen type is appended, so that the file is written in that type
// (a title such as "報告書.2024" becomes "報告書.2024.rtfd", not a file of no known type).
FolderItem withTypeExtension(const FolderItem& file, const std::vector<FileType>& types,
                             std::size_t chosen) {
    if (file.isNull() || types.empty()) return file;
    if (endsWithOneOf(file.name(), extensionsOf(types))) return file;
    const std::vector<std::string> own = types[std::min(chosen, types.size() - 1)].extensionList();
    if (own.empty()) return file;
    return file.parent().child(file.name() + own.front());
}

void record(ShownDialog entry) {
    script().shown.push_back(std::move(entry));
}

ShownDialog recordOf(ShownDialog::Kind kind, Window* parent) {
    ShownDialog d{kind, {}, {}, {}, {}, {}, {}, {}, false};
    d.asSheet = parent != nullptr;
    return d;
}

// The item of the file's folder whose name equals the file's but for letter case, when the file
// itself does not exist: saving under the name would put a second document beside it, which a
// person who typed "plan" beside "Plan.RTFD" rarely means.
FolderItem caseTwinOf(const FolderItem& file) {
    if (file.isNull() || file.exists()) return {};
    const std::string name = file.name();
    for (const FolderItem& item : file.parent().children())
        if (item.name() != name && equalsIgnoringCase(item.name(), name)) return item;
    return {};
}

// A question a file dialog asks over itself, with the action button and a cancel button; it is
// recorded and scripted like every message dialog. True when the action was chosen.
bool askOverFileDialog(QWidget* over, const std::string& message, const std::string& explanation,
                       const std::string& actionCaption) {
    ShownDialog entry = recordOf(ShownDialog::Kind::Message, nullptr);
    entry.message = message;
    entry.explanation = explanation;
    entry.buttons = {actionCaption, "キャンセル"};
    record(entry);
    Script& s = script();
    if (s.active())
        return takeNext(s.buttons).value_or(DialogButton::Cancel) == DialogButton::Action;
    if (!canShowWidgets()) return false;
    QMessageBox box(over);
    box.setWindowModality(Qt::WindowModal);
    box.setIcon(QMessageBox::Warning);
    box.setText(qt(message));
    box.setInformativeText(qt(explanation));
    QPushButton* action = box.addButton(qt(actionCaption), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(qt("キャンセル"), QMessageBox::RejectRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == action;
}

// Asks before a save beside an item whose name differs only in letter case. True: go on.
bool confirmBesideCaseTwin(QWidget* over, const FolderItem& file) {
    const FolderItem twin = caseTwinOf(file);
    if (twin.isNull()) return true;
    return askOverFileDialog(over,
                             "「" + twin.displayName() + "」がすでにあります。「" +
                                 file.displayName() + "」として別に保存しますか?",
                             "二つの名前は大文字と小文字だけが異なります。", "別に保存");
}

// What a save dialog does with the path typed in it: a folder of that name (not a package) is
// entered, and only a name that names no such folder gets the chosen type's extension.
struct SaveStep {
    bool entersFolder = false;
    FolderItem file; // the folder to enter, or the file to save
};

SaveStep saveStepFor(const FolderItem& typed, const std::vector<FileType>& types,
                     std::size_t chosenType) {
    if (typed.isFolder() && !endsWithOneOf(typed.name(), extensionsOf(types))) return {true, typed};
    return {false, withTypeExtension(typed, types, chosenType)};
}

// Puts a message line above the contents of the widget-based file dialog, where the platform's
// panels show their prompt.
void addPrompt(QFileDialog& dialog, const std::string& prompt) {
    if (prompt.empty()) return;
    auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
    if (!grid) {
        if (dialog.windowTitle().isEmpty()) dialog.setWindowTitle(qt(prompt));
        return;
    }
    struct Placed {
        QLayoutItem* item;
        int row, column, rowSpan, columnSpan;
    };
    std::vector<Placed> placed;
    while (grid->count() > 0) {
        int row, column, rowSpan, columnSpan;
        grid->getItemPosition(0, &row, &column, &rowSpan, &columnSpan);
        placed.push_back({grid->takeAt(0), row, column, rowSpan, columnSpan});
    }
    for (const Placed& p : placed)
        grid->addItem(p.item, p.row + 1, p.column, p.rowSpan, p.columnSpan);
    auto* label = new QLabel(qt(prompt), &dialog);
    label->setWordWrap(true);
    grid->addWidget(label, 0, 0, 1, -1);
}

// The widget-based file dialog with the platform's package rule: a folder whose name ends in an
// extension of the filter's types (an ".rtfd" document) is a document to choose, not a place to
// browse. The answer is taken in accept() so that the final name, extension included, is the one
// whose replacement is confirmed.
class FileDialog final : public QFileDialog {
public:
    FileDialog(QWidget* parent, bool saving, std::vector<rt::FileType> types)
        : QFileDialog(parent), saving_(saving), anyFile_(takeAnyType(types)),
          types_(std::move(types)), extensions_(extensionsOf(types_)) {
        setOption(QFileDialog::DontUseNativeDialog, true);
        setOption(QFileDialog::DontConfirmOverwrite, true); // confirmed here, for the final name
        setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (!types_.empty()) {
            QStringList filters;
            if (saving) {
                for (const rt::FileType& type : types_)
                    filters << nameFilter(type.extensionList());
            } else {
                filters << nameFilter(extensions_);
            }
            setNameFilters(filters);
        }
        // The type "Any" admits every file: an opening dialog offers it as its last choice.
        if (anyFile_ && !saving) {
            QStringList filters = types_.empty() ? QStringList() : nameFilters();
            filters << QStringLiteral("すべてのファイル (*)");
            setNameFilters(filters);
        }
        connect(this, &QFileDialog::directoryEntered, this, [this](const QString& folder) {
            if (isPackage(folder)) choose(folder);
        });
    }

    // Fitted when shown, after the dialog has restored the column layout it saved last time.
    void showEvent(QShowEvent* event) override {
        fitTexts();
        QFileDialog::showEvent(event);
    }

    FolderItem chosen() const { return chosen_; }

    void accept() override {
        const QStringList files = selectedFiles();
        if (files.isEmpty() || files.front().isEmpty()) return;
        QString path = files.front();
        if (saving_) {
            const std::size_t typeIndex =
                std::size_t(std::max<qsizetype>(0, nameFilters().indexOf(selectedNameFilter())));
            const SaveStep step = saveStepFor(FolderItem(path.toStdString()), types_, typeIndex);
            if (step.entersFolder) {
                setDirectory(qt(step.file.nativePath()));
                selectFile(QString());
                return;
            }
            path = qt(step.file.nativePath());
        }
        const QFileInfo info(path);
        if (info.isDir() && !isPackage(path)) {
            setDirectory(path);
            if (saving_) selectFile(QString());
            return;
        }
        if (!saving_ && !info.exists()) return;
        choose(path);
    }

private:
    // The details list shows sizes, kinds and dates whole (a cut date reads as another one); the
    // name takes the width that is left. The type box is as wide as its longest choice.
    void fitTexts() {
        if (auto* list = findChild<QTreeView*>(QStringLiteral("treeView"))) {
            QHeaderView* header = list->header();
            header->setStretchLastSection(false);
            if (header->count() > 0) header->setSectionResizeMode(0, QHeaderView::Stretch);
            for (int column = 1; column < header->count(); ++column)
                header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
        }
        if (auto* types = findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
            types->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    }

    // Takes the "Any" types out of the list; answers whether there were any.
    static bool takeAnyType(std::vector<rt::FileType>& types) {
        const auto any = [](const rt::FileType& t) { return equalsIgnoringCase(t.name, "Any"); };
        const bool found = std::any_of(types.begin(), types.end(), any);
        types.erase(std::remove_if(types.begin(), types.end(), any), types.end());
        return found;
    }

    bool isPackage(const QString& folder) const {
        return !extensions_.empty() &&
               endsWithOneOf(QFileInfo(folder).fileName().toStdString(), extensions_);
    }

    void choose(const QString& path) {
        if (saving_ && QFileInfo::exists(path)) {
            const auto answer =
                QMessageBox::warning(this, windowTitle(),
                                     QStringLiteral("「%1」はすでに存在します。置き換えますか?")
                                         .arg(QFileInfo(path).fileName()),
                                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
            if (answer != QMessageBox::Yes) return;
        } else if (saving_ && !confirmBesideCaseTwin(this, FolderItem(path.toStdString()))) {
            return;
        }
        chosen_ = FolderItem(path.toStdString());
        QDialog::accept();
    }

    bool saving_;
    bool anyFile_;
    std::vector<rt::FileType> types_;
    std::vector<std::string> extensions_;
    FolderItem chosen_;
};

FolderItem showFileDialog(bool saving, const std::string& title, const std::string& prompt,
                          const std::string& filter, const FolderItem& initialFolder,
                          const std::string& suggestedFileName, Window* parent) {
    const std::vector<FileType> types = fileTypesOfFilter(filter);
    ShownDialog entry =
        recordOf(saving ? ShownDialog::Kind::Save : ShownDialog::Kind::Open, parent);
    entry.title = title;
    entry.message = prompt;
    entry.filter = filter;
    entry.suggestedFileName = suggestedFileName;
    entry.initialFolder = initialFolder;
    record(entry);

    Script& s = script();
    if (s.active()) {
        if (!saving) return takeNext(s.opens).value_or(FolderItem());
        // A scripted answer is what the person typed with the first type chosen; a name already
        // there counts as confirmed. A folder entered or a question declined keeps the dialog
        // open for the next answer.
        while (const std::optional<FolderItem> answer = takeNext(s.saves)) {
            if (answer->isNull()) return {};
            const SaveStep step = saveStepFor(*answer, types, 0);
            if (step.entersFolder) continue;
            if (step.file.exists() || confirmBesideCaseTwin(nullptr, step.file)) return step.file;
        }
        return {};
    }
    if (!canShowWidgets()) return {};

    QWidget* owner = widgetOf(parent);
    FileDialog dialog(owner, saving, types);
    setModality(dialog, owner);
    if (!title.empty()) dialog.setWindowTitle(qt(title));
    addPrompt(dialog, prompt);
    // A starting folder that does not exist falls back to its nearest existing ancestor.
    for (FolderItem folder = initialFolder; folder; folder = folder.parent())
        if (folder.isFolder()) {
            dialog.setDirectory(qt(folder.nativePath()));
            break;
        }
    if (saving && !suggestedFileName.empty()) dialog.selectFile(qt(suggestedFileName));
    if (runModal(dialog, owner) != QDialog::Accepted) return {};
    return dialog.chosen();
}

DialogButton presentMessage(const MessageDialog& m, Window* parent) {
    ShownDialog entry = recordOf(ShownDialog::Kind::Message, parent);
    entry.title = m.title;
    entry.message = m.message;
    entry.explanation = m.explanation;
    entry.buttons.push_back(m.actionButtonCaption);
    if (m.cancelButtonVisible) entry.buttons.push_back(m.cancelButtonCaption);
    if (m.alternateButtonVisible) entry.buttons.push_back(m.alternateButtonCaption);
    record(entry);

    Script& s = script();
    if (s.active()) return takeNext(s.buttons).value_or(DialogButton::Cancel);
    if (!canShowWidgets()) return DialogButton::Cancel;

    QWidget* owner = widgetOf(parent);
    QMessageBox box(owner);
    setModality(box, owner);
    box.setWindowTitle(qt(m.title));
    box.setText(qt(m.message));
    box.setInformativeText(qt(m.explanation));
    QPushButton* action = box.addButton(qt(m.actionButtonCaption), QMessageBox::AcceptRole);
    QPushButton* cancel = m.cancelButtonVisible
                              ? box.addButton(qt(m.cancelButtonCaption), QMessageBox::RejectRole)
                              : nullptr;
    QPushButton* alternate = m.alternateButtonVisible ? box.addButton(qt(m.alternateButtonCaption),
                                                                      QMessageBox::DestructiveRole)
                                                      : nullptr;
    box.setDefaultButton(action);
    if (cancel) box.setEscapeButton(cancel);
    runModal(box, owner);
    const QAbstractButton* pressed = box.clickedButton();
    if (pressed == action) return DialogButton::Action;
    if (alternate && pressed == alternate) return DialogButton::Alternate;
    // Closed without a button: Cancel where there is one, else the only answer there is.
    return cancel || pressed ? DialogButton::Cancel : DialogButton::Action;
}

} // namespace

DialogButton MessageDialog::showModal() {
    return presentMessage(*this, nullptr);
}

DialogButton MessageDialog::showModalWithin(Window* parent) {
    return presentMessage(*this, parent);
}

void messageBox(const std::string& text) {
    MessageDialog dialog;
    dialog.message = text;
    dialog.showModal();
}

FolderItem OpenDialog::showModal() {
    return showFileDialog(false, title, promptText, filter, initialFolder, {}, nullptr);
}

FolderItem OpenDialog::showModalWithin(Window* parent) {
    return showFileDialog(false, title, promptText, filter, initialFolder, {}, parent);
}

FolderItem SaveDialog::showModal() {
    return showFileDialog(true, title, promptText, filter, initialFolder, suggestedFileName,
                          nullptr);
}

FolderItem SaveDialog::showModalWithin(Window* parent) {
    return showFileDialog(true, title, promptText, filter, initialFolder, suggestedFileName,
                          parent);
}

std::optional<Color> selectColor(const std::string& prompt, Color start) {
    ShownDialog entry = recordOf(ShownDialog::Kind::Color, nullptr);
    entry.message = prompt;
    record(entry);

    Script& s = script();
    if (s.active()) return takeNext(s.colors).value_or(std::nullopt);
    if (!canShowWidgets()) return std::nullopt;

    QColorDialog dialog(QColor(start.red, start.green, start.blue, start.alpha));
    dialog.setWindowModality(Qt::ApplicationModal);
    if (!prompt.empty()) dialog.setWindowTitle(qt(prompt));
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QColor c = dialog.selectedColor();
    if (!c.isValid()) return std::nullopt;
    return Color::fromRGBA(std::uint8_t(c.red()), std::uint8_t(c.green()), std::uint8_t(c.blue()),
                           std::uint8_t(c.alpha()));
}

void DialogScript::enable(bool on) {
    script().enabled = on;
}

bool DialogScript::enabled() {
    return script().enabled;
}

void DialogScript::pressNextMessageButton(DialogButton button) {
    script().buttons.push_back(button);
}

void DialogScript::answerNextOpen(const FolderItem& file) {
    script().opens.push_back(file);
}

void DialogScript::answerNextSave(const FolderItem& file) {
    script().saves.push_back(file);
}

void DialogScript::answerNextColor(std::optional<Color> color) {
    script().colors.push_back(color);
}

const std::vector<ShownDialog>& DialogScript::shown() {
    return script().shown;
}

void DialogScript::reset() {
    script() = Script{};
}

} // namespace rt
