// The help viewer: shows the help book that lies beside it in the editor's Resources folder.
// Started with a folder argument it shows that book instead (used by the tests).
#include "helpviewer/HelpBook.h"
#include "helpviewer/HelpViewerWindow.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmarinヘルプ"));
    const QStringList arguments = QApplication::arguments();
    const QString folder = arguments.size() > 1
        ? arguments[1]
        : QDir(QApplication::applicationDirPath()).filePath(QStringLiteral("Tarnwick.help"));
    HelpBook book;
    QString error;
    if (!book.load(folder, &error)) {
        QMessageBox::critical(nullptr, QStringLiteral("Velmarinヘルプ"),
                              QStringLiteral("ヘルプブックを開けませんでした。\n") + error);
        return 1;
    }
    HelpViewerWindow window(book);
    window.show();
    window.raise();
    window.activateWindow();
    return application.exec();
}
