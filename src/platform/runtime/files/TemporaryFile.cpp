#include "platform/runtime/files/TemporaryFile.h"

#include <QDir>
#include <QTemporaryFile>

namespace rt {

FolderItem writePrivateTemporaryFile(const std::string& prefix, const std::string& bytes) {
    const FolderItem folder = specialFolder(SpecialFolderKind::Temporary);
    if (folder.isNull()) return {};
    QTemporaryFile file(QDir(QString::fromStdString(folder.nativePath()))
                            .filePath(QString::fromStdString(prefix) + ".XXXXXX"));
    // Made with the owner's permissions only; kept once it is complete.
    file.setAutoRemove(true);
    if (!file.open()) return {};
    const qint64 size = static_cast<qint64>(bytes.size());
    if (file.write(bytes.data(), size) != size || !file.flush()) return {};
    file.setAutoRemove(false);
    const std::string path = file.fileName().toStdString();
    file.close();
    return FolderItem(path);
}

} // namespace rt
