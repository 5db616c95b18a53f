#include "platform/runtime/kernel/PlatformTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <cstring>

namespace rt {

namespace {

// Texts of the dialogs that Qt's Japanese catalogue leaves in English: the kind of a folder in the
// file dialog's list, and the print dialog's two-sided printing and page choice.
struct Text {
    const char* context;
    const char* source;
    const char* japanese;
};
constexpr Text kMissingTexts[] = {
    {"QAbstractFileIconProvider", "Folder", "フォルダ"},
    {"QAbstractFileIconProvider", "Drive", "ドライブ"},
    {"QAbstractFileIconProvider", "Shortcut", "ショートカット"},
    {"QAbstractFileIconProvider", "Unknown", "不明"},
    {"QPrintSettingsOutput", "Double Sided Printing", "両面印刷"},
    {"QPrintSettingsOutput", "Off", "オフ"},
    {"QPrintSettingsOutput", "Long side binding", "長辺綴じ"},
    {"QPrintSettingsOutput", "Short side binding", "短辺綴じ"},
    {"QPrintSettingsOutput", "Pages", "ページ指定"},
    {"QPrintSettingsOutput",
     "Specify pages or ranges separated by commas. Ranges are specified by two numbers separated "
     "by a hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.",
     "ページか範囲をコンマで区切って指定します。範囲は二つの数をハイフンでつなぎます。例: "
     "3,5-7,9 で 3、5、6、7、9 ページを印刷します。"},
};

// Asked from the file dialog's background thread as well: it only reads the table.
class MissingTextsTranslator final : public QTranslator {
public:
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (!context || !source) return {};
        for (const Text& text : kMissingTexts)
            if (std::strcmp(text.context, context) == 0 && std::strcmp(text.source, source) == 0)
                return QString::fromUtf8(text.japanese);
        return {};
    }
    bool isEmpty() const override { return false; }
};

} // namespace

struct PlatformTranslations::Installed {
    QTranslator catalogue;
    MissingTextsTranslator missing;
    bool catalogueFound = false;
};

PlatformTranslations::PlatformTranslations() : installed_(std::make_unique<Installed>()) {
    installed_->catalogueFound = installed_->catalogue.load(
        QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
        QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // The translator installed last is asked first: the catalogue's own texts win.
    QCoreApplication::installTranslator(&installed_->missing);
    if (installed_->catalogueFound) QCoreApplication::installTranslator(&installed_->catalogue);
}

PlatformTranslations::~PlatformTranslations() {
    if (!QCoreApplication::instance()) return;
    QCoreApplication::removeTranslator(&installed_->catalogue);
    QCoreApplication::removeTranslator(&installed_->missing);
}

} // namespace rt
