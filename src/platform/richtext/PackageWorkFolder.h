// One package save under way: the new package is built in a hidden working folder beside the old
// one (see PackageFiles.h for its layout), synced, and then takes the package's name in one step.
// The working folder is locked (flock) while the save runs, so that recovery in another window
// or process leaves it alone; a killed save's lock goes with its process.
#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <vector>

namespace richtext {

// How the finished package takes the place of an old one. Exchange swaps the two names in one
// step and falls back to two renames only where the file system cannot swap; TwoRenames always
// takes the fallback (for file systems that are known not to swap, and for tests of the fallback).
enum class PackageSwap { Exchange, TwoRenames };

class PackageWorkFolder {
public:
    // Creates the working folder in parent for the package called name; ok() says whether it was.
    PackageWorkFolder(const std::string& parent, const std::string& name);
    // Removes the working folder with whatever it still holds: a half-built package, or the old
    // package after the swap (unless the old package could not be put back under its name).
    ~PackageWorkFolder();
    PackageWorkFolder(const PackageWorkFolder&) = delete;
    PackageWorkFolder& operator=(const PackageWorkFolder&) = delete;

    bool ok() const { return lockFd_ >= 0; }
    const QString& error() const { return error_; }

    // Writes one file of the new package (not yet synced).
    bool addFile(const QString& fileName, const QByteArray& bytes);

    // Syncs the files once, then the package's folder, and puts the package under its name; the
    // old package, if any, ends in the working folder and goes with it.
    bool commit(PackageSwap swap);

private:
    bool fail(const char* why);
    bool putInPlace(const std::string& ready, const std::string& target, PackageSwap swap);

    std::string parent_;
    std::string name_;
    std::string work_;
    int lockFd_ = -1;
    bool holdsTheOnlyOldPackage_ = false;
    std::vector<std::string> files_;
    QString error_;
};

} // namespace richtext
