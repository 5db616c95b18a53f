#pragma once
// Gives a test its own application-data, Desktop, Trash, documents and application folders in a
// temporary directory, and scripts the dialogs so that nothing waits for a person.

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>

class TestFolders : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::string root() const;
    std::string applicationData() const; // <root>/data
    std::string applicationFolder() const; // <root>/app (where DataBase lies)
    std::string desktop() const;
    std::string trash() const;

    // Writes a file (creating its folders) and reads one back.
    static void writeFile(const std::string& path, const std::string& bytes);
    static std::string readFile(const std::string& path);
    static bool exists(const std::string& path);

private:
    QTemporaryDir dir_;
};
