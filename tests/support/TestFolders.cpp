#include "support/TestFolders.h"

#include "platform/runtime/files/FolderItem.h"
#include "platform/runtime/windows/Dialogs.h"
#include "support/EventLoop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void TestFolders::SetUp() {
    ASSERT_TRUE(dir_.isValid());
    for (const char* sub : {"data", "app", "desktop", "trash", "documents", "tmp"})
        QDir(dir_.path()).mkpath(sub);
    rt::overrideSpecialFolder(rt::SpecialFolderKind::ApplicationData, applicationData());
    rt::overrideSpecialFolder(rt::SpecialFolderKind::Desktop, desktop());
    rt::overrideSpecialFolder(rt::SpecialFolderKind::Trash, trash());
    rt::overrideSpecialFolder(rt::SpecialFolderKind::Documents, root() + "/documents");
    rt::overrideSpecialFolder(rt::SpecialFolderKind::Temporary, root() + "/tmp");
    rt::overrideApplicationFolder(applicationFolder());
    rt::DialogScript::reset();
    rt::DialogScript::enable(true);
}

void TestFolders::TearDown() {
    // Objects the test left to deleteLater() go while its folders and scripts still stand.
    flushDeferredDeletes();
    rt::DialogScript::reset();
    rt::clearSpecialFolderOverrides();
}

std::string TestFolders::root() const { return dir_.path().toStdString(); }
std::string TestFolders::applicationData() const { return root() + "/data"; }
std::string TestFolders::applicationFolder() const { return root() + "/app"; }
std::string TestFolders::desktop() const { return root() + "/desktop"; }
std::string TestFolders::trash() const { return root() + "/trash"; }

void TestFolders::writeFile(const std::string& path, const std::string& bytes) {
    const QString p = QString::fromStdString(path);
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes.data(), qint64(bytes.size()));
}

std::string TestFolders::readFile(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll().toStdString();
}

bool TestFolders::exists(const std::string& path) {
    return QFileInfo::exists(QString::fromStdString(path));
}
