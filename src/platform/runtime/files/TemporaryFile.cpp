#include "platform/runtime/files/TemporaryFile.h"

#include <QDir>
#include <QTemporaryFile>

#include <cstdlib>
#include <filesystem>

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

FolderItem copyToPrivateTemporaryFolder(const FolderItem& item, const std::string& name) {
    const FolderItem temporary = specialFolder(SpecialFolderKind::Temporary);
    if (temporary.isNull() || item.isNull() || !item.exists() || name.empty() ||
        name.find('/') != std::string::npos || name == "." || name == "..")
        return {};
    std::string pattern = temporary.child("copy.XXXXXX").nativePath();
    if (!::mkdtemp(pattern.data())) return {}; // made for the owner alone
    const FolderItem folder(pattern);
    const FolderItem copy = folder.child(name);
    std::error_code ec;
    // An alias is followed: the copy holds what it stands for.
    std::filesystem::path source = std::filesystem::canonical(item.nativePath(), ec);
    if (ec) source = item.nativePath();
    ec.clear();
    std::filesystem::copy(source, copy.nativePath(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::copy_symlinks,
                          ec);
    if (ec) {
        folder.remove();
        return {};
    }
    return copy;
}

} // namespace rt
