// The help viewer: shows the help book that lies beside it in the editor's Resources folder.
// Started with a folder argument it shows that book instead (used by the tests).
#include "helpviewer/HelpBook.h"
#include "helpviewer/HelpViewerWindow.h"
#include "helpviewer/SingleViewer.h"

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
    // A viewer of this book already open on this display comes to the front instead.
    SingleViewer single(QDir(folder).absolutePath() + QLatin1Char('\n') +
                        QGuiApplication::platformName() + QLatin1Char('\n') +
                        qEnvironmentVariable("WAYLAND_DISPLAY") + QLatin1Char('\n') +
                        qEnvironmentVariable("DISPLAY"));
    if (single.handedOver()) return 0;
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
    single.listen([&window] {
        window.showNormal();
        window.raise();
        window.activateWindow();
    });
    return application.exec();
}
